// The spooler's printer calls over CUPS: the installed printers, their settings (device modes) and
// capabilities (papers, paper names, bins), and device contexts for named printers whose print jobs
// go to the CUPS queue. The printer named "PDF" is built in: it writes each document as a vector PDF
// file (texts stay texts, lines stay lines) without any print system.
//
// Print jobs themselves are the GDI calls StartDoc, StartPage, EndPage and EndDoc on such a DC, with
// ResetDC here to change the paper between pages.
#pragma once

#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "ui/common_dialogs.h"

inline constexpr LONG ERROR_INVALID_LEVEL = 124;
inline constexpr LONG ERROR_INVALID_PRINTER_NAME = 1801;

// --- Printers ---
struct PRINTER_INFO_1A {
  DWORD Flags;
  LPSTR pDescription;
  LPSTR pName;
  LPSTR pComment;
};
struct PRINTER_INFO_5A {
  LPSTR pPrinterName;
  LPSTR pPortName;
  DWORD Attributes;
  DWORD DeviceNotSelectedTimeout;
  DWORD TransmissionRetryTimeout;
};
inline constexpr DWORD PRINTER_ENUM_DEFAULT = 0x00000001;
inline constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
inline constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;
inline constexpr DWORD PRINTER_ENUM_ICON8 = 0x00800000;
inline constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
inline constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
// Levels 1 and 5. The records and their strings go into `buffer`; with a buffer too small (or none)
// FALSE, ERROR_INSUFFICIENT_BUFFER and the bytes needed in *needed.
BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned);

// A handle of an opened printer: its name.
using HPRINTER = struct PrinterHandle*;
struct PRINTER_DEFAULTSA;
BOOL OpenPrinterA(LPCSTR name, HPRINTER* printer, PRINTER_DEFAULTSA* defaults);
BOOL ClosePrinter(HPRINTER printer);

// Device modes: with no mode flags the size of the printer's DEVMODE; DM_OUT_BUFFER writes the
// printer's current settings into `out`; DM_IN_BUFFER merges the fields `in` names into them first (they
// stay the printer's settings for this process). IDOK, or a negative value on failure.
inline constexpr DWORD DM_OUT_BUFFER = 2;
inline constexpr DWORD DM_IN_BUFFER = 8;
inline constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
inline constexpr int IDOK_PRINTER = 1;
LONG DocumentPropertiesA(HWND window, HPRINTER printer, LPCSTR device, DEVMODEA* out, const DEVMODEA* in,
                         DWORD mode);

// Capabilities: the number of entries, written to `output` when it is given (DC_PAPERS and DC_BINS:
// WORDs; DC_PAPERSIZE: POINTs in tenths of a millimetre; DC_PAPERNAMES: 64 characters each;
// DC_BINNAMES: 24 characters each); -1 for an unknown printer or capability.
inline constexpr WORD DC_BINS = 6;
inline constexpr WORD DC_PAPERS = 2;
inline constexpr WORD DC_PAPERSIZE = 3;
inline constexpr WORD DC_BINNAMES = 12;
inline constexpr WORD DC_PAPERNAMES = 16;
inline constexpr int kPaperNameChars = 64;
inline constexpr int kBinNameChars = 24;
int DeviceCapabilitiesA(LPCSTR device, LPCSTR port, WORD capability, LPSTR output, const DEVMODEA* mode);

inline constexpr short DMBIN_AUTO = 7;
inline constexpr short DMPAPER_USER = 256;

namespace lumen::print {

// The name of the built-in printer that writes PDF files.
inline constexpr const char* kPdfPrinterName = "PDF";
// Where the PDF printer puts a document without an output file of its own: the folder named by
// LUMEN_PDF_FOLDER, else $HOME/PDF; the file is the document's name with ".pdf", never one that exists.
std::string PdfPrinterFolder();

// A DC for the named printer with a device mode (null: the printer's current settings), as
// CreateDC(NULL, name, NULL, mode) gives it; null for a printer that does not exist. Its metrics follow
// the mode's paper, orientation and resolution; StartDoc ... EndDoc makes one document (one CUPS job).
HDC CreatePrinterDC(const std::string& name, const DEVMODEA* mode);

// The CUPS job of the last document a DC of this process sent (0 for none, or the PDF printer).
int LastJobId();
// Why the queue refused the last document a DC of this process sent (EndDoc failed), in the print
// system's words with the reason the queue gives; empty when it took the document.
std::string LastJobRefusal();
// Why the last document a DC of this process sent does not print now although its queue took it
// (the queue is stopped), with the queue's reason; empty otherwise.
std::string LastJobHold();

}  // namespace lumen::print

// Changes the paper, orientation or resolution of a printer DC; inside a print job the new settings
// take effect from the next page. The DC, or null when it is no printer DC.
HDC ResetDCA(HDC dc, const DEVMODEA* mode);
