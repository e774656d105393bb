// KvLocalEngine, the local markup component: the markup documents of the open documents, keyed by
// their document's file name, with the settings new elements take. It keeps no markup files and no
// elements yet: lists are empty, counts 0, and what needs an element or a markup file fails, so that
// the control attaches it and opens documents in local mode with the answers of an empty markup.
#include <map>
#include <string>

#include "com/class_factory.h"
#include "com/connection_point.h"
#include "com/server_module.h"
#include "interfaces/local_engine.h"
#include "oleauto/bstr.h"
#include "oleauto/dispatch_table.h"

namespace lumen::engine {
namespace {

// Markup documents one component keeps at most, as the facade's own markup engine does.
constexpr size_t kMaxMarkupDocuments = 50;
constexpr int kMarkupLayers = 1000;

template <class T>
HRESULT Put(T* out, const T& value) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}
HRESULT PutText(BSTR* out, const std::string& text) {
  if (!out) return E_POINTER;
  *out = BstrFromUtf8(text);
  return S_OK;
}
// No element has any handle: the facade's answer for a handle it cannot find, with nothing written.
constexpr HRESULT kNoElement = S_FALSE;

class KvLocalEngine final : public ComObject<NoDispatchMembers<IKvLocalEngine>, IConnectionPointContainer> {
 public:
  KvLocalEngine() : events_(static_cast<IConnectionPointContainer*>(this), DIID__IKvLocalEngineEvents) {
    points_.Add(&events_);
    for (int& v : layerVisible_) v = 1;
  }
  ~KvLocalEngine() override { events_.UnadviseAll(); }

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override { return points_.EnumConnectionPoints(points); }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    return points_.FindConnectionPoint(iid, point);
  }

  // --- Markup documents ---
  HRESULT CreateMarkupDocument(BSTR file_name) override { return Create(Utf8FromBstr(file_name), ""); }
  HRESULT CreateMarkupDocumentFile(BSTR file_name, BSTR markup_file_name) override {
    return Create(Utf8FromBstr(file_name), Utf8FromBstr(markup_file_name));
  }
  HRESULT CreateMarkupDocumentWithFiles(BSTR file_name, BSTR markup_files) override {
    return Create(Utf8FromBstr(file_name), Utf8FromBstr(markup_files));
  }
  HRESULT CloseMarkupDocument(BSTR file_name) override {
    const std::string key = Utf8FromBstr(file_name);
    if (documents_.erase(key) == 0) return S_FALSE;
    if (current_ == key) current_.clear();
    return S_OK;
  }
  HRESULT LoadMarkup(BSTR file_name, BSTR layout_name, LONG) override {
    const std::string key = Utf8FromBstr(file_name);
    auto found = documents_.find(key);
    if (found == documents_.end()) return E_FAIL;
    found->second.layout = Utf8FromBstr(layout_name);
    current_ = key;
    return S_OK;
  }
  HRESULT SelectMarkupDocument(BSTR file_name, LONG) override { return Select(Utf8FromBstr(file_name)); }
  HRESULT SelectMarkupDocumentByName(BSTR file_name) override { return Select(Utf8FromBstr(file_name)); }
  // Nothing is changed, so there is nothing to write; without a current markup there is nothing to save.
  HRESULT SaveMarkup() override { return current_.empty() ? E_FAIL : S_OK; }
  HRESULT SaveMarkupAs(BSTR) override { return E_NOTIMPL; }
  HRESULT SaveMarkupToUrl(BSTR) override { return E_NOTIMPL; }
  HRESULT SaveXml(BSTR) override { return E_NOTIMPL; }
  HRESULT ImportMarkupFile(BSTR) override { return E_NOTIMPL; }
  HRESULT Refresh() override { return S_OK; }
  HRESULT GetMarkupXml(BSTR* xml) override { return Missing(xml); }
  HRESULT SetMarkupXml(BSTR) override { return E_NOTIMPL; }
  HRESULT CanUndo(LONG* can_undo) override { return Put(can_undo, LONG{0}); }
  HRESULT Undo() override { return S_OK; }
  HRESULT CanSave(LONG* can_save) override { return Put(can_save, LONG{0}); }
  HRESULT IsChanged(LONG* changed) override { return Put(changed, LONG{0}); }
  HRESULT GetLastError(LONG* code) override { return Put(code, LONG{0}); }

