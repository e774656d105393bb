// CActiveXDocControl, the control base that hosts a single-document set of class-library document,
// frame and view inside the control's own window, with the control state embedded; and
// CActiveXDocTemplate, the template that makes that set as a child of the control.
#pragma once

#include <string>

#include "control/core/control_state.h"
#include "ui/frame.h"
#include "ui/ole_control.h"

namespace lumen::control {

class CLumenCtrl;
class CMainFrame;
class ControlEvents;

// A single-document template whose frame is a child window of the control that asked for it.
class CActiveXDocTemplate : public CSingleDocTemplate {
 public:
  CActiveXDocTemplate(UINT resourceId, const CRuntimeClass* documentClass, const CRuntimeClass* frameClass,
                      const CRuntimeClass* viewClass);
  ~CActiveXDocTemplate() override;

  // Makes the document and the frame (with its view) inside `parent` and shows the frame; null when
  // that fails.
  CFrameWnd* CreateDocViewFrame(CWnd* parent);
  // A document path that is no file (missing, or a folder) is dropped when `verify` is set.
  CDocument* OpenDocumentFile(LPCSTR path, BOOL verify = TRUE) override;
  CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other) override;
  // The frame is a plain child of the control's window, with no title or menu of its own.
  BOOL CreateFrameWindow(CFrameWnd* frame, CCreateContext* context) override;
  // With no document path the document only loses its modified flag; otherwise it is saved there.
  void SaveDocumentFile();

  CWnd* Parent() const { return parent_; }
  CFrameWnd* Frame() const { return frame_; }
  const std::string& DocumentPath() const { return path_; }

 private:
  CWnd* parent_ = nullptr;
  CFrameWnd* frame_ = nullptr;
  std::string path_;
};

class CActiveXDocControl : public COleControl {
 public:
  // The idle-update timer: its id is the class library's idle-update message.
  static constexpr UINT_PTR kIdleTimer = WM_IDLEUPDATECMDUI;
  static constexpr UINT kIdlePeriodMs = 100;

  CActiveXDocControl(const CLSID& clsid, const IID& eventsIid);
  ~CActiveXDocControl() override;

  // Called between the frame's creation and the state's attach step, and at the very end of window
  // creation; empty here.
  virtual void OnSetupComplete();
  virtual void OnInitialize();

  CMainFrame* Frame() const { return frame_; }
  CActiveXDocTemplate* DocTemplate() const { return template_; }

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

  // The control's state, embedded: it lives exactly as long as the control.
  CControlState State;

 protected:
  // The control takes the template (only one is ever added).
  void AddDocTemplate(CActiveXDocTemplate* doc_template);
  // What the state hands every part as the control: its events and notifications.
  virtual ControlEvents* StateControl() { return nullptr; }
  // The control the markup facade reports its elements to.
  virtual CLumenCtrl* FacadeOwner() { return nullptr; }

 private:
  void FitFrame();

  CActiveXDocTemplate* template_ = nullptr;
  CMainFrame* frame_ = nullptr;
};

}  // namespace lumen::control
