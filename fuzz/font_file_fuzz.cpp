// Font files a host hands in: opened as a face (the sizes it takes from the file checked), its
// characters mapped, measured and outlined, its tables read, and its character map read as the
// outline text reads it.
#include <cstring>
#include <vector>

#include "control/markup/cmap_lookup.h"
#include "fuzz/fuzz_support.h"
#include "gdi/font_face.h"

namespace {

constexpr uint32_t Tag(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lumen::fuzz::ScratchFile file(".ttf");
  std::shared_ptr<lumen::gdi::FontFace> face = lumen::gdi::FontFace::Open(file.Write(data, size), 0);
  if (!face) return 0;
  std::lock_guard lock(lumen::gdi::FontLock());
  for (char32_t c : {U'A', U'g', U' ', U'\u00e9', U'\u4e2d', U'\uf041', U'\U0001F600'}) {
    const uint32_t glyph = face->GlyphIndex(c);
    face->Advance(glyph);
    face->Shape(glyph, 0);
    face->Shape(glyph, 40);
  }
  face->Shape(uint32_t(face->numGlyphs), 0);
  size_t bytes = 0;
  if (!face->TableSize(Tag('c', 'm', 'a', 'p'), &bytes) || bytes == 0 || bytes > (1u << 20)) return 0;
  std::vector<uint8_t> cmap(bytes);
  if (!face->ReadTable(Tag('c', 'm', 'a', 'p'), 0, cmap.data(), bytes)) return 0;
  const lumen::control::CmapReader read = [&](DWORD offset, void* out, DWORD count) {
    if (offset > cmap.size() || count > cmap.size() - offset) return false;
    std::memcpy(out, cmap.data() + offset, count);
    return true;
  };
  DWORD needed = 0;
  lumen::control::LoadCmapSubtable(read, nullptr, 0, &needed);
  std::vector<uint16_t> words((needed + 1) / 2 + 1);
  if (lumen::control::LoadCmapSubtable(read, words.data(), needed, &needed))
    lumen::control::GlyphFromCmap(lumen::control::CmapSubtable(words.data(), needed), 'A');
  return 0;
}
