#include "control/frame/find_dialogs.h"

#include "control/core/control_state.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"
#include "ui/common_controls.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;

std::vector<DialogItemResource> FindControls(DialogItemResource text_box, int buttons_y) {
  return {LText("Find what:", CFindDialogBase::IDC_FIND_LABEL, 7, 9, 40, 8),
          std::move(text_box),
          AutoCheckBox("Match &Case", CFindDialogBase::IDC_MATCH_CASE, 7, buttons_y, 70, 10),
          AutoCheckBox("Match &Word", CFindDialogBase::IDC_MATCH_WORD, 7, buttons_y + 14, 70, 10),
          DefPushButton("&Find", IDOK, 176, 7, 50, 14),
          PushButton("Cancel", IDCANCEL, 176, 24, 50, 14)};
}

std::vector<DialogItemResource> FindMarkupControls() {
  std::vector<DialogItemResource> items = FindControls(EditText(CFindDialogBase::IDC_FIND_TEXT, 50, 7, 120, 12), 28);
  items.push_back(GroupBox("Search In", CFindMarkupDlg::IDC_SEARCH_IN, 84, 26, 86, 52));
  items.push_back(AutoCheckBox("Markup &Text", CFindMarkupDlg::IDC_MARKUP_TEXT, 90, 37, 76, 10));
  items.push_back(AutoCheckBox("&Note Contents", CFindMarkupDlg::IDC_NOTE_CONTENTS, 90, 50, 76, 10));
  items.push_back(AutoCheckBox("&Entity Names", CFindMarkupDlg::IDC_ENTITY_NAMES, 90, 63, 76, 10));
  return items;
}

const ResourceTable kFindDialogResources{
    .dialogs =
        {
            {CFindTextDlg::IDD,
             DialogTemplate("Find", 0, 0, 233, 60,
                            FindControls(EditText(CFindDialogBase::IDC_FIND_TEXT, 50, 7, 120, 12), 28))},
            {CFindTextHistoryDlg::IDD,
             DialogTemplate("Find", 0, 0, 233, 60,
                            FindControls(ComboBox(CFindDialogBase::IDC_FIND_TEXT, 50, 7, 120, 100,
                                                  CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
                                         28))},
            {CFindMarkupDlg::IDD, DialogTemplate("Find Markup Entity", 0, 0, 233, 85, FindMarkupControls())},
        },
};
LUMEN_REGISTER_RESOURCES(kFindDialogResources);

// The dialog with the options given, run modally: false on Cancel.
template <typename Dialog>
bool RunFindDialog(Dialog& dialog, CControlState* state, std::string* text, int* match_case, int* match_word) {
  dialog.State = state;
  if (match_case) dialog.m_bMatchCase = *match_case;
  if (match_word) dialog.m_bMatchWord = *match_word;
  if (dialog.DoModal() != IDOK) return false;
  if (text) *text = dialog.m_strFindText;
  if (match_case) *match_case = dialog.m_bMatchCase;
  if (match_word) *match_word = dialog.m_bMatchWord;
  return true;
}

}  // namespace

CFindDialogBase::CFindDialogBase(UINT template_id, CWnd* parent, int section, std::vector<int> translated_controls)
    : CDialog(template_id, parent), section_(section), translated_controls_(std::move(translated_controls)) {}

BOOL CFindDialogBase::OnInitDialog() {
  CDialog::OnInitDialog();
  if (State) State->TranslateDialog(m_hWnd, section_, translated_controls_);
  return TRUE;
}

void CFindDialogBase::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, IDC_MATCH_CASE, m_bMatchCase);
  DDX_Check(dx, IDC_MATCH_WORD, m_bMatchWord);
  if (text_in_combo_) {
    DDX_CBString(dx, IDC_FIND_TEXT, m_strFindText);
  } else {
    DDX_Text(dx, IDC_FIND_TEXT, m_strFindText);
  }
}

