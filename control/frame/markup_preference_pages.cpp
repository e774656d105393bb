#include "control/frame/markup_preference_pages.h"

#include <algorithm>

#include "control/core/control_state.h"
#include "control/core/shell_routines.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;

constexpr int kFileSection = 83, kAdvancedSection = 79, kListSection = 1;
constexpr int kFileTypeTexts[] = {10, 11, 12, 16};
constexpr const char* kFileTypeWords[] = {"One markup file", "Numbered markup files (000 to 999)",
                                          "Numbered markup files (X00 to X9Z)",
                                          "One markup file named with the document's extension"};
constexpr int kFolderTypeTexts[] = {13, 14, 15};
constexpr const char* kFolderTypeWords[] = {"The document's folder", "A subfolder of the document's folder",
                                            "A fixed folder"};

const ResourceTable kPreferencePageResources{
    .dialogs = {{CRedPrefFile::IDD,
                 DialogTemplate("File", 0, 0, 250, 150,
                                {LText("Redline file type:", 203, 7, 9, 100, 8),
                                 ComboBox(CRedPrefFile::IDC_FILE_TYPE, 7, 20, 236, 80, CBS_DROPDOWNLIST | WS_VSCROLL),
                                 LText("Single file extension:", 202, 7, 40, 100, 8),
                                 EditText(CRedPrefFile::IDC_EXTENSION, 110, 38, 60, 12),
                                 LText("Redline folder type:", 292, 7, 60, 100, 8),
                                 ComboBox(CRedPrefFile::IDC_FOLDER_TYPE, 7, 71, 236, 80, CBS_DROPDOWNLIST | WS_VSCROLL),
                                 LText("Folder or subfolder:", 293, 7, 91, 100, 8),
                                 EditText(CRedPrefFile::IDC_FOLDER, 7, 102, 212, 12),
                                 PushButton("...", CRedPrefFile::IDC_BROWSE, 223, 101, 20, 14)})},
                {CMarkupvanced::IDD,
                 DialogTemplate("Advanced", 0, 0, 250, 150,
                                {GroupBox("Advanced Settings", 203, 7, 7, 236, 76),
                                 AutoCheckBox("&Hide Measurement Text", CMarkupvanced::IDC_HIDE_TEXT, 14, 19, 220, 10),
                                 AutoCheckBox("&Revcloud style for bubble entities", CMarkupvanced::IDC_REVCLOUD, 14, 31, 220, 10),
                                 AutoCheckBox("&Include Perimeter for Area Measurements", CMarkupvanced::IDC_PERIMETER, 14, 43,
                                              220, 10),
                                 AutoCheckBox("&Rotate Measure Text", CMarkupvanced::IDC_ROTATE, 14, 55, 220, 10),
                                 AutoCheckBox("&Unframed Transparent Measure Text", CMarkupvanced::IDC_TRANSPARENT, 14, 67,
                                              220, 10),
                                 GroupBox("Dimension Line Settings", 202, 7, 88, 236, 40),
                                 LText("Dimension Line Text Placement", 292, 14, 100, 120, 8),
                                 AutoRadioButton("&On", CMarkupvanced::IDC_ON_LINE, 14, 112, 50, 10, WS_GROUP),
                                 AutoRadioButton("&Above", CMarkupvanced::IDC_ABOVE, 70, 112, 50, 10),
                                 AutoRadioButton("&Below", CMarkupvanced::IDC_BELOW, 126, 112, 50, 10)})}},
};
LUMEN_REGISTER_RESOURCES(kPreferencePageResources);

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

void FillList(CComboBox& list, CControlState* state, const int* numbers, const char* const* words, int count) {
  for (int i = 0; i < count; ++i) {
    std::string text = words[i];
    if (state) state->GetTranslatedString(kListSection, numbers[i], &text);
    list.AddString(text.c_str());
  }
}

}  // namespace

std::string BareMarkupExtension(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '.')) text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty() || text == "..") return {};
  for (char c : text)
    if (IsSeparator(c) || c == ':') return {};
  return std::string(text);
}

std::string NormalisedMarkupFolder(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string folder;
  for (size_t i = 0; i < text.size(); ++i) {
    // A doubled separator collapses, except the two that open a UNC path.
    if (IsSeparator(text[i]) && !folder.empty() && IsSeparator(folder.back()) && i > 1) continue;
    folder += text[i];
  }
  while (folder.size() > 1 && IsSeparator(folder.back()) && folder[folder.size() - 2] != ':') folder.pop_back();
  return folder;
}

// --- File page ---

BEGIN_MESSAGE_MAP(CRedPrefFile, CPropertyPage)
  ON_BN_CLICKED(CRedPrefFile::IDC_BROWSE, &CRedPrefFile::OnBrowse)
END_MESSAGE_MAP()

