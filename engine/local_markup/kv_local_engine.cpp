// KvLocalEngine, the local markup component the control attaches in local mode. It holds a markup
// engine of its own, the markup library's facade in its own mode, and answers every operation the
// control's facade forwards from it; the element callbacks of that engine become the component's
// _IKvLocalEngineEvents. So there is one markup engine with two owners: the control's facade hands
// its operations across, and nothing is copied between them.
#include <string>

#include "com/class_factory.h"
#include "com/connection_point.h"
#include "com/server_module.h"
#include "control/core/control_events.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_file_io.h"
#include "engine/doc_engine/running_engine_documents.h"
#include "interfaces/local_engine.h"
#include "oleauto/bstr.h"
#include "oleauto/dispatch_table.h"
#include "oleauto/event_firing.h"

namespace lumen::engine {
namespace {

using control::CMarkupFacade;
using control::MarkupElementFont;
using control::MarkupElementProperties;

// Strings come in from COM as BSTRs while the facade takes UTF-8. The result is a temporary that
// lives until the end of the call it is passed to, and the BSTR remains the caller's.
std::string Text(BSTR text) { return Utf8FromBstr(text); }


// Runs a facade getter of a text and hands the text over as a BSTR (null when the getter left none).
template <class Get>
HRESULT TextResult(BSTR* out, Get get) {
  // Tested before the getter runs, so with a null pointer the facade is not called at all.
  if (!out) return E_POINTER;
  *out = nullptr;
  std::string text;
  // The text is handed over whatever the result code, and the code is returned unchanged. The
  // caller owns the BSTR and frees it.
  const HRESULT hr = get(&text);
  *out = BstrFromUtf8(text);
  return hr;
}

// The markup engine's element callbacks, fired to the component's event sinks.
class LocalEngineEvents final : public control::ControlEvents {
 public:
  // The point is borrowed, not counted: it is a member of the same component and must outlive this
  // object.
  explicit LocalEngineEvents(IConnectionPoint* point) : point_(point) {}
  // The int32_t results of this and the next callback are always 0, so a sink cannot influence the
  // markup engine through them.
  int32_t NotifyPickElement(int32_t handle) override { return Fire(kLocalEventPickElement, handle); }
  int32_t NotifyChangeElement(int32_t handle) override { return Fire(kLocalEventChangeElement, handle); }
  void NotifyDeleteElement(int32_t handle) override { Fire(kLocalEventDeleteElement, handle); }
  void NotifyNewElement(int32_t handle) override { Fire(kLocalEventNewElement, handle); }
  // Asks the host about the markup file of a document; false when it refuses.
  bool NotifyRedlineFileOpen(std::string* markup_file) {
    // Starts as consent, so the load goes ahead when no sink is connected or none changes it. Both
    // arguments go by reference: a sink may rewrite the file name, the flag, or both.
    int32_t ok = 1;
    FireEvent(point_, kLocalEventRedlineFileOpen, ByRef(*markup_file), ByRef(ok));
    return ok != 0;
  }

 private:
  int32_t Fire(DISPID event, int32_t handle) {
    FireEvent(point_, event, handle);
    return 0;
  }
  IConnectionPoint* point_;
};

// The methods follow a few patterns. Incoming strings pass through Text, outgoing ones through
// TextResult, and numbers and their pointers go to the facade as they are. Methods that must
// unpack a structure, look up a document or treat missing data specially are defined below the
// class. The component's own state is little more than the facade and the event plumbing, so a new
// operation normally needs only a forwarding line.
class KvLocalEngine final : public ComObject<NoDispatchMembers<IKvLocalEngine>, IConnectionPointContainer> {
 public:
  KvLocalEngine()
      : events_(static_cast<IConnectionPointContainer*>(this), DIID__IKvLocalEngineEvents),
        notifications_(&events_),
        markup_(nullptr, nullptr) {
    // The list is what a host searches for a connection point, so events_ has to be in it before
    // anyone can subscribe. The facade receives a plain pointer to notifications_, a member that
    // outlives it.
    points_.Add(&events_);
    markup_.Notifications = &notifications_;
  }
  // Sinks are let go before any member is destroyed, so callbacks raised while the facade is torn
  // down reach no host.
  ~KvLocalEngine() override { events_.UnadviseAll(); }

  // Both container methods answer from points_, which holds the single point for
  // _IKvLocalEngineEvents.
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override { return points_.EnumConnectionPoints(points); }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    return points_.FindConnectionPoint(iid, point);
  }

