// The control's XML start-up configuration: the XmlUrl property, reading the configuration into the
// state, and opening the document and overlays it names.
#include <chrono>
#include <string>
#include <string_view>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/core/lumen_ctrl.h"
#include "control/core/xml_configuration.h"
#include "control/frame/main_frame.h"

namespace lumen::control {

namespace {

// A server that keeps a first page coming for longer than this is not waited for any more.
constexpr auto kFirstPageWait = std::chrono::seconds(120);

// The open call returns once the document streams; the configuration's documents are each wanted
// with a complete first page before the next one starts. A page that broke off answers -1 and ends
// the wait as well, and so does a page that is still not complete when the time is up.
void WaitForFirstPage(CDocumentFile* document) {
  if (!document) return;
  const auto deadline = std::chrono::steady_clock::now() + kFirstPageWait;
  while (document->ContinueLoading() == 0 && std::chrono::steady_clock::now() < deadline) {
  }
}

}  // namespace

std::string CLumenCtrl::GetXmlUrl() { return State.XmlUrl; }

void CLumenCtrl::SetXmlUrl(std::string url) {
  State.XmlUrl = std::move(url);
  LoadXmlConfiguration();
  SetModifiedFlag();
}

void CLumenCtrl::ReadXmlConfiguration() {
  lumen::control::ReadXmlConfiguration(State, State.XmlUrl, [this](int count) { SetMarkupLayers(count); });
}

void CLumenCtrl::LoadXmlConfiguration() {
  ReadXmlConfiguration();
  if (!State.XmlConfigActive) return;
  State.ApplyMarkupPreferences(0);
  CMainFrame* frame = Frame();
  if (!frame || !State.Frame) return;
  if (!frame->OpenDocumentFile(State.XmlDocumentUrl, 0, 0) || State.OverlayCount == 0) return;
  WaitForFirstPage(State.GetLastDocument());

  const int single_doc = State.SingleDoc;
  State.SingleDoc = 0;  // the overlays join the first document instead of replacing it
  // Copied: an open may read another configuration through the host's events.
  const std::string overlays = State.XmlOverlayUrls;
  for (size_t start = 0, end; (end = overlays.find(';', start)) != std::string::npos; start = end + 1) {
    if (frame->OpenDocumentFile(overlays.substr(start, end - start), 0, 0)) WaitForFirstPage(State.GetLastDocument());
  }
  frame->OverlayDocuments(State.CompareMode);
  State.SingleDoc = single_doc;
}

}  // namespace lumen::control
