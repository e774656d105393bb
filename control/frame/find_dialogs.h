// The find dialogs: CFindTextDlg (a text box) and CFindTextHistoryDlg (a combo box offering the
// lines of the current page) for the view's Find..., CFindMarkupDlg with the places a markup search
// looks in. Each relabels itself from the translation table and reads its controls back on Find.
#pragma once

#include <string>
#include <vector>

#include "ui/dialog.h"

namespace lumen::control {

class CControlState;
struct ViewServices;

// What the three have in common: the text, the match options and the translation of their labels.
class CFindDialogBase : public CDialog {
 public:
  static constexpr int IDC_FIND_TEXT = 248, IDC_FIND_LABEL = 203, IDC_MATCH_CASE = 1506, IDC_MATCH_WORD = 1505;

  CFindDialogBase(UINT template_id, CWnd* parent, int section, std::vector<int> translated_controls);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  CControlState* State = nullptr;
  int m_bMatchCase = 0;
  int m_bMatchWord = 0;
  std::string m_strFindText;

 protected:
  // The text is the edit field of a combo box.
  bool text_in_combo_ = false;

 private:
  int section_;
  std::vector<int> translated_controls_;
};

class CFindTextDlg : public CFindDialogBase {
 public:
  static constexpr UINT IDD = 1554;
  explicit CFindTextDlg(CWnd* parent = nullptr);
};

class CFindTextHistoryDlg : public CFindDialogBase {
 public:
  static constexpr UINT IDD = 1565;
  explicit CFindTextHistoryDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;

  // Lines separated by CR LF; each distinct one (trimmed, compared without regard to case) is offered.
  std::string m_strSuggestions;
};

class CFindMarkupDlg : public CFindDialogBase {
 public:
  static constexpr UINT IDD = 1563;
  static constexpr int IDC_SEARCH_IN = 202, IDC_MARKUP_TEXT = 33118, IDC_NOTE_CONTENTS = 33312,
                       IDC_ENTITY_NAMES = 33313;
  explicit CFindMarkupDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;

  int m_bEntityNames = 0;
  int m_bNoteContents = 0;
  int m_bMarkupText = 0;
};

// Installs the find dialogs as the view's services.
void InstallFindDialogs(ViewServices* services);

}  // namespace lumen::control
