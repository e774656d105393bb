/*
 * Lets the user choose a printer, orientation and paper, starting from the name and device mode
 * passed in and writing the choice back into them. A modal hook is asked first and its answer is
 * final; otherwise the Qt dialog runs. Cancelling either way returns false and leaves both
 * arguments as they were.
 */
#include "print/printer_setup_dialog.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

#include "print/printer_devices.h"
#include "ui/modal.h"
#include "ui/window_system.h"

namespace lumen::print {

namespace {

QWidget* OwnerWidget(HWND owner) {
  lumen::ui::detail::Window* w = lumen::ui::detail::Find(owner);
  return w ? w->widget : nullptr;
}

// The application object must exist before QPrinter and the dialog are made, hence the first call.
bool RunQtDialog(HWND owner, std::string* name, DEVMODEA* mode) {
  lumen::ui::detail::EnsureApplication();
  QPrinter printer;
  if (*name == kPdfPrinterName) {
    printer.setOutputFormat(QPrinter::PdfFormat);
  } else {
    printer.setPrinterName(QString::fromStdString(*name));
  }
  printer.setPageOrientation(mode->dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
  QPrintDialog dialog(&printer, OwnerWidget(owner));
  dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
  if (dialog.exec() != QDialog::Accepted) return false;
  *name = printer.outputFormat() == QPrinter::PdfFormat ? std::string(kPdfPrinterName)
                                                        : printer.printerName().toStdString();
  mode->dmOrientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE
                                                                                     : DMORIENT_PORTRAIT;
  // MergeMode skips fields without their flag, so the choice would be lost on the way to a device
  // context.
  mode->dmFields |= DM_ORIENTATION;
  const QSizeF mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
  // Adding 0.5 rounds where the conversion to int would cut: 215.9 mm gives 2159 even if the
  // product falls just short. A size outside the table yields 0 and leaves the paper setting
  // alone.
  if (const short code = PaperCodeOfSize(int(mm.width() * 10 + 0.5), int(mm.height() * 10 + 0.5))) {
    mode->dmPaperSize = code;
    mode->dmFields |= DM_PAPERSIZE;
  }
  return true;
}

}  // namespace

bool RunPrinterSetupDialog(HWND owner, std::string* name, DEVMODEA* mode) {
  if (!name || !mode) return false;
  if (lumen::ui::HasModalHook()) {
    lumen::ui::ModalRequest request;
    request.kind = lumen::ui::ModalKind::kPrint;
    request.window = owner;
    request.fileName = *name;
    request.type = PD_PRINTSETUP | PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIESANDCOLLATE;
    const lumen::ui::ModalAnswer answer = lumen::ui::AskModalHook(request);
    if (answer.answered) {
      if (answer.result == 0) return false;
      // An answered name counts only if DescribePrinter knows it; otherwise the old printer stays
      // and the dialog still reports success. The device mode is untouched on this path.
      if (!answer.files.empty() && DescribePrinter(answer.files[0])) *name = answer.files[0];
      return true;
    }
  }
  return RunQtDialog(owner, name, mode);
}

}  // namespace lumen::print
