// The test engine module: every viewer component as a scripted object (test_engine_script.h), served
// under the ProgIDs and class ids the control creates them by. Built without registration: tests
// register it into their own registry.
#include <cstring>

#include "com/class_factory.h"
#include "com/server_module.h"
#include "control/testing/test_engine_object.h"
#include "interfaces/converter.h"
#include "interfaces/display.h"
#include "interfaces/display_3d.h"
#include "interfaces/engine.h"
#include "interfaces/engine_document.h"
#include "interfaces/load_settings.h"
#include "interfaces/local_engine.h"
#include "interfaces/printer.h"
#include "interfaces/printer_3d.h"
#include "interfaces/text.h"
#include "oleauto/dispatch_table.h"

namespace lumen::testing::engine {
namespace {

// A component without events.
template <class I>
class PlainComponent : public ComObject<NoDispatchMembers<I>, ITestEngineObject>, public TestObject {
 public:
  explicit PlainComponent(const char* name) : TestObject(name, this->Identity()) {}
  ~PlainComponent() override { LogDestroyed(); }

  const char* ComponentName() override { return Component(); }
  int Instance() override { return InstanceNumber(); }
};

// A component that raises events through one connection point. The object is its own connection
// point, so that advising and unadvising are logged with the component's calls.
template <class I>
class EventComponent
    : public ComObject<NoDispatchMembers<I>, IConnectionPointContainer, IConnectionPoint, ITestEngineObject>,
      public TestObject {
 public:
  EventComponent(const char* name, const IID& events)
      : TestObject(name, this->Identity()), point_(static_cast<IConnectionPointContainer*>(this), events) {}
  ~EventComponent() override { LogDestroyed(); }

  const char* ComponentName() override { return Component(); }
  int Instance() override { return InstanceNumber(); }
  ConnectionPoint* EventPoint() override { return &point_; }

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override {
    if (points) *points = nullptr;
    return E_NOTIMPL;
  }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (!(iid == point_.Iid())) return CONNECT_E_NOCONNECTION;
    *point = static_cast<IConnectionPoint*>(this);
    this->AddRef();
    return S_OK;
  }

  HRESULT GetConnectionInterface(IID* iid) override { return point_.GetConnectionInterface(iid); }
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override {
    if (!container) return E_POINTER;
    *container = static_cast<IConnectionPointContainer*>(this);
    this->AddRef();
    return S_OK;
  }
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
    HRESULT hr = Record("Advise", {sink});
    if (FAILED(hr)) return hr;
    return point_.Advise(sink, cookie);
  }
  HRESULT Unadvise(DWORD cookie) override {
    HRESULT hr = Record("Unadvise", {cookie});
    if (FAILED(hr)) return hr;
    return point_.Unadvise(cookie);
  }
  HRESULT EnumConnections(IEnumConnections** connections) override { return point_.EnumConnections(connections); }

 private:
  ConnectionPoint point_;
};

class KvEngine final : public PlainComponent<IKvEngine> {
 public:
  static constexpr char kName[] = "KvEngine";
  KvEngine() : PlainComponent<IKvEngine>(kName) {}

  HRESULT SetFilterKey(LONG root, BSTR key) override { return Record("SetFilterKey", {root, key}); }
  HRESULT Shutdown() override { return Record("Shutdown", {}); }
  HRESULT GetFilterCount(LONG* count) override { return Record("GetFilterCount", {count}); }
  HRESULT GetSaveFormatCount(LONG* count) override { return Record("GetSaveFormatCount", {count}); }
  HRESULT GetExportFormatCount(LONG* count) override { return Record("GetExportFormatCount", {count}); }
  HRESULT GetFilterInfo(LONG index, BSTR* name, BSTR* prog_id, BSTR* format, BSTR* extensions, BSTR* version,
                        LONG* setup) override {
    return Record("GetFilterInfo", {index, name, prog_id, format, extensions, version, setup});
  }
  HRESULT SetFilterExtension(BSTR filter, BSTR patterns) override {
    return Record("SetFilterExtension", {filter, patterns});
  }
  HRESULT SetFilterPriority(BSTR filter, LONG priority) override {
    return Record("SetFilterPriority", {filter, priority});
  }
  HRESULT GetExportFormat(LONG index, BSTR* identifier, BSTR* pattern, BSTR* name, BSTR* extension,
                          BSTR* description, LONG* has_options) override {
    return Record("GetExportFormat", {index, identifier, pattern, name, extension, description, has_options});
  }
  HRESULT ShowFilterSetup(LONG parent_window, LONG x, LONG y, BSTR caption, BSTR filter) override {
    return Record("ShowFilterSetup", {parent_window, x, y, caption, filter});
  }
  HRESULT SetFilterEnable(BSTR filter, VARIANT_BOOL enable) override {
    return Record("SetFilterEnable", {filter, enable});
  }
  HRESULT GetFilterEnable(BSTR filter, LONG* enabled) override {
    return Record("GetFilterEnable", {filter, enabled});
  }
  HRESULT GetFilterExtension(BSTR filter, BSTR* patterns) override {
    return Record("GetFilterExtension", {filter, patterns});
  }
  HRESULT SetLoadSettings(IDispatch* load_settings) override { return Record("SetLoadSettings", {load_settings}); }
  HRESULT GetSaveFormat(LONG index, BSTR* identifier, BSTR* pattern, BSTR* name, BSTR* extension,
                        BSTR* description, LONG* value, LONG* flag_a, LONG* flag_b) override {
    return Record("GetSaveFormat",
                  {index, identifier, pattern, name, extension, description, value, flag_a, flag_b});
  }
};

