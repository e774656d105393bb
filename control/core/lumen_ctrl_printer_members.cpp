// The _DLumen members that choose a printer without a dialog: the installed printers, the host's
// selection (whose DC the print command then prints on at once), its paper, orientation and bin.
// Failures of the printer calls end a member quietly with 0, an empty text or the value of E_FAIL.
#include <cmath>
#include <cstring>
#include <functional>

#include "control/core/control_state.h"
#include "control/core/lumen_ctrl.h"
#include "kernel/global_memory.h"
#include "print/winspool.h"
#include "ui/common_dialogs.h"

namespace lumen::control {

namespace {

constexpr int32_t kFailure = int32_t(0x80004005);  // E_FAIL, as the paper members answer it
constexpr size_t kPrinterNameChars = 259;
constexpr size_t kBinNameLength = kBinNameChars - 1;

// A capability list of the printer: WORD codes, POINT sizes or fixed-width names.
template <class T>
std::vector<T> Capability(const std::string& printer, WORD capability, size_t per = 1) {
  const int count = DeviceCapabilitiesA(printer.c_str(), nullptr, capability, nullptr, nullptr);
  if (count <= 0) return {};
  std::vector<T> values(size_t(count) * per);
  if (DeviceCapabilitiesA(printer.c_str(), nullptr, capability, reinterpret_cast<LPSTR>(values.data()), nullptr) != count)
    return {};
  return values;
}

std::string NameAt(const std::vector<char>& names, size_t width, size_t index) {
  if ((index + 1) * width > names.size()) return {};
  const char* at = names.data() + index * width;
  return std::string(at, strnlen(at, width));
}

// Changes the printer's device mode and makes its DC anew with it. False when the printer cannot be
// opened or has no device mode.
bool UpdateDeviceMode(const std::string& name, HDC* dc, const std::function<void(DEVMODEA*)>& change) {
  HPRINTER printer = nullptr;
  if (!OpenPrinterA(name.c_str(), &printer, nullptr)) return false;
  const LONG size = DocumentPropertiesA(nullptr, printer, name.c_str(), nullptr, nullptr, 0);
  if (size <= 0) {
    ClosePrinter(printer);
    return false;
  }
  std::vector<BYTE> buffer(std::max<size_t>(size_t(size), sizeof(DEVMODEA)));
  auto* mode = reinterpret_cast<DEVMODEA*>(buffer.data());
  DocumentPropertiesA(nullptr, printer, name.c_str(), mode, nullptr, DM_OUT_BUFFER);
  change(mode);
  DocumentPropertiesA(nullptr, printer, name.c_str(), nullptr, mode, DM_IN_BUFFER);
  ClosePrinter(printer);
  if (*dc) DeleteDC(*dc);
  *dc = lumen::print::CreatePrinterDC(name, mode);
  return true;
}

void SetOrientationAndPaper(DEVMODEA* mode, int orientation, int paper, bool with_paper) {
  mode->dmOrientation = short(orientation);
  mode->dmFields |= DM_ORIENTATION;
  if (!with_paper) return;
  mode->dmPaperSize = short(paper);
  mode->dmFields |= DM_PAPERSIZE;
}

// Turns the kept device mode of a sheet the spooler does not know (one the print dialog described
// by itself) and makes its DC anew from it. False without a kept device mode.
bool TurnKeptSheet(HGLOBAL kept, HDC* dc, int orientation) {
  auto* mode = kept ? static_cast<DEVMODEA*>(GlobalLock(kept)) : nullptr;
  if (!mode) return false;
  SetOrientationAndPaper(mode, orientation, 0, false);
  HDC turned = CreatePrinterDCFromDevMode(mode);
  GlobalUnlock(kept);
  if (!turned) return false;
  if (*dc) DeleteDC(*dc);
  *dc = turned;
  return true;
}

}  // namespace

int32_t CLumenCtrl::GetInstalledPrinters() {
  State.InstalledPrinterNames.clear();
  State.PrintersListed = true;
  DWORD needed = 0, count = 0;
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  EnumPrintersA(flags, nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !EnumPrintersA(flags, nullptr, 1, buffer.data(), needed, &needed, &count)) return 0;
  const auto* records = reinterpret_cast<const PRINTER_INFO_1A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) State.InstalledPrinterNames.push_back(records[i].pName ? records[i].pName : "");
  return int32_t(State.InstalledPrinterNames.size());
}

