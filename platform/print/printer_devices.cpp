// Printers as the spooler describes them, read from CUPS (libcups: destinations, their media and
// media sources) and for the built-in PDF printer from the paper table.
#include "print/printer_devices.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace lumen::print {
namespace {

// The sizes are portrait, width before length, because PaperCodeOfSize compares them in that
// order.
struct PaperKind {
  short code;
  const char* name;
  int width, length;  // tenths of a millimetre
};

// The DMPAPER numbers of the usual sheets.
constexpr PaperKind kPapers[] = {
    {1, "Letter", 2159, 2794},      {3, "Tabloid", 2794, 4318},     {5, "Legal", 2159, 3556},
    {7, "Executive", 1841, 2667},   {8, "A3", 2970, 4200},          {9, "A4", 2100, 2970},
    {11, "A5", 1480, 2100},         {12, "B4 (JIS)", 2570, 3640},   {13, "B5 (JIS)", 1820, 2570},
    {20, "Envelope #10", 1048, 2413}, {27, "Envelope DL", 1100, 2200}, {28, "Envelope C5", 1620, 2290},
    {66, "A2", 4200, 5940},         {70, "A6", 1050, 1480},
};

constexpr int kDefaultResolution = 600;

// Settings for this process, changed through DocumentProperties.
std::mutex g_modesLock;
std::map<std::string, DEVMODEA> g_modes;

// The record starts zeroed and the copy stops one byte short of the field, so a long name is cut
// but still ends in a zero. dmFields names the settings a reader may rely on. `paper` and `bin`
// should come from the printer's own lists, so that the codes can be looked up again.
DEVMODEA StartingMode(const std::string& name, const Paper& paper, short bin) {
  DEVMODEA m{};
  std::strncpy(reinterpret_cast<char*>(m.dmDeviceName), name.c_str(), CCHDEVICENAME - 1);
  m.dmSpecVersion = 0x0401;
  m.dmSize = sizeof(DEVMODEA);
  m.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_YRESOLUTION |
               DM_COLOR;
  m.dmOrientation = DMORIENT_PORTRAIT;
  m.dmPaperSize = paper.code;
  m.dmScale = 100;
  m.dmCopies = 1;
  m.dmDefaultSource = bin;
  m.dmPrintQuality = kDefaultResolution;
  m.dmYResolution = kDefaultResolution;
  m.dmColor = DMCOLOR_COLOR;
  return m;
}

PrinterDevice PdfPrinter() {
  PrinterDevice d;
  d.name = kPdfPrinterName;
  d.pdf = true;
  for (const PaperKind& k : kPapers) d.papers.push_back({k.code, k.name, k.width, k.length});
  d.bins.push_back({DMBIN_AUTO, "Automatically Select", ""});
  // FindPaper returns null for an unknown code, and this dereference relies on the table holding
  // code 9 (A4). Removing that row would break it, and would also shift the kPapers[5] that
  // CupsPrinter falls back on.
  d.defaults = StartingMode(d.name, *d.FindPaper(9), DMBIN_AUTO);
  return d;
}

// Destinations of the CUPS server, freed on leaving.
struct Destinations {
  cups_dest_t* list = nullptr;
  int count = 0;
  Destinations() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &list); }
  ~Destinations() { cupsFreeDests(count, list); }
  // A copy would free the same CUPS list twice.
  Destinations(const Destinations&) = delete;
  Destinations& operator=(const Destinations&) = delete;
};

// Leaves one byte for the terminating zero: with `chars` 64 at most 63 bytes stay. `chars` must be
// at least 1, since 0 would wrap around and cut nothing.
std::string Cut(const std::string& text, size_t chars) { return text.substr(0, chars - 1); }