  // --- Drawing and input: an empty markup draws nothing and takes no mouse input ---
  HRESULT DrawMarkup(BSTR file_name, HDC, LONG, LONG, LONG, LONG, LONG) override {
    return documents_.count(Utf8FromBstr(file_name)) ? S_OK : E_FAIL;
  }
  HRESULT DrawToExport(IUnknown*) override { return S_OK; }
  HRESULT DrawPointMarker(HDC, LONG, SHORT, COLORREF, LONG, LONG) override { return S_OK; }
  HRESULT OnMouse(BSTR, HDC, LONG, SHORT, SHORT, LONG, LONG, LONG, LONG* redraw, LONG* hover,
                  SHORT* action) override {
    return NoMouseAction(redraw, hover, action);
  }
  HRESULT OnMouseAtDrawingPoint(BSTR, HDC, LONG, SHORT, SHORT, LONG, LONG, LONG, LONG* redraw, LONG* hover,
                                SHORT* action) override {
    return NoMouseAction(redraw, hover, action);
  }
  HRESULT SetZoomLimits(LONG zoom_in_limit, LONG zoom_out_limit) override {
    zoomIn_ = zoom_in_limit, zoomOut_ = zoom_out_limit;
    return S_OK;
  }
  HRESULT GetBackgroundDC(HDC* dc) override { return Put(dc, HDC{nullptr}); }
  HRESULT GetHoverText(BSTR* text) override { return PutText(text, ""); }
  HRESULT SetEditClipOff(LONG) override { return S_OK; }
  HRESULT EndEdit() override { return S_OK; }
  HRESULT IsPointEditMode(LONG* on) override { return Put(on, pointEdit_); }
  HRESULT SetPointEditMode(LONG on) override { return pointEdit_ = on ? 1 : 0, S_OK; }

  // --- Users: none ---
  HRESULT GetUserCount(SHORT* count) override { return Put(count, SHORT{0}); }
  HRESULT GetUserInfo(SHORT, BSTR* name, BSTR* date, BSTR* file_name) override {
    for (BSTR* out : {name, date, file_name})
      if (out) *out = nullptr;
    return E_INVALIDARG;
  }
  HRESULT GetUserVisible(SHORT, LONG* visible) override { return Put(visible, LONG{0}); }
  HRESULT SetUserVisible(SHORT, LONG) override { return S_OK; }
  HRESULT SetUserDeleted(SHORT, LONG) override { return S_OK; }
  HRESULT PurgeDeletedUsers() override { return S_OK; }
  HRESULT SetUserName(BSTR name) override { return user_ = Utf8FromBstr(name), S_OK; }
  HRESULT CreateConsolidationUser(BSTR) override { return E_NOTIMPL; }
  HRESULT SetClaimOwnSet(LONG) override { return S_OK; }

  // --- Layers ---
  HRESULT GetLayerVisible(SHORT layer, LONG* visible) override {
    if (layer < 0 || layer >= kMarkupLayers) return E_INVALIDARG;
    return Put(visible, LONG{layerVisible_[layer]});
  }
  HRESULT SetLayerVisible(SHORT layer, LONG visible) override {
    if (layer < 0 || layer >= kMarkupLayers) return E_INVALIDARG;
    layerVisible_[layer] = visible ? 1 : 0;
    return S_OK;
  }

  // --- Settings of markup files and measurements ---
  HRESULT SetFileType(SHORT type) override { return fileType_ = type, S_OK; }
  HRESULT SetFolderType(SHORT type) override { return folderType_ = type, S_OK; }
  HRESULT SetMarkupFileExtension(BSTR extension) override { return extension_ = Utf8FromBstr(extension), S_OK; }
  HRESULT SetMarkupFolder(BSTR folder) override { return folder_ = Utf8FromBstr(folder), S_OK; }
  HRESULT SetPixelUnits(LONG) override { return S_OK; }
  HRESULT SetMarkupEnabled(LONG on) override { return enabled_ = on ? 1 : 0, S_OK; }
  HRESULT SetLengthUnitName(BSTR) override { return S_OK; }
  HRESULT SetAreaUnitName(BSTR) override { return S_OK; }
  HRESULT SetMeasurePrecision(SHORT) override { return S_OK; }
  HRESULT SetMeasureScale(double) override { return S_OK; }
  HRESULT GetTextOutlineMode(LONG* mode) override { return Put(mode, n_.textOutline); }
  HRESULT SetTextOutlineMode(LONG mode) override { return n_.textOutline = mode, S_OK; }
  HRESULT GetExportTextAsText(LONG* as_text) override { return Put(as_text, n_.exportTextAsText); }
  HRESULT SetExportTextAsText(LONG as_text) override { return n_.exportTextAsText = as_text, S_OK; }
  HRESULT GetHideMeasureText(LONG* hide) override { return Put(hide, n_.hideMeasureText); }
  HRESULT SetHideMeasureText(LONG hide) override { return n_.hideMeasureText = hide, S_OK; }
  HRESULT GetSingleColorMode(LONG* on) override { return Put(on, n_.singleColorMode); }
  HRESULT SetSingleColorMode(LONG on) override { return n_.singleColorMode = on, S_OK; }
  HRESULT GetSingleColor(COLORREF* color) override { return Put(color, n_.singleColor); }
  HRESULT SetSingleColor(COLORREF color) override { return n_.singleColor = color, S_OK; }

