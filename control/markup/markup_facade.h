// CMarkupFacade, the single entry to the markup engine: one per control, created with the control's
// window and owned by its control state. It works on its own markup documents, or forwards to the
// local markup component once that is attached.
//
// Its operations are virtual, as the engine's operation table is: the control state, which lies below
// this library, reaches them through the table alone. They answer HRESULTs and give their results in
// out arguments; texts are UTF-8 inside and BSTRs towards the component.
#pragma once

#include <string>
#include <string_view>

#include "com/unknown.h"
#include "control/markup/markup_context.h"

struct IKvLocalEngine;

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

class CMarkupFacade {
 public:
  // Sizes of the callers' text buffers, terminators included.
  static constexpr size_t kFaceBytes = 32;
  static constexpr size_t kElementTextBytes = 8000;
  static constexpr size_t kUserNameBytes = 100;
  static constexpr size_t kPathBytes = 260;

  // Keeps the module whose resources the markup pictures come from and the control that receives
  // the element notifications.
  CMarkupFacade(HINSTANCE instance, CLumenCtrl* owner);
  // Virtual so that the control state, which owns the facade, deletes it without linking this library.
  virtual ~CMarkupFacade();
  CMarkupFacade(const CMarkupFacade&) = delete;
  CMarkupFacade& operator=(const CMarkupFacade&) = delete;

  // From now on the operations go to the component; it is not owned (the control state releases it).
  int AttachComponent(IKvLocalEngine* component);

  // --- Element callbacks: each tells the control (its Notify... member); picked and changed hand
  // back the control's answer.
  virtual int32_t OnElementChanged(int32_t handle);
  virtual void OnElementDeleted(int32_t handle);
  virtual void OnElementAdded(int32_t handle);
  virtual int32_t OnElementPicked(int32_t handle);

  // --- Markup documents ---
  // A new markup document keyed by the document's file name, made the active one. E_FAIL with
  // LastError 2 when 50 exist, 1 when it cannot be made.
  virtual HRESULT CreateMarkupDocument(std::string_view key);
  // As CreateMarkupDocument, keeping the ";"-separated markup file list.
  virtual HRESULT CreateMarkupDocumentWithFiles(std::string_view key, std::string_view file_list);
  // Deletes the markup document with this key (exact case); nothing when there is none.
  virtual void CloseMarkupDocument(std::string_view key);
  virtual HRESULT IsChanged(int32_t* changed);
  virtual HRESULT CanUndo(int32_t* can_undo);
  virtual HRESULT Undo();
  // Reloads the active markup document from its files.
  virtual HRESULT Refresh();
  // Saves to the active markup document's own markup file, to `path`, or to an upload address or
  // server path (`use_post` 1 for the configured post address). Saving needs the markup files of the
  // engine: without the component the facade cannot write them and answers E_NOTIMPL.
  virtual HRESULT SaveMarkup();
  virtual HRESULT SaveMarkupAs(std::string_view path);
  virtual HRESULT SaveMarkupToUrl(std::string_view target, int32_t use_post);
  virtual HRESULT SaveXml(std::string_view path);
  // The whole markup of the active document as XML, and its replacement.
  virtual HRESULT GetMarkupXml(std::string* xml);
  virtual HRESULT SetMarkupXml(std::string_view xml);
  // Runs a text command "code;argument;argument;..." and gives its numeric result.
  virtual HRESULT ExecuteCommand(std::string_view command, int32_t* result);
  // The limits of zooming that the component needs; nothing in the facade's own mode.
  virtual HRESULT SetZoomLimits(int32_t zoom_in_limit, int32_t zoom_out_limit);

  // --- Users and layers of the active markup document ---
  virtual HRESULT GetUserCount(int16_t* count);
  virtual HRESULT GetUserInfo(int16_t user, MarkupUserInfo* info);
  virtual HRESULT GetUserVisible(int16_t user, int32_t* visible);
  virtual HRESULT SetUserVisible(int16_t user, int32_t visible);
  virtual HRESULT SetUserDeleted(int16_t user, int32_t mark);
  // Rewrites the markup files of the active document without the users marked for deletion.
  virtual HRESULT PurgeDeletedUsers();
  virtual HRESULT SetLayerVisible(int16_t layer, int32_t visible);

  // --- Settings of new elements, or of the selected element while one is being edited ---
  virtual HRESULT GetColor(COLORREF* color);
  virtual HRESULT SetColor(COLORREF color);
  virtual HRESULT GetLayer(int32_t* layer);
  virtual HRESULT SetLayer(int32_t layer);
  virtual HRESULT GetWidth(int32_t* width);
  virtual HRESULT SetWidth(int32_t width);
  virtual HRESULT SetRotation(int32_t degrees);
  virtual HRESULT SetFreehandWidth(int32_t width);
  virtual HRESULT SetLineStyle(int32_t style);
  virtual HRESULT SetFontName(std::string_view face);
  virtual HRESULT SetFontHeight(int32_t height);
  virtual HRESULT SetFontWeight(int32_t weight);
  virtual HRESULT SetFontItalic(int32_t italic);
  virtual HRESULT SetFontUnderline(int32_t underline);
  virtual HRESULT SetFontCharset(int32_t charset);
  virtual HRESULT SetFontPitch(int32_t pitch_and_family);