CFindTextDlg::CFindTextDlg(CWnd* parent)
    : CFindDialogBase(IDD, parent, 11, {IDC_FIND_LABEL, IDC_MATCH_CASE, IDC_MATCH_WORD, IDOK, IDCANCEL}) {}

CFindTextHistoryDlg::CFindTextHistoryDlg(CWnd* parent)
    : CFindDialogBase(IDD, parent, 11, {IDC_FIND_LABEL, IDC_MATCH_CASE, IDC_MATCH_WORD, IDOK, IDCANCEL}) {
  text_in_combo_ = true;
}

BOOL CFindTextHistoryDlg::OnInitDialog() {
  CFindDialogBase::OnInitDialog();
  CComboBox combo;
  if (m_strSuggestions.empty() || !combo.SubclassDlgItem(IDC_FIND_TEXT, this)) return TRUE;
  const std::string& all = m_strSuggestions;
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find("\r\n", start);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(start, end - start);
    const size_t first = line.find_first_not_of(" \t\r\n\v\f");
    const size_t last = line.find_last_not_of(" \t\r\n\v\f");
    line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
    if (!line.empty() && combo.FindStringExact(-1, line.c_str()) == CB_ERR) combo.AddString(line.c_str());
    start = end + 2;
  }
  combo.UnsubclassWindow();
  return TRUE;
}

CFindMarkupDlg::CFindMarkupDlg(CWnd* parent)
    : CFindDialogBase(IDD, parent, 10,
                      {IDC_FIND_LABEL, IDC_MATCH_CASE, IDC_MATCH_WORD, IDC_SEARCH_IN, IDC_MARKUP_TEXT,
                       IDC_NOTE_CONTENTS, IDC_ENTITY_NAMES, IDOK, IDCANCEL}) {}

void CFindMarkupDlg::DoDataExchange(CDataExchange* dx) {
  CFindDialogBase::DoDataExchange(dx);
  DDX_Check(dx, IDC_ENTITY_NAMES, m_bEntityNames);
  DDX_Check(dx, IDC_NOTE_CONTENTS, m_bNoteContents);
  DDX_Check(dx, IDC_MARKUP_TEXT, m_bMarkupText);
}

void InstallFindDialogs(ViewServices* services) {
  if (!services) return;
  services->find_text_dialog = [](CControlState* state, CPanorelView* view, const std::string* page_text,
                                  std::string* text, int* match_case, int* match_word) {
    if (page_text) {
      CFindTextHistoryDlg dialog(view);
      dialog.m_strSuggestions = *page_text;
      return RunFindDialog(dialog, state, text, match_case, match_word);
    }
    CFindTextDlg dialog(view);
    return RunFindDialog(dialog, state, text, match_case, match_word);
  };
  // The scope bits are those of the view's markup search: 1 markup texts, 2 note contents, 4 entity
  // names. The find text always starts empty.
  services->find_markup_dialog = [](CControlState* state, CPanorelView* view, MarkupFindSettings* settings) {
    if (!settings) return false;
    CFindMarkupDlg dialog(view);
    dialog.m_bMarkupText = settings->Scope & 1 ? 1 : 0;
    dialog.m_bNoteContents = settings->Scope & 2 ? 1 : 0;
    dialog.m_bEntityNames = settings->Scope & 4 ? 1 : 0;
    int match_case = settings->MatchCase ? 1 : 0, match_word = settings->MatchWord ? 1 : 0;
    std::string text;
    if (!RunFindDialog(dialog, state, &text, &match_case, &match_word)) return false;
    settings->Text = text;
    settings->MatchCase = match_case != 0;
    settings->MatchWord = match_word != 0;
    settings->Scope = (dialog.m_bMarkupText ? 1 : 0) | (dialog.m_bNoteContents ? 2 : 0) | (dialog.m_bEntityNames ? 4 : 0);
    return true;
  };
}

}  // namespace lumen::control
