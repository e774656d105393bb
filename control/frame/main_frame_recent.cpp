// The recent-file list: kept in the profile, shown in the File menu and opened from there.
#include <string>

#include "control/core/control_state.h"
#include "control/frame/main_frame.h"
#include "kernel/paths.h"

namespace lumen::control {

namespace {
constexpr const char* kRecentFilesSection = "Recently Viewed Files";
std::string RecentFileEntry(int index) { return "File " + std::to_string(index + 1); }
}  // namespace

void CMainFrame::LoadRecentFiles() {
  if (!State) return;
  int count = 0;
  for (int i = 0; i < kRecentFiles; ++i) {
    std::string path = State->Profile().GetProfileString(kRecentFilesSection, RecentFileEntry(i).c_str(), "");
    if (!path.empty() && path.size() <= kMaxRecentPath) RecentFileList[count++] = std::move(path);
  }
  for (int i = count; i < kRecentFiles; ++i) RecentFileList[i].clear();
}

void CMainFrame::SaveRecentFiles() {
  if (!State) return;
  for (int i = 0; i < kRecentFiles; ++i) {
    State->Profile().WriteProfileString(kRecentFilesSection, RecentFileEntry(i).c_str(), RecentFileList[i].c_str());
  }
}

void CMainFrame::AddToRecentFileList(const std::string& path) {
  if (path.empty()) return;
  int found = kRecentFiles - 1;
  for (int i = 0; i < kRecentFiles; ++i) {
    if (lumen::SameFileName(RecentFileList[i], path)) {
      found = i;
      break;
    }
  }
  for (int i = found; i > 0; --i) RecentFileList[i] = RecentFileList[i - 1];
  RecentFileList[0] = path;
  SaveRecentFiles();
}

void CMainFrame::RemoveRecentFile(int index) {
  if (index < 0 || index >= kRecentFiles) return;
  for (int i = index; i + 1 < kRecentFiles; ++i) RecentFileList[i] = RecentFileList[i + 1];
  RecentFileList[kRecentFiles - 1].clear();
  SaveRecentFiles();
}

void CMainFrame::OnOpenRecentFile(UINT id) {
  const int index = static_cast<int>(id) - static_cast<int>(ID_FILE_MRU_FIRST);
  if (index < 0 || index >= kRecentFiles || RecentFileList[index].empty() || InsideProgressMessage) return;
  const std::string path = RecentFileList[index];
  if (!OpenDocumentFile(path, 1, 1)) {
    // The open may have moved entries; remove the one that names the path.
    for (int i = 0; i < kRecentFiles; ++i) {
      if (RecentFileList[i] == path) {
        RemoveRecentFile(i);
        break;
      }
    }
  }
}

}  // namespace lumen::control
