#include "control/markup/markup_facade.h"

#include <new>

#include "interfaces/local_engine.h"
#include "oleauto/bstr.h"

namespace lumen::control {

CMarkupFacade::CMarkupFacade(HINSTANCE instance, CLumenCtrl* owner) : Context(this), Owner(owner), Instance(instance) {}

CMarkupFacade::~CMarkupFacade() = default;

int CMarkupFacade::AttachComponent(IKvLocalEngine* component) {
  Component = component;
  Attached = 1;
  return 1;
}

HRESULT CMarkupFacade::AddDocument(std::string_view key, std::string_view file_list) {
  if (Context.DocumentCount >= CMarkupContext::kMaxDocuments) {
    Context.LastError = kMarkupTooManyDocuments;
    return E_FAIL;
  }
  auto* document = new (std::nothrow) CMarkupManager(&Context, key);
  if (!document) {
    Context.LastError = kMarkupOutOfMemory;
    return E_FAIL;
  }
  document->MarkupFileList.assign(file_list);
  Context.Documents[Context.DocumentCount] = document;
  Context.ActiveDocument = Context.DocumentCount;
  ++Context.DocumentCount;
  return S_OK;
}

HRESULT CMarkupFacade::CreateMarkupDocument(std::string_view key) {
  if (Attached && Component) return Component->CreateMarkupDocument(lumen::Bstr(key).get());
  return AddDocument(key, {});
}

HRESULT CMarkupFacade::CreateMarkupDocumentWithFiles(std::string_view key, std::string_view file_list) {
  if (Attached && Component)
    return Component->CreateMarkupDocumentWithFiles(lumen::Bstr(key).get(), lumen::Bstr(file_list).get());
  return AddDocument(key, file_list);
}

void CMarkupFacade::CloseMarkupDocument(std::string_view key) {
  if (Attached && Component) {
    Component->CloseMarkupDocument(lumen::Bstr(key).get());
    return;
  }
  for (int i = 0; i < Context.DocumentCount; ++i) {
    if (Context.Documents[i]->Key != key) continue;
    delete Context.Documents[i];
    for (int j = i; j + 1 < Context.DocumentCount; ++j) Context.Documents[j] = Context.Documents[j + 1];
    Context.Documents[--Context.DocumentCount] = nullptr;
    // The active index keeps pointing at the same document, or at a valid one.
    if (Context.ActiveDocument > i) --Context.ActiveDocument;
    if (Context.ActiveDocument >= Context.DocumentCount) Context.ActiveDocument = 0;
    return;
  }
}

HRESULT CMarkupFacade::SetMarkupFolder(std::string_view folder) {
  if (Attached && Component) return Component->SetMarkupFolder(lumen::Bstr(folder).get());
  if (folder.size() >= CMarkupContext::kFolderBytes) return E_INVALIDARG;
  Context.Folder.assign(folder);
  return S_OK;
}

HRESULT CMarkupFacade::SetFolderType(int16_t type) {
  if (Attached && Component) return Component->SetFolderType(type);
  Context.FolderType = type;
  return S_OK;
}

}  // namespace lumen::control