  // --- Settings of new elements (no element is ever selected) ---
  HRESULT GetType(SHORT* type) override { return Put(type, n_.type); }
  HRESULT SetType(SHORT type) override { return n_.type = type, S_OK; }
  HRESULT GetAlternative(SHORT* alternative) override { return Put(alternative, n_.alternative); }
  HRESULT SetAlternative(SHORT alternative) override { return n_.alternative = alternative, S_OK; }
  HRESULT GetSubType(SHORT* subtype) override { return Put(subtype, n_.subtype); }
  HRESULT SetSubType(SHORT subtype) override { return n_.subtype = subtype, S_OK; }
  HRESULT GetRotation(LONG* rotation) override { return Put(rotation, n_.rotation); }
  HRESULT SetRotation(LONG rotation) override { return n_.rotation = rotation, S_OK; }
  HRESULT GetWidth(LONG* width) override { return Put(width, n_.width); }
  HRESULT SetWidth(LONG width) override { return n_.width = width, S_OK; }
  HRESULT GetFreehandWidth(LONG* width) override { return Put(width, n_.freehandWidth); }
  HRESULT SetFreehandWidth(LONG width) override { return n_.freehandWidth = width, S_OK; }
  HRESULT GetMarker(LONG* marker) override { return Put(marker, n_.marker); }
  HRESULT SetMarker(LONG marker) override { return n_.marker = marker, S_OK; }
  HRESULT GetColor(COLORREF* color) override { return Put(color, n_.color); }
  HRESULT SetColor(COLORREF color) override { return n_.color = color, S_OK; }
  HRESULT GetLayer(LONG* layer) override { return Put(layer, n_.layer); }
  HRESULT SetLayer(LONG layer) override { return n_.layer = layer, S_OK; }
  HRESULT GetLineStyle(LONG* style) override { return Put(style, n_.lineStyle); }
  HRESULT SetLineStyle(LONG style) override { return n_.lineStyle = style, S_OK; }
  HRESULT GetFontName(BSTR* face) override { return PutText(face, n_.face); }
  HRESULT SetFontName(BSTR face) override { return n_.face = Utf8FromBstr(face), S_OK; }
  HRESULT GetFontHeight(LONG* height) override { return Put(height, n_.height); }
  HRESULT SetFontHeight(LONG height) override { return n_.height = height, S_OK; }
  HRESULT GetFontItalic(LONG* italic) override { return Put(italic, n_.italic); }
  HRESULT SetFontItalic(LONG italic) override { return n_.italic = italic, S_OK; }
  HRESULT GetFontUnderline(LONG* underline) override { return Put(underline, n_.underline); }
  HRESULT SetFontUnderline(LONG underline) override { return n_.underline = underline, S_OK; }
  HRESULT GetFontWeight(LONG* weight) override { return Put(weight, n_.weight); }
  HRESULT SetFontWeight(LONG weight) override { return n_.weight = weight, S_OK; }
  HRESULT GetFontCharset(LONG* charset) override { return Put(charset, n_.charset); }
  HRESULT SetFontCharset(LONG charset) override { return n_.charset = charset, S_OK; }
  HRESULT GetFontPitch(LONG* pitch) override { return Put(pitch, n_.pitch); }
  HRESULT SetFontPitch(LONG pitch) override { return n_.pitch = pitch, S_OK; }
  HRESULT GetText(BSTR* text) override { return PutText(text, n_.text); }
  HRESULT SetText(BSTR text) override { return n_.text = Utf8FromBstr(text), S_OK; }
  HRESULT GetHyperlink(BSTR* link) override { return PutText(link, n_.hyperlink); }
  HRESULT SetHyperlink(BSTR link) override { return n_.hyperlink = Utf8FromBstr(link), S_OK; }
  HRESULT PassTextToComponent(BSTR) override { return S_OK; }

