// CMarkupFacade, the single entry to the markup engine: one per control, created with the control's
// window and owned by its control state. It works on its own markup documents, or forwards to the
// local markup component once that is attached (markup_operations.h says which operation goes where).
//
// Its operations are virtual and declared in the order of the engine's operation table: the control
// state and the loaded document, which lie below this library, reach them through the table alone.
// They answer HRESULTs and give their results in out arguments; texts are UTF-8 inside and BSTRs
// towards the component. A text result is cut to the size of the buffer the engine's callers give.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/unknown.h"
#include "control/markup/markup_context.h"
#include "control/markup/markup_manager.h"
#include "control/markup/markup_operations.h"
#include "control/markup/markup_user_set.h"

struct IKvLocalEngine;
class CDocumentFile;

namespace lumen::control {

class CLumenCtrl;
class ControlEvents;

// The eight properties of one element, in the order the engine exchanges them.
struct MarkupElementProperties {
  int16_t Type = 0;
  int16_t SubType = 0;
  int16_t Alternative = 0;
  int32_t Marker = 0;
  COLORREF Color = 0;
  int16_t Layer = 0;
  double Width = 0.0;
  int16_t Rotation = 0;
};

// The font of one element: the face (at most 31 bytes) and six LOGFONT values.
struct MarkupElementFont {
  std::string Face;
  int32_t Height = 0;
  int32_t Weight = 0;
  int32_t Italic = 0;
  int32_t Underline = 0;
  int32_t Charset = 0;
  int32_t PitchAndFamily = 0;
};

// What GetUserInfo gives for one user of the active markup document.
struct MarkupUserInfo {
  std::string Name;  // at most 99 bytes
  std::string Date;  // at most 259 bytes
  std::string File;  // at most 259 bytes
};

// Where an element lies: its layout and view names and its bounds.
template <class T>
struct MarkupPlacement {
  std::string Layout;  // at most 255 bytes
  std::string View;    // at most 255 bytes
  T X1{}, Y1{}, X2{}, Y2{};
};

// One mouse or key event for the markup: the key (-1 for a pure mouse event), the left-button event
// (0 move, 1 press, 2 release, 3 double-click), the right-button flags and the point.
struct MarkupMouseEvent {
  int32_t Key = -1;
  int16_t Event = 0;
  int16_t Flags = 0;
  int32_t X = 0, Y = 0, Z = 0;
};

// What a mouse event leaves for the view.
struct MarkupMouseResult {
  int32_t Redraw = 0;
  int32_t Hover = 0;
  int16_t Action = 0;
};

class CMarkupFacade {
 public:
  // Sizes of the callers' text buffers, terminators included.
  static constexpr size_t kFaceBytes = 32;
  static constexpr size_t kElementTextBytes = 8000;
  static constexpr size_t kUserNameBytes = 100;
  static constexpr size_t kPathBytes = 260;
  static constexpr size_t kSymbolNameBytes = 200;
  static constexpr size_t kPlacementNameBytes = 256;
  static constexpr size_t kCommandResultBytes = 256;

  // Keeps the module whose resources the markup pictures come from and the control that receives
  // the element notifications.
  CMarkupFacade(HINSTANCE instance, CLumenCtrl* owner);
  // Virtual so that the control state, which owns the facade, deletes it without linking this library.
  virtual ~CMarkupFacade();
  CMarkupFacade(const CMarkupFacade&) = delete;
  CMarkupFacade& operator=(const CMarkupFacade&) = delete;

  // From now on the operations go to the component; it is not owned (the control state releases it).
  // There is no detach.
  int AttachComponent(IKvLocalEngine* component);

