/*
 * Regroups file patterns by format name for an Open dialog. The engine's own patterns are filed
 * first, then each pattern of the enabled filters, under its known name or else the filter's;
 * several filters can thus feed one entry. The entries are sorted, and only then do the two
 * catch-all entries go on either end, which keeps them out of the name order.
 */
#include "open_dialog_formats.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/ascii_text.h"

namespace lumen::engine {
namespace {

// Several patterns may share a format text; equal texts are what brings them together in one
// dialog entry.
struct KnownPattern {
  const char* pattern;
  const char* format;
};

// The plain name of each format by its pattern: those the engine reads itself (its content format
// and the pictures), then those of the shipped filters.
constexpr KnownPattern kKnownPatterns[] = {
    {"*.KVC", "Kelvanto Content Format"},
    {"*.TIF", "TIFF Image"}, {"*.TIFF", "TIFF Image"},
    {"*.PNG", "PNG Image"},
    {"*.JPG", "JPEG Image"}, {"*.JPEG", "JPEG Image"}, {"*.JPE", "JPEG Image"},
    {"*.BMP", "BMP Image"}, {"*.DIB", "BMP Image"},
    {"*.EMF", "EMF Metafile"},
    {"*.WMF", "WMF Metafile"},
    {"*.DGN", "DGN Drawing V7 and V8"},
    {"*.RTF", "Rich Text Format"},
    {"*.WPD", "WordPerfect Document"}, {"*.WP", "WordPerfect Document"},
    {"*.WPG", "WordPerfect Graphics"},
    {"*.AMI", "Ami Pro Document"}, {"*.SAM", "Ami Pro Document"},
    {"*.LWP", "Word Pro Document"},
    {"*.EPS", "Encapsulated PostScript"},
    {"*.PS", "PostScript"},
    {"*.MSG", "Outlook Message"},
};
// The patterns of the formats the engine opens without a filter.
constexpr std::string_view kEngineOwnPatterns[] = {"*.KVC", "*.TIF", "*.TIFF", "*.PNG", "*.JPG", "*.JPEG",
                                                   "*.JPE", "*.BMP", "*.DIB", "*.EMF", "*.WMF"};

// Returns null for a pattern outside the table, which a caller must test before making a string of
// it.
const char* KnownFormatOf(std::string_view pattern) {
  for (const KnownPattern& known : kKnownPatterns)
    if (EqualsAsciiNoCase(known.pattern, pattern)) return known.format;
  return nullptr;
}

// "*.VSD;*.VDX" -> {"*.VSD", "*.VDX"}.
std::vector<std::string_view> EachPattern(std::string_view patterns) {
  // The pieces are views into the argument, so that string must outlive them and stay unchanged
  // while they are used.
  std::vector<std::string_view> each;
  size_t start = 0;
  while (start < patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string_view::npos) end = patterns.size();
    // Empty pieces are dropped: "*.A;;*.B" gives two patterns.
    if (end > start) each.push_back(patterns.substr(start, end - start));
    start = end + 1;
  }
  return each;
}

bool HasPattern(std::string_view patterns, std::string_view pattern) {
  for (std::string_view listed : EachPattern(patterns))
    if (EqualsAsciiNoCase(listed, pattern)) return true;
  return false;
}

void AddPattern(std::string& patterns, std::string_view pattern) {
  // The first spelling stays: adding "*.png" to "*.PNG" changes nothing.
  if (HasPattern(patterns, pattern)) return;
  if (!patterns.empty()) patterns += ';';
  patterns += pattern;
}

// Files the pattern under its format's entry, starting the entry when it is the first.
void File(std::vector<OpenableFormat>& formats, const std::string& name, std::string_view pattern) {
  auto entry = std::find_if(formats.begin(), formats.end(), [&](const OpenableFormat& f) { return f.name == name; });
  // The insertion may move the vector's storage, so the iterator is taken anew from its result.
  if (entry == formats.end()) entry = formats.insert(formats.end(), OpenableFormat{name, ""});
  AddPattern(entry->patterns, pattern);
}

}  // namespace

std::vector<OpenableFormat> OpenDialogFormats() {
  std::vector<OpenableFormat> formats;
  // Every pattern in kEngineOwnPatterns needs a row in kKnownPatterns: the name is turned into a
  // string here without a null test.
  for (std::string_view pattern : kEngineOwnPatterns) File(formats, KnownFormatOf(pattern), pattern);
  for (const OpenableFormat& filter : OpenableFormats()) {
    for (std::string_view pattern : EachPattern(filter.patterns)) {
      const char* known = KnownFormatOf(pattern);
      // A filter named "X" with "*.PNG;*.XYZ" adds nothing new to "PNG Image" and gets an entry
      // "X" holding just "*.XYZ".
      File(formats, known ? known : filter.name, pattern);
    }
  }
  std::stable_sort(formats.begin(), formats.end(), [](const OpenableFormat& a, const OpenableFormat& b) {
    return AsciiLowered(a.name) < AsciiLowered(b.name);
  });
  OpenableFormat supported{"All supported files", ""};
  // Collected before "All Files" is added, so its "*" does not get in. A pattern filed under two
  // formats appears here once.
  for (const OpenableFormat& format : formats)
    for (std::string_view pattern : EachPattern(format.patterns)) AddPattern(supported.patterns, pattern);
  formats.insert(formats.begin(), std::move(supported));
  formats.push_back({"All Files", "*"});
  return formats;
}

}  // namespace lumen::engine
