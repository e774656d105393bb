// The printer setup dialog: Qt's print dialog over the spooler's printers (the CUPS queues and, as
// Qt's print to a PDF file, the built-in printer "PDF"), with page ranges, selection, copies and
// print-to-file left out. A test's modal hook answers it as ModalKind::kPrint: result 1 with the
// printer's name as files[0] (none keeps the printer), or 0 for Cancel; a hook that leaves it
// unanswered gets the real dialog, as a host without a hook does.
#pragma once

#include <string>

#include "print/winspool.h"

namespace lumen::print {

// Shows the dialog on `*name` and its settings `*mode`; true, with the chosen printer and its paper
// and orientation merged into *mode, when the user confirmed.
bool RunPrinterSetupDialog(HWND owner, std::string* name, DEVMODEA* mode);

}  // namespace lumen::print
