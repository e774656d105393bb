#include "control/frame/command_bars.h"

#include <algorithm>

namespace lumen::control {

bool CCommandBar::HasControl(UINT id) const {
  return std::any_of(Controls.begin(), Controls.end(), [id](const CommandBarControl& c) { return c.Id == id; });
}

bool CCommandBar::RemoveControl(UINT id) {
  auto found = std::find_if(Controls.begin(), Controls.end(), [id](const CommandBarControl& c) { return c.Id == id; });
  if (found == Controls.end()) return false;
  Controls.erase(found);
  return true;
}

CCommandBars::~CCommandBars() {
  for (auto& [id, icon] : icons_) DeleteObject(icon);
}

CCommandBar* CCommandBars::Add(std::string name, int placement) {
  bars_.push_back(std::make_unique<CCommandBar>(std::move(name), placement));
  return bars_.back().get();
}

CCommandBar* CCommandBars::GetAt(int position) const {
  return position >= 0 && position < GetCount() ? bars_[static_cast<size_t>(position)].get() : nullptr;
}

void CCommandBars::SetIcons(const std::vector<UINT>& ids, HBITMAP strip) {
  if (!strip) return;
  HDC screen = GetDC(nullptr);
  HDC source = CreateCompatibleDC(screen);
  HDC target = CreateCompatibleDC(screen);
  HGDIOBJ old_source = SelectObject(source, strip);
  for (size_t i = 0; i < ids.size(); ++i) {
    HBITMAP icon = CreateCompatibleBitmap(screen, kButtonImageWidth, kButtonImageHeight);
    if (!icon) continue;
    HGDIOBJ old_target = SelectObject(target, icon);
    BitBlt(target, 0, 0, kButtonImageWidth, kButtonImageHeight, source, static_cast<int>(i) * kButtonImageWidth, 0,
           SRCCOPY);
    SelectObject(target, old_target);
    HBITMAP& slot = icons_[ids[i]];
    if (slot) DeleteObject(slot);
    slot = icon;
  }
  SelectObject(source, old_source);
  DeleteDC(target);
  DeleteDC(source);
  ReleaseDC(nullptr, screen);
}

HBITMAP CCommandBars::GetIcon(UINT id) const {
  auto found = icons_.find(id);
  return found == icons_.end() ? nullptr : found->second;
}

}  // namespace lumen::control