void AddCupsPapers(cups_dest_t* dest, cups_dinfo_t* info, PrinterDevice* d) {
  const int count = std::min(cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT), 500);
  for (int i = 0; i < count; ++i) {
    cups_size_t size{};
    if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) continue;
    if (size.width <= 0 || size.length <= 0) continue;
    Paper p;
    // CUPS gives hundredths of a millimetre, papers use tenths; adding 5 rounds to the nearest. A
    // width of 20990 becomes 2099. The borders further down stay in hundredths.
    p.width = (size.width + 5) / 10;
    p.length = (size.length + 5) / 10;
    // The same sheet comes once per border variant; the first one stands for it.
    if (std::any_of(d->papers.begin(), d->papers.end(),
                    [&](const Paper& q) { return q.width == p.width && q.length == p.length; }))
      continue;
    p.code = PaperCodeOfSize(p.width, p.length);
    if (p.code == 0) {
      // The paper's position in the list makes the code unique: a sheet added when seven are
      // present gets DMPAPER_USER + 7. Such a code has meaning only against this printer's list,
      // so the order of the list matters.
      p.code = short(DMPAPER_USER + int(d->papers.size()));
    } else {
      // A sheet of the table has the table's size: queues describe theirs in whole points.
      for (const PaperKind& k : kPapers)
        if (k.code == p.code) p.width = k.width, p.length = k.length;
    }
    const char* shown = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
    p.name = Cut(shown && *shown ? shown : size.media, kPaperNameChars);
    p.left = size.left, p.top = size.top, p.right = size.right, p.bottom = size.bottom;
    d->papers.push_back(p);
  }
}

// `index` is the number of bins already listed, so skipped keywords use up no code and two other
// keywords never share one. A keyword such as "tray-2" arriving third gets 256 + 2 = 258.
short BinCode(const std::string& keyword, size_t index) {
  if (keyword == "auto") return DMBIN_AUTO;
  if (keyword == "manual") return 4;
  return short(256 + int(index));
}

void AddCupsBins(cups_dest_t* dest, cups_dinfo_t* info, PrinterDevice* d) {
  ipp_attribute_t* sources = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE);
  const int count = sources ? std::min(ippGetCount(sources), 100) : 0;
  for (int i = 0; i < count; ++i) {
    const char* keyword = ippGetString(sources, i, nullptr);
    if (!keyword) continue;
    const char* shown = cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE, keyword);
    d->bins.push_back({BinCode(keyword, d->bins.size()), Cut(shown && *shown ? shown : keyword, kBinNameChars), keyword});
  }
  // CupsPrinter takes the front bin for the defaults, so the list must not stay empty.
  if (d->bins.empty()) d->bins.push_back({DMBIN_AUTO, "Automatically Select", ""});
}

// Gives nothing when CUPS has no such queue or hands out no information on it. With information
// but no usable media, the printer gets A4 as its one paper. The default paper is the queue's own
// when its size is in the table and the list has it, else the first listed.
std::optional<PrinterDevice> CupsPrinter(const std::string& name) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
  if (!dest) return std::nullopt;
  PrinterDevice d;
  d.name = name;
  if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    AddCupsPapers(dest, info, &d);
    AddCupsBins(dest, info, &d);
    cups_size_t size{};
    short code = 0;
    if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size))
      code = PaperCodeOfSize((size.width + 5) / 10, (size.length + 5) / 10);
    cupsFreeDestInfo(info);
    if (d.papers.empty()) {
      const PaperKind& a4 = kPapers[5];
      d.papers.push_back({a4.code, a4.name, a4.width, a4.length});
    }
    // The pointer leads into d.papers, so nothing may be added to that list before StartingMode
    // has read it.
    const Paper* paper = code ? d.FindPaper(code) : nullptr;
    d.defaults = StartingMode(name, paper ? *paper : d.papers.front(), d.bins.front().code);
  }
  cupsFreeDests(1, dest);
  if (d.papers.empty()) return std::nullopt;  // the server did not describe it
  return d;
}

}  // namespace

// The result points into `papers` and lasts only as long as that vector stays unchanged.
const Paper* PrinterDevice::FindPaper(short code) const {
  for (const Paper& p : papers)
    if (p.code == code) return &p;
  return nullptr;
}

