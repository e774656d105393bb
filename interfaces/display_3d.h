// IKvDisplay3D, the engine's 3D display component.
#pragma once

#include "gdi/gdi.h"
#include "interfaces/engine_document.h"

inline constexpr char kKvDisplay3DProgId[] = "Panorel3DCom.KvDisplay3D";

// Draws a 3D engine document under a view matrix (a VARIANT holding 16 doubles), with its axes and up to
// six section planes.
// Numbers after the members are vtable slots; ReservedN keeps a slot nobody calls (E_NOTIMPL).
struct IKvDisplay3D : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{C1F61E53-6D78-407F-8075-82288A1B3D10}");

  // DISPIDs for late-bound callers; a property's get and put share one.
  enum Dispid : DISPID {
    kDispidViewOption = 1,
    kDispidEdgeColor = 3,
    kDispidHiddenLineRemoval = 5,
    kDispidHiddenLine = 7,
    kDispidBackColor = 10,
    kDispidProjection = 12,
    kDispidDraw = 14,
    kDispidSectionMode = 15,
    kDispidEnableSectioning = 30,
    kDispidShowClipPlane = 32,
    kDispidEnableClipPlane = 34,
    kDispidSetClipPlane = 35,
    kDispidGetClipPlane = 36,
    kDispidDrawAxes = 37,
    kDispidShowAxes = 38,
    kDispidGradientBack = 44,
  };

  virtual HRESULT get_ViewOption(LONG* option) = 0;  // 7
  virtual HRESULT put_ViewOption(LONG option) = 0;  // 8
  virtual HRESULT get_EdgeColor(COLORREF* color) = 0;  // 9
  virtual HRESULT put_EdgeColor(COLORREF color) = 0;  // 10
  virtual HRESULT get_HiddenLineRemoval(LONG* on) = 0;  // 11
  virtual HRESULT put_HiddenLineRemoval(LONG on) = 0;  // 12
  virtual HRESULT get_HiddenLine(LONG* on) = 0;  // 13
  virtual HRESULT put_HiddenLine(LONG on) = 0;  // 14
  virtual HRESULT Reserved15() { return E_NOTIMPL; }  // 15
  virtual HRESULT get_BackColor(COLORREF* color) = 0;  // 16
  virtual HRESULT put_BackColor(COLORREF color) = 0;  // 17
  virtual HRESULT get_Projection(LONG* projection) = 0;  // 18
  virtual HRESULT put_Projection(LONG projection) = 0;  // 19
  virtual HRESULT Draw(HDC dc, IKvEngineDocument* document, VARIANT matrix, LONG x, LONG y, LONG reserved1,
      LONG reserved2, LONG right, LONG bottom, double pan_x, double pan_y, double view1, double
      view2) = 0;  // 20
  virtual HRESULT get_SectionMode(LONG* mode) = 0;  // 21
  virtual HRESULT put_SectionMode(LONG mode) = 0;  // 22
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
  virtual HRESULT Reserved35() { return E_NOTIMPL; }  // 35
  virtual HRESULT EnableSectioning(BOOL enable) = 0;  // 36
  virtual HRESULT Reserved37() { return E_NOTIMPL; }  // 37
  virtual HRESULT ShowClipPlane(LONG index, BOOL show) = 0;  // 38
  virtual HRESULT Reserved39() { return E_NOTIMPL; }  // 39
  virtual HRESULT EnableClipPlane(LONG index, BOOL enable) = 0;  // 40
  virtual HRESULT SetClipPlane(LONG index, double a, double b, double c, double d) = 0;  // 41
  virtual HRESULT GetClipPlane(LONG index, double* a, double* b, double* c, double* d) = 0;  // 42
  virtual HRESULT DrawAxes(HDC dc, IKvEngineDocument* document, VARIANT matrix, LONG x, LONG y,
      LONG reserved, double scale) = 0;  // 43
  virtual HRESULT get_ShowAxes(LONG* show) = 0;  // 44
  virtual HRESULT put_ShowAxes(LONG show) = 0;  // 45
  virtual HRESULT Reserved46() { return E_NOTIMPL; }  // 46
  virtual HRESULT Reserved47() { return E_NOTIMPL; }  // 47
  virtual HRESULT Reserved48() { return E_NOTIMPL; }  // 48
  virtual HRESULT Reserved49() { return E_NOTIMPL; }  // 49
  virtual HRESULT get_GradientBack(LONG* gradient) = 0;  // 50
  virtual HRESULT put_GradientBack(LONG gradient) = 0;  // 51

 protected:
  ~IKvDisplay3D() = default;
};

inline constexpr IID IID_IKvDisplay3D = IKvDisplay3D::kIid;