  // --- 1 to 7: called by the markup classes; always the facade's own ---
  virtual void ReservedA(int32_t, int32_t);
  // The element callbacks: each tells the control (its Notify... member); picked and changed hand
  // back the control's answer. Silent while a hover test runs (CMarkupContext::HoverTesting).
  virtual int32_t OnElementChanged(int32_t handle);
  virtual void OnElementDeleted(int32_t handle);
  virtual void OnElementAdded(int32_t handle);
  virtual int32_t OnElementPicked(int32_t handle);
  // The length of the line through the points in x and y (z is ignored), back to the first when
  // `closed`; 0 for fewer than two points.
  virtual double PolylineLength(int32_t count, const MarkupPoint* points, int32_t closed);
  // The area the closed outline encloses (x and y); 0 for fewer than three points.
  virtual double PolygonArea(int32_t count, const MarkupPoint* points);

  // --- 8 to 159: the facade's operations for the rest of the control ---
  virtual HRESULT GetExportTextAsText(int32_t* as_text);                        // 8
  virtual HRESULT SetExportTextAsText(int32_t as_text);                         // 9
  // At most 7999 bytes; empty with a failure when the element has no text or does not exist.
  virtual HRESULT GetElementText(int32_t handle, std::string* text);            // 10
  virtual HRESULT GetTextOutlineMode(int32_t* mode);                            // 11
  virtual HRESULT SetTextOutlineMode(int32_t mode);                             // 12
  // The element at `index` of the user's set: its handle and properties.
  virtual HRESULT GetElementByIndex(int32_t user, int32_t index, int32_t* handle,
                                    MarkupElementProperties* properties);       // 13
  virtual HRESULT GetElementCount(int32_t user, int32_t* count);                // 14
  virtual HRESULT GetElementBounds(int32_t handle, double* x1, double* y1, double* x2, double* y2);  // 15
  virtual HRESULT GetElementCreator(int32_t handle, std::string* creator);      // 16
  virtual HRESULT GetElementBoundsInt(int32_t handle, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);  // 17
  // Length and area in drawing units of an element of the active user.
  virtual HRESULT GetElementLengthArea(int32_t handle, double* length, double* area);     // 18
  virtual HRESULT GetElementLengthAreaInt(int32_t handle, int32_t* length, int32_t* area);  // 19
  // Selects the element for editing; the picked-element callback follows.
  virtual HRESULT SelectElement(int32_t handle);                                // 20
  // Moves the element to the back (`back` not 0) or the front of the drawing order.
  virtual HRESULT PushElement(int32_t handle, int32_t back);                    // 21
  virtual HRESULT GetElementFont(int32_t handle, MarkupElementFont* font);      // 22
  virtual HRESULT SetElementFont(int32_t handle, const MarkupElementFont& font);  // 23
  virtual HRESULT AttachCaption(int32_t handle, std::string_view caption);      // 24
  virtual HRESULT DeleteElement(int32_t handle);                                // 25
  virtual HRESULT SetElementProperties(int32_t handle, const MarkupElementProperties& properties);  // 26
  // S_FALSE and nothing written when no element has the handle.
  virtual HRESULT GetElementProperties(int32_t handle, MarkupElementProperties* properties);  // 27
  virtual HRESULT GetHyperlink(std::string* link);                              // 28
  virtual HRESULT SetHyperlink(std::string_view link);                          // 29
  // Makes the markup document of `key` current for the document's view offsets.
  virtual HRESULT SelectMarkupDocument(std::string_view key, CDocumentFile* document);  // 30
  virtual HRESULT SetLayerVisible(int16_t layer, int32_t visible);              // 31
  virtual HRESULT GetLayerVisible(int16_t layer, int32_t* visible);             // 32
  virtual HRESULT GetUserVisible(int16_t user, int32_t* visible);               // 33
  virtual HRESULT SetUserVisible(int16_t user, int32_t visible);                // 34
  virtual HRESULT SetUserDeleted(int16_t user, int32_t mark);                   // 35
  virtual HRESULT DrawPointMarker(HDC dc, int32_t show, int16_t shape, COLORREF color, int32_t x, int32_t y);  // 36
  virtual HRESULT GetFontPitch(int32_t* pitch_and_family);                      // 37
  virtual HRESULT SetFontPitch(int32_t pitch_and_family);                       // 38
  virtual HRESULT AddConsolidationElement(int32_t x1, int32_t y1, int32_t x2, int32_t y2);  // 39
  virtual HRESULT CreateConsolidationUser(std::string_view name);               // 40
  virtual HRESULT CopySelection();                                              // 41
  virtual HRESULT PasteFromClipboard();                                         // 42
  virtual HRESULT SetEditClipOff(int32_t off);                                  // 43
  virtual HRESULT ReservedB(int32_t);                                           // 44
  virtual HRESULT GetLastError(int32_t* code);                                  // 45
  virtual HRESULT SaveMarkupAs(std::string_view path);                          // 46
  virtual HRESULT CreateMarkupDocumentFile(std::string_view key, std::string_view markup_file);  // 47
  virtual HRESULT GetHoverText(std::string* text);                              // 48
  // The limits of zooming that the component needs; nothing in the facade's own mode.
  virtual HRESULT SetZoomLimits(int32_t zoom_in_limit, int32_t zoom_out_limit);  // 49
  virtual HRESULT GetBackgroundDC(HDC* dc);                                     // 50
  virtual HRESULT SetMeasureScale(double scale);                                // 51
  virtual HRESULT SetMeasurePrecision(int16_t precision);                       // 52
  virtual HRESULT IsChanged(int32_t* changed);                                  // 53
  virtual HRESULT GetFontWeight(int32_t* weight);                               // 54
  virtual HRESULT SetFontWeight(int32_t weight);                                // 55
  virtual HRESULT GetFontCharset(int32_t* charset);                             // 56
  virtual HRESULT SetFontCharset(int32_t charset);                              // 57
  virtual HRESULT GetFontUnderline(int32_t* underline);                         // 58
  virtual HRESULT SetFontUnderline(int32_t underline);                          // 59
  virtual HRESULT GetFontItalic(int32_t* italic);                               // 60
  virtual HRESULT SetFontItalic(int32_t italic);                                // 61
  // A character height: the font keeps it negated, as LOGFONT does.
  virtual HRESULT GetFontHeight(int32_t* height);                               // 62
  virtual HRESULT SetFontHeight(int32_t height);                                // 63
  virtual HRESULT GetFontName(std::string* face);                               // 64
  virtual HRESULT SetFontName(std::string_view face);                           // 65
  virtual HRESULT GetLayer(int32_t* layer);                                     // 66
  virtual HRESULT SetLayer(int32_t layer);                                      // 67
  virtual HRESULT GetColor(COLORREF* color);                                    // 68
  virtual HRESULT SetColor(COLORREF color);                                     // 69
  virtual HRESULT GetMarker(int32_t* marker);                                   // 70
  virtual HRESULT SetMarker(int32_t marker);                                    // 71
  virtual HRESULT GetRotation(int32_t* degrees);                                // 72
  virtual HRESULT SetRotation(int32_t degrees);                                 // 73
  virtual HRESULT GetWidth(int32_t* width);                                     // 74
  virtual HRESULT SetWidth(int32_t width);                                      // 75
  virtual HRESULT GetFreehandWidth(int32_t* width);                             // 76
  virtual HRESULT SetFreehandWidth(int32_t width);                              // 77
  virtual HRESULT GetSubType(int16_t* subtype);                                 // 78
  virtual HRESULT SetSubType(int16_t subtype);                                  // 79
  virtual HRESULT GetAlternative(int16_t* alternative);                         // 80
  virtual HRESULT SetAlternative(int16_t alternative);                          // 81
  virtual HRESULT GetType(int16_t* type);                                       // 82
  virtual HRESULT SetType(int16_t type);                                        // 83
  virtual HRESULT PushSelected(int32_t to_front);                               // 84
  virtual HRESULT DeleteSelected();                                             // 85
  virtual HRESULT SetClaimOwnSet(int32_t claim);                                // 86
  virtual HRESULT ApplyToAll(int16_t mode);                                     // 87
  // Rewrites the markup files of the active document without the users marked for deletion.
  virtual HRESULT PurgeDeletedUsers();                                          // 88
  virtual HRESULT GetUserInfo(int16_t user, MarkupUserInfo* info);              // 89
  virtual HRESULT SetMarkupEnabled(int32_t on);                                 // 90
  virtual HRESULT GetUserCount(int16_t* count);                                 // 91
  virtual HRESULT DrawToExport(IUnknown* sink);                                 // 92
  // Reloads the active markup document from its files.
  virtual HRESULT Refresh();                                                    // 93
  // Saves to the active markup document's own markup file.
  virtual HRESULT SaveMarkup();                                                 // 94
  // 1: widths and font heights of new elements are in view pixels; 0: in document units.
  virtual HRESULT SetPixelUnits(int32_t pixel_units);                           // 95
  // The fixed markup folder. A path that does not fit the folder field (260 bytes with its
  // terminator) is refused with E_INVALIDARG and the folder stays as it was.
  virtual HRESULT SetMarkupFolder(std::string_view folder);                     // 96
  virtual HRESULT SetMarkupFileExtension(std::string_view extension);           // 97
  // Where markup files lie: beside the document, in a subfolder, in the fixed folder.
  virtual HRESULT SetFolderType(int16_t type);                                  // 98
  virtual HRESULT SetFileType(int16_t type);                                    // 99
  // The current markup user (signature); "Unknown" until set.
  virtual HRESULT SetUserName(std::string_view name);                           // 100
  virtual HRESULT CanSave(int32_t* can_save);                                   // 101
  virtual HRESULT CanUndo(int32_t* can_undo);                                   // 102
  virtual HRESULT Undo();                                                       // 103
  virtual HRESULT SetLengthUnitName(std::string_view name);                     // 104
  virtual HRESULT GetText(std::string* text);                                   // 105
  virtual HRESULT SetText(std::string_view text);                               // 106
  virtual HRESULT GetTextStamp(SYSTEMTIME* stamp);                              // 107
  virtual HRESULT SetTextStamp(const SYSTEMTIME& stamp);                        // 108
  // Mouse and key input in view pixels, or with the point already in drawing coordinates.
  virtual HRESULT OnMouse(std::string_view key, HDC dc, const MarkupMouseEvent& event,
                          MarkupMouseResult* result);                           // 109
  virtual HRESULT OnMouseAtDrawingPoint(std::string_view key, HDC dc, const MarkupMouseEvent& event,
                                        MarkupMouseResult* result);             // 110
  // Printing through the engine printer: the component draws with the printer's value.
  virtual HRESULT DrawAttached(std::string_view key, HDC dc, CDocumentFile* document, COLORREF background,
                               int32_t background_flag, int32_t x, int32_t y, int32_t printer_value);  // 111
  // With the background flag set the stored markup layer at the origin, else the live pass at (x, y).
  virtual HRESULT DrawMarkup(std::string_view key, HDC dc, CDocumentFile* document, COLORREF background,
                             int32_t background_flag, int32_t x, int32_t y);    // 112
  virtual HRESULT LoadMarkup(std::string_view key, std::string_view layout, CDocumentFile* document,
                             int32_t page);                                     // 113
  // Deletes the markup document with this key (exact case); nothing when there is none.
  virtual HRESULT CloseMarkupDocument(std::string_view key);                    // 114
  // A new markup document keyed by the document's file name, made the active one. E_FAIL with
  // LastError 2 when 50 exist, 1 when it cannot be made.
  virtual HRESULT CreateMarkupDocument(std::string_view key);                   // 115
  virtual HRESULT SelectMarkupDocumentByName(std::string_view key);             // 116
  virtual HRESULT EndEdit();                                                    // 117
  // As CreateMarkupDocument, keeping the ";"-separated markup file list.
  virtual HRESULT CreateMarkupDocumentWithFiles(std::string_view key, std::string_view file_list);  // 118
  // To an upload address or server path (`use_post` 1 for the configured post address).
  virtual HRESULT SaveMarkupToUrl(std::string_view target, int32_t use_post);   // 119
  virtual HRESULT IsPointEditMode(int32_t* on);                                 // 120
  virtual HRESULT SetPointEditMode(int32_t on);                                 // 121
  virtual HRESULT HasHyperlink(int32_t handle, int32_t* has_link);              // 122
  virtual HRESULT IsElementDeleted(int32_t handle, int32_t* deleted);           // 123
  virtual HRESULT GetElementHyperlink(int32_t handle, std::string* link);       // 124
  virtual HRESULT GetElementSymbolName(int32_t handle, std::string* name);      // 125
  virtual HRESULT GetModifiedStamp(int32_t handle, int32_t* revision, double* date, std::string* name);  // 126
  virtual HRESULT GetCreatedStamp(int32_t handle, double* date, std::string* name);  // 127
  virtual HRESULT AddSymbolElement(int32_t x, int32_t y, int32_t size, HENHMETAFILE metafile, std::string_view text1,
                                   std::string_view text2, std::string_view text3, int32_t* handle);  // 128
  virtual HRESULT AddSymbolElementEx(int32_t x, int32_t y, int32_t size, HENHMETAFILE metafile,
                                     std::string_view text1, std::string_view text2, std::string_view text3,
                                     std::string_view text4, std::string_view text5, int32_t* handle);  // 129
  virtual HRESULT AddStampElement(int32_t x, int32_t y, int32_t size, HENHMETAFILE metafile,
                                  std::string_view stamp_text, int32_t* handle);  // 130
  virtual HRESULT GetElementPlacement(int32_t handle, MarkupPlacement<double>* placement);    // 131
  virtual HRESULT GetElementPlacementInt(int32_t handle, MarkupPlacement<int32_t>* placement);  // 132
  virtual HRESULT GetSelectedHandle(int32_t* handle);                           // 133
  virtual HRESULT GetElementName(int32_t handle, std::string* name);            // 134
  virtual HRESULT SetElementName(int32_t handle, std::string_view name);        // 135
  virtual HRESULT InsertElementPoint(int32_t handle, int32_t position, int32_t x, int32_t y);  // 136
  virtual HRESULT GetSingleColor(COLORREF* color);                              // 137
  virtual HRESULT SetSingleColor(COLORREF color);                               // 138
  virtual HRESULT GetSingleColorMode(int32_t* on);                              // 139
  virtual HRESULT SetSingleColorMode(int32_t on);                               // 140
  // Text commands "code;argument;argument;..." with a text or a numeric result.
  virtual HRESULT ExecuteStringCommand(std::string_view command, std::string* result);  // 141
  virtual HRESULT ExecuteCommand(std::string_view command, int32_t* result);    // 142
  virtual HRESULT GetMeasureTextDisplay(int32_t handle, int32_t* state);        // 143
  virtual HRESULT SetMeasureTextDisplay(int32_t handle, int32_t state);         // 144
  // Clouds drawn as revision-cloud arcs. The component has no such setting: attached, E_FAIL.
  virtual HRESULT SetRevcloudStyle(int32_t style);                              // 145
  virtual HRESULT GetHideMeasureText(int32_t* hide);                            // 146
  virtual HRESULT SetHideMeasureText(int32_t hide);                             // 147
  virtual HRESULT SaveXml(std::string_view path);                               // 148
  virtual HRESULT ImportMarkupFile(std::string_view path);                      // 149
  virtual HRESULT PassTextToComponent(std::string_view text);                   // 150
  // The whole markup of the active document as XML, and its replacement.
  virtual HRESULT GetMarkupXml(std::string* xml);                               // 151
  virtual HRESULT SetMarkupXml(std::string_view xml);                           // 152
  virtual HRESULT GetElementXml(int32_t handle, std::string* xml);              // 153
  // Creates an element from an XML description for `user` (-1: the current user); its handle.
  virtual HRESULT CreateElementFromXml(int32_t user, std::string_view xml, int32_t* handle);  // 154
  virtual HRESULT GetElementCustomData(int32_t handle, std::string* data);      // 155
  virtual HRESULT SetElementCustomData(int32_t handle, std::string_view data);  // 156
  virtual HRESULT GetLineStyle(int32_t* style);                                 // 157
  virtual HRESULT SetLineStyle(int32_t style);                                  // 158
  virtual HRESULT SetAreaUnitName(std::string_view name);                       // 159

