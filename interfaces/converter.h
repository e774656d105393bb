// IKvConverter, the engine's conversion component.
#pragma once

#include "gdi/gdi.h"
#include "interfaces/engine_document.h"

inline constexpr char kKvConverterProgId[] = "KvConvertCom.KvConverter";

// Writes an engine document, its raster pages or its markups in another format, with the drawing
// options set beforehand. Made for one conversion and released after it.
// Numbers after the members are vtable slots; ReservedN keeps a slot nobody calls (E_NOTIMPL).
struct IKvConverter : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{C70722B2-84CC-4E47-9935-B3837AD349A7}");

  // DISPIDs for late-bound callers; a property's get and put share one.
  enum Dispid : DISPID {
    kDispidKeepDrawingColors = 1,
    kDispidMonochrome = 2,
    kDispidMonoColor = 3,
    kDispidPenTableEnable = 4,
    kDispidPenScale = 5,
    kDispidLineWeights = 6,
    kDispidConvert = 7,
    kDispidConvertRaster = 8,
    kDispidConvertMarkup = 9,
  };

  virtual HRESULT put_KeepDrawingColors(LONG keep) = 0;  // 7
  virtual HRESULT put_Monochrome(LONG mono) = 0;  // 8
  virtual HRESULT put_MonoColor(COLORREF color) = 0;  // 9
  virtual HRESULT put_PenTableEnable(LONG enable) = 0;  // 10
  virtual HRESULT put_PenScale(double scale) = 0;  // 11
  virtual HRESULT put_LineWeights(LONG line_weights) = 0;  // 12
  virtual HRESULT Convert(BSTR output_path, IKvEngineDocument* document, BSTR format, double units_to_mm,
      double scale, LONG reserved1, LONG reserved2) = 0;  // 13
  virtual HRESULT ConvertRaster(BSTR output_path, IKvEngineDocument* document, BSTR format) = 0;  // 14
  virtual HRESULT ConvertMarkup(BSTR output_path, IKvEngineDocument* document, BSTR format) = 0;  // 15

 protected:
  ~IKvConverter() = default;
};

inline constexpr IID IID_IKvConverter = IKvConverter::kIid;
