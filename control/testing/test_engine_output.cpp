// The test engine's display, printer, text, load settings and converter components.
#include "control/testing/test_engine_components.h"
#include "interfaces/converter.h"
#include "interfaces/display.h"
#include "interfaces/display_3d.h"
#include "interfaces/load_settings.h"
#include "interfaces/printer.h"
#include "interfaces/printer_3d.h"
#include "interfaces/text.h"

namespace lumen::testing::engine {
namespace {

class KvDisplay final : public PlainComponent<IKvDisplay> {
 public:
  static constexpr char kName[] = "KvDisplay";
  KvDisplay() : PlainComponent<IKvDisplay>(kName) {}

  HRESULT Draw(HDC dc, IKvEngineDocument* document, double rotation, LONG x, LONG y, LONG width, LONG height,
               double offset_x, double offset_y, double scale_x, double scale_y) override {
    return Record("Draw", {dc, document, rotation, x, y, width, height, offset_x, offset_y, scale_x, scale_y});
  }
  HRESULT get_RasterScaleType(SHORT* type) override { return Record("get_RasterScaleType", {type}); }
  HRESULT put_RasterScaleType(SHORT type) override { return Record("put_RasterScaleType", {type}); }
  HRESULT get_FillPolygons(LONG* fill) override { return Record("get_FillPolygons", {fill}); }
  HRESULT put_FillPolygons(LONG fill) override { return Record("put_FillPolygons", {fill}); }
  HRESULT get_ShowGrid(LONG* show) override { return Record("get_ShowGrid", {show}); }
  HRESULT put_ShowGrid(LONG show) override { return Record("put_ShowGrid", {show}); }
  HRESULT get_RenderMode(LONG* mode) override { return Record("get_RenderMode", {mode}); }
  HRESULT put_RenderMode(LONG mode) override { return Record("put_RenderMode", {mode}); }
  HRESULT get_BackColor(COLORREF* color) override { return Record("get_BackColor", {color}); }
  HRESULT put_BackColor(COLORREF color) override { return Record("put_BackColor", {color}); }
  HRESULT get_PenTableEnable(LONG* enable) override { return Record("get_PenTableEnable", {enable}); }
  HRESULT put_PenTableEnable(LONG enable) override { return Record("put_PenTableEnable", {enable}); }
  HRESULT get_PenScale(double* scale) override { return Record("get_PenScale", {scale}); }
  HRESULT put_PenScale(double scale) override { return Record("put_PenScale", {scale}); }
  HRESULT get_KeepDrawingColors(LONG* keep) override { return Record("get_KeepDrawingColors", {keep}); }
  HRESULT put_KeepDrawingColors(LONG keep) override { return Record("put_KeepDrawingColors", {keep}); }
  HRESULT get_Monochrome(LONG* mono) override { return Record("get_Monochrome", {mono}); }
  HRESULT put_Monochrome(LONG mono) override { return Record("put_Monochrome", {mono}); }
  HRESULT get_MonoColor(COLORREF* color) override { return Record("get_MonoColor", {color}); }
  HRESULT put_MonoColor(COLORREF color) override { return Record("put_MonoColor", {color}); }
  HRESULT get_Overlay(LONG* overlay) override { return Record("get_Overlay", {overlay}); }
  HRESULT put_Overlay(LONG overlay) override { return Record("put_Overlay", {overlay}); }
  HRESULT get_HalftoneImages(LONG* halftone) override { return Record("get_HalftoneImages", {halftone}); }
  HRESULT put_HalftoneImages(LONG halftone) override { return Record("put_HalftoneImages", {halftone}); }
};

class KvDisplay3D final : public PlainComponent<IKvDisplay3D> {
 public:
  static constexpr char kName[] = "KvDisplay3D";
  KvDisplay3D() : PlainComponent<IKvDisplay3D>(kName) {}