  // --- Markup documents and files ---
  HRESULT CreateMarkupDocument(BSTR file_name) override { return markup_.CreateMarkupDocument(Text(file_name)); }
  HRESULT CreateMarkupDocumentFile(BSTR file_name, BSTR markup_file) override {
    return markup_.CreateMarkupDocumentFile(Text(file_name), Text(markup_file));
  }
  HRESULT CreateMarkupDocumentWithFiles(BSTR file_name, BSTR markup_files) override {
    return markup_.CreateMarkupDocumentWithFiles(Text(file_name), Text(markup_files));
  }
  HRESULT CloseMarkupDocument(BSTR file_name) override { return markup_.CloseMarkupDocument(Text(file_name)); }
  HRESULT LoadMarkup(BSTR file_name, BSTR layout_name, LONG) override;
  // The view number is turned into the running engine's document here. The lookup may give null,
  // which is passed on as it is.
  HRESULT SelectMarkupDocument(BSTR file_name, LONG view) override {
    return markup_.SelectMarkupDocument(Text(file_name), RunningEngineDrawing(view));
  }
  HRESULT SelectMarkupDocumentByName(BSTR file_name) override {
    return markup_.SelectMarkupDocumentByName(Text(file_name));
  }
  HRESULT SaveMarkup() override { return markup_.SaveMarkup(); }
  HRESULT SaveMarkupAs(BSTR file_name) override { return markup_.SaveMarkupAs(Text(file_name)); }
  // The facade's second argument is fixed at 0, as the interface gives the host no way to set it.
  HRESULT SaveMarkupToUrl(BSTR target) override { return markup_.SaveMarkupToUrl(Text(target), 0); }
  HRESULT SaveXml(BSTR path) override { return markup_.SaveXml(Text(path)); }
  HRESULT ImportMarkupFile(BSTR path) override { return markup_.ImportMarkupFile(Text(path)); }
  HRESULT Refresh() override { return markup_.Refresh(); }
  // The pattern for every text getter here: the lambda captures by reference, which holds because
  // TextResult runs it before returning.
  HRESULT GetMarkupXml(BSTR* xml) override {
    return TextResult(xml, [&](std::string* text) { return markup_.GetMarkupXml(text); });
  }
  HRESULT SetMarkupXml(BSTR xml) override { return markup_.SetMarkupXml(Text(xml)); }
  HRESULT CanUndo(LONG* can_undo) override { return markup_.CanUndo(can_undo); }
  HRESULT Undo() override { return markup_.Undo(); }
  HRESULT CanSave(LONG* can_save) override { return markup_.CanSave(can_save); }
  HRESULT IsChanged(LONG* changed) override { return markup_.IsChanged(changed); }
  HRESULT GetLastError(LONG* code) override { return markup_.GetLastError(code); }

  // --- Drawing and input; DrawMarkup also draws onto the printer with the printer's value ---
  HRESULT DrawMarkup(BSTR file_name, HDC dc, LONG background, LONG background_flag, LONG x, LONG y,
                     LONG) override {
    return markup_.DrawMarkup(Text(file_name), dc, nullptr, static_cast<COLORREF>(background), background_flag, x, y);
  }
  HRESULT DrawToExport(IUnknown* sink) override { return markup_.DrawToExport(sink); }
  HRESULT DrawPointMarker(HDC dc, LONG show, SHORT shape, COLORREF color, LONG x, LONG y) override {
    return markup_.DrawPointMarker(dc, show, shape, color, x, y);
  }
  // This and the next method differ only in the flag given to Mouse, which picks the facade call.
  // The braces fill MarkupMouseEvent by position, so their order has to follow its fields.
  HRESULT OnMouse(BSTR file_name, HDC dc, LONG key, SHORT event, SHORT flags, LONG x, LONG y, LONG z, LONG* redraw,
                  LONG* hover, SHORT* action) override {
    return Mouse(false, file_name, dc, {key, event, flags, x, y, z}, redraw, hover, action);
  }
  HRESULT OnMouseAtDrawingPoint(BSTR file_name, HDC dc, LONG key, SHORT event, SHORT flags, LONG x, LONG y, LONG z,
                                LONG* redraw, LONG* hover, SHORT* action) override {
    return Mouse(true, file_name, dc, {key, event, flags, x, y, z}, redraw, hover, action);
  }
  // The host's zoom limits, kept for the markup's zooming to elements.
  HRESULT SetZoomLimits(LONG zoom_in_limit, LONG zoom_out_limit) override {
    zoomIn_ = zoom_in_limit, zoomOut_ = zoom_out_limit;
    return markup_.SetZoomLimits(zoom_in_limit, zoom_out_limit);
  }
  HRESULT GetBackgroundDC(HDC* dc) override { return markup_.GetBackgroundDC(dc); }
  HRESULT GetHoverText(BSTR* text) override {
    return TextResult(text, [&](std::string* t) { return markup_.GetHoverText(t); });
  }
  HRESULT SetEditClipOff(LONG off) override { return markup_.SetEditClipOff(off); }
  HRESULT EndEdit() override { return markup_.EndEdit(); }
  HRESULT IsPointEditMode(LONG* on) override { return markup_.IsPointEditMode(on); }
  HRESULT SetPointEditMode(LONG on) override { return markup_.SetPointEditMode(on); }

