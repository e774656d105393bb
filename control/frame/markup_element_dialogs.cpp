/*
 * Turns a MarkupDialog value into a dialog object on the stack and runs it modally, so the call
 * returns only after the user has closed it. The result tells whether a dialog was run; what
 * DoModal returns, OK or Cancel, is dropped.
 */
#include "control/frame/markup_element_dialogs.h"

#include "control/frame/layer_consolidation_dlg.h"
#include "control/frame/markup_edit_dlg.h"
#include "control/frame/markup_properties_dlg.h"
#include "control/frame/markup_text_properties_dlg.h"

namespace lumen::control {

namespace {

// A dialog that is handed the control's state after it is made.
template <class Dialog>
bool RunGivenState(CControlState* state, CWnd* parent) {
  Dialog dialog(parent);
  // Has to come before DoModal, because the dialog's own code runs inside that call and its
  // constructor was given only the parent.
  dialog.State = state;
  dialog.DoModal();
  return true;
}

}  // namespace

bool RunMarkupElementDialog(CControlState* state, CWnd* parent, MarkupDialog dialog) {
  switch (dialog) {
    case MarkupDialog::kEdit: return RunGivenState<CMarkupEditDlg>(state, parent);
    case MarkupDialog::kTextProperties: {
      CMarkupTextPropertiesDlg properties(state, parent);
      properties.DoModal();
      return true;
    }
    case MarkupDialog::kProperties: {
      CMarkupPropertiesDlg properties(state, parent);
      properties.DoModal();
      return true;
    }
    case MarkupDialog::kConsolidateLayers: return RunGivenState<CConsolidateLayersDlg>(state, parent);
    case MarkupDialog::kConsolidationOptions: return RunGivenState<CConsolidationOptionsDlg>(state, parent);
    default: return false;
  }
}

}  // namespace lumen::control
