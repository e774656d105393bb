// IKvDisplay, the engine's 2D display component.
#pragma once

#include "gdi/gdi.h"
#include "interfaces/engine_document.h"

inline constexpr char kKvDisplayProgId[] = "PanorelCom.KvDisplay";

// Draws the current page of an engine document into a rectangle of a device context, with the drawing
// options set beforehand (the render mode is always given 0).
// Numbers after the members are vtable slots; ReservedN keeps a slot nobody calls (E_NOTIMPL).
struct IKvDisplay : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{1040A3DE-5F68-4AF2-8CBF-A94BAE9DBC47}");

  // DISPIDs for late-bound callers; a property's get and put share one.
  enum Dispid : DISPID {
    kDispidDraw = 2,
    kDispidRasterScaleType = 3,
    kDispidFillPolygons = 5,
    kDispidShowGrid = 8,
    kDispidRenderMode = 10,
    kDispidBackColor = 12,
    kDispidPenTableEnable = 14,
    kDispidPenScale = 16,
    kDispidKeepDrawingColors = 18,
    kDispidMonochrome = 20,
    kDispidMonoColor = 22,
    kDispidOverlay = 24,
    kDispidHalftoneImages = 33,
  };

  virtual HRESULT Reserved7() { return E_NOTIMPL; }  // 7
  virtual HRESULT Draw(HDC dc, IKvEngineDocument* document, double rotation, LONG x, LONG y, LONG width,
      LONG height, double offset_x, double offset_y, double scale_x, double scale_y) = 0;  // 8
  virtual HRESULT get_RasterScaleType(SHORT* type) = 0;  // 9
  virtual HRESULT put_RasterScaleType(SHORT type) = 0;  // 10
  virtual HRESULT get_FillPolygons(LONG* fill) = 0;  // 11
  virtual HRESULT put_FillPolygons(LONG fill) = 0;  // 12
  virtual HRESULT Reserved13() { return E_NOTIMPL; }  // 13
  virtual HRESULT get_ShowGrid(LONG* show) = 0;  // 14
  virtual HRESULT put_ShowGrid(LONG show) = 0;  // 15
  virtual HRESULT get_RenderMode(LONG* mode) = 0;  // 16
  virtual HRESULT put_RenderMode(LONG mode) = 0;  // 17
  virtual HRESULT get_BackColor(COLORREF* color) = 0;  // 18
  virtual HRESULT put_BackColor(COLORREF color) = 0;  // 19
  virtual HRESULT get_PenTableEnable(LONG* enable) = 0;  // 20
  virtual HRESULT put_PenTableEnable(LONG enable) = 0;  // 21
  virtual HRESULT get_PenScale(double* scale) = 0;  // 22
  virtual HRESULT put_PenScale(double scale) = 0;  // 23
  virtual HRESULT get_KeepDrawingColors(LONG* keep) = 0;  // 24
  virtual HRESULT put_KeepDrawingColors(LONG keep) = 0;  // 25
  virtual HRESULT get_Monochrome(LONG* mono) = 0;  // 26
  virtual HRESULT put_Monochrome(LONG mono) = 0;  // 27
  virtual HRESULT get_MonoColor(COLORREF* color) = 0;  // 28
  virtual HRESULT put_MonoColor(COLORREF color) = 0;  // 29
  virtual HRESULT get_Overlay(LONG* overlay) = 0;  // 30
  virtual HRESULT put_Overlay(LONG overlay) = 0;  // 31
  virtual HRESULT Reserved32() { return E_NOTIMPL; }  // 32
  virtual HRESULT Reserved33() { return E_NOTIMPL; }  // 33
  virtual HRESULT Reserved34() { return E_NOTIMPL; }  // 34
  virtual HRESULT Reserved35() { return E_NOTIMPL; }  // 35
  virtual HRESULT Reserved36() { return E_NOTIMPL; }  // 36
  virtual HRESULT Reserved37() { return E_NOTIMPL; }  // 37
  virtual HRESULT Reserved38() { return E_NOTIMPL; }  // 38
  virtual HRESULT get_HalftoneImages(LONG* halftone) = 0;  // 39
  virtual HRESULT put_HalftoneImages(LONG halftone) = 0;  // 40

 protected:
  ~IKvDisplay() = default;
};

inline constexpr IID IID_IKvDisplay = IKvDisplay::kIid;
