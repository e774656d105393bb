// Relabels a dialog from the translation table: text n of a section goes to the n-th control id of a
// fixed list (-1 stands for the window caption); a control without a text keeps its resource text.
#pragma once

#include <initializer_list>

#include "ui/winuser.h"

namespace lumen::control {

class CControlState;

void TranslateDialogTexts(const CControlState* state, HWND dialog, int section, std::initializer_list<int> ids);

}  // namespace lumen::control