  HRESULT get_ViewOption(LONG* option) override { return Record("get_ViewOption", {option}); }
  HRESULT put_ViewOption(LONG option) override { return Record("put_ViewOption", {option}); }
  HRESULT get_EdgeColor(COLORREF* color) override { return Record("get_EdgeColor", {color}); }
  HRESULT put_EdgeColor(COLORREF color) override { return Record("put_EdgeColor", {color}); }
  HRESULT get_HiddenLineRemoval(LONG* on) override { return Record("get_HiddenLineRemoval", {on}); }
  HRESULT put_HiddenLineRemoval(LONG on) override { return Record("put_HiddenLineRemoval", {on}); }
  HRESULT get_HiddenLine(LONG* on) override { return Record("get_HiddenLine", {on}); }
  HRESULT put_HiddenLine(LONG on) override { return Record("put_HiddenLine", {on}); }
  HRESULT get_BackColor(COLORREF* color) override { return Record("get_BackColor", {color}); }
  HRESULT put_BackColor(COLORREF color) override { return Record("put_BackColor", {color}); }
  HRESULT get_Projection(LONG* projection) override { return Record("get_Projection", {projection}); }
  HRESULT put_Projection(LONG projection) override { return Record("put_Projection", {projection}); }
  HRESULT Draw(HDC dc, IKvEngineDocument* document, VARIANT matrix, LONG x, LONG y, LONG reserved1, LONG reserved2,
               LONG right, LONG bottom, double pan_x, double pan_y, double view1, double view2) override {
    return Record("Draw",
                  {dc, document, matrix, x, y, reserved1, reserved2, right, bottom, pan_x, pan_y, view1, view2});
  }
  HRESULT get_SectionMode(LONG* mode) override { return Record("get_SectionMode", {mode}); }
  HRESULT put_SectionMode(LONG mode) override { return Record("put_SectionMode", {mode}); }
  HRESULT EnableSectioning(BOOL enable) override { return Record("EnableSectioning", {enable}); }
  HRESULT ShowClipPlane(LONG index, BOOL show) override { return Record("ShowClipPlane", {index, show}); }
  HRESULT EnableClipPlane(LONG index, BOOL enable) override { return Record("EnableClipPlane", {index, enable}); }
  HRESULT SetClipPlane(LONG index, double a, double b, double c, double d) override {
    return Record("SetClipPlane", {index, a, b, c, d});
  }
  HRESULT GetClipPlane(LONG index, double* a, double* b, double* c, double* d) override {
    return Record("GetClipPlane", {index, a, b, c, d});
  }
  HRESULT DrawAxes(HDC dc, IKvEngineDocument* document, VARIANT matrix, LONG x, LONG y, LONG reserved,
                   double scale) override {
    return Record("DrawAxes", {dc, document, matrix, x, y, reserved, scale});
  }
  HRESULT get_ShowAxes(LONG* show) override { return Record("get_ShowAxes", {show}); }
  HRESULT put_ShowAxes(LONG show) override { return Record("put_ShowAxes", {show}); }
  HRESULT get_GradientBack(LONG* gradient) override { return Record("get_GradientBack", {gradient}); }
  HRESULT put_GradientBack(LONG gradient) override { return Record("put_GradientBack", {gradient}); }
};

class KvPrinter final : public PlainComponent<IKvPrinter> {
 public:
  static constexpr char kName[] = "KvPrinter";
  KvPrinter() : PlainComponent<IKvPrinter>(kName) {}

