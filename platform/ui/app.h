// CWinApp, the application object of a module built on the class library: its name, registry key and
// profile, its main window; and the class library's global calls (AfxGetApp, AfxMessageBox ...).
#pragma once

#include <string>

#include "registry/profile.h"
#include "ui/cmd_target.h"

class CWnd;

class CWinApp : public CCmdTarget {
 public:
  // The first application object made in the process is the one AfxGetApp answers.
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;

  std::string m_pszAppName;
  HINSTANCE m_hInstance = nullptr;
  CWnd* m_pMainWnd = nullptr;

  virtual BOOL InitInstance();
  virtual int ExitInstance();

  // Places the profile under HKEY_CURRENT_USER\Software\<key>\<application name>.
  void SetRegistryKey(const char* key);
  const std::string& RegistryKey() const { return profile_.RegistryKey(); }
  const std::string& ProfileName() const { return profile_.ProfileName(); }
  UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
  std::string GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
  BOOL WriteProfileInt(const char* section, const char* entry, int value);
  BOOL WriteProfileString(const char* section, const char* entry, const char* value);
  lumen::AppProfile& Profile();

  HCURSOR LoadCursor(UINT id) const;
  HCURSOR LoadStandardCursor(LPCSTR name) const;
  HICON LoadIcon(UINT id) const;

 private:
  lumen::AppProfile profile_;
};

CWinApp* AfxGetApp();
// The module of the application object, or the program.
HINSTANCE AfxGetInstanceHandle();
// Where resources are looked up: set, else the application's module, else every module's table.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
const char* AfxGetAppName();
// The main window: the application's, or one kept for the process when there is no application.
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* wnd);
// A message box owned by the active window, with the application name as caption.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT promptId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));
// The text of a string resource, empty when there is none.
std::string AfxLoadString(UINT id);
