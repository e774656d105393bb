// What the spooler knows of a printer: its papers and bins in the terms of a device mode, and the
// settings it starts from. CUPS queues are described from the destination's media and media sources;
// the built-in PDF printer from the paper table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "print/winspool.h"

namespace lumen::print {

struct Paper {
  short code = 0;      // DMPAPER number, DMPAPER_USER + n for a size the table lacks
  std::string name;    // as the printer names it
  int width = 0;       // tenths of a millimetre, portrait
  int length = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // unprintable borders, hundredths of a millimetre
};

struct Bin {
  short code = DMBIN_AUTO;
  std::string name;
  std::string keyword;  // the CUPS media-source value; empty for the automatic choice
};

struct PrinterDevice {
  std::string name;
  bool pdf = false;  // the built-in PDF printer
  std::vector<Paper> papers;
  std::vector<Bin> bins;
  DEVMODEA defaults{};
  const Paper* FindPaper(short code) const;
};

// The installed printers: the built-in PDF printer, then the CUPS destinations.
std::vector<std::string> PrinterNames();
// The CUPS default destination, else the PDF printer.
std::string DefaultPrinterName();
std::optional<PrinterDevice> DescribePrinter(const std::string& name);

// The DMPAPER paper of a size in tenths of a millimetre (portrait, within 2 tenths), or 0.
short PaperCodeOfSize(int width, int length);

// The settings a DC of this printer uses: `mode`'s fields over the printer's current ones.
DEVMODEA CurrentMode(const PrinterDevice& printer);
void MergeMode(DEVMODEA* into, const DEVMODEA& from);
void StoreCurrentMode(const std::string& name, const DEVMODEA& mode);

}  // namespace lumen::print
