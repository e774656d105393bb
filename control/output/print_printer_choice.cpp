#include "control/output/print_printer_choice.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "control/core/control_state.h"
#include "kernel/global_memory.h"
#include "print/printer_devices.h"

namespace lumen::control {

namespace {

// The printer's settings as the spooler keeps them, with `change` merged in and kept there.
bool PrinterSettings(const std::string& name, const DEVMODEA* change, DEVMODEA* out) {
  HPRINTER printer = nullptr;
  if (!OpenPrinterA(name.c_str(), &printer, nullptr)) return false;
  const LONG size = DocumentPropertiesA(nullptr, printer, name.c_str(), nullptr, nullptr, 0);
  bool done = false;
  if (size > 0) {
    std::vector<BYTE> buffer(std::max<size_t>(size_t(size), sizeof(DEVMODEA)));
    auto* mode = reinterpret_cast<DEVMODEA*>(buffer.data());
    if (change) DocumentPropertiesA(nullptr, printer, name.c_str(), nullptr, change, DM_IN_BUFFER);
    done = DocumentPropertiesA(nullptr, printer, name.c_str(), mode, nullptr, DM_OUT_BUFFER) > 0;
    if (done) std::memcpy(out, mode, sizeof(DEVMODEA));
  }
  ClosePrinter(printer);
  return done;
}

}  // namespace

bool ChooseDialogPrinter(CControlState& state, const std::string& name, const DEVMODEA* mode) {
  if (state.PrintDialogDC) DeleteDC(state.PrintDialogDC);
  state.PrintDialogDC = nullptr;
  DEVMODEA settings{};
  if (!PrinterSettings(name, mode, &settings)) return false;
  if (!state.PrintDevMode) state.PrintDevMode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
  if (auto* kept = static_cast<DEVMODEA*>(GlobalLock(state.PrintDevMode))) {
    *kept = settings;
    GlobalUnlock(state.PrintDevMode);
  }
  state.PrintDialogDC = lumen::print::CreatePrinterDC(name, &settings);
  state.PrinterDeviceName = name;
  return state.PrintDialogDC != nullptr;
}

HDC EnsureDialogPrinter(CControlState& state) {
  const bool known = !state.PrinterDeviceName.empty() && lumen::print::DescribePrinter(state.PrinterDeviceName);
  if (known) {
    const DEVMODEA kept = DialogPrinterMode(state);
    if (ChooseDialogPrinter(state, state.PrinterDeviceName, state.PrintDevMode ? &kept : nullptr))
      return state.PrintDialogDC;
  }
  ChooseDialogPrinter(state, lumen::print::DefaultPrinterName(), nullptr);
  return state.PrintDialogDC;
}

DEVMODEA DialogPrinterMode(const CControlState& state) {
  DEVMODEA mode{};
  if (const auto* kept = static_cast<const DEVMODEA*>(GlobalLock(state.PrintDevMode))) {
    mode = *kept;
    GlobalUnlock(state.PrintDevMode);
  }
  return mode;
}

}  // namespace lumen::control