  HRESULT GetResolution(LONG* dpi) override { return Record("GetResolution", {dpi}); }
  HRESULT get_PenTableEnable(LONG* enable) override { return Record("get_PenTableEnable", {enable}); }
  HRESULT put_PenTableEnable(LONG enable) override { return Record("put_PenTableEnable", {enable}); }
  HRESULT get_PenScale(double* scale) override { return Record("get_PenScale", {scale}); }
  HRESULT put_PenScale(double scale) override { return Record("put_PenScale", {scale}); }
  HRESULT get_Monochrome(LONG* mono) override { return Record("get_Monochrome", {mono}); }
  HRESULT put_Monochrome(LONG mono) override { return Record("put_Monochrome", {mono}); }
  HRESULT get_MonoColor(COLORREF* color) override { return Record("get_MonoColor", {color}); }
  HRESULT put_MonoColor(COLORREF color) override { return Record("put_MonoColor", {color}); }
  HRESULT get_FillPolygons(LONG* fill) override { return Record("get_FillPolygons", {fill}); }
  HRESULT put_FillPolygons(LONG fill) override { return Record("put_FillPolygons", {fill}); }
  HRESULT get_ShowGrid(LONG* show) override { return Record("get_ShowGrid", {show}); }
  HRESULT put_ShowGrid(LONG show) override { return Record("put_ShowGrid", {show}); }
  HRESULT get_RenderMode(LONG* mode) override { return Record("get_RenderMode", {mode}); }
  HRESULT put_RenderMode(LONG mode) override { return Record("put_RenderMode", {mode}); }
  HRESULT get_RasterScaleType(SHORT* type) override { return Record("get_RasterScaleType", {type}); }
  HRESULT put_RasterScaleType(SHORT type) override { return Record("put_RasterScaleType", {type}); }
  HRESULT get_KeepDrawingColors(LONG* keep) override { return Record("get_KeepDrawingColors", {keep}); }
  HRESULT put_KeepDrawingColors(LONG keep) override { return Record("put_KeepDrawingColors", {keep}); }
  HRESULT Print(HDC dc, IKvEngineDocument* document, double rotation, LONG x, LONG y, LONG width, LONG height,
                double offset_x, double offset_y, double scale_x, double scale_y) override {
    return Record("Print", {dc, document, rotation, x, y, width, height, offset_x, offset_y, scale_x, scale_y});
  }
  HRESULT get_Overlay(LONG* overlay) override { return Record("get_Overlay", {overlay}); }
  HRESULT put_Overlay(LONG overlay) override { return Record("put_Overlay", {overlay}); }
  HRESULT get_SingleDocument(LONG* single) override { return Record("get_SingleDocument", {single}); }
  HRESULT put_SingleDocument(LONG single) override { return Record("put_SingleDocument", {single}); }
};

class KvPrinter3D final : public PlainComponent<IKvPrinter3D> {
 public:
  static constexpr char kName[] = "KvPrinter3D";
  KvPrinter3D() : PlainComponent<IKvPrinter3D>(kName) {}

  HRESULT get_ViewOption(LONG* option) override { return Record("get_ViewOption", {option}); }
  HRESULT put_ViewOption(LONG option) override { return Record("put_ViewOption", {option}); }
  HRESULT get_HiddenLineRemoval(LONG* on) override { return Record("get_HiddenLineRemoval", {on}); }
  HRESULT put_HiddenLineRemoval(LONG on) override { return Record("put_HiddenLineRemoval", {on}); }
  HRESULT get_HiddenLine(LONG* on) override { return Record("get_HiddenLine", {on}); }
  HRESULT put_HiddenLine(LONG on) override { return Record("put_HiddenLine", {on}); }
  HRESULT Print(HDC dc, IKvEngineDocument* document, VARIANT matrix, LONG x, LONG y, LONG right, LONG bottom,
                double pan_x, double pan_y, double view1, double view2) override {
    return Record("Print", {dc, document, matrix, x, y, right, bottom, pan_x, pan_y, view1, view2});
  }
  HRESULT get_BackColor(COLORREF* color) override { return Record("get_BackColor", {color}); }
  HRESULT put_BackColor(COLORREF color) override { return Record("put_BackColor", {color}); }
  HRESULT get_Projection(LONG* projection) override { return Record("get_Projection", {projection}); }
  HRESULT put_Projection(LONG projection) override { return Record("put_Projection", {projection}); }
  HRESULT get_SectionMode(LONG* mode) override { return Record("get_SectionMode", {mode}); }
  HRESULT put_SectionMode(LONG mode) override { return Record("put_SectionMode", {mode}); }
  HRESULT EnableSectioning(BOOL enable) override { return Record("EnableSectioning", {enable}); }
  HRESULT ShowClipPlane(LONG index, BOOL show) override { return Record("ShowClipPlane", {index, show}); }
  HRESULT EnableClipPlane(LONG index, BOOL enable) override { return Record("EnableClipPlane", {index, enable}); }
  HRESULT SetClipPlane(LONG index, double a, double b, double c, double d) override {
    return Record("SetClipPlane", {index, a, b, c, d});
  }
};

class KvText final : public PlainComponent<IKvText> {
 public:
  static constexpr char kName[] = "KvText";
  KvText() : PlainComponent<IKvText>(kName) {}

