// The printer the print sheet prints on when the host selected none: its device mode in the control
// state's print-dialog record, its DC and device name. Printers are the spooler's (CUPS queues and the
// built-in PDF printer), so the DC prints for real.
#pragma once

#include <string>

#include "print/winspool.h"

namespace lumen::control {

class CControlState;

// Makes `name` the chosen printer, with the fields `mode` names (null: none) merged into its current
// settings; the old DC goes. False, and no DC, for a printer that does not exist.
bool ChooseDialogPrinter(CControlState& state, const std::string& name, const DEVMODEA* mode);
// The chosen printer's DC made by the spooler, so that it prints: the printer of the print-dialog
// record when it is one of the spooler's (a preview may have taken its settings before), else the
// spooler's default printer.
HDC EnsureDialogPrinter(CControlState& state);
// The chosen printer's current settings (zeroed without a printer).
DEVMODEA DialogPrinterMode(const CControlState& state);

}  // namespace lumen::control
