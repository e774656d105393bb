/*
 * Lets a user edit a format filter's settings and keeps the result. ShowFilterSetupOf creates the
 * filter, gives it the saved settings, then shows the filter's own property page or, failing that,
 * a dialog built at run time with one row per setting. That dialog edits a vector owned by
 * ShowFilterSettingsDialog, which passes the values back to the filter only after OK. Settings are
 * saved only when the outcome is exactly S_OK.
 */
#include "filter_setup_dlg.h"

#include <algorithm>
#include <vector>

#include "com/activation.h"
#include "com/task_memory.h"
#include "interfaces/kv_document_tree.h"
#include "oleauto/bstr.h"
#include "filter_settings_store.h"
#include "oleauto/variant.h"
#include "ui/dialog.h"
#include "ui/ole_property_page.h"
#include "ui/property_frame.h"
#include "ui/resources.h"

namespace lumen::engine {
namespace {

using namespace lumen::ui;

// Rows a dialog shows at most; a filter with more settings has the rest kept as they are.
constexpr size_t kMaxRows = 40;
// Setting i owns control kFirstControl + i, so 40 rows use 1000 to 1039, clear of IDOK and
// IDCANCEL. The template builder and both dialog handlers compute the id this way and must agree.
constexpr int kFirstControl = 1000;
constexpr int kRowHeight = 16;

struct Setting {
  std::string name;
  Variant value;
  bool flag = false;  // shown as a check box
};

std::vector<Setting> ReadSettings(IKvFilterSetup* setup) {
  std::vector<Setting> settings;
  ComPtr<IKvAttributes> attributes;
  for (auto& [name, value] : ReadFilterSettings(setup, &attributes)) {
    if (settings.size() == kMaxRows) break;
    // Read before the value is moved into the new Setting.
    const bool flag = value.vt == VT_BOOL;
    settings.push_back(Setting{name, std::move(value), flag});
  }
  return settings;
}

// Works on the caller's vector, which must outlive the dialog. The vector is written only in OnOK,
// so cancelling leaves it as it was.
class CFilterSetupDlg final : public CDialog {
 public:
  CFilterSetupDlg(const DialogResourceTemplate* tmpl, std::vector<Setting>* settings)
      : CDialog(tmpl, nullptr), settings_(settings) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (size_t i = 0; i < settings_->size(); ++i) {
      const Setting& s = (*settings_)[i];
      const int id = kFirstControl + static_cast<int>(i);
      if (s.flag) {
        ::CheckDlgButton(m_hWnd, id, s.value.boolVal ? BST_CHECKED : BST_UNCHECKED);
      } else {
        Variant text;
        if (SUCCEEDED(VariantChangeType(&text, &s.value, 0, VT_BSTR)) && text.vt == VT_BSTR)
          ::SetDlgItemTextA(m_hWnd, id, Utf8FromBstr(text.bstrVal).c_str());
      }
    }
    return TRUE;
  }
  void OnOK() override {
    // Each value keeps its type; a text that does not read as one keeps the value it had.
    for (size_t i = 0; i < settings_->size(); ++i) {
      Setting& s = (*settings_)[i];
      const int id = kFirstControl + static_cast<int>(i);
      if (s.flag) {
        s.value = Variant(::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED);
        continue;
      }
      char buffer[1024] = {};
      ::GetDlgItemTextA(m_hWnd, id, buffer, sizeof buffer);
      Variant typed;
      Variant text{std::string(buffer)};
      // Converting into a separate variant keeps the old value when the text does not fit: in a
      // VT_I4 row "12" is stored as the integer 12, while "abc" fails and changes nothing.
      if (SUCCEEDED(VariantChangeType(&typed, &text, 0, s.value.vt))) s.value = std::move(typed);
    }
    CDialog::OnOK();
  }

 private:
  std::vector<Setting>* settings_;
};

}  // namespace