  // --- Users and layers ---
  HRESULT GetUserCount(SHORT* count) override { return markup_.GetUserCount(count); }
  HRESULT GetUserInfo(SHORT user, BSTR* name, BSTR* date, BSTR* file_name) override;
  HRESULT GetUserVisible(SHORT user, LONG* visible) override { return markup_.GetUserVisible(user, visible); }
  HRESULT SetUserVisible(SHORT user, LONG visible) override { return markup_.SetUserVisible(user, visible); }
  HRESULT SetUserDeleted(SHORT user, LONG mark) override { return markup_.SetUserDeleted(user, mark); }
  HRESULT PurgeDeletedUsers() override { return markup_.PurgeDeletedUsers(); }
  HRESULT SetUserName(BSTR name) override { return markup_.SetUserName(Text(name)); }
  HRESULT CreateConsolidationUser(BSTR name) override { return markup_.CreateConsolidationUser(Text(name)); }
  HRESULT SetClaimOwnSet(LONG claim) override { return markup_.SetClaimOwnSet(claim); }
  HRESULT GetLayerVisible(SHORT layer, LONG* visible) override { return markup_.GetLayerVisible(layer, visible); }
  HRESULT SetLayerVisible(SHORT layer, LONG visible) override { return markup_.SetLayerVisible(layer, visible); }

  // --- Markup file and measurement settings, options ---
  HRESULT SetFileType(SHORT type) override { return markup_.SetFileType(type); }
  HRESULT SetFolderType(SHORT type) override { return markup_.SetFolderType(type); }
  HRESULT SetMarkupFileExtension(BSTR extension) override { return markup_.SetMarkupFileExtension(Text(extension)); }
  HRESULT SetMarkupFolder(BSTR folder) override { return markup_.SetMarkupFolder(Text(folder)); }
  HRESULT SetPixelUnits(LONG pixel_units) override { return markup_.SetPixelUnits(pixel_units); }
  HRESULT SetMarkupEnabled(LONG on) override { return markup_.SetMarkupEnabled(on); }
  HRESULT SetLengthUnitName(BSTR name) override { return markup_.SetLengthUnitName(Text(name)); }
  HRESULT SetAreaUnitName(BSTR name) override { return markup_.SetAreaUnitName(Text(name)); }
  HRESULT SetMeasurePrecision(SHORT precision) override { return markup_.SetMeasurePrecision(precision); }
  HRESULT SetMeasureScale(double scale) override { return markup_.SetMeasureScale(scale); }
  HRESULT GetTextOutlineMode(LONG* mode) override { return markup_.GetTextOutlineMode(mode); }
  HRESULT SetTextOutlineMode(LONG mode) override { return markup_.SetTextOutlineMode(mode); }
  HRESULT GetExportTextAsText(LONG* as_text) override { return markup_.GetExportTextAsText(as_text); }
  HRESULT SetExportTextAsText(LONG as_text) override { return markup_.SetExportTextAsText(as_text); }
  HRESULT GetHideMeasureText(LONG* hide) override { return markup_.GetHideMeasureText(hide); }
  HRESULT SetHideMeasureText(LONG hide) override { return markup_.SetHideMeasureText(hide); }
  HRESULT GetSingleColorMode(LONG* on) override { return markup_.GetSingleColorMode(on); }
  HRESULT SetSingleColorMode(LONG on) override { return markup_.SetSingleColorMode(on); }
  HRESULT GetSingleColor(COLORREF* color) override { return markup_.GetSingleColor(color); }
  HRESULT SetSingleColor(COLORREF color) override { return markup_.SetSingleColor(color); }
  HRESULT PassTextToComponent(BSTR text) override { return markup_.PassTextToComponent(Text(text)); }

