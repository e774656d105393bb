// The frame's user interface as hosts shape it: the command bars made with the window, the toolbars
// and buttons a host adds (with their pictures and the event a push fires), the docking panes, the
// status bar and the engine's filter settings dialog.
#include <algorithm>
#include <string>

#include "control/core/control_events.h"
#include "control/core/control_state.h"
#include "control/core/file_routines.h"
#include "control/frame/kv_bar.h"
#include "control/frame/main_frame.h"
#include "interfaces/engine.h"
#include "kernel/ascii_text.h"
#include "kernel/files.h"
#include "net/urlmon.h"
#include "oleauto/bstr.h"

namespace lumen::control {

namespace {

// The docking panes by the pane types of ClosePane.
constexpr UINT kPaneByType[] = {ID_PANE_PAGE_LIST, ID_PANE_BLOCK_LIST, ID_PANE_LAYER_LIST,
                                ID_PANE_LAYOUT_LIST, ID_PANE_MARKUP_LIST, ID_PANE_COLLABORATION};

// The default caption of the engine's filter settings dialog.
constexpr const char* kFilterSettingsCaption = "File Format Filter Settings";

bool IsPictureUrl(const std::string& name) {
  return IsUrl(name.c_str()) || lumen::StartsWithAsciiNoCase(name, "gopher:");
}

// Said in the status bar when a button keeps a blank picture, followed by the file or URL.
constexpr const char* kPictureNotDownloaded = "The button picture could not be downloaded: ";
constexpr const char* kPictureDownloadCancelled = "The download of the button picture was cancelled: ";
constexpr const char* kPictureNotReadable = "The button picture is no readable Windows bitmap: ";

// Copies the top-left 16 x 15 pixels of the bitmap file, unscaled, into the strip at x: false when
// the file is no bitmap the reader accepts (it checks the header, sizes and offsets first).
bool CopyButtonPicture(const std::string& file, HBITMAP strip, int x) {
  auto picture = static_cast<HBITMAP>(LoadImageA(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!picture) return false;
  HDC screen = GetDC(nullptr);
  HDC source = CreateCompatibleDC(screen);
  HDC target = CreateCompatibleDC(screen);
  HGDIOBJ old_source = SelectObject(source, picture);
  HGDIOBJ old_target = SelectObject(target, strip);
  BitBlt(target, x, 0, kButtonImageWidth, kButtonImageHeight, source, 0, 0, SRCCOPY);
  SelectObject(target, old_target);
  SelectObject(source, old_source);
  DeleteDC(target);
  DeleteDC(source);
  ReleaseDC(nullptr, screen);
  DeleteObject(picture);
  return true;
}

}  // namespace

int CMainFrame::IsStatusBarVisible() const {
  return StatusBar.m_hWnd && (StatusBar.GetStyle() & WS_VISIBLE) ? 1 : 0;
}

void CMainFrame::ShowStatusBar(int32_t show) {
  if (!StatusBar.m_hWnd) return;
  ShowControlBar(&StatusBar, show != 0, FALSE);
  RecalcLayout();
}

void CMainFrame::ShowCommandBar(int32_t position, int32_t) {
  if (!CommandBars) return;
  if (CCommandBar* bar = CommandBars->GetAt(position)) bar->SetVisible(!bar->Visible);
}

void CMainFrame::ClosePane(int32_t pane_type, int32_t value) {
  if (value != 0 || pane_type < 0 || pane_type >= static_cast<int32_t>(std::size(kPaneByType))) return;
  PaneManager.ClosePane(kPaneByType[pane_type]);
}

int CMainFrame::IsPaneOpen(UINT pane) const { return PaneManager.IsPaneClosed(pane) ? 0 : 1; }

void CMainFrame::RemoveCommandBarControl(int32_t id) {
  if (!CommandBars) return;
  for (int i = 0; i < CommandBars->GetCount(); ++i) CommandBars->GetAt(i)->RemoveControl(static_cast<UINT>(id));
}

int32_t CMainFrame::HasCommandBarControl(int32_t id) const {
  if (!CommandBars) return 0;
  for (int i = 0; i < CommandBars->GetCount(); ++i) {
    if (CommandBars->GetAt(i)->HasControl(static_cast<UINT>(id))) return 1;
  }
  return 0;
}

int32_t CMainFrame::AddCustomToolbar(const std::string& name, int32_t placement) {
  if (!CommandBars || static_cast<int>(CustomToolbars.size()) >= kMaxCustomToolbars) return 0;
  HDC screen = ::GetDC(nullptr);
  HBITMAP strip = CreateCompatibleBitmap(screen, kCustomStripWidth, kButtonImageHeight);
  if (strip) {
    // In the mask colour a cell whose picture never came shows as a blank button.
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, strip);
    HBRUSH mask = CreateSolidBrush(CommandBars->Images().MaskColour());
    const RECT all{0, 0, kCustomStripWidth, kButtonImageHeight};
    FillRect(dc, &all, mask);
    DeleteObject(mask);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  ::ReleaseDC(nullptr, screen);
  if (!strip) return 0;
  CustomToolbar toolbar;
  toolbar.Bar = CommandBars->Add(MakeKvBar(name, placement >= 1 && placement <= 5 ? placement : kBarTop));
  toolbar.Id = 1000 + static_cast<int32_t>(CustomToolbars.size());
  toolbar.Strip = strip;
  CustomToolbars.push_back(std::move(toolbar));
  return CustomToolbars.back().Id;
}

int32_t CMainFrame::AddCustomToolbarButton(int32_t toolbar_id, const std::string& tooltip,
                                           const std::string& bitmap_file, int32_t button_id) {
  auto found = std::find_if(CustomToolbars.begin(), CustomToolbars.end(),
                            [toolbar_id](const CustomToolbar& t) { return t.Id == toolbar_id; });
  if (found == CustomToolbars.end()) return E_FAIL;
  CustomToolbar& toolbar = *found;
  // The picture strip has room for 32 pictures, and the commands of all toolbars end at 5000.
  if (static_cast<int>(toolbar.Commands.size()) >= kMaxCustomButtons || NextCustomCommand > ID_CUSTOM_BUTTON_LAST) {
    return E_FAIL;
  }
  const UINT command = NextCustomCommand++;
  toolbar.Commands.push_back(command);
  toolbar.ButtonIds.push_back(button_id);
  toolbar.Tooltips.push_back(tooltip);
  toolbar.Bar->Controls.push_back({command, tooltip});

  // A picture that cannot be had leaves the button blank; the button stays, and the host learns of
  // the missing picture by S_FALSE in place of S_OK.
  std::string file = bitmap_file;
  const char* failure = nullptr;
  if (IsPictureUrl(bitmap_file)) {
    char cached[kPathBufferSize] = {};
    // The frame's watch over the wait shows its progress and lets Escape cancel it.
    const HRESULT result = URLDownloadToCacheFileA(nullptr, bitmap_file.c_str(), cached, sizeof cached, 0, nullptr);
    if (FAILED(result)) failure = result == E_ABORT ? kPictureDownloadCancelled : kPictureNotDownloaded;
    file = cached;
  }
  const int cell = kButtonImageWidth * (static_cast<int>(toolbar.Commands.size()) - 1);
  if (!failure && !CopyButtonPicture(file, toolbar.Strip, cell)) failure = kPictureNotReadable;
  CommandBars->SetIcons(toolbar.Commands, toolbar.Strip);
  toolbar.Bar->Rebuild();
  // The bar grows from an empty strip to the height of its buttons.
  CommandBars->RecalcLayout();
  if (!failure) return S_OK;
  SetStatusText((failure + bitmap_file).c_str());
  return S_FALSE;
}

void CMainFrame::OnCommand4000Range(UINT id) {
  for (const CustomToolbar& toolbar : CustomToolbars) {
    for (size_t i = 0; i < toolbar.Commands.size(); ++i) {
      if (toolbar.Commands[i] != id) continue;
      if (State && State->Control) State->Control->NotifyCustomButtonPushed(toolbar.ButtonIds[i]);
      return;
    }
  }
}

void CMainFrame::OnFileFormatFilterSettings() {
  if (!State) return;
  if (!State->Engine) SetupEngine();
  State->ShowFilterSettingsDialog(m_hWnd, nullptr, 200, 200, kFilterSettingsCaption);
}

}  // namespace lumen::control