// Returns S_FALSE when there is nothing to show or the user cancels, otherwise an error or
// whatever PutSettings returns.
HRESULT ShowFilterSettingsDialog(IKvFilterSetup* setup, const std::string& caption, const std::string& filter_name) {
  if (!setup) return E_POINTER;
  std::vector<Setting> settings = ReadSettings(setup);
  if (settings.empty()) return S_FALSE;

  std::vector<DialogItemResource> items;
  int y = 8;
  for (size_t i = 0; i < settings.size(); ++i, y += kRowHeight) {
    const int id = kFirstControl + static_cast<int>(i);
    if (settings[i].flag) {
      items.push_back(AutoCheckBox(settings[i].name.c_str(), id, 8, y, 280, 12));
    } else {
      items.push_back(LText(settings[i].name.c_str(), IDC_STATIC, 8, y + 2, 110, 10));
      items.push_back(EditText(id, 120, y, 168, 12));
    }
  }
  // y now stands below the last row: three settings give 8 + 3 * 16 = 56, so the buttons start at
  // 60 and the dialog is 80 units high.
  items.push_back(DefPushButton("OK", IDOK, 180, y + 4, 50, 14));
  items.push_back(PushButton("Cancel", IDCANCEL, 238, y + 4, 50, 14));
  const std::string title = caption.empty() ? filter_name : caption + " - " + filter_name;
  const DialogResourceTemplate tmpl = DialogTemplate(title.c_str(), 0, 0, 296, y + 24, std::move(items));

  CFilterSetupDlg dialog(&tmpl, &settings);
  if (dialog.DoModal() != IDOK) return S_FALSE;

  ComPtr<IKvAttributes> changed;
  if (FAILED(CreateInstanceByProgID(kv::kAttributeProgId, CLSCTX_ALL, &changed)) || !changed) return E_FAIL;
  // Unedited rows are sent too, as nothing records which ones changed.
  for (const Setting& s : settings) {
    Bstr name(s.name);
    changed->PutAttribute(name.get(), s.value, kv::kAttributeDefault);
  }
  return setup->PutSettings(changed.get());
}

namespace {

// The first page the filter names, when it names one.
bool FirstPropertyPage(IUnknown* filter, CLSID* page) {
  ComPtr<ISpecifyPropertyPages> pages;
  CAUUID list{};
  if (FAILED(filter->QueryInterface(ISpecifyPropertyPages::kIid, pages.put_void())) || !pages ||
      FAILED(pages->GetPages(&list)))
    return false;
  const bool named = list.cElems > 0 && list.pElems;
  // The array is task memory that the caller of GetPages must free, so the id is copied out first.
  if (named) *page = list.pElems[0];
  CoTaskMemFree(list.pElems);
  return named;
}

}  // namespace

HRESULT ShowFilterSetupOf(const RegisteredFilter& filter, const std::string& caption, std::string_view settingsKey) {
  ComPtr<IKvFilterSetup> setup;
  if (FAILED(CreateInstanceByProgID(filter.progId, CLSCTX_ALL, IKvFilterSetup::kIid, setup.put_void())) || !setup)
    return E_FAIL;
  // Done before any window opens, so the property page and the generic dialog both start from the
  // saved values.
  ApplySavedFilterSettings(settingsKey, filter.key, setup.get());
  CLSID page{};
  // Starts as a failure so that a filter naming no page falls through to the generic dialog.
  HRESULT shown = E_FAIL;
  if (FirstPropertyPage(setup.get(), &page)) shown = ui::ShowPropertyFrame(nullptr, caption, setup.get(), page);
  // A page that cannot be made leaves the settings to the generic dialog.
  if (FAILED(shown)) shown = ShowFilterSettingsDialog(setup.get(), caption, filter.key);
  // S_FALSE is not a failure, so it neither opens the second dialog above nor saves here.
  if (shown == S_OK) SaveFilterSettings(settingsKey, filter.key, setup.get());
  return shown;
}

}  // namespace lumen::engine