  // --- Settings of new elements, or of the element being edited ---
  HRESULT GetType(SHORT* type) override { return markup_.GetType(type); }
  HRESULT SetType(SHORT type) override { return markup_.SetType(type); }
  HRESULT GetAlternative(SHORT* alternative) override { return markup_.GetAlternative(alternative); }
  HRESULT SetAlternative(SHORT alternative) override { return markup_.SetAlternative(alternative); }
  HRESULT GetSubType(SHORT* subtype) override { return markup_.GetSubType(subtype); }
  HRESULT SetSubType(SHORT subtype) override { return markup_.SetSubType(subtype); }
  // Rotation, width and layer of new elements travel as LONG, whereas the calls on one element by
  // handle use SHORT for rotation and layer and double for width.
  HRESULT GetRotation(LONG* rotation) override { return markup_.GetRotation(rotation); }
  HRESULT SetRotation(LONG rotation) override { return markup_.SetRotation(rotation); }
  HRESULT GetWidth(LONG* width) override { return markup_.GetWidth(width); }
  HRESULT SetWidth(LONG width) override { return markup_.SetWidth(width); }
  HRESULT GetFreehandWidth(LONG* width) override { return markup_.GetFreehandWidth(width); }
  HRESULT SetFreehandWidth(LONG width) override { return markup_.SetFreehandWidth(width); }
  HRESULT GetMarker(LONG* marker) override { return markup_.GetMarker(marker); }
  HRESULT SetMarker(LONG marker) override { return markup_.SetMarker(marker); }
  HRESULT GetColor(COLORREF* color) override { return markup_.GetColor(color); }
  HRESULT SetColor(COLORREF color) override { return markup_.SetColor(color); }
  HRESULT GetLayer(LONG* layer) override { return markup_.GetLayer(layer); }
  HRESULT SetLayer(LONG layer) override { return markup_.SetLayer(layer); }
  HRESULT GetLineStyle(LONG* style) override { return markup_.GetLineStyle(style); }
  HRESULT SetLineStyle(LONG style) override { return markup_.SetLineStyle(style); }
  HRESULT GetFontName(BSTR* face) override {
    return TextResult(face, [&](std::string* t) { return markup_.GetFontName(t); });
  }
  HRESULT SetFontName(BSTR face) override { return markup_.SetFontName(Text(face)); }
  HRESULT GetFontHeight(LONG* height) override { return markup_.GetFontHeight(height); }
  HRESULT SetFontHeight(LONG height) override { return markup_.SetFontHeight(height); }
  HRESULT GetFontItalic(LONG* italic) override { return markup_.GetFontItalic(italic); }
  HRESULT SetFontItalic(LONG italic) override { return markup_.SetFontItalic(italic); }
  HRESULT GetFontUnderline(LONG* underline) override { return markup_.GetFontUnderline(underline); }
  HRESULT SetFontUnderline(LONG underline) override { return markup_.SetFontUnderline(underline); }
  HRESULT GetFontWeight(LONG* weight) override { return markup_.GetFontWeight(weight); }
  HRESULT SetFontWeight(LONG weight) override { return markup_.SetFontWeight(weight); }
  HRESULT GetFontCharset(LONG* charset) override { return markup_.GetFontCharset(charset); }
  HRESULT SetFontCharset(LONG charset) override { return markup_.SetFontCharset(charset); }
  HRESULT GetFontPitch(LONG* pitch) override { return markup_.GetFontPitch(pitch); }
  HRESULT SetFontPitch(LONG pitch) override { return markup_.SetFontPitch(pitch); }
  HRESULT GetText(BSTR* text) override {
    return TextResult(text, [&](std::string* t) { return markup_.GetText(t); });
  }
  HRESULT SetText(BSTR text) override { return markup_.SetText(Text(text)); }
  HRESULT GetHyperlink(BSTR* link) override {
    return TextResult(link, [&](std::string* t) { return markup_.GetHyperlink(t); });
  }
  HRESULT SetHyperlink(BSTR link) override { return markup_.SetHyperlink(Text(link)); }

