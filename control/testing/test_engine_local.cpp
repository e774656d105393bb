// The test engine's markup component.
#include "control/testing/test_engine_components.h"
#include "interfaces/local_engine.h"

namespace lumen::testing::engine {
namespace {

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

}  // namespace

HRESULT KvLocalEngineClassObject(REFIID riid, void** object) { return GetClassObject<KvLocalEngine>(riid, object); }

}  // namespace lumen::testing::engine
