// CMarkupFacade, the single entry to the markup engine: one per control, created with the control's
// window and owned by its control state. It works on its own markup documents, or forwards to the
// local markup component once that is attached.
#pragma once

#include <string_view>

#include "com/unknown.h"
#include "control/markup/markup_context.h"

struct IKvLocalEngine;

namespace lumen::control {

class CLumenCtrl;

class CMarkupFacade {
 public:
  // Keeps the module whose resources the markup pictures come from and the control that receives
  // the element notifications.
  CMarkupFacade(HINSTANCE instance, CLumenCtrl* owner);
  // Virtual so that the control state, which owns the facade, deletes it without linking this library.
  virtual ~CMarkupFacade();
  CMarkupFacade(const CMarkupFacade&) = delete;
  CMarkupFacade& operator=(const CMarkupFacade&) = delete;

  // From now on the operations go to the component; it is not owned (the control state releases it).
  int AttachComponent(IKvLocalEngine* component);

  // A new markup document keyed by the document's file name, made the active one. E_FAIL with
  // LastError 2 when 50 exist, 1 when it cannot be made.
  HRESULT CreateMarkupDocument(std::string_view key);
  // As CreateMarkupDocument, keeping the ";"-separated markup file list.
  HRESULT CreateMarkupDocumentWithFiles(std::string_view key, std::string_view file_list);
  // Deletes the markup document with this key (exact case); nothing when there is none.
  void CloseMarkupDocument(std::string_view key);

  // The fixed markup folder. A path that does not fit the folder field (260 bytes with its
  // terminator) is refused with E_INVALIDARG and the folder stays as it was.
  HRESULT SetMarkupFolder(std::string_view folder);
  // Where markup files lie: beside the document, in a subfolder, in the fixed folder.
  HRESULT SetFolderType(int16_t type);

  int32_t GetLastError() const { return Context.LastError; }

  IKvLocalEngine* Component = nullptr;
  int32_t Attached = 0;
  CMarkupContext Context;
  CLumenCtrl* Owner;
  HINSTANCE Instance;

 private:
  HRESULT AddDocument(std::string_view key, std::string_view file_list);
};

}  // namespace lumen::control
