// CZipArchiveDlg, the "ZIP Archive" dialog: lists the entries of an archive (name, modification time,
// size) and lets the user choose the ones to view. After "View Selected" (1) the Selected flags of
// the listing say which rows were chosen; Cancel gives 2.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/common_controls.h"
#include "ui/dialog.h"

namespace lumen::control {

// One entry of an archive listing.
struct ZipEntryInfo {
  char Name[256] = {};  // the entry's path inside the archive
  int Selected = 0;
  int Time = 0;         // seconds since 1 January 1970, UTC
  int Size = 0;
};

class CZipArchiveDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 274;
  static constexpr int IDC_ENTRIES = 226;

  explicit CZipArchiveDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnDoubleClick(NMHDR* header, LRESULT* result);

  // The listing, set before the dialog runs; the caller keeps it.
  ZipEntryInfo* Entries = nullptr;
  int EntryCount = 0;

  // The "Modified" column's text of a time: local time in the C library's "%c" form, at most 32
  // characters.
  static std::string FormatTime(int time);

 private:
  CListCtrl list_;
};

}  // namespace lumen::control
