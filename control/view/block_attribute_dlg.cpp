/*
 * Searches the blocks of a document for attributes whose block and attribute names match two typed
 * patterns, and lists the hits in a sortable report list. OnInitDialog translates the texts,
 * attaches Results to the list control and adds its columns. Find then runs OnFind, which clears
 * the old rows, reads the patterns through DoDataExchange and walks blocks and their attributes
 * with NameMatches. State and Document are plain pointers set by the caller; without State the
 * built-in texts stay, without Document a search finds nothing.
 */
#include "control/view/block_attribute_dlg.h"

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/core/text_match.h"
#include "kernel/ascii_text.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;

// The result list is created here as a plain list view; OnInitDialog subclasses it by its ID, so
// the IDs here and in the code must stay the same.
const ResourceTable kBlockAttributeResources{
    .dialogs = {{CBlockAttributeDlg::IDD,
                 DialogTemplate("Search for Block Attributes", 0, 0, 300, 200,
                                {LText("Attribute Name:", CBlockAttributeDlg::IDC_ATTRIBUTE_LABEL, 7, 9, 60, 8),
                                 EditText(CBlockAttributeDlg::IDC_ATTRIBUTE, 70, 7, 150, 12),
                                 LText("Block Name:", CBlockAttributeDlg::IDC_BLOCK_LABEL, 7, 25, 60, 8),
                                 EditText(CBlockAttributeDlg::IDC_BLOCK, 70, 23, 150, 12),
                                 DefPushButton("Find", CBlockAttributeDlg::IDC_FIND, 236, 7, 57, 14),
                                 PushButton("Close", IDCANCEL, 236, 24, 57, 14),
                                 LText("Search Result:", CBlockAttributeDlg::IDC_RESULTS_LABEL, 7, 43, 100, 8),
                                 Control("", CBlockAttributeDlg::IDC_RESULTS, WC_LISTVIEWA,
                                         LVS_REPORT | WS_BORDER | WS_TABSTOP, 7, 54, 286, 139)})}},
};
LUMEN_REGISTER_RESOURCES(kBlockAttributeResources);

}  // namespace

BEGIN_MESSAGE_MAP(CBlockAttributeDlg, CDialog)
  ON_BN_CLICKED(CBlockAttributeDlg::IDC_FIND, &CBlockAttributeDlg::OnFind)
END_MESSAGE_MAP()

CBlockAttributeDlg::CBlockAttributeDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CBlockAttributeDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_ATTRIBUTE, AttributePattern);
  DDX_Text(dx, IDC_BLOCK, BlockPattern);
}

BOOL CBlockAttributeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (State) State->TranslateDialog(m_hWnd, 69, {IDC_FIND, IDC_ATTRIBUTE_LABEL, IDC_BLOCK_LABEL, IDC_RESULTS_LABEL, IDCANCEL});
  // Without the list control Results keeps no window, which OnFind checks before it touches a row.
  if (!Results.SubclassDlgItem(IDC_RESULTS, this)) return TRUE;
  Results.SetExtendedStyle(Results.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  Results.SetColumnCount(4);
  CRect area;
  Results.GetClientRect(&area);
  const char* const kTitles[] = {"Block", "Attribute", "Value"};
  for (int i = 0; i < 3; ++i) {
    CSortListColumn column;
    // The built-in title goes in first and is the one used when there is no State. Translated
    // titles are the texts 6, 7 and 8 of the section.
    column.title = kTitles[i];
    if (State) State->GetTranslatedString(69, 6 + i, &column.title);
    // The columns ask for 2/10, 3/10 and 4/10 of the list's width, nine tenths together.
    column.widthNumerator = 2 + i;
    column.widthDenominator = 10;
    column.sortType = kListSortText;
    if (!Results.AddColumn(&column, &area)) {
      EndDialog(-1);
      return TRUE;
    }
  }
  return TRUE;
}

// A pattern without wildcards must equal the whole name: "door" matches "DOOR" but not "DOOR1",
// while "door*" matches both.
bool CBlockAttributeDlg::NameMatches(const std::string& pattern, const std::string& name) {
  // Both sides folded to one case, so that the wildcard comparison ignores it too.
  if (pattern.find_first_of("*?") != std::string::npos)
    return MatchWildcard(lumen::AsciiLowered(pattern), lumen::AsciiLowered(name));
  return lumen::EqualsAsciiNoCase(pattern, name);
}

void CBlockAttributeDlg::OnFind() {
  // The old rows go before any early return, so a search that cannot run leaves an empty list and
  // a RowCount of 0.
  if (Results.m_hWnd) Results.DeleteAllItems();
  RowCount = 0;
  if (!Document) return;
  const int blocks = Document->GetBlockCount();
  if (blocks <= 0) return;
  UpdateData(TRUE);
  // An empty field means all names. The "*" goes into a local copy, so the field itself stays
  // empty.
  const std::string block_pattern = BlockPattern.empty() ? "*" : BlockPattern;
  const std::string attribute_pattern = AttributePattern.empty() ? "*" : AttributePattern;
  for (int i = 0; i < blocks; ++i) {
    int count = 0;
    std::string name, file, kind;
    if (!Document->GetBlockAttributeCount(i, &count) || count <= 0) continue;
    if (!Document->GetBlockInfo(i, &name, &file, &kind)) continue;
    // The cut comes before the comparison, so a pattern is matched against the first 99 bytes of a
    // longer name, and the list shows the same cut name.
    if (name.size() > kBlockNameBytes) name.resize(kBlockNameBytes);
    if (!NameMatches(block_pattern, name)) continue;
    for (int j = 0; j < count; ++j) {
      std::string attribute, value;
      if (!Document->GetBlockAttribute(i, j, &attribute, &value)) continue;
      if (!NameMatches(attribute_pattern, attribute)) continue;
      if (!Results.m_hWnd) continue;
      // RowCount is the index after the last row, so the item is appended; the other two columns
      // are filled at the index the list returns.
      const int row = Results.InsertItem(RowCount, name.c_str());
      Results.SetItemText(row, 1, attribute.c_str());
      Results.SetItemText(row, 2, value.c_str());
      ++RowCount;
    }
  }
}

}  // namespace lumen::control