  HRESULT ExtractText(IKvEngineDocument* document, LONG page, BSTR* text) override {
    return Record("ExtractText", {document, page, text});
  }
  HRESULT Search(IKvEngineDocument* document, LONG start_page, BSTR text, LONG* hit_page, LONG* x1, LONG* y1,
                 LONG* x2, LONG* y2) override {
    return Record("Search", {document, start_page, text, hit_page, x1, y1, x2, y2});
  }
  HRESULT SearchNext(LONG* hit_page, LONG* x1, LONG* y1, LONG* x2, LONG* y2) override {
    return Record("SearchNext", {hit_page, x1, y1, x2, y2});
  }
  HRESULT IsSearchable(IKvEngineDocument* document, LONG* searchable) override {
    return Record("IsSearchable", {document, searchable});
  }
};

class KvLoadSettings final : public PlainComponent<IKvLoadSettings> {
 public:
  static constexpr char kName[] = "KvLoadSettings";
  KvLoadSettings() : PlainComponent<IKvLoadSettings>(kName) {}

  HRESULT SetLongValue(LONG setting, LONG value) override { return Record("SetLongValue", {setting, value}); }
  HRESULT SetStringValue(LONG setting, BSTR value) override { return Record("SetStringValue", {setting, value}); }
};

class KvConverter final : public PlainComponent<IKvConverter> {
 public:
  static constexpr char kName[] = "KvConverter";
  KvConverter() : PlainComponent<IKvConverter>(kName) {}

  HRESULT put_KeepDrawingColors(LONG keep) override { return Record("put_KeepDrawingColors", {keep}); }
  HRESULT put_Monochrome(LONG mono) override { return Record("put_Monochrome", {mono}); }
  HRESULT put_MonoColor(COLORREF color) override { return Record("put_MonoColor", {color}); }
  HRESULT put_PenTableEnable(LONG enable) override { return Record("put_PenTableEnable", {enable}); }
  HRESULT put_PenScale(double scale) override { return Record("put_PenScale", {scale}); }
  HRESULT put_LineWeights(LONG line_weights) override { return Record("put_LineWeights", {line_weights}); }
  HRESULT Convert(BSTR output_path, IKvEngineDocument* document, BSTR format, double units_to_mm, double scale,
                  LONG reserved1, LONG reserved2) override {
    return Record("Convert", {output_path, document, format, units_to_mm, scale, reserved1, reserved2});
  }
  HRESULT ConvertRaster(BSTR output_path, IKvEngineDocument* document, BSTR format) override {
    return Record("ConvertRaster", {output_path, document, format});
  }
  HRESULT ConvertMarkup(BSTR output_path, IKvEngineDocument* document, BSTR format) override {
    return Record("ConvertMarkup", {output_path, document, format});
  }
};

}  // namespace

HRESULT KvDisplayClassObject(REFIID riid, void** object) { return GetClassObject<KvDisplay>(riid, object); }
HRESULT KvDisplay3DClassObject(REFIID riid, void** object) { return GetClassObject<KvDisplay3D>(riid, object); }
HRESULT KvPrinterClassObject(REFIID riid, void** object) { return GetClassObject<KvPrinter>(riid, object); }
HRESULT KvPrinter3DClassObject(REFIID riid, void** object) { return GetClassObject<KvPrinter3D>(riid, object); }
HRESULT KvTextClassObject(REFIID riid, void** object) { return GetClassObject<KvText>(riid, object); }
HRESULT KvLoadSettingsClassObject(REFIID riid, void** object) { return GetClassObject<KvLoadSettings>(riid, object); }
HRESULT KvConverterClassObject(REFIID riid, void** object) { return GetClassObject<KvConverter>(riid, object); }

}  // namespace lumen::testing::engine