std::string CLumenCtrl::GetPrinterName(int32_t index) {
  if (!State.PrintersListed) GetInstalledPrinters();
  if (index < 0 || size_t(index) >= State.InstalledPrinterNames.size()) return {};
  return State.InstalledPrinterNames[size_t(index)];
}

std::string CLumenCtrl::GetDefaultPrinterName() {
  PRINTDLGA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.Flags = PD_RETURNDEFAULT;
  if (!PrintDlgA(&dialog)) return {};
  std::string name;
  if (const auto* names = static_cast<const BYTE*>(GlobalLock(dialog.hDevNames))) {
    DEVNAMES head;
    std::memcpy(&head, names, sizeof head);
    const char* device = reinterpret_cast<const char*>(names + head.wDeviceOffset);
    name.assign(device, strnlen(device, GlobalSize(dialog.hDevNames) - head.wDeviceOffset));
    GlobalUnlock(dialog.hDevNames);
  }
  GlobalFree(dialog.hDevMode);
  GlobalFree(dialog.hDevNames);
  return name;
}

int32_t CLumenCtrl::SelectPrinter(std::string name) {
  if (name.empty()) name = GetDefaultPrinterName();
  State.HostPrinterName = name.substr(0, kPrinterNameChars);
  if (State.PrinterDC) DeleteDC(State.PrinterDC);
  // A name that names no printer leaves no DC: the print command then finds no print device.
  State.PrinterDC = lumen::print::CreatePrinterDC(State.HostPrinterName, nullptr);
  return 0;
}

int32_t CLumenCtrl::GetPrintOrientation() { return State.PrintOrientation; }

void CLumenCtrl::SetPrintOrientation(int32_t orientation) {
  if (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE) return;
  bool updated = false;
  if (State.PrinterDC) {
    State.PrintOrientation = orientation;
    updated = UpdateDeviceMode(State.HostPrinterName, &State.PrinterDC, [&](DEVMODEA* mode) {
      SetOrientationAndPaper(mode, orientation, State.PrintPaperSize, true);
    });
  } else if (State.PrintDialogDC) {
    State.PrintOrientation = orientation;
    updated = UpdateDeviceMode(State.PrinterDeviceName, &State.PrintDialogDC,
                               [&](DEVMODEA* mode) { SetOrientationAndPaper(mode, orientation, 0, false); }) ||
              TurnKeptSheet(State.PrintDevMode, &State.PrintDialogDC, orientation);
  }
  if (updated) SetModifiedFlag();
}

int32_t CLumenCtrl::GetPrintPaperSize() { return State.PrintPaperSize; }

void CLumenCtrl::SetPrintPaperSize(int32_t paper) {
  if (!State.PrinterDC) return;
  State.PrintPaperSize = paper;
  if (UpdateDeviceMode(State.HostPrinterName, &State.PrinterDC, [&](DEVMODEA* mode) {
        SetOrientationAndPaper(mode, State.PrintOrientation, paper, true);
      }))
    SetModifiedFlag();
}

int32_t CLumenCtrl::SetPaperSizeMM(double width, double height) {
  if (!State.PrinterDC) return 0;
  const std::vector<POINT> sizes = Capability<POINT>(State.HostPrinterName, DC_PAPERSIZE);
  const std::vector<WORD> codes = Capability<WORD>(State.HostPrinterName, DC_PAPERS);
  if (sizes.empty()) return kFailure;
  const double w = width * 10, h = height * 10;
  size_t taken = sizes.size();
  for (size_t i = 0; i < sizes.size() && taken == sizes.size(); ++i)
    if ((sizes[i].x == w && sizes[i].y == h) || (sizes[i].x == h && sizes[i].y == w)) taken = i;
  if (taken == sizes.size()) {
    // Else the paper of the nearest area, when it is within one square tenth of a millimetre.
    double best = INFINITY;
    for (size_t i = 0; i < sizes.size(); ++i) {
      const double distance = std::trunc(std::fabs(double(sizes[i].x) * sizes[i].y - w * h) + 0.5);
      if (distance < best) best = distance, taken = i;
    }
    if (best > 1) return 0;
  }
  if (taken >= codes.size()) return kFailure;
  State.PrintPaperSize = codes[taken];
  State.PrintOrientation = w > h ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  if (!UpdateDeviceMode(State.HostPrinterName, &State.PrinterDC, [&](DEVMODEA* mode) {
        SetOrientationAndPaper(mode, State.PrintOrientation, State.PrintPaperSize, true);
      }))
    return kFailure;
  return 1;
}

