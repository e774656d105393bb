// The facade's markup files: refreshing, saving (in place, under a name, to a web address, as XML),
// damaged files the user is told of, importing a file, the document's markup as XML, and the
// background picture and drawing stamp of the active document.
#include "control/core/xml_node.h"
#include "control/markup/markup_draw_stamp.h"
#include "control/markup/markup_entity_xml.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_facade_border.h"
#include "control/markup/markup_file_io.h"
#include "control/markup/markup_file_names.h"
#include "control/markup/markup_file_transport.h"
#include "control/markup/markup_manager.h"
#include "control/markup/markup_xml_writer.h"
#include "interfaces/local_engine.h"

namespace lumen::control {

HRESULT CMarkupFacade::Refresh() {
  if (IKvLocalEngine* c = Forward(kOpRefresh)) return c->Refresh();
  Context.LastError = kMarkupNoError;
  return S_OK;
}

HRESULT CMarkupFacade::SaveMarkup() {
  if (IKvLocalEngine* c = Forward(kOpSaveMarkup)) return c->SaveMarkup();
  Context.LastError = kMarkupNoError;
  CMarkupManager* document = Context.ActiveManager();
  if (!document) return E_FAIL;
  document->MarkupFileName.clear();
  return lumen::control::SaveMarkupFile(*document, 0) && Context.LastError == kMarkupNoError ? S_OK : E_FAIL;
}

HRESULT CMarkupFacade::SaveMarkupAs(std::string_view path) {
  if (IKvLocalEngine* c = Forward(kOpSaveMarkupAs)) return c->SaveMarkupAs(Bstr(path).get());
  Context.LastError = kMarkupNoError;
  CMarkupManager* document = Context.ActiveManager();
  if (!document) return E_FAIL;
  // The name comes from a script or host: it must stay among the document's markup places.
  std::string target;
  if (!ResolveMarkupTargetName(document->Key, MarkupFileSettingsOf(Context), path, &target)) {
    Context.LastError = kMarkupCreateFailed;
    return E_FAIL;
  }
  StoreText(&document->MarkupFileName, target, CMarkupManager::kKeyBytes);
  return lumen::control::SaveMarkupFile(*document, 0) && Context.LastError == kMarkupNoError ? S_OK : E_FAIL;
}

HRESULT CMarkupFacade::SaveMarkupToUrl(std::string_view target, int32_t use_post) {
  // The component takes the target alone.
  if (IKvLocalEngine* c = Forward(kOpSaveMarkupToUrl)) return c->SaveMarkupToUrl(Bstr(target).get());
  Context.LastError = kMarkupNoError;
  CMarkupManager* document = Context.ActiveManager();
  if (!document) return E_FAIL;
  return lumen::control::SaveMarkupToUrl(*document, target, use_post) && Context.LastError == kMarkupNoError ? S_OK : E_FAIL;
}

HRESULT CMarkupFacade::SaveXml(std::string_view path) {
  if (IKvLocalEngine* c = Forward(kOpSaveXml)) return c->SaveXml(Bstr(path).get());
  Context.LastError = kMarkupNoError;
  CMarkupManager* document = Context.ActiveManager();
  if (!document) return E_FAIL;
  SaveMarkupXmlFile(document, path);
  return Context.LastError != kMarkupNoError ? E_FAIL : S_OK;
}

std::vector<std::string> CMarkupFacade::TakeUntoldDamage() {
  std::vector<std::string> texts;
  CMarkupManager* document = Attached ? nullptr : Context.ActiveManager();
  if (!document) return texts;
  for (MarkupFileDamage& damage : document->Damaged) {
    if (damage.Told) continue;
    damage.Told = true;
    texts.push_back(damage.Describe());
  }
  return texts;
}

void CMarkupFacade::AllowReplacingDamagedFiles() {
  if (CMarkupManager* document = Attached ? nullptr : Context.ActiveManager()) document->ReplaceDamaged = 1;
}

HRESULT CMarkupFacade::FitBackground(int width, int height) {
  CMarkupManager* document = Attached ? nullptr : Context.ActiveManager();
  return document && document->FitBackground(width, height) ? S_OK : E_FAIL;
}

uint64_t CMarkupFacade::DrawStamp() const {
  const CMarkupManager* document = Attached ? nullptr : Context.ActiveManager();
  return document ? MarkupDrawStamp(*document) : 0;
}

HRESULT CMarkupFacade::ImportMarkupFile(std::string_view path) {
  if (IKvLocalEngine* c = Forward(kOpImportMarkupFile)) return c->ImportMarkupFile(Bstr(path).get());
  Context.LastError = kMarkupNoError;
  CMarkupUserSet* set = Context.ActiveUserSet();
  if (!set) return E_FAIL;
  lumen::control::ImportMarkupFile(*set, path);
  return Context.LastError == kMarkupNoError ? S_OK : E_FAIL;
}

HRESULT CMarkupFacade::GetMarkupXml(std::string* xml) {
  if (!xml) return E_POINTER;
  if (IKvLocalEngine* c = Forward(kOpGetMarkupXml)) {
    Bstr text;
    c->GetMarkupXml(text.put());
    TakeWholeText(text, xml);
    return S_OK;
  }
  CMarkupManager* document = Context.ActiveManager();
  if (!document) return E_FAIL;
  CMarkupStringSink sink(&Context);
  try {
    WriteMarkupXml(document, &sink);
    *xml = sink.TakeText();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CMarkupFacade::SetMarkupXml(std::string_view xml) {
  if (IKvLocalEngine* c = Forward(kOpSetMarkupXml)) return c->SetMarkupXml(Bstr(xml).get());
  if (!Context.ActiveManager()) return E_FAIL;
  const std::string text(xml);
  XmlNode root;
  if (!root.Load(text.c_str())) return S_OK;  // not XML: the markup stays as it is
  CMarkupManager* document = Context.ActiveManager();
  // Markup from elsewhere (a collaboration session's) never replaces the local user's unsaved work:
  // while the document has changes, the active user's set stays and only the others are replaced.
  CMarkupUserSet* keep = document->Changed ? document->ActiveSet() : nullptr;
  if (!keep) Context.Selecting = Context.Creating = 0;  // the edited element goes with its set
  return ReadMarkupXml(document, root, keep) ? S_OK : E_FAIL;
}

}  // namespace lumen::control
