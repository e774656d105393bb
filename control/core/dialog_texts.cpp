#include "control/core/dialog_texts.h"

#include <string>

#include "control/core/control_state.h"

namespace lumen::control {

void TranslateDialogTexts(const CControlState* state, HWND dialog, int section, std::initializer_list<int> ids) {
  if (!state || !dialog) return;
  int number = 0;
  for (const int id : ids) {
    std::string text;
    if (state->GetTranslatedString(section, number++, &text)) {
      if (id < 0)
        ::SetWindowTextA(dialog, text.c_str());
      else
        ::SetDlgItemTextA(dialog, id, text.c_str());
    }
  }
}

}  // namespace lumen::control