CRedPrefFile::CRedPrefFile() : CPropertyPage(IDD) {}

void CRedPrefFile::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_FILE_TYPE, file_types_);
  DDX_Control(dx, IDC_FOLDER_TYPE, folder_types_);
  DDX_Text(dx, IDC_EXTENSION, m_strExtension);
  DDX_Text(dx, IDC_FOLDER, m_strFolder);
  DDX_CBIndex(dx, IDC_FOLDER_TYPE, m_nFolderType);
  DDX_CBIndex(dx, IDC_FILE_TYPE, m_nFileType);
}

BOOL CRedPrefFile::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  const int controls[] = {203, 202, 292, 293};
  std::string text;
  for (int i = 0; i < 4; ++i)
    if (State && State->GetTranslatedString(kFileSection, i, &text)) ::SetDlgItemTextA(m_hWnd, controls[i], text.c_str());
  if (State) {
    m_strExtension = State->FileExt;
    m_nFileType = State->FileType;
    m_nFolderType = State->FolderType;
    m_strFolder = State->Folder;
  }
  file_types_.SubclassDlgItem(IDC_FILE_TYPE, this);
  folder_types_.SubclassDlgItem(IDC_FOLDER_TYPE, this);
  FillList(file_types_, State, kFileTypeTexts, kFileTypeWords, 4);
  FillList(folder_types_, State, kFolderTypeTexts, kFolderTypeWords, 3);
  UpdateData(FALSE);
  return TRUE;
}

void CRedPrefFile::OnBrowse() {
  UpdateData(TRUE);
  char path[MAX_PATH] = "";
  if (!BrowseForFolder(m_hWnd, path)) return;
  m_strFolder = path;
  UpdateData(FALSE);
}

// What the markup engine could not use keeps the value it had: an extension that is no bare name, a
// list without a choice. The extension of documents that a format filter opens is refused with a
// message, since markup saved under it would replace the drawings.
void CRedPrefFile::OnOK() {
  UpdateData(TRUE);
  if (State) {
    const std::string extension = BareMarkupExtension(m_strExtension);
    if (IsDocumentExtension(extension)) {
      const std::string text = "\"" + extension + "\" is the extension of documents that a format filter opens. "
                               "Markup files keep the extension \"" + State->FileExt + "\".";
      MessageBoxA(m_hWnd, text.c_str(), State->MessageCaption.c_str(), MB_OK | MB_ICONERROR);
    } else if (!extension.empty()) {
      State->FileExt = extension;
    }
    if (m_nFileType >= 0 && m_nFileType <= 3) State->FileType = m_nFileType;
    if (m_nFolderType >= 0 && m_nFolderType <= 2) State->FolderType = m_nFolderType;
    State->Folder = NormalisedMarkupFolder(m_strFolder);
  }
  CPropertyPage::OnOK();
}

// --- Advanced page ---

CMarkupvanced::CMarkupvanced() : CPropertyPage(IDD) {}

void CMarkupvanced::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Check(dx, IDC_HIDE_TEXT, m_bHideMeasureText);
  DDX_Check(dx, IDC_REVCLOUD, m_bRevCloudStyle);
  DDX_Check(dx, IDC_PERIMETER, m_bIncludePerimeter);
  DDX_Check(dx, IDC_ROTATE, m_bRotateText);
  DDX_Check(dx, IDC_TRANSPARENT, m_bTransparentText);
  DDX_Radio(dx, IDC_ON_LINE, m_nTextPlacement);
}

BOOL CMarkupvanced::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  const int controls[] = {203, IDC_REVCLOUD, IDC_HIDE_TEXT};
  std::string text;
  for (int i = 0; i < 3; ++i)
    if (State && State->GetTranslatedString(kAdvancedSection, i, &text)) ::SetDlgItemTextA(m_hWnd, controls[i], text.c_str());
  if (State) {
    m_bHideMeasureText = State->HideMeasureText, m_bRevCloudStyle = State->RevCloudStyle;
    m_bIncludePerimeter = State->IncludePerimeter, m_bRotateText = State->RotateDimText;
    m_bTransparentText = State->TranspMeasureText, m_nTextPlacement = State->DimensionTextPos;
  }
  UpdateData(FALSE);
  return TRUE;
}

BOOL CMarkupvanced::OnApply() {
  UpdateData(TRUE);
  if (State) {
    State->RevCloudStyle = m_bRevCloudStyle;
    State->HideMeasureText = m_bHideMeasureText;
    State->RotateDimText = m_bRotateText;
    State->DimensionTextPos = std::clamp(m_nTextPlacement, 0, 2);
    State->TranspMeasureText = m_bTransparentText;
    State->IncludePerimeter = m_bIncludePerimeter;
  }
  return CPropertyPage::OnApply();
}

}  // namespace lumen::control
