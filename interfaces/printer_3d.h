// IKvPrinter3D, the engine's 3D printer component.
#pragma once

#include "gdi/gdi.h"
#include "interfaces/engine_document.h"

inline constexpr char kKvPrinter3DProgId[] = "KvPrint3DCom.KvPrinter3D";

// Prints a 3D engine document under a view matrix (a VARIANT holding 16 doubles), with up to six
// section planes.
// Numbers after the members are vtable slots; ReservedN keeps a slot nobody calls (E_NOTIMPL).
struct IKvPrinter3D : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{2D13F8A0-1E91-418F-B9AB-CF91EDCAD7F3}");

  // DISPIDs for late-bound callers; a property's get and put share one.
  enum Dispid : DISPID {
    kDispidViewOption = 1,
    kDispidHiddenLineRemoval = 5,
    kDispidHiddenLine = 7,
    kDispidPrint = 9,
    kDispidBackColor = 10,
    kDispidProjection = 12,
    kDispidSectionMode = 14,
    kDispidEnableSectioning = 29,
    kDispidShowClipPlane = 31,
    kDispidEnableClipPlane = 33,
    kDispidSetClipPlane = 34,
  };

  virtual HRESULT get_ViewOption(LONG* option) = 0;  // 7
  virtual HRESULT put_ViewOption(LONG option) = 0;  // 8
  virtual HRESULT Reserved9() { return E_NOTIMPL; }  // 9
  virtual HRESULT Reserved10() { return E_NOTIMPL; }  // 10
  virtual HRESULT get_HiddenLineRemoval(LONG* on) = 0;  // 11
  virtual HRESULT put_HiddenLineRemoval(LONG on) = 0;  // 12
  virtual HRESULT get_HiddenLine(LONG* on) = 0;  // 13
  virtual HRESULT put_HiddenLine(LONG on) = 0;  // 14
  virtual HRESULT Print(HDC dc, IKvEngineDocument* document, VARIANT matrix, LONG x, LONG y, LONG right,
      LONG bottom, double pan_x, double pan_y, double view1, double view2) = 0;  // 15
  virtual HRESULT get_BackColor(COLORREF* color) = 0;  // 16
  virtual HRESULT put_BackColor(COLORREF color) = 0;  // 17
  virtual HRESULT get_Projection(LONG* projection) = 0;  // 18
  virtual HRESULT put_Projection(LONG projection) = 0;  // 19
  virtual HRESULT get_SectionMode(LONG* mode) = 0;  // 20
  virtual HRESULT put_SectionMode(LONG mode) = 0;  // 21
  virtual HRESULT Reserved22() { return E_NOTIMPL; }  // 22
  virtual HRESULT Reserved23() { return E_NOTIMPL; }  // 23
  virtual HRESULT Reserved24() { return E_NOTIMPL; }  // 24
  virtual HRESULT Reserved25() { return E_NOTIMPL; }  // 25
  virtual HRESULT Reserved26() { return E_NOTIMPL; }  // 26
  virtual HRESULT Reserved27() { return E_NOTIMPL; }  // 27
  virtual HRESULT Reserved28() { return E_NOTIMPL; }  // 28
  virtual HRESULT Reserved29() { return E_NOTIMPL; }  // 29
  virtual HRESULT Reserved30() { return E_NOTIMPL; }  // 30
  virtual HRESULT Reserved31() { return E_NOTIMPL; }  // 31
  virtual HRESULT Reserved32() { return E_NOTIMPL; }  // 32
  virtual HRESULT Reserved33() { return E_NOTIMPL; }  // 33
  virtual HRESULT Reserved34() { return E_NOTIMPL; }  // 34
  virtual HRESULT EnableSectioning(BOOL enable) = 0;  // 35
  virtual HRESULT Reserved36() { return E_NOTIMPL; }  // 36
  virtual HRESULT ShowClipPlane(LONG index, BOOL show) = 0;  // 37
  virtual HRESULT Reserved38() { return E_NOTIMPL; }  // 38
  virtual HRESULT EnableClipPlane(LONG index, BOOL enable) = 0;  // 39
  virtual HRESULT SetClipPlane(LONG index, double a, double b, double c, double d) = 0;  // 40

 protected:
  ~IKvPrinter3D() = default;
};

inline constexpr IID IID_IKvPrinter3D = IKvPrinter3D::kIid;