// Sheets measured in whole points miss the exact size slightly. A4 as 595 by 842 points comes to
// 2099 by 2970 tenths, one off in width, and still gives 9. A turned sheet, 2970 by 2100, gives 0.
short PaperCodeOfSize(int width, int length) {
  for (const PaperKind& k : kPapers)
    if (std::abs(k.width - width) <= 2 && std::abs(k.length - length) <= 2) return k.code;
  return 0;
}

// Entries with an instance are further option sets of a queue and are left out. So is a queue
// named like the PDF printer, because DescribePrinter would resolve that name to the built-in one.
std::vector<std::string> PrinterNames() {
  std::vector<std::string> names{kPdfPrinterName};
  Destinations dests;
  for (int i = 0; i < dests.count; ++i)
    if (!dests.list[i].instance && dests.list[i].name && kPdfPrinterName != std::string(dests.list[i].name))
      names.push_back(dests.list[i].name);
  return names;
}

std::string DefaultPrinterName() {
  std::string name = kPdfPrinterName;
  if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr)) {
    if (dest->name) name = dest->name;
    cupsFreeDests(1, dest);
  }
  return name;
}

// The PDF name is tested first, so describing that printer needs no CUPS server. Queues are asked
// anew on each call; nothing is cached here.
std::optional<PrinterDevice> DescribePrinter(const std::string& name) {
  if (name == kPdfPrinterName) return PdfPrinter();
  if (name.empty()) return std::nullopt;
  return CupsPrinter(name);
}

// Takes over only fields that `from` flags, and skips values out of range, leaving the old
// setting: a dmCopies of 0 keeps the previous count. Apart from the custom size no flags are
// raised in `into`, which works because StartingMode has already set them.
void MergeMode(DEVMODEA* into, const DEVMODEA& from) {
  const DWORD f = from.dmFields;
  if ((f & DM_ORIENTATION) && (from.dmOrientation == DMORIENT_PORTRAIT || from.dmOrientation == DMORIENT_LANDSCAPE))
    into->dmOrientation = from.dmOrientation;
  if (f & DM_PAPERSIZE) {
    into->dmPaperSize = from.dmPaperSize;
    into->dmFields &= ~(DM_PAPERWIDTH | DM_PAPERLENGTH);  // a named paper replaces a custom size
  }
  // Coming after the named paper, this lets a custom size win when `from` carries both. Width and
  // length count only as a pair; one alone is ignored.
  if ((f & DM_PAPERWIDTH) && (f & DM_PAPERLENGTH) && from.dmPaperWidth > 0 && from.dmPaperLength > 0) {
    into->dmPaperWidth = from.dmPaperWidth;
    into->dmPaperLength = from.dmPaperLength;
    into->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
  }
  if ((f & DM_COPIES) && from.dmCopies > 0) into->dmCopies = from.dmCopies;
  if (f & DM_DEFAULTSOURCE) into->dmDefaultSource = from.dmDefaultSource;
  if ((f & DM_PRINTQUALITY) && from.dmPrintQuality > 0 && from.dmPrintQuality <= 4800)
    into->dmPrintQuality = from.dmPrintQuality;
  if ((f & DM_YRESOLUTION) && from.dmYResolution > 0 && from.dmYResolution <= 4800)
    into->dmYResolution = from.dmYResolution;
  if ((f & DM_COLOR) && (from.dmColor == DMCOLOR_COLOR || from.dmColor == DMCOLOR_MONOCHROME))
    into->dmColor = from.dmColor;
}

// Returns a copy, so the caller can change it without the lock. Until something is stored under
// the printer's name, its defaults apply.
DEVMODEA CurrentMode(const PrinterDevice& printer) {
  std::lock_guard lock(g_modesLock);
  auto found = g_modes.find(printer.name);
  return found != g_modes.end() ? found->second : printer.defaults;
}

// Replaces the whole record, so callers merge into CurrentMode's result first; storing a partly
// filled mode would lose the other settings.
void StoreCurrentMode(const std::string& name, const DEVMODEA& mode) {
  std::lock_guard lock(g_modesLock);
  g_modes[name] = mode;
}

}  // namespace lumen::print