class KvEngineDocument final : public EventComponent<IKvEngineDocument> {
 public:
  static constexpr char kName[] = "KvEngineDocument";
  KvEngineDocument() : EventComponent<IKvEngineDocument>(kName, DIID__IKvEngineDocumentEvents) {}

  HRESULT Open(BSTR path) override { return Record("Open", {path}); }
  HRESULT Close() override { return Record("Close", {}); }
  HRESULT GetLayoutCount(LONG* count) override { return Record("GetLayoutCount", {count}); }
  HRESULT GetLayoutInfo(BSTR* name, LONG* page_count, LONG* current_page) override {
    return Record("GetLayoutInfo", {name, page_count, current_page});
  }
  HRESULT GetLayout(LONG index, BSTR* name, LONG* page_count, LONG* reserved) override {
    return Record("GetLayout", {index, name, page_count, reserved});
  }
  HRESULT SetActiveLayout(LONG index) override { return Record("SetActiveLayout", {index}); }
  HRESULT GetDocType(LONG* doc_type) override { return Record("GetDocType", {doc_type}); }
  HRESULT GetFormatTitle(BSTR* title) override { return Record("GetFormatTitle", {title}); }
  HRESULT GetFormatName(BSTR* name) override { return Record("GetFormatName", {name}); }
  HRESULT GetFileSizeLow(LONG* size) override { return Record("GetFileSizeLow", {size}); }
  HRESULT GetFileSizeHigh(LONG* size) override { return Record("GetFileSizeHigh", {size}); }
  HRESULT GetPageCount(LONG* count) override { return Record("GetPageCount", {count}); }
  HRESULT GetPageDepth(double* depth) override { return Record("GetPageDepth", {depth}); }
  HRESULT GetDocumentHandle(LONG* handle) override { return Record("GetDocumentHandle", {handle}); }
  HRESULT GetPageLabel(LONG page, BSTR* label) override { return Record("GetPageLabel", {page, label}); }
  HRESULT GetLayerCount(LONG* count) override { return Record("GetLayerCount", {count}); }
  HRESULT GetLayer(LONG index, BSTR* name, LONG* color, LONG* reserved) override {
    return Record("GetLayer", {index, name, color, reserved});
  }
  HRESULT GetDirectionY(LONG* direction) override { return Record("GetDirectionY", {direction}); }
  HRESULT GetLayerState(LONG index, BOOL* on) override { return Record("GetLayerState", {index, on}); }
  HRESULT SetLayerState(LONG index, LONG on) override { return Record("SetLayerState", {index, on}); }
  HRESULT RestoreLayers() override { return Record("RestoreLayers", {}); }
  HRESULT GetBlockCount(LONG* count) override { return Record("GetBlockCount", {count}); }
  HRESULT GetBlock(LONG index, BSTR* name, BSTR* kind, BSTR* file, LONG* reserved1, double* reserved2,
                   double* reserved3, LONG* reserved4) override {
    return Record("GetBlock", {index, name, kind, file, reserved1, reserved2, reserved3, reserved4});
  }
  HRESULT GetBlockState(LONG index, BOOL* shown) override { return Record("GetBlockState", {index, shown}); }
  HRESULT SetBlockState(LONG index, LONG shown) override { return Record("SetBlockState", {index, shown}); }
  HRESULT GetBlockAttributeCount(LONG block, LONG* count) override {
    return Record("GetBlockAttributeCount", {block, count});
  }
  HRESULT GetBlockAttribute(LONG block, LONG index, BSTR* name, BSTR* value) override {
    return Record("GetBlockAttribute", {block, index, name, value});
  }
  HRESULT GetPalette(LONG* count, VARIANT* colors) override { return Record("GetPalette", {count, colors}); }
  HRESULT SetActivePage(LONG page) override { return Record("SetActivePage", {page}); }
  HRESULT GetBlockExtent(LONG index, double reserved1, double reserved2, double reserved3, double reserved4,
                         double* x1, double* y1, double* z1, double* x2, double* y2, double* z2,
                         LONG* attribute_count) override {
    return Record("GetBlockExtent",
                  {index, reserved1, reserved2, reserved3, reserved4, x1, y1, z1, x2, y2, z2, attribute_count});
  }
  HRESULT GetPenCount(LONG* count) override { return Record("GetPenCount", {count}); }
  HRESULT GetPen(LONG position, LONG* number, LONG* style, double* width, LONG* color) override {
    return Record("GetPen", {position, number, style, width, color});
  }
  HRESULT SetPen(LONG position, LONG style, double width, LONG color) override {
    return Record("SetPen", {position, style, width, color});
  }
  HRESULT SetPenAt(LONG number, LONG style, double width, LONG color) override {
    return Record("SetPenAt", {number, style, width, color});
  }
  HRESULT GetViewHandle(LONG* handle) override { return Record("GetViewHandle", {handle}); }
  HRESULT GetPageExtent(double rotation, double* width, double* height) override {
    return Record("GetPageExtent", {rotation, width, height});
  }
  HRESULT RestorePenTable() override { return Record("RestorePenTable", {}); }
  HRESULT ScreenToWorld(LONG x, LONG y, double* world_x, double* world_y) override {
    return Record("ScreenToWorld", {x, y, world_x, world_y});
  }
  HRESULT WorldToScreen(double x, double y, LONG* screen_x, LONG* screen_y) override {
    return Record("WorldToScreen", {x, y, screen_x, screen_y});
  }
  HRESULT Snap3D(LONG mode, LONG tolerance, LONG x, LONG y, LONG* kind, double* snap_x, double* snap_y,
                 double* snap_z) override {
    return Record("Snap3D", {mode, tolerance, x, y, kind, snap_x, snap_y, snap_z});
  }
  HRESULT Snap2D(LONG mode, LONG tolerance, double x, double y, LONG* kind, double* snap_x,
                 double* snap_y) override {
    return Record("Snap2D", {mode, tolerance, x, y, kind, snap_x, snap_y});
  }
  HRESULT GetPageInfo(LONG page, BSTR* name, BSTR* compression, LONG* resolution, double* unit_scale,
                      double* origin_x, double* origin_y, double* width, double* height) override {
    return Record("GetPageInfo",
                  {page, name, compression, resolution, unit_scale, origin_x, origin_y, width, height});
  }
  HRESULT GetEntityAtPoint(double x, double y, LONG tolerance, VARIANT* description, VARIANT* reserved) override {
    return Record("GetEntityAtPoint", {x, y, tolerance, description, reserved});
  }
  HRESULT GetEntityLabel(LONG id, BSTR* label) override { return Record("GetEntityLabel", {id, label}); }
  HRESULT SaveViewState() override { return Record("SaveViewState", {}); }
  HRESULT RestoreViewState() override { return Record("RestoreViewState", {}); }
  HRESULT SetFlipX(LONG flip) override { return Record("SetFlipX", {flip}); }
  HRESULT SetFlipY(LONG flip) override { return Record("SetFlipY", {flip}); }
  HRESULT GetMediaBox(double* x1, double* y1, double* z1, double* x2, double* y2, double* z2) override {
    return Record("GetMediaBox", {x1, y1, z1, x2, y2, z2});
  }
  HRESULT GetModelSize(VARIANT matrix, double* size_x, double* size_y, double* size_z) override {
    return Record("GetModelSize", {matrix, size_x, size_y, size_z});
  }
  HRESULT IsPageLoaded(LONG page, BOOL* loaded) override { return Record("IsPageLoaded", {page, loaded}); }
  HRESULT ScreenToWorld3D(LONG x, LONG y, LONG depth, double* world_x, double* world_y, double* world_z) override {
    return Record("ScreenToWorld3D", {x, y, depth, world_x, world_y, world_z});
  }
  HRESULT GetDirectionX(LONG* direction) override { return Record("GetDirectionX", {direction}); }
  HRESULT HasCropArea(LONG* has_crop_area) override { return Record("HasCropArea", {has_crop_area}); }
  HRESULT GetCropArea(LONG* x1, LONG* y1, LONG* x2, LONG* y2) override {
    return Record("GetCropArea", {x1, y1, x2, y2});
  }
  HRESULT SetPenTableUnit(LONG unit) override { return Record("SetPenTableUnit", {unit}); }
  HRESULT GetLinkCount(LONG* count) override { return Record("GetLinkCount", {count}); }
  HRESULT AddRasterPage(LONG first, HGLOBAL packed_dib) override {
    return Record("AddRasterPage", {first, packed_dib});
  }
  HRESULT GetLinkType(LONG index, LONG* type) override { return Record("GetLinkType", {index, type}); }
  HRESULT AddMarkupData(BSTR name, LONG* handle) override { return Record("AddMarkupData", {name, handle}); }
  HRESULT RemoveMarkupData(BSTR name) override { return Record("RemoveMarkupData", {name}); }
  HRESULT SetPageInfo(double scale, double value1, double value2) override {
    return Record("SetPageInfo", {scale, value1, value2});
  }
  HRESULT GetMarkupTarget(IUnknown** target) override { return Record("GetMarkupTarget", {target}); }
  HRESULT GetLinkRect(LONG index, LONG* page, double* x1, double* y1, double* x2, double* y2) override {
    return Record("GetLinkRect", {index, page, x1, y1, x2, y2});
  }
  HRESULT GetLinkTarget(LONG index, BSTR* target, BSTR* text) override {
    return Record("GetLinkTarget", {index, target, text});
  }
  HRESULT GetLinkDestination(LONG index, LONG* page, double* x1, double* y1, double* x2, double* y2) override {
    return Record("GetLinkDestination", {index, page, x1, y1, x2, y2});
  }
  HRESULT FirstEntityByLayer(LONG mask, BSTR layer, LONG* position) override {
    return Record("FirstEntityByLayer", {mask, layer, position});
  }
  HRESULT NextEntity(LONG* position) override { return Record("NextEntity", {position}); }
  HRESULT GetEntityMeasure(LONG position, double* area, double* perimeter) override {
    return Record("GetEntityMeasure", {position, area, perimeter});
  }
  HRESULT EntityHandle(LONG position, BSTR* handle) override { return Record("EntityHandle", {position, handle}); }
  HRESULT TextInsideEntity(LONG position, BSTR layer, BSTR* text) override {
    return Record("TextInsideEntity", {position, layer, text});
  }
  HRESULT SetOption(LONG option) override { return Record("SetOption", {option}); }
  HRESULT GetErrorCode(LONG* code) override { return Record("GetErrorCode", {code}); }
};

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

