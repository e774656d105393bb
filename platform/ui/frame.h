// Documents, views and frames of the class library: CDocument (with its modified flag and views),
// CView and CScrollView, CFrameWnd (control bars, the view in the rest of the client area, command
// routing view -> document -> frame -> owner -> application, menu updates), and the document
// templates that make the three from run-time classes, CSingleDocTemplate among them.
#pragma once

#include <string>
#include <vector>

#include "ui/wnd.h"

class CDocTemplate;
class CDocument;
class CFrameWnd;
class CView;

inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
inline constexpr UINT ID_SEPARATOR = 0;
inline constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;
inline constexpr UINT ID_FILE_MRU_FILE16 = 0xE11F;
inline constexpr UINT ID_APP_ABOUT = 0xE140;
inline constexpr UINT ID_FILE_PRINT = 0xE107;

// What a frame needs to make its view: the view class, the document, the template, the frame.
struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
  DECLARE_MESSAGE_MAP()

 public:
  CDocument();
  ~CDocument() override;

  const std::string& GetTitle() const { return title_; }
  virtual void SetTitle(const char* title);
  const std::string& GetPathName() const { return path_; }
  virtual void SetPathName(const char* path, BOOL addToMru = TRUE);
  CDocTemplate* GetDocTemplate() const { return template_; }
  virtual BOOL IsModified() { return modified_; }
  virtual void SetModifiedFlag(BOOL modified = TRUE) { modified_ = modified; }

  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& GetViews() const { return views_; }
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(const char* path);
  virtual BOOL OnSaveDocument(const char* path);
  // Closes the frames of every view; deletes the document when it deletes itself.
  virtual void OnCloseDocument();
  virtual void DeleteContents();
  // Asks whether changes are to be saved (Yes saves, No drops them, Cancel keeps the document open).
  virtual BOOL SaveModified();
  virtual void OnChangedViewList();

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  BOOL m_bAutoDelete = TRUE;

 private:
  friend class CDocTemplate;
  std::string title_;
  std::string path_;
  BOOL modified_ = FALSE;
  CDocTemplate* template_ = nullptr;
  std::vector<CView*> views_;
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
  DECLARE_MESSAGE_MAP()

 public:
  CView();
  ~CView() override;

  CDocument* GetDocument() const { return document_; }
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
  virtual void OnDraw(CDC* dc) = 0;
  virtual void OnPrepareDC(CDC* dc, void* printInfo = nullptr);
  virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
  virtual void OnActivateFrame(UINT state, CFrameWnd* frame);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  int OnMouseActivate(CWnd* topWnd, UINT hitTest, UINT message) override;
  void PostNcDestroy() override;

 private:
  friend class CDocument;
  CDocument* document_ = nullptr;
};

// A view that scrolls a logical area of a fixed size (MM_TEXT) with its window's scroll bars. The
// bars are shown only while the area does not fit; the wheel scrolls by lines.
class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
  DECLARE_MESSAGE_MAP()

 public:
  CScrollView();
  static const SIZE sizeDefault;

  void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault, const SIZE& line = sizeDefault);
  CPoint GetScrollPosition() const;
  CPoint GetDeviceScrollPosition() const;
  void ScrollToPosition(POINT pt);
  CSize GetTotalSize() const { return total_; }
  void GetDeviceScrollSizes(int& mapMode, SIZE& total, SIZE& page, SIZE& line) const;
  int GetMapMode() const { return mapMode_; }
  virtual BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE);
  virtual BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE);

  void OnPrepareDC(CDC* dc, void* printInfo = nullptr) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

 protected:
  void UpdateBars();

 private:
  int mapMode_ = 0;
  CSize total_;
  CSize page_;
  CSize line_;
  bool updating_ = false;
};

class CControlBar;

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
  DECLARE_MESSAGE_MAP()

 public:
  CFrameWnd();
  ~CFrameWnd() override;

  static const RECT rectDefault;

  // Creates the window; `menuName` names a menu resource. The context makes the view on creation.
  virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style = WS_OVERLAPPEDWINDOW,
                      const RECT& rect = rectDefault, CWnd* parent = nullptr, LPCSTR menuName = nullptr,
                      DWORD exStyle = 0, CCreateContext* context = nullptr);
  // Create with the title (string resource `resourceId`) and the menu of the same id, when they exist.
  virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr,
                         CCreateContext* context = nullptr);
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
  void InitialUpdateFrame(CDocument* document, BOOL makeVisible);
  virtual void ActivateFrame(int command = -1);

  CView* GetActiveView() const;
  void SetActiveView(CView* view, BOOL notify = TRUE);
  virtual CDocument* GetActiveDocument();
  // Places the control bars along the edges and the view in what is left.
  virtual void RecalcLayout(BOOL notify = TRUE);
  // Takes what else stands beside the view (docking panes) from the area left by the control bars;
  // the view gets the rest.
  virtual void LayoutClientArea(RECT* area);
  void SetMessageText(LPCSTR text);
  // The text of the status bar's message pane; empty without a status bar.
  std::string GetMessageText() const;
  CControlBar* GetControlBar(UINT id) const;
  void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);

  // The object that receives the commands that nothing in the frame handled (the frame's parent when
  // it is an object of the class library, then the application).
  void SetCommandOwner(CCmdTarget* owner) { commandOwner_ = owner; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnSetFocus(CWnd* oldWnd) override;
  void OnClose() override;
  void OnDestroy() override;
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) override;
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  BOOL m_bAutoMenuEnable = TRUE;

 private:
  HWND activeView_ = nullptr;
  CCmdTarget* commandOwner_ = nullptr;
  bool routing_ = false;
};

// Makes documents, frames and views from their run-time classes.
class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)

 public:
  CDocTemplate(UINT resourceId, const CRuntimeClass* documentClass, const CRuntimeClass* frameClass,
               const CRuntimeClass* viewClass);
  ~CDocTemplate() override;

  virtual CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) = 0;
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other);
  // Makes the new frame's window; by default from the template's resources (title and menu) as a
  // child of the template's parent window, or a top-level window without one.
  virtual BOOL CreateFrameWindow(CFrameWnd* frame, CCreateContext* context);
  virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible = TRUE);
  virtual void AddDocument(CDocument* document);
  virtual void RemoveDocument(CDocument* document);
  virtual std::vector<CDocument*> GetDocuments() const = 0;
  virtual void CloseAllDocuments(BOOL endSession);

  UINT m_nIDResource;
  const CRuntimeClass* m_pDocClass;
  const CRuntimeClass* m_pFrameClass;
  const CRuntimeClass* m_pViewClass;
  // The window that frames made by this template are children of (null: top-level frames).
  CWnd* m_pParentWnd = nullptr;
};

// One document at a time: opening another closes (or reuses) the first.
class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)

 public:
  CSingleDocTemplate(UINT resourceId, const CRuntimeClass* documentClass, const CRuntimeClass* frameClass,
                     const CRuntimeClass* viewClass);
  ~CSingleDocTemplate() override;

  // A null path makes a new document. The first frame made while the module has no main window
  // becomes the main window.
  CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) override;
  void AddDocument(CDocument* document) override;
  void RemoveDocument(CDocument* document) override;
  std::vector<CDocument*> GetDocuments() const override;
  CDocument* GetOnlyDocument() const { return m_pOnlyDoc; }

  CDocument* m_pOnlyDoc = nullptr;
};
