/*
 * Produces input documents for the filter tests, together with reference readings to hold the
 * filter's results against. Documents come either from external programs run as child processes or
 * from bytes put together here. A program that cannot deliver shows up as an empty path, an empty
 * optional or -1, which lets a test skip instead of crash. GhostscriptPage and PlayPage both work
 * at 200 dpi, so their pictures of one page can be compared.
 */
#include "stellent_fixtures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "gdi/metafile.h"
#include "gdi_test_util.h"
#include "com/unknown.h"
#include "kernel/unicode.h"
#include "storage/storage.h"

namespace lumen::stellent::testing {

using lumen::testing::FindProgram;
using lumen::testing::RunCommand;

// argv must hold at least the program's name. Output written before a non-zero exit is dropped.
std::optional<std::string> OutputOf(const std::vector<std::string>& argv) {
  if (FindProgram(argv[0]).empty()) return std::nullopt;
  lumen::testing::CommandResult r = RunCommand(argv);
  if (r.status != 0) return std::nullopt;
  return r.out;
}

std::string GroffManPage(const lumen::testing::TempDir& dir) {
  std::string source = ".TH WRENTEST 1 \"December 2026\" \"Lumen\" \"Test Commands\"\n.SH NAME\nwrentest \\- a page "
                       "of text set for the viewer\n.SH DESCRIPTION\n";
  // Forty-five option entries are enough text to push the page over several sheets, which the
  // page-by-page tests rely on.
  for (int i = 1; i <= 45; ++i)
    source += ".TP\n.B \\-\\-option" + std::to_string(i) + "\nThe paragraph numbered " + std::to_string(i) +
              " explains what the option does, in words enough to fill a line or two of the page.\n";
  lumen::testing::WriteText(dir / "wrentest.1", source);
  const lumen::testing::CommandResult r = RunCommand({"groff", "-Tps", "-man", dir / "wrentest.1"});
  // A run that succeeds but prints nothing counts as a failure too, so no empty PostScript file is
  // handed on.
  if (r.status != 0 || r.out.empty()) return {};
  lumen::testing::WriteText(dir / "wrentest.ps", r.out);
  return dir / "wrentest.ps";
}

std::string GnuplotEps(const lumen::testing::TempDir& dir) {
  const std::string out = dir / "plot.eps";
  const lumen::testing::CommandResult r =
      RunCommand({"gnuplot", "-e", "set terminal postscript eps color; set output '" + out +
                                       "'; set title 'Wren plot'; plot sin(x) with lines lw 3"});
  return r.status == 0 ? out : std::string();
}

std::optional<Picture> GhostscriptPage(const std::string& file, int page, bool eps) {
  if (FindProgram("gs").empty()) return std::nullopt;
  const lumen::testing::TempDir dir;
  // First and last page are the same number because the output name has no page counter in it. At
  // 200 dpi a page of 612 by 792 points becomes 1700 by 2200 pixels.
  std::vector<std::string> argv = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r200",
                                   "-dFirstPage=" + std::to_string(page), "-dLastPage=" + std::to_string(page),
                                   "-sOutputFile=" + (dir / "page.png")};
  // Ghostscript applies options in order, so this one has to come before the file name. It cuts
  // the page to the bounding box of the EPS.
  if (eps) argv.push_back("-dEPSCrop");
  argv.push_back(file);
  if (RunCommand(argv).status != 0) return std::nullopt;
  return lumen::gdi::test::LoadPng(dir / "page.png");
}