  // --- Facade settings and options ---
  // The current markup user (signature); "Unknown" until set.
  virtual HRESULT SetUserName(std::string_view name);
  virtual HRESULT SetMarkupFileExtension(std::string_view extension);
  virtual HRESULT SetFileType(int16_t type);
  // Where markup files lie: beside the document, in a subfolder, in the fixed folder.
  virtual HRESULT SetFolderType(int16_t type);
  // The fixed markup folder. A path that does not fit the folder field (260 bytes with its
  // terminator) is refused with E_INVALIDARG and the folder stays as it was.
  virtual HRESULT SetMarkupFolder(std::string_view folder);
  // 1: widths and font heights of new elements are in view pixels; 0: in document units.
  virtual HRESULT SetPixelUnits(int32_t pixel_units);
  virtual HRESULT SetEditClipOff(int32_t off);
  virtual HRESULT SetClaimOwnSet(int32_t claim);
  // Clouds drawn as revision-cloud arcs. The component has no such setting: attached, E_FAIL.
  virtual HRESULT SetRevcloudStyle(int32_t style);
  virtual HRESULT SetHideMeasureText(int32_t hide);

  // The names the control's own parts give some of these operations.
  HRESULT SetOptionG(int32_t value) { return SetEditClipOff(value); }
  HRESULT SetUnit(int32_t value) { return SetPixelUnits(value); }
  HRESULT SetDrawParam(int32_t value) { return SetLineStyle(value); }
  HRESULT SetTextWidth(int16_t value) { return SetFreehandWidth(value); }
  HRESULT SetOptionB(int32_t value) { return SetClaimOwnSet(value); }
  HRESULT SetOptionE(int32_t value) { return SetRevcloudStyle(value); }
  HRESULT SetOptionF(int32_t value) { return SetHideMeasureText(value); }

  // --- Elements by handle ---
  // S_FALSE and nothing written when no element has the handle.
  virtual HRESULT GetElementProperties(int32_t handle, MarkupElementProperties* properties);
  virtual HRESULT SetElementProperties(int32_t handle, const MarkupElementProperties& properties);
  virtual HRESULT GetElementFont(int32_t handle, MarkupElementFont* font);
  virtual HRESULT SetElementFont(int32_t handle, const MarkupElementFont& font);
  virtual HRESULT GetElementCount(int32_t user, int32_t* count);
  // The element at `index` of the user's set: its handle and properties.
  virtual HRESULT GetElementByIndex(int32_t user, int32_t index, int32_t* handle,
                                    MarkupElementProperties* properties);
  // Length and area in drawing units; the facade's own documents measure nothing yet (both 0).
  virtual HRESULT GetElementLengthArea(int32_t handle, double* length, double* area);
  virtual HRESULT GetElementBoundsInt(int32_t handle, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
  // At most 7999 bytes; empty with a failure when the element has no text or does not exist.
  virtual HRESULT GetElementText(int32_t handle, std::string* text);
  virtual HRESULT GetElementXml(int32_t handle, std::string* xml);
  virtual HRESULT GetElementCustomData(int32_t handle, std::string* data);
  virtual HRESULT SetElementCustomData(int32_t handle, std::string_view data);
  virtual HRESULT GetSelectedHandle(int32_t* handle);
  // Creates an element from an XML description for `user` (-1: the current user); its handle.
  virtual HRESULT CreateElementFromXml(int32_t user, std::string_view xml, int32_t* handle);
  virtual HRESULT DeleteElement(int32_t handle);
  // Moves the element to the back (`back` not 0) or the front of the drawing order.
  virtual HRESULT PushElement(int32_t handle, int32_t back);
  virtual HRESULT AttachCaption(int32_t handle, std::string_view caption);
  // Selects the element for editing; the picked-element callback follows.
  virtual HRESULT SelectElement(int32_t handle);

  int32_t GetLastError() const { return Context.LastError; }

  IKvLocalEngine* Component = nullptr;
  int32_t Attached = 0;
  CMarkupContext Context;
  CLumenCtrl* Owner;
  HINSTANCE Instance;
  // Where the element callbacks go: the owner's notifications, set by the control that made the
  // facade. Null: the callbacks tell nobody.
  ControlEvents* Notifications = nullptr;

 private:
  HRESULT AddDocument(std::string_view key, std::string_view file_list);
  // The component, when one is attached.
  IKvLocalEngine* Forward() const { return Attached ? Component : nullptr; }
};

}  // namespace lumen::control
