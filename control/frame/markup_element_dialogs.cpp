#include "control/frame/markup_element_dialogs.h"

#include "control/frame/markup_edit_dlg.h"
#include "control/frame/markup_properties_dlg.h"
#include "control/frame/markup_text_properties_dlg.h"

namespace lumen::control {

bool RunMarkupElementDialog(CControlState* state, CWnd* parent, MarkupDialog dialog) {
  switch (dialog) {
    case MarkupDialog::kEdit: {
      CMarkupEditDlg edit(parent);
      edit.State = state;
      edit.DoModal();
      return true;
    }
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
    default: return false;
  }
}

}  // namespace lumen::control
