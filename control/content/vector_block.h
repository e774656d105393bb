// A vector block of a content page (type 257 with integer coordinates, 263 with doubles): its header
// record with the name, file and kind texts and the named attributes the block carries, and its
// display list as the page's data records, kept as chunks. Reading and drawing the display list
// itself builds on these chunks.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "control/content/block_draw_params.h"
#include "control/content/content_block.h"
#include "control/content/content_chunks.h"
#include "control/content/vector_display_list.h"

namespace lumen::control {

class CVectorBlock : public CContentBlock {
 public:
  // The header record after its code: name length, 28 bytes kept as they are, flags; then the name.
  static constexpr int32_t kHeaderSize = 36;
  static constexpr int32_t kMaxNameBytes = 199;
  // Flags of the header: what follows the name.
  static constexpr int32_t kHasAttributes = 0x02;
  static constexpr int32_t kHasFileText = 0x04;
  static constexpr int32_t kHasKindText = 0x08;
  static constexpr int32_t kHasFont = 0x10;
  static constexpr int32_t kFontRecordSize = 60;
  // Capacities of the texts (with their terminator).
  static constexpr size_t kFileTextBytes = 260;
  static constexpr size_t kKindTextBytes = 40;
  static constexpr size_t kAttributeNameBytes = 260;
  static constexpr size_t kAttributeValueBytes = 520;
  // Stored names longer than this, or attribute counts above the next, mean a damaged header.
  static constexpr int32_t kMaxStoredName = 1 << 16;
  static constexpr int32_t kMaxAttributes = 1 << 20;

  // `blockType` is 257 or 263.
  explicit CVectorBlock(int32_t blockType) : CContentBlock(blockType) {}

  // The code of the page's data records for this block: 16 for type 257, 23 for type 263.
  int32_t DataRecordCode() const { return BlockType == kPreciseVectorBlockType ? 23 : 16; }

  // Reads the header record that follows the block code in a page. The name is cut at kMaxNameBytes,
  // the texts at their capacities (the rest is read and dropped); names and texts are taken in the
  // ANSI code page. E_FAIL when the record is cut short or gives a length that cannot be right.
  HRESULT ReadHeader(ContentRecordSource& source);
  // Appends one chunk of display-list records; the block owns it from then on. 0.
  int AddData(ContentChunk chunk);
  // The same for a chunk its writer made without search texts: it is not read for one.
  int AddDrawingData(ContentChunk chunk);

  const ContentChunkList& Chunks() const { return chunks_; }

  std::string Name;      // UTF-8
  std::string FileText;  // UTF-8
  std::string KindText;  // UTF-8
  std::array<uint8_t, 28> HeaderBytes{};
  int32_t Flags = 0;
  int32_t HasFont = 0;
  std::array<uint8_t, kFontRecordSize> FontRecord{};
  // Set when the header carried attributes. The map holds them in ascending byte order of the names
  // as the stream stored them (ANSI code page); a name given twice keeps its last value.
  int32_t HasAttributes = 0;
  std::map<std::string, std::string> Attributes;

  // --- Display list: texts and drawing (vector_display_list.cpp, vector_renderer.cpp) ---
  // Whether the block holds a search text. Set as soon as a chunk holding one arrives, so that pages
  // never drawn are searchable too; a drawing pass that meets one sets it as well.
  int HasText() const { return TextFlag; }
  // Appends the text of every search-text record, each followed by "\r\n" (UTF-8). 1, with the string
  // unchanged, for a block without chunks or texts; else 0.
  int ExtractText(std::string* text) const;
  // The box of the first search text that MatchText accepts, in drawing units as stored: S_OK; E_FAIL
  // when none matches; 1 for a block without chunks or texts.
  HRESULT FindText(std::string_view pattern, bool match_case, bool whole_words, int32_t* x1, int32_t* y1,
                   int32_t* x2, int32_t* y2) const;
  // Draws the display list onto the parameters' DC: Draw for type 257, DrawPrecise for type 263. 1 for
  // a block without chunks, else 0 (also when the block is not enabled, and nothing is drawn). A
  // record that cannot be right ends its chunk; the next chunk still draws.
  int Draw(const BlockDrawParams& params);
  int DrawPrecise(const BlockDrawParams& params);

  int32_t TextFlag = 0;
  CDashPen DashPen;

 private:
  void NoteTexts(const ContentChunk& chunk);
  // --- end of the display-list block ---

 private:
  ContentChunkList chunks_;
};

}  // namespace lumen::control
