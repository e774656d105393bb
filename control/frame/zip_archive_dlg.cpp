#include "control/frame/zip_archive_dlg.h"

#include <ctime>

#include "control/core/file_routines.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;

const ResourceTable kZipArchiveResources{
    .dialogs = {{CZipArchiveDlg::IDD,
                 DialogTemplate("ZIP Archive", 0, 0, 266, 140,
                                {LText("Files in ZIP Archive:", -1, 7, 7, 150, 8),
                                 Control("", CZipArchiveDlg::IDC_ENTRIES, WC_LISTVIEWA,
                                         LVS_REPORT | WS_BORDER | WS_TABSTOP, 7, 18, 252, 96),
                                 DefPushButton("View Selected", IDOK, 155, 119, 50, 14),
                                 PushButton("Cancel", IDCANCEL, 209, 119, 50, 14)})}},
};
LUMEN_REGISTER_RESOURCES(kZipArchiveResources);

}  // namespace

BEGIN_MESSAGE_MAP(CZipArchiveDlg, CDialog)
  ON_NOTIFY(NM_DBLCLK, CZipArchiveDlg::IDC_ENTRIES, &CZipArchiveDlg::OnDoubleClick)
END_MESSAGE_MAP()

CZipArchiveDlg::CZipArchiveDlg(CWnd* parent) : CDialog(IDD, parent) {}

std::string CZipArchiveDlg::FormatTime(int time) {
  const time_t when = time;
  struct tm local {};
  if (!localtime_r(&when, &local)) return {};
  char text[33] = {};
  if (strftime(text, sizeof text, "%c", &local) == 0) return {};
  return text;
}

BOOL CZipArchiveDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!list_.SubclassDlgItem(IDC_ENTRIES, this)) return TRUE;
  list_.SetExtendedStyle(list_.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  CRect area;
  list_.GetClientRect(&area);
  const int width = area.Width();
  list_.InsertColumn(0, "Name", LVCFMT_LEFT, width * 45 / 100);
  list_.InsertColumn(1, "Modified", LVCFMT_LEFT, width * 35 / 100);
  list_.InsertColumn(2, "Size", LVCFMT_LEFT, width * 15 / 100);
  for (int i = 0; Entries && i < EntryCount; ++i) {
    ZipEntryInfo& entry = Entries[i];
    entry.Name[sizeof entry.Name - 1] = '\0';
    const int row = list_.InsertItem(i, GetFileNamePart(entry.Name));
    list_.SetItemText(row, 1, FormatTime(entry.Time).c_str());
    list_.SetItemText(row, 2, std::to_string(entry.Size).c_str());
    entry.Selected = 0;
  }
  return TRUE;
}

void CZipArchiveDlg::OnOK() {
  for (int i = 0; Entries && i < EntryCount; ++i) Entries[i].Selected = 0;
  if (list_.m_hWnd) {
    POSITION position = list_.GetFirstSelectedItemPosition();
    while (position) {
      const int row = list_.GetNextSelectedItem(position);
      if (row >= 0 && row < EntryCount) Entries[row].Selected = 1;
    }
  }
  EndDialog(IDOK);
}

void CZipArchiveDlg::OnCancel() { EndDialog(IDCANCEL); }

void CZipArchiveDlg::OnDoubleClick(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  OnOK();
}

}  // namespace lumen::control
