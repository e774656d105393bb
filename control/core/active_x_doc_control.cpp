#include "control/core/active_x_doc_control.h"

#include <new>

#include "control/core/lumen_app.h"
#include "control/frame/main_frame.h"
#include "control/markup/markup_facade.h"
#include "interfaces/engine.h"
#include "kernel/files.h"
#include "ui/app.h"

namespace lumen::control {

// --- CActiveXDocTemplate ---

CActiveXDocTemplate::CActiveXDocTemplate(UINT resourceId, const CRuntimeClass* documentClass,
                                         const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : CSingleDocTemplate(resourceId, documentClass, frameClass, viewClass) {}

CActiveXDocTemplate::~CActiveXDocTemplate() = default;

CFrameWnd* CActiveXDocTemplate::CreateDocViewFrame(CWnd* parent) {
  parent_ = parent;
  frame_ = nullptr;
  if (!OpenDocumentFile(nullptr, TRUE) || !frame_) return nullptr;
  frame_->ShowWindow(SW_SHOWNORMAL);
  return frame_;
}

CDocument* CActiveXDocTemplate::OpenDocumentFile(LPCSTR path, BOOL verify) {
  SaveDocumentFile();
  path_ = path ? path : "";
  if (verify && path) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || attributes == FILE_ATTRIBUTE_DIRECTORY) path = nullptr;
  }
  return CSingleDocTemplate::OpenDocumentFile(path, TRUE);
}

CFrameWnd* CActiveXDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd* other) {
  CFrameWnd* frame = CSingleDocTemplate::CreateNewFrame(document, other);
  if (frame) frame_ = frame;
  return frame;
}

BOOL CActiveXDocTemplate::CreateFrameWindow(CFrameWnd* frame, CCreateContext* context) {
  return frame->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CFrameWnd::rectDefault,
                       parent_, nullptr, 0, context);
}

void CActiveXDocTemplate::SaveDocumentFile() {
  CDocument* document = GetOnlyDocument();
  if (!document) return;
  if (path_.empty()) {
    document->SetModifiedFlag(FALSE);
  } else {
    document->OnSaveDocument(path_.c_str());
  }
}

// --- CActiveXDocControl ---

CActiveXDocControl::CActiveXDocControl(const CLSID& clsid, const IID& eventsIid)
    : COleControl(clsid, eventsIid), State(LumenModuleFolder(), LumenModulePath()) {}

CActiveXDocControl::~CActiveXDocControl() {
  // The frame and its views reach the state while their windows go, so the window goes while the
  // state still exists (normally the host has closed the control already).
  if (m_hWnd) DestroyWindow();
  delete template_;
}

void CActiveXDocControl::AddDocTemplate(CActiveXDocTemplate* doc_template) {
  if (template_) {
    delete doc_template;
    return;
  }
  template_ = doc_template;
}

void CActiveXDocControl::OnSetupComplete() {}
void CActiveXDocControl::OnInitialize() {}

void CActiveXDocControl::FitFrame() {
  if (!frame_ || !::IsWindow(frame_->m_hWnd)) return;
  CRect client;
  GetClientRect(&client);
  frame_->MoveWindow(client.left, client.top, client.right, client.bottom, TRUE);
}

int CActiveXDocControl::OnCreate(LPCREATESTRUCT cs) {
  if (COleControl::OnCreate(cs) == -1) return -1;

  frame_ = template_ ? dynamic_cast<CMainFrame*>(template_->CreateDocViewFrame(this)) : nullptr;
  // The frame is made with the default rectangle; it covers the control from the start, not only
  // after the first resize.
  FitFrame();
  SetBorderStyle(1);
  SetTimer(kIdleTimer, kIdlePeriodMs);
  State.Control = StateControl();
  State.Facade = new (std::nothrow) CMarkupFacade(LumenResourceInstance(), FacadeOwner());
  if (State.Facade) State.Facade->Notifications = StateControl();
  OnInitialize();
  if (frame_) frame_->AttachControlState(&State);
  if (State.TextFileUrl.empty() && State.LoadDefaultTranslation() && frame_) {
    frame_->TranslateUI();
  }
  OnSetupComplete();
  State.EngineGate = 1;
  return 0;
}

void CActiveXDocControl::OnSize(UINT type, int cx, int cy) {
  COleControl::OnSize(type, cx, cy);
  FitFrame();
}

void CActiveXDocControl::OnTimer(UINT_PTR id) {
  // A control inside a host has no message loop of its own that would update its commands.
  SendMessageToDescendants(WM_IDLEUPDATECMDUI, 1, 0, TRUE, FALSE);
  // The magnifier of this control's own frame: the module-wide main window belongs to whichever
  // control made the first frame.
  if (frame_ && ::IsWindow(frame_->m_hWnd)) frame_->UpdateMagnifierControls();
  COleControl::OnTimer(id);
}

void CActiveXDocControl::OnDestroy() {
  KillTimer(kIdleTimer);
  if (State.EngineCreated && State.Engine) State.Engine->Shutdown();
  // Only this control's frame is taken off as the module's main window; another control's stays.
  if (frame_ && AfxGetMainWnd() == frame_) AfxSetMainWnd(nullptr);
  if (template_) template_->SaveDocumentFile();
  COleControl::OnDestroy();
  frame_ = nullptr;
}

}  // namespace lumen::control
