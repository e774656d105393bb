// The spooler's calls on printers: enumeration, opening, device modes and capabilities.
#include <algorithm>
#include <cstring>
#include <memory>

#include "kernel/wintypes.h"
#include "print/printer_devices.h"

using namespace lumen::print;

// Holds just the name, so each use of the handle describes the printer afresh. OpenPrinterA
// allocates it and ClosePrinter deletes it.
struct PrinterHandle {
  std::string name;
};

namespace {

// Records first, then their strings, as the Win32 buffer layout has it.
template <class Record, class Fill>
BOOL WriteRecords(const std::vector<std::string>& names, LPBYTE buffer, DWORD size, LPDWORD needed,
                  LPDWORD returned, Fill&& fill) {
  size_t strings = 0;
  // Each name is counted twice with its zero because both fill functions call `put` twice per
  // record. For "PDF" and "Office" that is 8 + 14 = 22 bytes after the two records. A fill that
  // stored another string would write past the size checked below.
  for (const std::string& n : names) strings += 2 * (n.size() + 1);
  const size_t total = names.size() * sizeof(Record) + strings;
  // Set before the size check, so that a caller can ask with a null buffer, allocate that much and
  // call again.
  if (needed) *needed = DWORD(total);
  if (returned) *returned = 0;
  if (!buffer || size < total) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* records = reinterpret_cast<Record*>(buffer);
  char* text = reinterpret_cast<char*>(buffer + names.size() * sizeof(Record));
  // Copies the string with its zero to the next free place and returns where it starts. The
  // records therefore point into the caller's own buffer and are valid as long as it is.
  auto put = [&text](const std::string& s) {
    char* at = text;
    std::memcpy(text, s.c_str(), s.size() + 1);
    text += s.size() + 1;
    return at;
  };
  for (size_t i = 0; i < names.size(); ++i) fill(&records[i], names[i], put);
  if (returned) *returned = DWORD(names.size());
  return TRUE;
}

}  // namespace

BOOL EnumPrintersA(DWORD flags, LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  if (level != 1 && level != 5) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::vector<std::string> names;
  // The default flag wins over the others and gives one name. With none of the three flags the
  // list stays empty.
  if (flags & PRINTER_ENUM_DEFAULT)
    names.push_back(DefaultPrinterName());
  else if (flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS))
    names = PrinterNames();
  const std::string fallback = DefaultPrinterName();
  if (level == 1)
    return WriteRecords<PRINTER_INFO_1A>(names, buffer, size, needed, returned,
                                         [](PRINTER_INFO_1A* r, const std::string& n, auto&& put) {
                                           r->Flags = PRINTER_ENUM_ICON8;
                                           r->pName = put(n);
                                           r->pDescription = put(n);
                                           r->pComment = nullptr;
                                         });
  return WriteRecords<PRINTER_INFO_5A>(names, buffer, size, needed, returned,
                                       [&fallback](PRINTER_INFO_5A* r, const std::string& n, auto&& put) {
                                         r->pPrinterName = put(n);
                                         r->pPortName = put(n);
                                         r->Attributes = PRINTER_ATTRIBUTE_LOCAL |
                                                         (n == fallback ? PRINTER_ATTRIBUTE_DEFAULT : 0);
                                         r->DeviceNotSelectedTimeout = 15000;
                                         r->TransmissionRetryTimeout = 45000;
                                       });
}

BOOL OpenPrinterA(LPCSTR name, HPRINTER* printer, PRINTER_DEFAULTSA*) {
  if (!printer) return FALSE;
  *printer = nullptr;
  // The description is made only to prove that the printer exists, and is then dropped.
  if (!name || !DescribePrinter(name)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  *printer = new PrinterHandle{name};
  return TRUE;
}

BOOL ClosePrinter(HPRINTER printer) {
  if (!printer) return FALSE;
  delete printer;
  return TRUE;
}

// The device name takes precedence over the handle, and with neither the name is empty and the
// call fails. Mode 0 only reports the size of the record.
LONG DocumentPropertiesA(HWND, HPRINTER printer, LPCSTR device, DEVMODEA* out, const DEVMODEA* in, DWORD mode) {
  const std::string name = device && *device ? device : printer ? printer->name : "";
  std::optional<PrinterDevice> d = DescribePrinter(name);
  if (!d) return -1;
  if (mode == 0) return LONG(sizeof(DEVMODEA));
  DEVMODEA current = CurrentMode(*d);
  // Input is handled before output, so a call with both flags gets back the merged result. If `in`
  // changes only the orientation, `out` shows it along with all the other current settings. The
  // merged mode is also stored, and later calls for this printer in the process start from it.
  if ((mode & DM_IN_BUFFER) && in) {
    MergeMode(&current, *in);
    StoreCurrentMode(d->name, current);
  }
  if (mode & DM_OUT_BUFFER) {
    if (!out) return -1;
    *out = current;
  }
  return IDOK_PRINTER;
}

// With a null `output` only the count is returned, which callers use to size their buffer. No
// buffer size is passed, so it must hold count times the entry size. Papers and bins keep their
// list order, so entry i of the codes, sizes and names is the same item.
int DeviceCapabilitiesA(LPCSTR device, LPCSTR, WORD capability, LPSTR output, const DEVMODEA*) {
  std::optional<PrinterDevice> d = device ? DescribePrinter(device) : std::nullopt;
  if (!d) return -1;
  auto names = [output](const auto& list, int width, auto&& name) {
    if (output) {
      std::memset(output, 0, list.size() * size_t(width));
      for (size_t i = 0; i < list.size(); ++i) {
        const std::string& n = name(list[i]);
        // Copying at most width - 1 bytes into a cleared slot keeps a closing zero: in a slot of
        // 24 a name of 30 bytes is cut to 23.
        std::memcpy(output + i * size_t(width), n.data(), std::min<size_t>(n.size(), size_t(width) - 1));
      }
    }
    return int(list.size());
  };
  switch (capability) {
    case DC_PAPERS:
      if (output)
        for (size_t i = 0; i < d->papers.size(); ++i) reinterpret_cast<WORD*>(output)[i] = WORD(d->papers[i].code);
      return int(d->papers.size());
    case DC_PAPERSIZE:
      if (output)
        for (size_t i = 0; i < d->papers.size(); ++i)
          reinterpret_cast<POINT*>(output)[i] = {d->papers[i].width, d->papers[i].length};
      return int(d->papers.size());
    case DC_PAPERNAMES: return names(d->papers, kPaperNameChars, [](const Paper& p) -> const std::string& { return p.name; });
    case DC_BINS:
      if (output)
        for (size_t i = 0; i < d->bins.size(); ++i) reinterpret_cast<WORD*>(output)[i] = WORD(d->bins[i].code);
      return int(d->bins.size());
    case DC_BINNAMES: return names(d->bins, kBinNameChars, [](const Bin& b) -> const std::string& { return b.name; });
    default: return -1;
  }
}
