#include "document_kind.h"

#include "kernel/text_case.h"

namespace lumen::solidworks {

namespace {

struct Extension {
  const char* longForm;
  const char* shortForm;
  DocumentKind kind;
};

constexpr Extension kExtensions[] = {
    {".sldprt", ".prt", {3, "Part", DisplayListKind::kPart}},
    {".sldlfp", ".lfp", {3, "Part", DisplayListKind::kPart}},
    {".sldasm", ".asm", {3, "Assembly", DisplayListKind::kAssembly}},
    {".slddrw", ".drw", {2, "Drawing", DisplayListKind::kDrawing}},
};

struct Release {
  uint32_t from;
  const char* label;
};

constexpr Release kReleases[] = {
    {3800, "2008 "}, {3150, "2007 "}, {3008, "2006 "}, {2757, "2005 "}, {2443, "2004 "},
    {2200, "2003 "}, {1950, "2001 Plus "}, {1750, "2001 "}, {1500, "2000 "}, {1137, "99 "},
    {1008, "98 Plus "}, {817, "98 "},
};

std::string Tail(const std::string& lower, size_t n) { return lower.size() <= n ? lower : lower.substr(lower.size() - n); }

}  // namespace

DocumentKind DocumentKindOfName(const std::string& path) {
  const std::string lower = ToLowerUtf8(path);
  for (const Extension& e : kExtensions)
    if (Tail(lower, 7) == e.longForm || Tail(lower, 4) == e.shortForm) return e.kind;
  return {};
}

const char* ReleaseLabel(uint32_t fileVersion) {
  for (const Release& r : kReleases)
    if (fileVersion >= r.from) return r.label;
  return "97 Plus ";
}

std::string FormatName(uint32_t fileVersion, const DocumentKind& kind) {
  return std::string("SolidWorks ") + ReleaseLabel(fileVersion) + kind.name;
}

}  // namespace lumen::solidworks