  // The names the control's own parts give some of these operations.
  HRESULT SetOptionG(int32_t value) { return SetEditClipOff(value); }
  HRESULT SetUnit(int32_t value) { return SetPixelUnits(value); }
  HRESULT SetDrawParam(int32_t value) { return SetLineStyle(value); }
  HRESULT SetTextWidth(int16_t value) { return SetFreehandWidth(value); }
  HRESULT SetOptionB(int32_t value) { return SetClaimOwnSet(value); }
  HRESULT SetOptionE(int32_t value) { return SetRevcloudStyle(value); }
  HRESULT SetOptionF(int32_t value) { return SetHideMeasureText(value); }

  int32_t LastError() const { return Context.LastError; }

  // Markup files of the active markup document's page that were damaged when they were read, each
  // told once (the texts of MarkupFileDamage::Describe); and the user's consent that the next save
  // replaces them, a copy of each kept first. Local markup documents only.
  std::vector<std::string> TakeUntoldDamage();
  void AllowReplacingDamagedFiles();
  // Makes the background picture of the active markup document (the markup layer the view composes
  // in BackgroundDC) at least that large. E_FAIL without a markup document or when it cannot grow.
  HRESULT FitBackground(int width, int height);
  // The stamp of what a drawing of the active markup document depends on (MarkupDrawStamp); 0 when
  // a picture of it cannot be kept (none, attached, or an edit under way).
  uint64_t DrawStamp() const;

