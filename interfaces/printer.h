// IKvPrinter, the engine's 2D printer component.
#pragma once

#include "gdi/gdi.h"
#include "interfaces/engine_document.h"

inline constexpr char kKvPrinterProgId[] = "KvPrintCom.KvPrinter";

// Prints the current page of an engine document into a rectangle of a printer device context with the
// options set beforehand; single-document is 0 only for the overlay window.
// Numbers after the members are vtable slots; ReservedN keeps a slot nobody calls (E_NOTIMPL).
struct IKvPrinter : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{D4BBE114-2C89-446C-93A6-033C2CE9CBBA}");

  // DISPIDs for late-bound callers; a property's get and put share one.
  enum Dispid : DISPID {
    kDispidGetResolution = 21,
    kDispidPenTableEnable = 22,
    kDispidPenScale = 24,
    kDispidMonochrome = 26,
    kDispidMonoColor = 28,
    kDispidFillPolygons = 30,
    kDispidShowGrid = 32,
    kDispidRenderMode = 34,
    kDispidRasterScaleType = 36,
    kDispidKeepDrawingColors = 42,
    kDispidPrint = 44,
    kDispidOverlay = 45,
    kDispidSingleDocument = 49,
  };

  virtual HRESULT Reserved7() { return E_NOTIMPL; }  // 7
  virtual HRESULT Reserved8() { return E_NOTIMPL; }  // 8
  virtual HRESULT Reserved9() { return E_NOTIMPL; }  // 9
  virtual HRESULT Reserved10() { return E_NOTIMPL; }  // 10
  virtual HRESULT Reserved11() { return E_NOTIMPL; }  // 11
  virtual HRESULT Reserved12() { return E_NOTIMPL; }  // 12
  virtual HRESULT Reserved13() { return E_NOTIMPL; }  // 13
  virtual HRESULT Reserved14() { return E_NOTIMPL; }  // 14
  virtual HRESULT Reserved15() { return E_NOTIMPL; }  // 15
  virtual HRESULT Reserved16() { return E_NOTIMPL; }  // 16
  virtual HRESULT Reserved17() { return E_NOTIMPL; }  // 17
  virtual HRESULT Reserved18() { return E_NOTIMPL; }  // 18
  virtual HRESULT Reserved19() { return E_NOTIMPL; }  // 19
  virtual HRESULT Reserved20() { return E_NOTIMPL; }  // 20
  virtual HRESULT Reserved21() { return E_NOTIMPL; }  // 21
  virtual HRESULT Reserved22() { return E_NOTIMPL; }  // 22
  virtual HRESULT Reserved23() { return E_NOTIMPL; }  // 23
  virtual HRESULT Reserved24() { return E_NOTIMPL; }  // 24
  virtual HRESULT Reserved25() { return E_NOTIMPL; }  // 25
  virtual HRESULT Reserved26() { return E_NOTIMPL; }  // 26
  virtual HRESULT GetResolution(LONG* dpi) = 0;  // 27
  virtual HRESULT get_PenTableEnable(LONG* enable) = 0;  // 28
  virtual HRESULT put_PenTableEnable(LONG enable) = 0;  // 29
  virtual HRESULT get_PenScale(double* scale) = 0;  // 30
  virtual HRESULT put_PenScale(double scale) = 0;  // 31
  virtual HRESULT get_Monochrome(LONG* mono) = 0;  // 32
  virtual HRESULT put_Monochrome(LONG mono) = 0;  // 33
  virtual HRESULT get_MonoColor(COLORREF* color) = 0;  // 34
  virtual HRESULT put_MonoColor(COLORREF color) = 0;  // 35
  virtual HRESULT get_FillPolygons(LONG* fill) = 0;  // 36
  virtual HRESULT put_FillPolygons(LONG fill) = 0;  // 37
  virtual HRESULT get_ShowGrid(LONG* show) = 0;  // 38
  virtual HRESULT put_ShowGrid(LONG show) = 0;  // 39
  virtual HRESULT get_RenderMode(LONG* mode) = 0;  // 40
  virtual HRESULT put_RenderMode(LONG mode) = 0;  // 41
  virtual HRESULT get_RasterScaleType(SHORT* type) = 0;  // 42
  virtual HRESULT put_RasterScaleType(SHORT type) = 0;  // 43
  virtual HRESULT Reserved44() { return E_NOTIMPL; }  // 44
  virtual HRESULT Reserved45() { return E_NOTIMPL; }  // 45
  virtual HRESULT Reserved46() { return E_NOTIMPL; }  // 46
  virtual HRESULT Reserved47() { return E_NOTIMPL; }  // 47
  virtual HRESULT get_KeepDrawingColors(LONG* keep) = 0;  // 48
  virtual HRESULT put_KeepDrawingColors(LONG keep) = 0;  // 49
  virtual HRESULT Print(HDC dc, IKvEngineDocument* document, double rotation, LONG x, LONG y, LONG width,
      LONG height, double offset_x, double offset_y, double scale_x, double scale_y) = 0;  // 50
  virtual HRESULT get_Overlay(LONG* overlay) = 0;  // 51
  virtual HRESULT put_Overlay(LONG overlay) = 0;  // 52
  virtual HRESULT Reserved53() { return E_NOTIMPL; }  // 53
  virtual HRESULT Reserved54() { return E_NOTIMPL; }  // 54
  virtual HRESULT get_SingleDocument(LONG* single) = 0;  // 55
  virtual HRESULT put_SingleDocument(LONG single) = 0;  // 56

 protected:
  ~IKvPrinter() = default;
};

inline constexpr IID IID_IKvPrinter = IKvPrinter::kIid;
