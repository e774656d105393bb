// CTextExtractDlg, the "Text Extraction" dialog of the view's Extract Text command: the text of the
// current page of a 2D drawing, or of every page of other documents, shown, saved to a text file and
// copied to the clipboard.
#pragma once

#include <string>

#include "ui/dialog.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;

class CTextExtractDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 1566;
  static constexpr int IDC_TEXT = 248, IDC_TEXT_LABEL = 203, IDC_EXTRACT = 1508, IDC_SAVE = 1509,
                       IDC_CLIPBOARD = 1466;

  explicit CTextExtractDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;

  void OnExtract();
  void OnSave();
  void OnClipboard();
  // The name the save dialog proposes: the document's file name ending in "txt", else "extract.txt".
  static std::string ProposedFileName(const std::string& document_path);

  CControlState* State = nullptr;
  CDocumentFile* Document = nullptr;
  int Page = 0;
  // What "&Extract" found, as UTF-16 (what the clipboard gets) and as shown.
  std::u16string WideText;
  std::string Text;
};

}  // namespace lumen::control
