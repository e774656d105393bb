#include "control/view/markup_damage_prompt.h"

#include <string>

#include "control/core/control_state.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_file_io.h"
#include "ui/winuser.h"

namespace lumen::control {

void TellDamagedMarkupFiles(HWND owner, CControlState* state) {
  if (!state || !state->Facade) return;
  for (const std::string& damage : state->Facade->TakeUntoldDamage()) {
    const std::string text = "A markup file is damaged.\n\n" + damage +
                             "\n\nThe elements read whole are shown. The file is kept as it is: a save "
                             "asks before it replaces it and keeps a copy of it.";
    MessageBoxA(owner, text.c_str(), state->MessageCaption.c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
}

HRESULT SaveWithConsentForDamagedFiles(HWND owner, CControlState* state, const std::function<HRESULT()>& save) {
  HRESULT saved = save();
  if (!FAILED(saved) || !state || !state->Facade || state->Facade->LastError() != kMarkupDamagedFile) return saved;
  const std::string text =
      std::string("The markup file of this page was damaged when it was read, and this save would replace it "
      "with the markup shown, which lacks what could not be read.\n\nSave anyway? A copy of the old "
      "file is kept beside it, with \"") + std::string(kDamagedCopySuffix) + "\" added to its name.";
  if (MessageBoxA(owner, text.c_str(), state->MessageCaption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return saved;
  state->Facade->AllowReplacingDamagedFiles();
  return save();
}

}  // namespace lumen::control