  // --- Elements: there are none ---
  HRESULT GetElementCount(LONG, LONG* count) override { return Put(count, LONG{0}); }
  HRESULT GetSelectedHandle(LONG* handle) override { return Put(handle, LONG{0}); }
  HRESULT GetElementByIndex(LONG, LONG, LONG*, SHORT*, SHORT*, SHORT*, LONG*, COLORREF*, SHORT*, double*,
                            SHORT*) override {
    return E_INVALIDARG;
  }
  HRESULT GetElementProperties(LONG, SHORT*, SHORT*, SHORT*, LONG*, COLORREF*, SHORT*, double*, SHORT*) override {
    return kNoElement;
  }
  HRESULT SetElementProperties(LONG, SHORT, SHORT, SHORT, LONG, COLORREF, SHORT, double, SHORT) override {
    return kNoElement;
  }
  HRESULT GetElementFont(LONG, BSTR* face, LONG*, LONG*, LONG*, LONG*, LONG*, LONG*) override {
    if (face) *face = nullptr;
    return kNoElement;
  }
  HRESULT SetElementFont(LONG, BSTR, LONG, LONG, LONG, LONG, LONG, LONG) override { return kNoElement; }
  HRESULT GetElementBoundsInt(LONG, LONG*, LONG*, LONG*, LONG*) override { return kNoElement; }
  HRESULT GetElementBounds(LONG, double*, double*, double*, double*) override { return kNoElement; }
  HRESULT GetElementLengthAreaInt(LONG, LONG* length, LONG* area) override { return NoMeasure(length, area); }
  HRESULT GetElementLengthArea(LONG, double* length, double* area) override { return NoMeasure(length, area); }
  HRESULT GetElementText(LONG, BSTR* text) override { return Missing(text); }
  HRESULT GetElementCreator(LONG, BSTR* creator) override { return Missing(creator); }
  HRESULT GetElementHyperlink(LONG, BSTR* link) override { return Missing(link); }
  HRESULT GetElementSymbolName(LONG, BSTR* name) override { return Missing(name); }
  HRESULT GetElementName(LONG, BSTR* name) override { return Missing(name); }
  HRESULT GetElementCustomData(LONG, BSTR* data) override { return Missing(data); }
  HRESULT GetElementXml(LONG, BSTR* xml) override { return Missing(xml); }
  HRESULT GetElementPlacementInt(LONG, BSTR* layout_name, BSTR* view_name, LONG*, LONG*, LONG*, LONG*) override {
    Missing(view_name);
    return Missing(layout_name);
  }
  HRESULT GetElementPlacement(LONG, BSTR* layout_name, BSTR* view_name, double*, double*, double*,
                              double*) override {
    Missing(view_name);
    return Missing(layout_name);
  }
  HRESULT GetCreatedStamp(LONG, DATE*, BSTR* name) override { return Missing(name); }
  HRESULT GetModifiedStamp(LONG, LONG*, DATE*, BSTR* name) override { return Missing(name); }
  HRESULT IsElementDeleted(LONG, LONG* deleted) override { return NoFlag(deleted); }
  HRESULT HasHyperlink(LONG, LONG* has_link) override { return NoFlag(has_link); }
  HRESULT GetMeasureTextDisplay(LONG, LONG* state) override { return NoFlag(state); }
  HRESULT SetMeasureTextDisplay(LONG, LONG) override { return E_FAIL; }
  HRESULT SetElementName(LONG, BSTR) override { return E_FAIL; }
  HRESULT SetElementCustomData(LONG, BSTR) override { return E_FAIL; }
  HRESULT DeleteElement(LONG) override { return E_FAIL; }
  HRESULT AttachCaption(LONG, BSTR) override { return E_FAIL; }
  HRESULT PushElement(LONG, LONG) override { return E_FAIL; }
  HRESULT SelectElement(LONG) override { return E_FAIL; }
  HRESULT InsertElementPoint(LONG, LONG, LONG, LONG) override { return E_FAIL; }
  HRESULT ApplyToAll(SHORT) override { return S_OK; }
  HRESULT DeleteSelected() override { return S_OK; }
  HRESULT PushSelected(LONG) override { return S_OK; }
  HRESULT CopySelection() override { return S_OK; }
  // Making elements needs the markup engine this component does not have yet.
  HRESULT PasteFromClipboard() override { return E_NOTIMPL; }
  HRESULT CreateElementFromXml(LONG, BSTR, LONG* handle) override { return NoHandle(handle); }
  HRESULT AddSymbolElement(LONG, LONG, LONG, HENHMETAFILE, BSTR, BSTR, BSTR, LONG* handle) override {
    return NoHandle(handle);
  }
  HRESULT AddSymbolElementEx(LONG, LONG, LONG, HENHMETAFILE, BSTR, BSTR, BSTR, BSTR, BSTR, LONG* handle) override {
    return NoHandle(handle);
  }
  HRESULT AddStampElement(LONG, LONG, LONG, HENHMETAFILE, BSTR, LONG* handle) override { return NoHandle(handle); }
  HRESULT ExecuteCommand(BSTR, LONG* result) override {
    if (result) *result = 0;
    return E_NOTIMPL;
  }
  HRESULT ExecuteStringCommand(BSTR, BSTR* result) override {
    if (result) *result = nullptr;
    return E_NOTIMPL;
  }

