#include "control/view/text_extract_dlg.h"

#include <cstring>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/core/file_routines.h"
#include "gdi/clipboard.h"
#include "interfaces/engine_types.h"
#include "kernel/code_pages.h"
#include "kernel/file_replace.h"
#include "kernel/files.h"
#include "kernel/paths.h"
#include "kernel/unicode.h"
#include "oleauto/bstr.h"
#include "ui/common_dialogs.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;

const ResourceTable kTextExtractResources{
    .dialogs = {{CTextExtractDlg::IDD,
                 DialogTemplate("Text Extraction", 0, 0, 320, 220,
                                {LText("Extracted text:", CTextExtractDlg::IDC_TEXT_LABEL, 7, 7, 200, 8),
                                 EditText(CTextExtractDlg::IDC_TEXT, 7, 18, 306, 172,
                                          ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL | WS_BORDER |
                                              WS_TABSTOP),
                                 PushButton("&Extract", CTextExtractDlg::IDC_EXTRACT, 7, 199, 60, 14),
                                 PushButton("&Save...", CTextExtractDlg::IDC_SAVE, 73, 199, 60, 14),
                                 PushButton("&Clipboard", CTextExtractDlg::IDC_CLIPBOARD, 139, 199, 60, 14),
                                 PushButton("&Close", IDCANCEL, 253, 199, 60, 14)})}},
};
LUMEN_REGISTER_RESOURCES(kTextExtractResources);

}  // namespace

BEGIN_MESSAGE_MAP(CTextExtractDlg, CDialog)
  ON_BN_CLICKED(CTextExtractDlg::IDC_EXTRACT, &CTextExtractDlg::OnExtract)
  ON_BN_CLICKED(CTextExtractDlg::IDC_SAVE, &CTextExtractDlg::OnSave)
  ON_BN_CLICKED(CTextExtractDlg::IDC_CLIPBOARD, &CTextExtractDlg::OnClipboard)
END_MESSAGE_MAP()

CTextExtractDlg::CTextExtractDlg(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CTextExtractDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (State) State->TranslateDialog(m_hWnd, 20, {IDC_TEXT_LABEL, IDC_SAVE, IDC_CLIPBOARD, IDC_EXTRACT, IDCANCEL});
  return TRUE;
}

void CTextExtractDlg::OnExtract() {
  if (!Document) return;
  const int page = Document->DocType == lumen::kv::Vector_2D ? Page : -1;
  lumen::Bstr text;
  WideText.clear();
  if (Document->GetPageTextBstr(page, text.put()) == 1 && text.get()) WideText.assign(text.get(), SysStringLen(text.get()));
  Text = lumen::Utf16ToUtf8(WideText);
  ::SetDlgItemTextA(m_hWnd, IDC_TEXT, Text.c_str());
}

std::string CTextExtractDlg::ProposedFileName(const std::string& document_path) {
  const std::string name = GetFileNamePart(document_path.c_str());
  if (name.empty()) return "extract.txt";
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name + ".txt" : name.substr(0, dot + 1) + "txt";
}

void CTextExtractDlg::OnSave() {
  CFileDialog dialog(FALSE, "txt", ProposedFileName(Document ? Document->Path : std::string()).c_str(),
                     OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, "Text files (*.txt)|*.txt|All files (*.*)|*.*||", this);
  if (dialog.DoModal() != IDOK) return;
  // The code page's bytes: each character at most two bytes there, and the terminator.
  std::string bytes(WideText.size() * 2 + 2, '\0');
  const int written =
      WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWCH>(WideText.data()), static_cast<int>(WideText.size()),
                          bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.resize(written > 0 ? static_cast<size_t>(written) : 0);
  // Failures are silent, as the user sees nothing but the file; an old file stays whole then.
  lumen::FileReplacement file;
  if (!file.Begin(lumen::NativePath(dialog.GetPathName()))) return;
  if (lumen::WriteAllToDescriptor(file.fd(), bytes.data(), bytes.size())) file.Commit();
}

void CTextExtractDlg::OnClipboard() {
  if (!OpenClipboard(m_hWnd)) return;
  EmptyClipboard();
  const size_t size = (WideText.size() + 1) * sizeof(char16_t);
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size)) {
    if (void* bytes = GlobalLock(block)) {
      std::memcpy(bytes, WideText.data(), WideText.size() * sizeof(char16_t));
      GlobalUnlock(block);
      if (SetClipboardData(CF_UNICODETEXT, block)) block = nullptr;
    }
    if (block) GlobalFree(block);
  }
  CloseClipboard();
}

}  // namespace lumen::control
