// A text block of a content page (type 259): the positioned text runs of a converted word-processing
// or mail document, with their fonts, alignment, justification and colours, and the lines and
// rectangles drawn between them. The block keeps its records as the page's data records brought
// them, draws them with GDI text output, hands out their texts and finds a text with its box.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "control/content/block_draw_params.h"
#include "control/content/content_block.h"
#include "control/content/content_chunks.h"
#include "oleauto/types.h"

namespace lumen::control {

// The advances scaled by `factor`, each truncated toward zero; with `carry` the remainder of each is
// added to the next, so that the scaled run keeps the scaled length. Null for a count of 0 or less
// (or no advances) and when memory runs out. Values beyond the int32 range are held at its ends.
std::unique_ptr<INT[]> ScaleAdvances(int count, const INT* advances, double factor, bool carry);

class CTextBlock : public CContentBlock {
 public:
  // The header record after its code.
  static constexpr int32_t kHeaderSize = 20;
  // The code of the page's data records for this block type.
  static constexpr int32_t kDataRecordCode = 18;

  // Record codes.
  static constexpr uint32_t kAnsiFont = 1;
  static constexpr uint32_t kTextAlign = 2;
  static constexpr uint32_t kJustification = 3;
  static constexpr uint32_t kTextColor = 4;
  static constexpr uint32_t kPenColor = 5;
  static constexpr uint32_t kFillColor = 6;
  static constexpr uint32_t kPenStyle = 7;
  static constexpr uint32_t kPenWidth = 8;
  static constexpr uint32_t kAnsiTextAdvances = 20;
  static constexpr uint32_t kAnsiText = 21;
  static constexpr uint32_t kLine = 40;
  static constexpr uint32_t kFrameRect = 41;
  static constexpr uint32_t kFilledRect = 42;
  static constexpr uint32_t kFrameRoundRect = 43;
  static constexpr uint32_t kFilledRoundRect = 44;
  static constexpr uint32_t kWideTextAdvances = 50;
  static constexpr uint32_t kWideText = 51;
  static constexpr uint32_t kWideFont = 52;

  CTextBlock() : CContentBlock(kTextBlockType) {}

  // Reads the header record that follows the block code in a page. E_FAIL when it is cut short.
  HRESULT ReadHeader(ContentRecordSource& source);
  // Hands over one data record as the page reads it: its code (18) and `bytes`, the record after the
  // code (stored size, uncompressed size, data). E_INVALIDARG for another code; otherwise
  // ReadContentData's result, the data becoming a chunk on success.
  HRESULT AddDataRecord(int32_t code, const uint8_t* bytes, size_t length);
  // Appends one chunk of records; the block owns it from then on. 0.
  int AddData(ContentChunk chunk);

  // Draws every record onto the parameters' DC. 1 when the block has no chunk, else 0 (also when it
  // is not enabled, and nothing is drawn). The DC's pen, brush and font are put back afterwards; its
  // text alignment, justification, text colour and background mode stay as the records left them.
  //
  // Records are read by their length: a length below 8 or beyond the chunk ends the chunk; a record
  // too short for its fixed part, or whose advances do not fit in it, is stepped over; a text runs to
  // its terminating zero or to the end of its record, whichever comes first.
  int Draw(const BlockDrawParams& params) const;

  // Appends every text (ANSI and UTF-16 runs, with and without advances), each followed by a blank,
  // in UTF-8. 1 when the block has no chunk, else 0.
  int ExtractText(std::string& text) const;
  // The same texts as a new BSTR the caller frees (null when the block has no chunk). 1 when the
  // block has no chunk, else 0; E_POINTER for a null out pointer, E_OUTOFMEMORY.
  HRESULT ExtractTextBstr(BSTR* text) const;
  // Finds the first text with advances (codes 20 and 50) that matches `pattern` (UTF-8; MatchText's
  // rules) and gives its box in drawing units: the text's advance or measured width from its reference
  // point, its font's height from its ascent above the baseline. 0 with the box, E_FAIL when nothing
  // matches, 1 when the block has no chunk.
  HRESULT FindText(std::string_view pattern, bool match_case, bool whole_words, int32_t* left, int32_t* top,
                   int32_t* right, int32_t* bottom) const;

  const ContentChunkList& Chunks() const { return chunks_; }

  std::array<uint8_t, kHeaderSize> HeaderBytes{};

 private:
  ContentChunkList chunks_;
};

}  // namespace lumen::control
