// The application object and the class library's global calls.
#include "ui/app.h"

#include "kernel/module.h"
#include "ui/resources.h"
#include "ui/wnd.h"

namespace {
// Set by the first constructor and cleared by that same object's destructor; a second application
// object never takes its place.
CWinApp* g_app = nullptr;
CWnd* g_mainWnd = nullptr;
HINSTANCE g_resourceHandle = nullptr;
}  // namespace

CWinApp::CWinApp(const char* appName) {
  if (appName) m_pszAppName = appName;
  profile_.SetAppName(m_pszAppName);
  // Looked up by this object's own address, so the handle follows where the object lives.
  m_hInstance = lumen::ModuleHandleOf(this);
  if (!g_app) g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }

void CWinApp::SetRegistryKey(const char* key) {
  // The name is a public member and may have changed since the constructor, so the profile gets it
  // again before the key.
  profile_.SetAppName(m_pszAppName);
  profile_.SetRegistryKey(key ? key : "");
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) {
  return profile_.GetProfileInt(section, entry, defaultValue);
}
std::string CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) {
  return profile_.GetProfileString(section, entry, defaultValue);
}
BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
  return profile_.WriteProfileInt(section, entry, value);
}
BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
  return profile_.WriteProfileString(section, entry, value);
}
lumen::AppProfile& CWinApp::Profile() { return profile_; }

HCURSOR CWinApp::LoadCursor(UINT id) const { return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCE(id)); }
// A null module asks for a system cursor, such as IDC_ARROW, instead of a resource.
HCURSOR CWinApp::LoadStandardCursor(LPCSTR name) const { return ::LoadCursorA(nullptr, name); }
HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(id)); }

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : GetModuleHandleA(nullptr); }

// Setting null returns to the application's module. Unlike AfxGetInstanceHandle, this stays null
// when there is no application.
HINSTANCE AfxGetResourceHandle() { return g_resourceHandle ? g_resourceHandle : (g_app ? g_app->m_hInstance : nullptr); }

void AfxSetResourceHandle(HINSTANCE module) { g_resourceHandle = module; }

// The pointer belongs to the application's string and lasts only until the name changes or the
// object goes.
const char* AfxGetAppName() { return g_app ? g_app->m_pszAppName.c_str() : ""; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : g_mainWnd; }

// A window kept while there is no application is not handed to one made later.
void AfxSetMainWnd(CWnd* wnd) {
  if (g_app) g_app->m_pMainWnd = wnd;
  else g_mainWnd = wnd;
}

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
  HWND owner = ::GetActiveWindow();
  if (!owner) {
    // With no active window the main window owns the box; without either the owner is null.
    if (CWnd* main = AfxGetMainWnd()) owner = main->m_hWnd;
  }
  const char* caption = AfxGetAppName();
  return ::MessageBoxA(owner, text, caption && caption[0] ? caption : nullptr, type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT) {
  std::string text = AfxLoadString(promptId);
  // A missing string gives an empty text, and the box still appears.
  return AfxMessageBox(text.c_str(), type, 0);
}

std::string AfxLoadString(UINT id) {
  return lumen::ui::LoadResourceString(AfxGetResourceHandle(), id).value_or(std::string());
}
