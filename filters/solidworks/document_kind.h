// What a SolidWorks file is, by its name and its file version: the document kind, its name in the
// document's format, the reader of its display lists and the release label of the version.
#pragma once

#include <cstdint>
#include <string>

namespace lumen::solidworks {

enum class DisplayListKind { kNone, kPart, kAssembly, kDrawing };

struct DocumentKind {
  int kind = -1;          // 3 part or assembly, 2 drawing, -1 not a SolidWorks name
  const char* name = "";  // "Part", "Assembly", "Drawing"
  DisplayListKind reader = DisplayListKind::kNone;
};

// By the name's extension, long form or short, without regard to case: ".sldprt"/".prt",
// ".sldlfp"/".lfp", ".sldasm"/".asm", ".slddrw"/".drw".
DocumentKind DocumentKindOfName(const std::string& path);

// "97 Plus " to "2008 ", with its blank, for a file version.
const char* ReleaseLabel(uint32_t fileVersion);

// "SolidWorks <release><kind name>".
std::string FormatName(uint32_t fileVersion, const DocumentKind& kind);

}  // namespace lumen::solidworks
