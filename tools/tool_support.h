// What the command-line hosts of the control share: their size argument and how they answer the
// dialogs that nobody is there to answer.
#pragma once

#include <cstdio>
#include <string>

#include "ui/modal.h"
#include "ui/winuser.h"

namespace lumen::tools {

// The largest side a tool draws a window or picture at.
inline constexpr int kMaxSide = 16384;

// "WIDTHxHEIGHT", each side from 1 to kMaxSide; false for anything else.
inline bool ParseSize(const std::string& text, int* width, int* height) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) return false;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
  *width = w;
  *height = h;
  return true;
}

// A message box is confirmed and every other dialog cancelled, as by a user who only reads them.
inline ui::ModalAnswer UnattendedAnswer(const ui::ModalRequest& request) {
  ui::ModalAnswer answer;
  answer.answered = true;
  answer.result = request.kind == ui::ModalKind::kMessageBox ? IDOK : IDCANCEL;
  return answer;
}

}  // namespace lumen::tools