int32_t CLumenCtrl::SetPaperSizeInch(double width, double height) { return SetPaperSizeMM(width * 25.4, height * 25.4); }

int32_t CLumenCtrl::GetPaperSizes() {
  if (!State.PrinterDC) return 0;
  return std::max(0, DeviceCapabilitiesA(State.HostPrinterName.c_str(), nullptr, DC_PAPERS, nullptr, nullptr));
}

double CLumenCtrl::GetPaperWidth(int32_t index) {
  if (!State.PrinterDC) return 0.0;
  const std::vector<POINT> sizes = Capability<POINT>(State.HostPrinterName, DC_PAPERSIZE);
  if (sizes.empty()) return double(kFailure);
  return index >= 0 && size_t(index) < sizes.size() ? sizes[size_t(index)].x / 10.0 : 0.0;
}

double CLumenCtrl::GetPaperHeight(int32_t index) {
  if (!State.PrinterDC) return 0.0;
  const std::vector<POINT> sizes = Capability<POINT>(State.HostPrinterName, DC_PAPERSIZE);
  if (sizes.empty()) return double(kFailure);
  return index >= 0 && size_t(index) < sizes.size() ? sizes[size_t(index)].y / 10.0 : 0.0;
}

std::string CLumenCtrl::GetPaperName(int32_t index) {
  if (!State.PrinterDC || index < 0) return {};
  return NameAt(Capability<char>(State.HostPrinterName, DC_PAPERNAMES, kPaperNameChars), kPaperNameChars, size_t(index));
}

int32_t CLumenCtrl::GetPaperBins() {
  if (!State.PrinterDC) return 0;
  return std::max(0, DeviceCapabilitiesA(State.HostPrinterName.c_str(), nullptr, DC_BINS, nullptr, nullptr));
}

std::string CLumenCtrl::GetPaperBinName(int32_t index) {
  if (!State.PrinterDC || index < 0) return {};
  return NameAt(Capability<char>(State.HostPrinterName, DC_BINNAMES, kBinNameChars), kBinNameChars, size_t(index));
}

std::string CLumenCtrl::GetActivePaperBin() {
  if (!State.PrinterDC) return {};
  HPRINTER printer = nullptr;
  if (!OpenPrinterA(State.HostPrinterName.c_str(), &printer, nullptr)) return {};
  DEVMODEA mode{};
  const bool read = DocumentPropertiesA(nullptr, printer, State.HostPrinterName.c_str(), &mode, nullptr, DM_OUT_BUFFER) > 0;
  ClosePrinter(printer);
  if (!read) return {};
  const std::vector<WORD> bins = Capability<WORD>(State.HostPrinterName, DC_BINS);
  for (size_t i = 0; i < bins.size(); ++i)
    if (short(bins[i]) == mode.dmDefaultSource) return GetPaperBinName(int32_t(i));
  return {};
}

void CLumenCtrl::SetActivePaperBin(std::string name) {
  if (!State.PrinterDC) return;
  const std::vector<WORD> bins = Capability<WORD>(State.HostPrinterName, DC_BINS);
  const std::vector<char> names = Capability<char>(State.HostPrinterName, DC_BINNAMES, kBinNameChars);
  name = name.substr(0, kBinNameLength);
  for (size_t i = 0; i < bins.size(); ++i) {
    if (NameAt(names, kBinNameChars, i) != name) continue;
    if (UpdateDeviceMode(State.HostPrinterName, &State.PrinterDC, [&](DEVMODEA* mode) {
          mode->dmDefaultSource = short(bins[i]);
          mode->dmFields |= DM_DEFAULTSOURCE;
        }))
      SetModifiedFlag();
    return;
  }
}

std::string CLumenCtrl::GetPagesToPrint() { return State.PagesToPrint; }

void CLumenCtrl::SetPagesToPrint(std::string pages) {
  State.PagesToPrint = std::move(pages);
  SetModifiedFlag();
}

}  // namespace lumen::control