  IKvLocalEngine* Component = nullptr;
  int32_t Attached = 0;
  CMarkupContext Context;
  CLumenCtrl* Owner;
  HINSTANCE Instance;
  // Where the element callbacks go: the owner's notifications, set by the control that made the
  // facade (or the markup component's events). Null: the callbacks tell nobody.
  ControlEvents* Notifications = nullptr;

 protected:
  // The component, when one is attached and the table hands it the operation.
  IKvLocalEngine* Forward(MarkupOperation operation) const {
    return Attached && GoesToComponent(operation) ? Component : nullptr;
  }
  // What an attached facade answers by itself for an operation the table keeps from the component.
  std::optional<HRESULT> AnswerWhenAttached(MarkupOperation operation) const;

 private:
  HRESULT AddDocument(std::string_view key, std::string_view markup_file, std::string_view file_list);
  // Makes the markup document at `index` the active one; `full` also ends the selection and puts its
  // background picture into the background DC.
  void MakeActive(int index, bool full);
  // A mouse event for every markup document of `key`.
  HRESULT RouteMouse(std::string_view key, HDC dc, const MarkupMouseEvent& event, int point_is_drawing,
                     MarkupMouseResult* result);
  // Places a symbol metafile in the active user set, once the arguments are checked.
  HRESULT PlaceSymbol(int32_t x, int32_t y, int32_t size, HENHMETAFILE metafile,
                      const std::array<std::string_view, 5>& texts, int32_t* handle);
};

}  // namespace lumen::control
