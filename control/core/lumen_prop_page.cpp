#include "control/core/lumen_prop_page.h"

#include <algorithm>
#include <atomic>

#include "com/task_memory.h"
#include "control/core/lumen_app.h"
#include "kernel/unicode.h"

namespace lumen::control {

namespace {
std::atomic<int> g_live{0};
// The page's dialog template, in dialog units.
constexpr int kPageWidthDlu = 250;
constexpr int kPageHeightDlu = 62;

LPOLESTR TaskMemoryText(const std::string& utf8) {
  std::u16string text = lumen::Utf8ToUtf16(utf8);
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
  if (!copy) return nullptr;
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = u'\0';
  return copy;
}
}  // namespace

CLumenPropPage::CLumenPropPage() : CPropertyPage(IDD_PROPPAGE_LUMEN, IDS_PROPPAGE_CAPTION) {
  ++g_live;
  m_strCaption = LumenResourceString(IDS_PROPPAGE_CAPTION);
}

CLumenPropPage::~CLumenPropPage() {
  if (m_hWnd) DestroyWindow();
  --g_live;
}

int CLumenPropPage::LiveCount() { return g_live.load(); }

void CLumenPropPage::DoDataExchange(CDataExchange* dx) { CPropertyPage::DoDataExchange(dx); }

HRESULT CLumenPropPage::SetPageSite(IPropertyPageSite*) { return S_OK; }

HRESULT CLumenPropPage::Activate(HWND parent, const RECT* rect, BOOL) {
  if (!parent || !::IsWindow(parent)) return E_INVALIDARG;
  if (!m_hWnd && !Create(IDD_PROPPAGE_LUMEN, CWnd::FromHandle(parent))) return E_FAIL;
  if (rect) MoveWindow(rect, TRUE);
  return S_OK;
}

HRESULT CLumenPropPage::Deactivate() {
  if (m_hWnd) DestroyWindow();
  return S_OK;
}

HRESULT CLumenPropPage::GetPageInfo(PROPPAGEINFO* info) {
  if (!info) return E_POINTER;
  LONG base = GetDialogBaseUnits();
  info->cb = sizeof(PROPPAGEINFO);
  info->pszTitle = TaskMemoryText(m_strCaption);
  info->size = {kPageWidthDlu * (base & 0xFFFF) / 4, kPageHeightDlu * ((base >> 16) & 0xFFFF) / 8};
  info->pszDocString = nullptr;
  info->pszHelpFile = nullptr;
  info->dwHelpContext = 0;
  return info->pszTitle ? S_OK : E_OUTOFMEMORY;
}

HRESULT CLumenPropPage::SetObjects(ULONG count, IUnknown** objects) {
  if (count && !objects) return E_POINTER;
  objects_ = count;
  return S_OK;
}

HRESULT CLumenPropPage::Show(UINT command) {
  if (!m_hWnd) return E_UNEXPECTED;
  ShowWindow(static_cast<int>(command));
  return S_OK;
}

HRESULT CLumenPropPage::Move(const RECT* rect) {
  if (!rect) return E_POINTER;
  if (!m_hWnd) return E_UNEXPECTED;
  MoveWindow(rect, TRUE);
  return S_OK;
}

}  // namespace lumen::control