  // --- Elements ---
  HRESULT GetElementCount(LONG user, LONG* count) override { return markup_.GetElementCount(user, count); }
  HRESULT GetSelectedHandle(LONG* handle) override { return markup_.GetSelectedHandle(handle); }
  HRESULT GetElementByIndex(LONG user, LONG index, LONG* handle, SHORT* type, SHORT* subtype, SHORT* alternative,
                            LONG* marker, COLORREF* color, SHORT* layer, double* width, SHORT* rotation) override;
  HRESULT GetElementProperties(LONG handle, SHORT* type, SHORT* subtype, SHORT* alternative, LONG* marker,
                               COLORREF* color, SHORT* layer, double* width, SHORT* rotation) override;
  // The braces fill MarkupElementProperties by position. Type, subtype and alternative are all
  // SHORT, so swapping two of them would still compile; keep the order of the fields that
  // GetElementProperties reads by name.
  HRESULT SetElementProperties(LONG handle, SHORT type, SHORT subtype, SHORT alternative, LONG marker, COLORREF color,
                               SHORT layer, double width, SHORT rotation) override {
    return markup_.SetElementProperties(handle, {type, subtype, alternative, marker, color, layer, width, rotation});
  }
  HRESULT GetElementFont(LONG handle, BSTR* face, LONG* height, LONG* weight, LONG* italic, LONG* underline,
                         LONG* charset, LONG* pitch) override;
  // The fields are filled by position here too, with the face converted first. Height through
  // pitch share one type, so a wrong order would go unnoticed by the compiler.
  HRESULT SetElementFont(LONG handle, BSTR face, LONG height, LONG weight, LONG italic, LONG underline, LONG charset,
                         LONG pitch) override {
    return markup_.SetElementFont(handle, {Text(face), height, weight, italic, underline, charset, pitch});
  }
  // The bounds, length and placement queries come in pairs, one with whole numbers and one with
  // doubles, and each has a facade call of its own; neither is computed from the other here.
  HRESULT GetElementBoundsInt(LONG handle, LONG* x1, LONG* y1, LONG* x2, LONG* y2) override {
    return markup_.GetElementBoundsInt(handle, x1, y1, x2, y2);
  }
  HRESULT GetElementBounds(LONG handle, double* x1, double* y1, double* x2, double* y2) override {
    return markup_.GetElementBounds(handle, x1, y1, x2, y2);
  }
  HRESULT GetElementLengthAreaInt(LONG handle, LONG* length, LONG* area) override {
    return markup_.GetElementLengthAreaInt(handle, length, area);
  }
  HRESULT GetElementLengthArea(LONG handle, double* length, double* area) override {
    return markup_.GetElementLengthArea(handle, length, area);
  }
  HRESULT GetElementText(LONG handle, BSTR* text) override {
    return TextResult(text, [&](std::string* t) { return markup_.GetElementText(handle, t); });
  }
  HRESULT GetElementCreator(LONG handle, BSTR* creator) override {
    return TextResult(creator, [&](std::string* t) { return markup_.GetElementCreator(handle, t); });
  }
  HRESULT GetElementHyperlink(LONG handle, BSTR* link) override {
    return TextResult(link, [&](std::string* t) { return markup_.GetElementHyperlink(handle, t); });
  }
  HRESULT GetElementSymbolName(LONG handle, BSTR* name) override {
    return TextResult(name, [&](std::string* t) { return markup_.GetElementSymbolName(handle, t); });
  }
  HRESULT GetElementName(LONG handle, BSTR* name) override {
    return TextResult(name, [&](std::string* t) { return markup_.GetElementName(handle, t); });
  }
  HRESULT GetElementCustomData(LONG handle, BSTR* data) override;
  HRESULT GetElementXml(LONG handle, BSTR* xml) override {
    return TextResult(xml, [&](std::string* t) { return markup_.GetElementXml(handle, t); });
  }
  HRESULT GetElementPlacementInt(LONG handle, BSTR* layout_name, BSTR* view_name, LONG* x1, LONG* y1, LONG* x2,
                                 LONG* y2) override;
  HRESULT GetElementPlacement(LONG handle, BSTR* layout_name, BSTR* view_name, double* x1, double* y1, double* x2,
                              double* y2) override;
  // The date goes straight to the facade, but only once name has passed TextResult's null test: a
  // caller that wants just the date must still supply name, or it gets E_POINTER and no date.
  HRESULT GetCreatedStamp(LONG handle, DATE* date, BSTR* name) override {
    return TextResult(name, [&](std::string* t) { return markup_.GetCreatedStamp(handle, date, t); });
  }
  // As with the creation stamp, revision and date are filled only when name is given.
  HRESULT GetModifiedStamp(LONG handle, LONG* revision, DATE* date, BSTR* name) override {
    return TextResult(name, [&](std::string* t) { return markup_.GetModifiedStamp(handle, revision, date, t); });
  }
  HRESULT IsElementDeleted(LONG handle, LONG* deleted) override { return markup_.IsElementDeleted(handle, deleted); }
  HRESULT HasHyperlink(LONG handle, LONG* has_link) override { return markup_.HasHyperlink(handle, has_link); }
  HRESULT GetMeasureTextDisplay(LONG handle, LONG* state) override {
    return markup_.GetMeasureTextDisplay(handle, state);
  }
  HRESULT SetMeasureTextDisplay(LONG handle, LONG state) override {
    return markup_.SetMeasureTextDisplay(handle, state);
  }
  HRESULT SetElementName(LONG handle, BSTR name) override { return markup_.SetElementName(handle, Text(name)); }
  HRESULT SetElementCustomData(LONG handle, BSTR data) override {
    return markup_.SetElementCustomData(handle, Text(data));
  }
  HRESULT DeleteElement(LONG handle) override { return markup_.DeleteElement(handle); }
  HRESULT AttachCaption(LONG handle, BSTR caption) override { return markup_.AttachCaption(handle, Text(caption)); }
  // The flag here is named for the back, the one of PushSelected for the front. Both are passed on
  // unchanged, so a value meant for one call should not be reused for the other without checking.
  HRESULT PushElement(LONG handle, LONG back) override { return markup_.PushElement(handle, back); }
  HRESULT SelectElement(LONG handle) override { return markup_.SelectElement(handle); }
  HRESULT InsertElementPoint(LONG handle, LONG position, LONG x, LONG y) override {
    return markup_.InsertElementPoint(handle, position, x, y);
  }
  HRESULT ApplyToAll(SHORT mode) override { return markup_.ApplyToAll(mode); }
  HRESULT DeleteSelected() override { return markup_.DeleteSelected(); }
  HRESULT PushSelected(LONG to_front) override { return markup_.PushSelected(to_front); }
  HRESULT CopySelection() override { return markup_.CopySelection(); }
  HRESULT PasteFromClipboard() override { return markup_.PasteFromClipboard(); }
  // The new element's handle comes back through the caller's pointer, which goes to the facade
  // directly.
  HRESULT CreateElementFromXml(LONG user, BSTR xml, LONG* handle) override {
    return markup_.CreateElementFromXml(user, Text(xml), handle);
  }
  HRESULT AddSymbolElement(LONG x, LONG y, LONG size, HENHMETAFILE metafile, BSTR text1, BSTR text2, BSTR text3,
                           LONG* handle) override {
    return markup_.AddSymbolElement(x, y, size, metafile, Text(text1), Text(text2), Text(text3), handle);
  }
  // The form with five texts calls a separate facade method instead of extending the one with
  // three, so a change to one does not reach the other.
  HRESULT AddSymbolElementEx(LONG x, LONG y, LONG size, HENHMETAFILE metafile, BSTR text1, BSTR text2, BSTR text3,
                             BSTR text4, BSTR text5, LONG* handle) override {
    return markup_.AddSymbolElementEx(x, y, size, metafile, Text(text1), Text(text2), Text(text3), Text(text4),
                                      Text(text5), handle);
  }
  HRESULT AddStampElement(LONG x, LONG y, LONG size, HENHMETAFILE metafile, BSTR stamp_text, LONG* handle) override {
    return markup_.AddStampElement(x, y, size, metafile, Text(stamp_text), handle);
  }
  HRESULT ExecuteCommand(BSTR command, LONG* result) override { return markup_.ExecuteCommand(Text(command), result); }
  // The command runs inside TextResult, so a null result pointer gives E_POINTER and the command
  // is not executed. A caller that has no use for the answer must still pass a pointer and free
  // the string.
  HRESULT ExecuteStringCommand(BSTR command, BSTR* result) override {
    return TextResult(result, [&](std::string* t) { return markup_.ExecuteStringCommand(Text(command), t); });
  }