int GhostscriptPageCount(const std::string& file) {
  if (FindProgram("gs").empty()) return -1;
  // The bbox device reports each page's box on standard error.
  lumen::testing::CommandOptions merged;
  // Joins standard error to r.out, where the count below searches.
  merged.mergeErrors = true;
  const lumen::testing::CommandResult r =
      RunCommand({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", file}, merged);
  if (r.status != 0) return -1;
  int pages = 0;
  // The device also prints a %%HiResBoundingBox line for a page; the leading percent signs in the
  // pattern keep that from being counted a second time.
  for (size_t at = 0; (at = r.out.find("%%BoundingBox:", at)) != std::string::npos; ++at) ++pages;
  return pages;
}

std::vector<uint8_t> WordPerfect51(const std::string& text) {
  // The prefix: signature, where the document starts, product 1, file type 10 (a document), version
  // 0.1, no encryption.
  std::vector<uint8_t> file = {0xFF, 'W', 'P', 'C', 16, 0, 0, 0, 1, 0x0A, 0, 1, 0, 0, 0, 0};
  // The prefix is 16 bytes long, the very offset it names as the document's start, so the text
  // follows directly and unaltered.
  file.insert(file.end(), text.begin(), text.end());
  return file;
}

std::vector<uint8_t> RectangleWpg(uint16_t pageWidth, uint16_t pageHeight, int16_t x, int16_t y, int16_t width,
                                  int16_t height) {
  // The header, then records of a type byte, a length byte and the data.
  std::vector<uint8_t> file = {0xFF, 'W', 'P', 'C', 16, 0, 0, 0, 1, 0x16, 1, 0, 0, 0, 0, 0};
  // The length byte counts the data alone, without the type and itself: two lead bytes and two
  // words give 2 + 2 * 2 = 6. It is a single byte, so records must stay short. Words are stored
  // low byte first.
  auto record = [&](uint8_t type, std::vector<uint16_t> words, std::vector<uint8_t> lead = {}) {
    file.push_back(type);
    file.push_back(static_cast<uint8_t>(lead.size() + 2 * words.size()));
    file.insert(file.end(), lead.begin(), lead.end());
    for (uint16_t w : words) {
      file.push_back(static_cast<uint8_t>(w));
      file.push_back(static_cast<uint8_t>(w >> 8));
    }
  };
  record(0x0F, {pageWidth, pageHeight}, {1, 0});  // start of the graphic
  record(0x01, {}, {1, 12});                       // solid fill of colour 12
  record(0x02, {24}, {1, 1});                      // solid line of colour 1
  // The casts keep the bits of negative coordinates, so -1 is stored as FF FF.
  record(0x07, {uint16_t(x), uint16_t(y), uint16_t(width), uint16_t(height)});
  record(0x10, {});
  return file;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    // The cast matters because isalnum is undefined for negative char values. The 0x80 limit makes
    // the result independent of the locale: a UTF-8 "für" gives the words "f" and "r".
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) {
      word.push_back(c);
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  // A text that ends inside a word has no separator after it to store that word.
  if (!word.empty()) words.push_back(word);
  return words;
}

Picture PlayPage(const std::vector<uint8_t>& emf, int width, int height) {
  lumen::gdi::test::Canvas canvas(width, height);
  // Bytes that are not a metafile give a null handle, and the canvas is then returned with nothing
  // played on it.
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(emf.size()), emf.data());
  if (metafile) {
    ENHMETAHEADER header{};
    GetEnhMetaFileHeader(metafile, sizeof header, &header);
    // The page's points become pixels at 200 dpi, the picture placed by its bounds.
    const double scale = 200.0 / 72.0;
    // The bounds include their last row and column, so one is added before scaling and taken off
    // after. A right bound of 611 gives 612 * 200 / 72 = 1700, hence 1699.
    RECT rect{int(header.rclBounds.left * scale + 0.5), int(header.rclBounds.top * scale + 0.5),
              int((header.rclBounds.right + 1) * scale + 0.5) - 1, int((header.rclBounds.bottom + 1) * scale + 0.5) - 1};
    PlayEnhMetaFile(canvas.dc(), metafile, &rect);
    DeleteEnhMetaFile(metafile);
  }
  return lumen::gdi::test::PictureOf(canvas);
}

// A .msg file as Outlook lays it out: string properties in streams of their own, the fixed ones in
// the property table after its 32-byte header.
void WriteCompoundFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& streams,
                       const std::vector<std::string>& storages) {
  ComPtr<IStorage> root;
  const std::u16string name = Utf8ToUtf16(path);
  // A failed ASSERT_EQ returns from this function only, which must therefore return void; the
  // caller carries on with the failure recorded.
  ASSERT_EQ(StgCreateDocfile(reinterpret_cast<const OLECHAR*>(name.c_str()),
                             STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, root.put()),
            S_OK);
  // Structured storage demands exclusive sharing for elements opened inside a storage.
  constexpr DWORD kMode = STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE;
  for (const auto& [stream, bytes] : streams) {
    ComPtr<IStream> s;
    const std::u16string n = Utf8ToUtf16(stream);
    ASSERT_EQ(root->CreateStream(reinterpret_cast<const OLECHAR*>(n.c_str()), kMode, 0, 0, s.put()), S_OK);
    ULONG written = 0;
    s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  }
  for (const std::string& storage : storages) {
    ComPtr<IStorage> made;
    const std::u16string n = Utf8ToUtf16(storage);
    ASSERT_EQ(root->CreateStorage(reinterpret_cast<const OLECHAR*>(n.c_str()), kMode, 0, 0, made.put()), S_OK);
  }
  root->Commit(0);
}

void WriteOutlookMessage(const std::string& path) {
  // UTF-16 with the low byte first and no terminator: U+00FC becomes FC 00. Streams whose names
  // end in 001F hold this form, while the body, ending in 001E, holds 8-bit text.
  auto unicode = [](std::u16string_view text) {
    std::string bytes;
    for (char16_t c : text) {
      bytes.push_back(char(c & 0xFF));
      bytes.push_back(char(c >> 8));
    }
    return bytes;
  };
  std::string table(32, '\0');
  // An entry is 16 bytes: the tag at 0, flags at 4 and the value at 8, numbers low byte first. Tag
  // 0x00390040 is stored as 40 00 39 00.
  auto property = [&](uint32_t tag, uint64_t value) {
    std::string entry(16, '\0');
    for (int i = 0; i < 4; ++i) entry[i] = char(tag >> (8 * i));
    entry[4] = 6;
    for (int i = 0; i < 8; ++i) entry[8 + i] = char(value >> (8 * i));
    table += entry;
  };
  property(0x00390040, 133000000000000000ull);  // the time it was sent
  property(0x3FFD0003, 1252);
  // The table is copied into the list here, so every property has to be added before this call.
  // With two entries it is 32 + 2 * 16 = 64 bytes.
  WriteCompoundFile(path,
                    {{"__substg1.0_0037001F", unicode(u"Quarterly drawings \u00FC")},
                     {"__substg1.0_0C1A001F", unicode(u"Ada Lovelace")},
                     {"__substg1.0_0E04001F", unicode(u"Charles Babbage")},
                     {"__substg1.0_1000001E", "First line of the body.\r\nSecond line.\r\n"},
                     {"__substg1.0_001A001F", unicode(u"IPM.Note")},
                     {"__properties_version1.0", table}},
                    {"__nameid_version1.0"});
}

}  // namespace lumen::stellent::testing