class KvLocalEngine final : public EventComponent<IKvLocalEngine> {
 public:
  static constexpr char kName[] = "KvLocalEngine";
  KvLocalEngine() : EventComponent<IKvLocalEngine>(kName, DIID__IKvLocalEngineEvents) {}

  HRESULT CreateMarkupDocument(BSTR file_name) override { return Record("CreateMarkupDocument", {file_name}); }
  HRESULT CloseMarkupDocument(BSTR file_name) override { return Record("CloseMarkupDocument", {file_name}); }
  HRESULT LoadMarkup(BSTR file_name, BSTR layout_name, LONG document_value) override {
    return Record("LoadMarkup", {file_name, layout_name, document_value});
  }
  HRESULT SaveMarkup() override { return Record("SaveMarkup", {}); }
  HRESULT Refresh() override { return Record("Refresh", {}); }
  HRESULT DrawToExport(IUnknown* sink) override { return Record("DrawToExport", {sink}); }
  HRESULT SetZoomLimits(LONG zoom_in_limit, LONG zoom_out_limit) override {
    return Record("SetZoomLimits", {zoom_in_limit, zoom_out_limit});
  }
  HRESULT DrawMarkup(BSTR file_name, HDC dc, LONG background_color, LONG background_flag, LONG x, LONG y,
                     LONG document_value) override {
    return Record("DrawMarkup", {file_name, dc, background_color, background_flag, x, y, document_value});
  }
  HRESULT OnMouse(BSTR file_name, HDC dc, LONG key, SHORT event, SHORT flags, LONG x, LONG y, LONG z, LONG* redraw,
                  LONG* hover, SHORT* action) override {
    return Record("OnMouse", {file_name, dc, key, event, flags, x, y, z, redraw, hover, action});
  }
  HRESULT Undo() override { return Record("Undo", {}); }
  HRESULT GetUserInfo(SHORT user, BSTR* name, BSTR* date, BSTR* file_name) override {
    return Record("GetUserInfo", {user, name, date, file_name});
  }
  HRESULT PurgeDeletedUsers() override { return Record("PurgeDeletedUsers", {}); }
  HRESULT ApplyToAll(SHORT mode) override { return Record("ApplyToAll", {mode}); }
  HRESULT DeleteSelected() override { return Record("DeleteSelected", {}); }
  HRESULT PushSelected(LONG to_front) override { return Record("PushSelected", {to_front}); }
  HRESULT SelectMarkupDocumentByName(BSTR file_name) override {
    return Record("SelectMarkupDocumentByName", {file_name});
  }
  HRESULT EndEdit() override { return Record("EndEdit", {}); }
  HRESULT CreateMarkupDocumentFile(BSTR file_name, BSTR markup_file_name) override {
    return Record("CreateMarkupDocumentFile", {file_name, markup_file_name});
  }
  HRESULT SaveMarkupAs(BSTR file_name) override { return Record("SaveMarkupAs", {file_name}); }
  HRESULT PasteFromClipboard() override { return Record("PasteFromClipboard", {}); }
  HRESULT CopySelection() override { return Record("CopySelection", {}); }
  HRESULT CreateConsolidationUser(BSTR name) override { return Record("CreateConsolidationUser", {name}); }
  HRESULT DrawPointMarker(HDC dc, LONG show, SHORT shape, COLORREF color, LONG x, LONG y) override {
    return Record("DrawPointMarker", {dc, show, shape, color, x, y});
  }
  HRESULT SetUserDeleted(SHORT user, LONG mark) override { return Record("SetUserDeleted", {user, mark}); }
  HRESULT SetUserVisible(SHORT user, LONG visible) override { return Record("SetUserVisible", {user, visible}); }
  HRESULT GetUserVisible(SHORT user, LONG* visible) override { return Record("GetUserVisible", {user, visible}); }
  HRESULT GetLayerVisible(SHORT layer, LONG* visible) override {
    return Record("GetLayerVisible", {layer, visible});
  }
  HRESULT SetLayerVisible(SHORT layer, LONG visible) override {
    return Record("SetLayerVisible", {layer, visible});
  }
  HRESULT GetText(BSTR* text) override { return Record("GetText", {text}); }
  HRESULT SetText(BSTR text) override { return Record("SetText", {text}); }
  HRESULT SetLengthUnitName(BSTR name) override { return Record("SetLengthUnitName", {name}); }
  HRESULT SetMeasurePrecision(SHORT precision) override { return Record("SetMeasurePrecision", {precision}); }
  HRESULT SetMeasureScale(double scale) override { return Record("SetMeasureScale", {scale}); }
  HRESULT CanUndo(LONG* can_undo) override { return Record("CanUndo", {can_undo}); }
  HRESULT CanSave(LONG* can_save) override { return Record("CanSave", {can_save}); }
  HRESULT SetUserName(BSTR name) override { return Record("SetUserName", {name}); }
  HRESULT SetFileType(SHORT type) override { return Record("SetFileType", {type}); }
  HRESULT SetFolderType(SHORT type) override { return Record("SetFolderType", {type}); }
  HRESULT SetMarkupFileExtension(BSTR extension) override { return Record("SetMarkupFileExtension", {extension}); }
  HRESULT SetMarkupFolder(BSTR folder) override { return Record("SetMarkupFolder", {folder}); }
  HRESULT SetPixelUnits(LONG pixel_units) override { return Record("SetPixelUnits", {pixel_units}); }
  HRESULT GetUserCount(SHORT* count) override { return Record("GetUserCount", {count}); }
  HRESULT SetMarkupEnabled(LONG on) override { return Record("SetMarkupEnabled", {on}); }
  HRESULT SetClaimOwnSet(LONG claim) override { return Record("SetClaimOwnSet", {claim}); }
  HRESULT GetType(SHORT* type) override { return Record("GetType", {type}); }
  HRESULT SetType(SHORT type) override { return Record("SetType", {type}); }
  HRESULT GetAlternative(SHORT* alternative) override { return Record("GetAlternative", {alternative}); }
  HRESULT SetAlternative(SHORT alternative) override { return Record("SetAlternative", {alternative}); }
  HRESULT GetSubType(SHORT* subtype) override { return Record("GetSubType", {subtype}); }
  HRESULT SetSubType(SHORT subtype) override { return Record("SetSubType", {subtype}); }
  HRESULT GetRotation(LONG* rotation) override { return Record("GetRotation", {rotation}); }
  HRESULT SetRotation(LONG rotation) override { return Record("SetRotation", {rotation}); }
  HRESULT GetWidth(LONG* width) override { return Record("GetWidth", {width}); }
  HRESULT SetWidth(LONG width) override { return Record("SetWidth", {width}); }
  HRESULT GetFreehandWidth(LONG* width) override { return Record("GetFreehandWidth", {width}); }
  HRESULT SetFreehandWidth(LONG width) override { return Record("SetFreehandWidth", {width}); }
  HRESULT GetMarker(LONG* marker) override { return Record("GetMarker", {marker}); }
  HRESULT SetMarker(LONG marker) override { return Record("SetMarker", {marker}); }
  HRESULT GetColor(COLORREF* color) override { return Record("GetColor", {color}); }
  HRESULT SetColor(COLORREF color) override { return Record("SetColor", {color}); }
  HRESULT GetLayer(LONG* layer) override { return Record("GetLayer", {layer}); }
  HRESULT SetLayer(LONG layer) override { return Record("SetLayer", {layer}); }
  HRESULT GetFontName(BSTR* face) override { return Record("GetFontName", {face}); }
  HRESULT SetFontName(BSTR face) override { return Record("SetFontName", {face}); }
  HRESULT GetFontHeight(LONG* height) override { return Record("GetFontHeight", {height}); }
  HRESULT SetFontHeight(LONG height) override { return Record("SetFontHeight", {height}); }
  HRESULT GetFontItalic(LONG* italic) override { return Record("GetFontItalic", {italic}); }
  HRESULT SetFontItalic(LONG italic) override { return Record("SetFontItalic", {italic}); }
  HRESULT GetFontUnderline(LONG* underline) override { return Record("GetFontUnderline", {underline}); }
  HRESULT SetFontUnderline(LONG underline) override { return Record("SetFontUnderline", {underline}); }
  HRESULT GetFontWeight(LONG* weight) override { return Record("GetFontWeight", {weight}); }
  HRESULT SetFontWeight(LONG weight) override { return Record("SetFontWeight", {weight}); }
  HRESULT GetFontCharset(LONG* charset) override { return Record("GetFontCharset", {charset}); }
  HRESULT SetFontCharset(LONG charset) override { return Record("SetFontCharset", {charset}); }
  HRESULT GetFontPitch(LONG* pitch) override { return Record("GetFontPitch", {pitch}); }
  HRESULT SetFontPitch(LONG pitch) override { return Record("SetFontPitch", {pitch}); }
  HRESULT IsChanged(LONG* changed) override { return Record("IsChanged", {changed}); }
  HRESULT GetBackgroundDC(HDC* dc) override { return Record("GetBackgroundDC", {dc}); }
  HRESULT GetHoverText(BSTR* text) override { return Record("GetHoverText", {text}); }
  HRESULT GetLastError(LONG* code) override { return Record("GetLastError", {code}); }
  HRESULT SetEditClipOff(LONG off) override { return Record("SetEditClipOff", {off}); }
  HRESULT OnMouseAtDrawingPoint(BSTR file_name, HDC dc, LONG key, SHORT event, SHORT flags, LONG x, LONG y, LONG z,
                                LONG* redraw, LONG* hover, SHORT* action) override {
    return Record("OnMouseAtDrawingPoint", {file_name, dc, key, event, flags, x, y, z, redraw, hover, action});
  }
  HRESULT CreateMarkupDocumentWithFiles(BSTR file_name, BSTR markup_files) override {
    return Record("CreateMarkupDocumentWithFiles", {file_name, markup_files});
  }
  HRESULT SaveMarkupToUrl(BSTR target) override { return Record("SaveMarkupToUrl", {target}); }
  HRESULT SelectMarkupDocument(BSTR file_name, LONG view_handle) override {
    return Record("SelectMarkupDocument", {file_name, view_handle});
  }
  HRESULT GetHyperlink(BSTR* link) override { return Record("GetHyperlink", {link}); }
  HRESULT SetHyperlink(BSTR link) override { return Record("SetHyperlink", {link}); }
  HRESULT GetElementProperties(LONG handle, SHORT* type, SHORT* subtype, SHORT* alternative, LONG* marker,
                               COLORREF* color, SHORT* layer, double* width, SHORT* rotation) override {
    return Record("GetElementProperties",
                  {handle, type, subtype, alternative, marker, color, layer, width, rotation});
  }
  HRESULT SetElementProperties(LONG handle, SHORT type, SHORT subtype, SHORT alternative, LONG marker,
                               COLORREF color, SHORT layer, double width, SHORT rotation) override {
    return Record("SetElementProperties",
                  {handle, type, subtype, alternative, marker, color, layer, width, rotation});
  }
  HRESULT DeleteElement(LONG handle) override { return Record("DeleteElement", {handle}); }
  HRESULT AttachCaption(LONG handle, BSTR caption) override { return Record("AttachCaption", {handle, caption}); }
  HRESULT SetElementFont(LONG handle, BSTR face, LONG height, LONG weight, LONG italic, LONG underline,
                         LONG charset, LONG pitch_and_family) override {
    return Record("SetElementFont", {handle, face, height, weight, italic, underline, charset, pitch_and_family});
  }
  HRESULT GetElementFont(LONG handle, BSTR* face, LONG* height, LONG* weight, LONG* italic, LONG* underline,
                         LONG* charset, LONG* pitch_and_family) override {
    return Record("GetElementFont", {handle, face, height, weight, italic, underline, charset, pitch_and_family});
  }
  HRESULT PushElement(LONG handle, LONG to_front) override { return Record("PushElement", {handle, to_front}); }
  HRESULT SelectElement(LONG handle) override { return Record("SelectElement", {handle}); }
  HRESULT GetElementLengthAreaInt(LONG handle, LONG* length, LONG* area) override {
    return Record("GetElementLengthAreaInt", {handle, length, area});
  }
  HRESULT GetElementLengthArea(LONG handle, double* length, double* area) override {
    return Record("GetElementLengthArea", {handle, length, area});
  }
  HRESULT GetElementBoundsInt(LONG handle, LONG* x1, LONG* y1, LONG* x2, LONG* y2) override {
    return Record("GetElementBoundsInt", {handle, x1, y1, x2, y2});
  }
  HRESULT GetElementCreator(LONG handle, BSTR* creator) override {
    return Record("GetElementCreator", {handle, creator});
  }
  HRESULT GetElementBounds(LONG handle, double* x1, double* y1, double* x2, double* y2) override {
    return Record("GetElementBounds", {handle, x1, y1, x2, y2});
  }
  HRESULT GetElementCount(LONG user, LONG* count) override { return Record("GetElementCount", {user, count}); }
  HRESULT GetElementByIndex(LONG user, LONG index, LONG* handle, SHORT* type, SHORT* subtype, SHORT* alternative,
                            LONG* marker, COLORREF* color, SHORT* layer, double* width, SHORT* rotation) override {
    return Record("GetElementByIndex",
                  {user, index, handle, type, subtype, alternative, marker, color, layer, width, rotation});
  }
  HRESULT GetTextOutlineMode(LONG* mode) override { return Record("GetTextOutlineMode", {mode}); }
  HRESULT SetTextOutlineMode(LONG mode) override { return Record("SetTextOutlineMode", {mode}); }
  HRESULT GetElementText(LONG handle, BSTR* text) override { return Record("GetElementText", {handle, text}); }
  HRESULT GetExportTextAsText(LONG* as_text) override { return Record("GetExportTextAsText", {as_text}); }
  HRESULT SetExportTextAsText(LONG as_text) override { return Record("SetExportTextAsText", {as_text}); }
  HRESULT GetCreatedStamp(LONG handle, DATE* date, BSTR* name) override {
    return Record("GetCreatedStamp", {handle, date, name});
  }
  HRESULT GetModifiedStamp(LONG handle, LONG* revision, DATE* date, BSTR* name) override {
    return Record("GetModifiedStamp", {handle, revision, date, name});
  }
  HRESULT IsElementDeleted(LONG handle, LONG* deleted) override {
    return Record("IsElementDeleted", {handle, deleted});
  }
  HRESULT HasHyperlink(LONG handle, LONG* has_link) override { return Record("HasHyperlink", {handle, has_link}); }
  HRESULT GetElementHyperlink(LONG handle, BSTR* link) override {
    return Record("GetElementHyperlink", {handle, link});
  }
  HRESULT GetMeasureTextDisplay(LONG handle, LONG* state) override {
    return Record("GetMeasureTextDisplay", {handle, state});
  }
  HRESULT SetMeasureTextDisplay(LONG handle, LONG state) override {
    return Record("SetMeasureTextDisplay", {handle, state});
  }
  HRESULT GetSelectedHandle(LONG* handle) override { return Record("GetSelectedHandle", {handle}); }
  HRESULT IsPointEditMode(LONG* on) override { return Record("IsPointEditMode", {on}); }
  HRESULT SetPointEditMode(LONG on) override { return Record("SetPointEditMode", {on}); }
  HRESULT GetElementPlacementInt(LONG handle, BSTR* layout_name, BSTR* view_name, LONG* x1, LONG* y1, LONG* x2,
                                 LONG* y2) override {
    return Record("GetElementPlacementInt", {handle, layout_name, view_name, x1, y1, x2, y2});
  }
  HRESULT GetElementPlacement(LONG handle, BSTR* layout_name, BSTR* view_name, double* x1, double* y1, double* x2,
                              double* y2) override {
    return Record("GetElementPlacement", {handle, layout_name, view_name, x1, y1, x2, y2});
  }
  HRESULT GetHideMeasureText(LONG* hide) override { return Record("GetHideMeasureText", {hide}); }
  HRESULT SetHideMeasureText(LONG hide) override { return Record("SetHideMeasureText", {hide}); }
  HRESULT AddSymbolElement(LONG x, LONG y, LONG size, HENHMETAFILE metafile, BSTR text1, BSTR text2, BSTR text3,
                           LONG* handle) override {
    return Record("AddSymbolElement", {x, y, size, metafile, text1, text2, text3, handle});
  }
  HRESULT GetElementSymbolName(LONG handle, BSTR* name) override {
    return Record("GetElementSymbolName", {handle, name});
  }
  HRESULT GetElementName(LONG handle, BSTR* name) override { return Record("GetElementName", {handle, name}); }
  HRESULT SetElementName(LONG handle, BSTR name) override { return Record("SetElementName", {handle, name}); }
  HRESULT InsertElementPoint(LONG handle, LONG position, LONG x, LONG y) override {
    return Record("InsertElementPoint", {handle, position, x, y});
  }
  HRESULT GetSingleColorMode(LONG* on) override { return Record("GetSingleColorMode", {on}); }
  HRESULT SetSingleColorMode(LONG on) override { return Record("SetSingleColorMode", {on}); }
  HRESULT GetSingleColor(COLORREF* color) override { return Record("GetSingleColor", {color}); }
  HRESULT SetSingleColor(COLORREF color) override { return Record("SetSingleColor", {color}); }
  HRESULT ExecuteCommand(BSTR command, LONG* result) override {
    return Record("ExecuteCommand", {command, result});
  }
  HRESULT ExecuteStringCommand(BSTR command, BSTR* result) override {
    return Record("ExecuteStringCommand", {command, result});
  }
  HRESULT AddStampElement(LONG x, LONG y, LONG size, HENHMETAFILE metafile, BSTR stamp_text,
                          LONG* handle) override {
    return Record("AddStampElement", {x, y, size, metafile, stamp_text, handle});
  }
  HRESULT AddSymbolElementEx(LONG x, LONG y, LONG size, HENHMETAFILE metafile, BSTR text1, BSTR text2, BSTR text3,
                             BSTR text4, BSTR text5, LONG* handle) override {
    return Record("AddSymbolElementEx", {x, y, size, metafile, text1, text2, text3, text4, text5, handle});
  }
  HRESULT GetElementCustomData(LONG handle, BSTR* data) override {
    return Record("GetElementCustomData", {handle, data});
  }
  HRESULT SetElementCustomData(LONG handle, BSTR data) override {
    return Record("SetElementCustomData", {handle, data});
  }
  HRESULT ImportMarkupFile(BSTR path) override { return Record("ImportMarkupFile", {path}); }
  HRESULT SaveXml(BSTR path) override { return Record("SaveXml", {path}); }
  HRESULT GetMarkupXml(BSTR* xml) override { return Record("GetMarkupXml", {xml}); }
  HRESULT SetMarkupXml(BSTR xml) override { return Record("SetMarkupXml", {xml}); }
  HRESULT PassTextToComponent(BSTR text) override { return Record("PassTextToComponent", {text}); }
  HRESULT GetElementXml(LONG handle, BSTR* xml) override { return Record("GetElementXml", {handle, xml}); }
  HRESULT CreateElementFromXml(LONG user, BSTR xml, LONG* handle) override {
    return Record("CreateElementFromXml", {user, xml, handle});
  }
  HRESULT GetLineStyle(LONG* style) override { return Record("GetLineStyle", {style}); }
  HRESULT SetLineStyle(LONG style) override { return Record("SetLineStyle", {style}); }
  HRESULT SetAreaUnitName(BSTR name) override { return Record("SetAreaUnitName", {name}); }
};

