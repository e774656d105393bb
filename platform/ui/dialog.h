// CDialog: modal and modeless dialogs from the dialog templates of a module's resources, with dialog
// data exchange (DoDataExchange with the DDX_ and DDV_ routines, both directions, through UpdateData).
// CPropertySheet and CPropertyPage: a dialog of tabbed pages made from page templates.
#pragma once

#include <string>
#include <vector>

#include "ui/resources.h"
#include "ui/wnd.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate);
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;

  // The control with `id`; a missing control is a fault of the dialog, reported and failed.
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  // Ends the exchange: the focus goes to the last control and UpdateData answers FALSE.
  [[noreturn]] void Fail();
};

namespace lumen::ui {
// Thrown by CDataExchange::Fail and caught by UpdateData.
struct DataExchangeFailure {};
}  // namespace lumen::ui

void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked button in the group of radio buttons that starts at `id`; -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_Slider(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, std::string& value);
void DDX_CBStringExact(CDataExchange* dx, int id, std::string& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBString(CDataExchange* dx, int id, std::string& value);
// Attaches `control` to the dialog's control `id` the first time.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int maxChars);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue);

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
  DECLARE_MESSAGE_MAP()

 public:
  CDialog();
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  // A dialog of a template given directly rather than by resource number.
  explicit CDialog(const lumen::ui::DialogResourceTemplate* tmpl, CWnd* parent = nullptr);

  // Runs the dialog until EndDialog; -1 when the dialog cannot be made.
  virtual INT_PTR DoModal();
  // A modeless dialog, shown when its template says WS_VISIBLE.
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  BOOL CreateIndirect(const lumen::ui::DialogResourceTemplate* tmpl, CWnd* parent = nullptr);
  void EndDialog(int result);
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  void GotoDlgCtrl(CWnd* control);
  void NextDlgCtrl() const;
  void SetDefID(UINT id);
  DWORD GetDefID() const;

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* dx);

  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  UINT m_nIDHelp = 0;
  UINT m_lpszTemplateName = 0;  // the template's resource number
  CWnd* m_pParentWnd = nullptr;

 protected:
  // The template and the module it comes from; null when there is none.
  const lumen::ui::DialogResourceTemplate* FindTemplate(HINSTANCE* module) const;
  // Makes the window of `tmpl` attached to this object.
  BOOL CreateFromTemplate(const lumen::ui::DialogResourceTemplate& tmpl, HINSTANCE module, HWND parent);
  HWND OwnerForModal() const;

 private:
  friend class CPropertySheet;
  const lumen::ui::DialogResourceTemplate* indirect_ = nullptr;
};

class CPropertySheet;

struct PROPSHEETPAGEA {
  DWORD dwSize;
  DWORD dwFlags;
  const char* pszTitle;
};
inline constexpr DWORD PSP_DEFAULT = 0x0000;
inline constexpr DWORD PSP_USETITLE = 0x0008;
inline constexpr DWORD PSP_HASHELP = 0x0020;

struct PROPSHEETHEADERA {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HICON hIcon;
  const char* pszCaption;
  UINT nStartPage;
};
inline constexpr DWORD PSH_DEFAULT = 0x0000;
inline constexpr DWORD PSH_PROPTITLE = 0x0001;
inline constexpr DWORD PSH_USEHICON = 0x0002;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
inline constexpr DWORD PSH_HASHELP = 0x0200;
inline constexpr DWORD PSH_NOCONTEXTHELP = 0x02000000;
inline constexpr int ID_APPLY_NOW = 0x3021;

// The style of a property page's dialog template.
inline constexpr DWORD kPropertyPageStyle = WS_CHILD | WS_CAPTION | DS_SETFONT;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)

 public:
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);
  explicit CPropertyPage(const lumen::ui::DialogResourceTemplate* tmpl, UINT captionId = 0);
  // A page that goes before its sheet (a member of a sheet's derived class does) leaves the sheet's
  // list, so that the sheet never reaches a page that is gone.
  ~CPropertyPage() override;

  virtual BOOL OnSetActive();
  // Leaving the page: its data is taken back; FALSE keeps the page active.
  virtual BOOL OnKillActive();
  virtual BOOL OnApply();
  virtual void OnReset();
  void OnOK() override;
  void OnCancel() override;
  void SetModified(BOOL changed = TRUE);
  BOOL IsModified() const { return modified_; }
  CPropertySheet* GetSheet() const { return sheet_; }
  // The title on the page's tab: the caption string, else the template's caption.
  std::string Title() const;

  PROPSHEETPAGEA m_psp{sizeof(PROPSHEETPAGEA), PSP_DEFAULT, nullptr};
  std::string m_strCaption;

 private:
  friend class CPropertySheet;
  CPropertySheet* sheet_ = nullptr;
  UINT captionId_ = 0;
  BOOL modified_ = FALSE;
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
  DECLARE_MESSAGE_MAP()

 public:
  explicit CPropertySheet(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
  explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);
  void RemovePage(int index);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  CPropertyPage* GetPage(int index) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const { return active_; }
  int GetPageIndex(CPropertyPage* page) const;
  // Leaves the active page (it may refuse) and shows the page, making its window the first time.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page);
  void SetTitle(const char* title);
  void EndDialog(int result);

  virtual INT_PTR DoModal();
  BOOL Create(CWnd* parent = nullptr);
  // After the sheet, its buttons and its first page exist, before it is shown.
  virtual BOOL OnInitDialog();
  // The area the pages take, in the sheet's client coordinates.
  RECT PageRect() const { return pageRect_; }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  PROPSHEETHEADERA m_psh{sizeof(PROPSHEETHEADERA), PSH_DEFAULT, nullptr, nullptr, nullptr, 0};

 private:
  friend class CPropertyPage;
  BOOL Build(HWND owner);
  BOOL Apply();

  std::vector<CPropertyPage*> pages_;
  std::string caption_;
  CWnd* parent_ = nullptr;
  int active_ = -1;
  RECT pageRect_{};
  class QTabBar* tabs_ = nullptr;
  bool switching_ = false;
};
