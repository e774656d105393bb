// The frame's command bars: rows of controls, each bound to a command number, at fixed positions (0
// the menu bar, 1 the tool bar, 2 the markup bar, 3 to 5 further bars, 6 the 3D bar, 7 the measure
// bar), then the toolbars a host adds; and the image manager that keeps one 16 x 15 picture per
// command number.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace lumen::control {

// The size of one button picture.
inline constexpr int kButtonImageWidth = 16;
inline constexpr int kButtonImageHeight = 15;

struct CommandBarControl {
  UINT Id = 0;
  std::string Tooltip;
};

class CCommandBar {
 public:
  CCommandBar(std::string name, int placement) : Name(std::move(name)), Placement(placement) {}

  bool HasControl(UINT id) const;
  // Removes the first control with the command number; false when the bar has none.
  bool RemoveControl(UINT id);

  std::string Name;
  int Placement = 0;  // the frame edge the bar docks to
  bool Visible = true;
  std::vector<CommandBarControl> Controls;
};

class CCommandBars {
 public:
  CCommandBars() = default;
  ~CCommandBars();
  CCommandBars(const CCommandBars&) = delete;
  CCommandBars& operator=(const CCommandBars&) = delete;

  // Appends a bar; its position is the number of bars before it.
  CCommandBar* Add(std::string name, int placement);
  CCommandBar* GetAt(int position) const;
  int GetCount() const { return static_cast<int>(bars_.size()); }

  // Takes the pictures of `ids` from `strip`, 16 x 15 pixels each from the left, in order; the strip
  // stays the caller's.
  void SetIcons(const std::vector<UINT>& ids, HBITMAP strip);
  // The command's picture, or null.
  HBITMAP GetIcon(UINT id) const;

 private:
  std::vector<std::unique_ptr<CCommandBar>> bars_;
  std::map<UINT, HBITMAP> icons_;
};

}  // namespace lumen::control