 private:
  struct MarkupDocument {
    std::string files;  // the markup files named at creation, ";"-separated
    std::string layout;
  };
  // What new elements are made with.
  struct NewElement {
    SHORT type = 0, alternative = 0, subtype = 0;
    LONG rotation = 0, width = 1, freehandWidth = 1, marker = 0, layer = 0, lineStyle = 0;
    COLORREF color = 0x0000FF;
    std::string face = "Arial";
    LONG height = -13, italic = 0, underline = 0, weight = 400, charset = 0, pitch = 0;
    std::string text, hyperlink;
    LONG textOutline = 0, exportTextAsText = 0, hideMeasureText = 0, singleColorMode = 0;
    COLORREF singleColor = 0;
  };

  HRESULT Create(const std::string& key, const std::string& files) {
    if (key.empty()) return E_INVALIDARG;
    auto found = documents_.find(key);
    if (found == documents_.end()) {
      if (documents_.size() >= kMaxMarkupDocuments) return E_FAIL;
      found = documents_.emplace(key, MarkupDocument{}).first;
    }
    found->second.files = files;
    current_ = key;
    return S_OK;
  }
  HRESULT Select(const std::string& key) {
    if (!documents_.count(key)) return E_FAIL;
    current_ = key;
    return S_OK;
  }
  static HRESULT NoMouseAction(LONG* redraw, LONG* hover, SHORT* action) {
    if (redraw) *redraw = 0;
    if (hover) *hover = 0;
    if (action) *action = 0;
    return S_OK;
  }
  template <class T>
  static HRESULT NoMeasure(T* length, T* area) {
    if (length) *length = 0;
    if (area) *area = 0;
    return kNoElement;
  }
  static HRESULT Missing(BSTR* text) {
    if (text) *text = nullptr;
    return E_FAIL;
  }
  static HRESULT NoFlag(LONG* flag) {
    if (flag) *flag = 0;
    return E_FAIL;
  }
  static HRESULT NoHandle(LONG* handle) {
    if (handle) *handle = 0;
    return E_NOTIMPL;
  }

  ConnectionPoint events_;
  ConnectionPointList points_;
  std::map<std::string, MarkupDocument> documents_;
  std::string current_;
  NewElement n_;
  int layerVisible_[kMarkupLayers];
  std::string user_ = "Unknown";
  std::string extension_, folder_;
  SHORT fileType_ = 0, folderType_ = 0;
  LONG enabled_ = 1, zoomIn_ = 0, zoomOut_ = 0, pointEdit_ = 0;
};

HRESULT CreateLocalEngine(REFIID riid, void** object) { return CreateComInstance<KvLocalEngine>(riid, object); }
HRESULT GetLocalEngineClass(REFIID riid, void** object) {
  return FunctionClassFactory::GetClassObject(&CreateLocalEngine, riid, object);
}

const ServerClass kClasses[] = {
    {.clsid = CLSID_KvLocalEngine, .description = "KvLocalEngine Class", .getClassObject = &GetLocalEngineClass},
};
const ServerModule kModule(kClasses);

}  // namespace
}  // namespace lumen::engine

LUMEN_SERVER_MODULE_ENTRY_POINTS(lumen::engine::kModule)