 private:
  HRESULT Mouse(bool at_drawing_point, BSTR file_name, HDC dc, const control::MarkupMouseEvent& event, LONG* redraw,
                LONG* hover, SHORT* action);

  // The order of declaration matters. Members are destroyed from the last to the first, so markup_
  // goes before notifications_, which it points to, and notifications_ before events_, which it
  // fires through. Moving markup_ up would leave it with a dangling pointer during teardown.
  ConnectionPoint events_;
  ConnectionPointList points_;
  LocalEngineEvents notifications_;
  CMarkupFacade markup_;
  LONG zoomIn_ = 0, zoomOut_ = 0;
};

// Works in two stages: first each open document with this key is offered to the host, which may
// rename or refuse its markup file, then the facade loads the layout's markup. A key that matches
// no document fires no event and goes straight to the facade.
HRESULT KvLocalEngine::LoadMarkup(BSTR file_name, BSTR layout_name, LONG document_handle) {
  // Converted once, since it is compared with each document in the loop and used again in the
  // final call.
  const std::string key = Text(file_name);
  // The markup takes the page's geometry and the drawing's transform from the engine's document.
  CDocumentFile* drawing = RunningEngineDrawing(document_handle);
  // The loop does not stop at a match, so if several documents carry the key, each has its own
  // event fired.
  for (int i = 0; i < markup_.Context.DocumentCount; ++i) {
    control::CMarkupManager* document = markup_.Context.Documents[i];
    if (document->Key != key) continue;
    // The host may rename the markup file of the document or keep its markup closed.
    std::string markup_file = document->MarkupFileName;
    // The host works on a copy of the name, so a refusal leaves the document as it was. It ends
    // the whole call, the facade's load included, and counts as success: S_OK does not prove that
    // markup was loaded.
    if (!notifications_.NotifyRedlineFileOpen(&markup_file)) return S_OK;
    // A name of kKeyBytes or more is ignored and the document keeps its former one, but loading
    // goes on. The new name has to be in place before LoadMarkupFiles below, which is given only
    // the document.
    if (markup_file.size() < control::CMarkupManager::kKeyBytes) document->MarkupFileName = markup_file;
    // A document the control reads itself has no engine document: its markup files are still read
    // the first time, as the facade reads them for a document it is given.
    if (!drawing && !document->Loaded) {
      // Set before the reading, so a later LoadMarkup for the same document does not read its
      // files again.
      document->Loaded = 1;
      control::LoadMarkupFiles(*document);
    }
  }
  // Without an engine document the facade gets a null drawing and page 0; with one, the page it
  // currently shows.
  return markup_.LoadMarkup(key, Text(layout_name), drawing, drawing ? drawing->CurrentPage : 0);
}

// Shared by the two mouse methods: calls the facade and spreads its result structure over the
// caller's three pointers, any of which may be null.
HRESULT KvLocalEngine::Mouse(bool at_drawing_point, BSTR file_name, HDC dc, const control::MarkupMouseEvent& event,
                             LONG* redraw, LONG* hover, SHORT* action) {
  control::MarkupMouseResult result;
  const HRESULT hr = at_drawing_point ? markup_.OnMouseAtDrawingPoint(Text(file_name), dc, event, &result)
                                      : markup_.OnMouse(Text(file_name), dc, event, &result);
  // The outputs are written even when the call failed, with whatever the result then holds, so the
  // caller has to look at the returned code.
  if (redraw) *redraw = result.Redraw;
  if (hover) *hover = result.Hover;
  if (action) *action = result.Action;
  return hr;
}

HRESULT KvLocalEngine::GetUserInfo(SHORT user, BSTR* name, BSTR* date, BSTR* file_name) {
  // Cleared first, so that whichever way the method ends the caller holds either a valid string or
  // null, never a stray pointer it might free.
  for (BSTR* out : {name, date, file_name})
    if (out) *out = nullptr;
  // Starting from 0 means that if the count cannot be had, every user number falls outside the
  // range. Numbers start at 0: with a count of 2, users 0 and 1 are accepted.
  int16_t count = 0;
  markup_.GetUserCount(&count);
  // A user the markup does not have leaves the caller's texts as they are.
  if (user < 0 || user >= count) return S_OK;
  control::MarkupUserInfo info;
  // The three texts are handed over without testing hr, which goes back to the caller as it is.
  // Each string is allocated only if its pointer was given, so nothing is left without an owner.
  const HRESULT hr = markup_.GetUserInfo(user, &info);
  if (name) *name = BstrFromUtf8(info.Name);
  if (date) *date = BstrFromUtf8(info.Date);
  if (file_name) *file_name = BstrFromUtf8(info.File);
  return hr;
}

// Turns a position in a user's list into a handle, then answers through GetElementProperties, so
// both queries fill their outputs by the same code.
HRESULT KvLocalEngine::GetElementByIndex(LONG user, LONG index, LONG* handle, SHORT* type, SHORT* subtype,
                                         SHORT* alternative, LONG* marker, COLORREF* color, SHORT* layer,
                                         double* width, SHORT* rotation) {
  int32_t found = 0;
  MarkupElementProperties p;
  // The facade call needs p, but its contents are not used: the values returned come from the
  // second query by handle.
  const HRESULT hr = markup_.GetElementByIndex(user, index, &found, &p);
  if (FAILED(hr)) return hr;
  // Written before the properties are fetched, so the caller has the handle even if the second
  // query then fails.
  if (handle) *handle = found;
  return GetElementProperties(found, type, subtype, alternative, marker, color, layer, width, rotation);
}

// Reads all properties into one structure and copies out those asked for, so a null pointer simply
// means the value is not wanted.
HRESULT KvLocalEngine::GetElementProperties(LONG handle, SHORT* type, SHORT* subtype, SHORT* alternative,
                                            LONG* marker, COLORREF* color, SHORT* layer, double* width,
                                            SHORT* rotation) {
  MarkupElementProperties p;
  const HRESULT hr = markup_.GetElementProperties(handle, &p);
  // Stricter than a FAILED test: a success code such as S_FALSE also ends here and is returned,
  // with the caller's values untouched.
  if (hr != S_OK) return hr;
  if (type) *type = p.Type;
  if (subtype) *subtype = p.SubType;
  if (alternative) *alternative = p.Alternative;
  if (marker) *marker = p.Marker;
  if (color) *color = p.Color;
  if (layer) *layer = p.Layer;
  if (width) *width = p.Width;
  if (rotation) *rotation = p.Rotation;
  return S_OK;
}

HRESULT KvLocalEngine::GetElementFont(LONG handle, BSTR* face, LONG* height, LONG* weight, LONG* italic,
                                      LONG* underline, LONG* charset, LONG* pitch) {
  // Only the face is cleared up front, since it is a string the caller will free; on any result
  // but S_OK the numeric outputs keep what they held.
  if (face) *face = nullptr;
  MarkupElementFont font;
  const HRESULT hr = markup_.GetElementFont(handle, &font);
  if (hr != S_OK) return hr;
  if (face) *face = BstrFromUtf8(font.Face);
  if (height) *height = font.Height;
  if (weight) *weight = font.Weight;
  if (italic) *italic = font.Italic;
  if (underline) *underline = font.Underline;
  if (charset) *charset = font.Charset;
  // The combined pitch and family value goes out whole. SetElementFont takes its pitch in the same
  // place, so a value read here can be written back unchanged.
  if (pitch) *pitch = font.PitchAndFamily;
  return S_OK;
}

// Does not use TextResult, because it has to tell an element without custom data from one whose
// data is an empty text.
HRESULT KvLocalEngine::GetElementCustomData(LONG handle, BSTR* data) {
  if (!data) return E_POINTER;
  *data = nullptr;
  // An element without custom data gives no string at all.
  control::CMarkupEntity* element = markup_.Context.FindElement(handle);
  std::string text;
  const HRESULT hr = markup_.GetElementCustomData(handle, &text);
  // The text alone cannot show the difference, so the element itself is asked. An unknown handle
  // finds no element and leaves data null, with the facade's code as the result.
  if (SUCCEEDED(hr) && element && element->CustomData) *data = BstrFromUtf8(text);
  return hr;
}

// Copies a placement to the caller for both number types. T is the facade's coordinate type and
// Bound the interface's; they are separate parameters so that an int32_t placement can fill LONG
// outputs.
template <class T, class Bound>
HRESULT PutPlacement(const control::MarkupPlacement<T>& p, BSTR* layout, BSTR* view, Bound* x1, Bound* y1, Bound* x2,
                     Bound* y2) {
  // A string is made only when its pointer is given, and then belongs to the caller.
  if (layout) *layout = BstrFromUtf8(p.Layout);
  if (view) *view = BstrFromUtf8(p.View);
  if (x1) *x1 = p.X1;
  if (y1) *y1 = p.Y1;
  if (x2) *x2 = p.X2;
  if (y2) *y2 = p.Y2;
  // Always S_OK, so any other success code from the facade ends here and the caller sees plain
  // success.
  return S_OK;
}

// On failure none of the outputs is written, the two strings included, so a caller should read or
// free them only after success, or set them to null beforehand.
HRESULT KvLocalEngine::GetElementPlacementInt(LONG handle, BSTR* layout, BSTR* view, LONG* x1, LONG* y1, LONG* x2,
                                              LONG* y2) {
  control::MarkupPlacement<int32_t> p;
  const HRESULT hr = markup_.GetElementPlacementInt(handle, &p);
  if (FAILED(hr)) return hr;
  return PutPlacement(p, layout, view, x1, y1, x2, y2);
}

// The same steps as the whole-number form, with both template types double.
HRESULT KvLocalEngine::GetElementPlacement(LONG handle, BSTR* layout, BSTR* view, double* x1, double* y1, double* x2,
                                           double* y2) {
  control::MarkupPlacement<double> p;
  const HRESULT hr = markup_.GetElementPlacement(handle, &p);
  if (FAILED(hr)) return hr;
  return PutPlacement(p, layout, view, x1, y1, x2, y2);
}

// The creation function behind the class object; each call makes a new component, with a markup
// engine and connection point of its own.
HRESULT CreateLocalEngine(REFIID riid, void** object) { return CreateComInstance<KvLocalEngine>(riid, object); }
HRESULT GetLocalEngineClass(REFIID riid, void** object) {
  // The class object is given the creation function's address, so the component needs no factory
  // class of its own.
  return FunctionClassFactory::GetClassObject(&CreateLocalEngine, riid, object);
}

// The table of classes this server offers. Another component is added as a further row with its
// CLSID, description and class object function.
const ServerClass kClasses[] = {
    {.clsid = CLSID_KvLocalEngine, .description = "KvLocalEngine Class", .getClassObject = &GetLocalEngineClass},
};
// Defined after the table it is built from, because objects in one source file are initialised in
// the order they are written.
const ServerModule kModule(kClasses);

}  // namespace
}  // namespace lumen::engine

// Stands outside the namespaces and so names the module in full. It has to stay in this source
// file, as kModule lies in an unnamed namespace and cannot be reached from another.
LUMEN_SERVER_MODULE_ENTRY_POINTS(lumen::engine::kModule)