template <class T>
HRESULT CreateObject(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (HRESULT hr = ScriptState::Get().CreationFailure(T::kName); hr != S_OK) return hr;
  return CreateComInstance<T>(riid, object);
}

template <class T>
HRESULT GetClassObject(REFIID riid, void** object) {
  return FunctionClassFactory::GetClassObject(&CreateObject<T>, riid, object);
}

// The components the control creates by ProgID get class ids of this module's own.
const ServerClass kClasses[] = {
    {.clsid = MakeGuid("{5E98BC60-8466-4CC3-9E18-38B64AC3ED96}"),
     .progId = kKvEngineProgId,
     .description = "Lumen test engine",
     .getClassObject = &GetClassObject<KvEngine>},
    {.clsid = CLSID_KvEngineDocument,
     .description = "Lumen test engine document",
     .getClassObject = &GetClassObject<KvEngineDocument>},
    {.clsid = MakeGuid("{D8C9DD50-2B39-48B1-8F2D-FB6CEA9FB0A9}"),
     .progId = kKvDisplayProgId,
     .description = "Lumen test display",
     .getClassObject = &GetClassObject<KvDisplay>},
    {.clsid = MakeGuid("{378363E4-7CFE-4827-A20B-954FDA3AF6A5}"),
     .progId = kKvDisplay3DProgId,
     .description = "Lumen test 3D display",
     .getClassObject = &GetClassObject<KvDisplay3D>},
    {.clsid = MakeGuid("{9B96255C-9043-43D1-8DF5-14E2C081FAB3}"),
     .progId = kKvPrinterProgId,
     .description = "Lumen test printer",
     .getClassObject = &GetClassObject<KvPrinter>},
    {.clsid = MakeGuid("{1789461D-BA70-435F-A7B2-FBF96A0B3BFA}"),
     .progId = kKvPrinter3DProgId,
     .description = "Lumen test 3D printer",
     .getClassObject = &GetClassObject<KvPrinter3D>},
    {.clsid = MakeGuid("{906AD3D1-ABA4-4A4A-8114-6A392BDA6D64}"),
     .progId = kKvTextProgId,
     .description = "Lumen test text",
     .getClassObject = &GetClassObject<KvText>},
    {.clsid = MakeGuid("{49BF58C7-E2D4-4635-9A23-5493EBF5C0B8}"),
     .progId = kKvLoadSettingsProgId,
     .description = "Lumen test load settings",
     .getClassObject = &GetClassObject<KvLoadSettings>},
    {.clsid = MakeGuid("{F637D6B0-3051-4416-BD20-F2FE46B8F0E2}"),
     .progId = kKvConverterProgId,
     .description = "Lumen test converter",
     .getClassObject = &GetClassObject<KvConverter>},
    {.clsid = CLSID_KvLocalEngine,
     .description = "Lumen test markup component",
     .getClassObject = &GetClassObject<KvLocalEngine>},
};
const ServerModule kModule(kClasses);

}  // namespace
}  // namespace lumen::testing::engine

using lumen::testing::engine::kModule;

LUMEN_SERVER_MODULE_ENTRY_POINTS(kModule)

LUMEN_EXPORT lumen::testing::engine::Script* LumenTestEngineScript() {
  return &lumen::testing::engine::ScriptState::Get();
}
