// A 3D triangle block of a content page (type 262): the faceted geometry of a 3D model as coloured
// triangle lists and strips with optional per-vertex normals, kept as the page's data records and
// drawn into the OpenGL context current on the calling thread. The 3D page drawing sets up that
// context (projection, model view, lighting, clip planes) before it draws the blocks; the block has
// no transform of its own. A page our engine builds of a filter's 3D block shows that block's
// triangles and lines where they lie instead, so that a model is held once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "com/hresult.h"
#include "com/unknown.h"
#include "control/content/block_draw_params.h"
#include "control/content/content_block.h"
#include "control/content/content_chunks.h"
#include "interfaces/kv_block_content.h"

namespace lumen::control {

class CTriangleBlock : public CContentBlock {
 public:
  // The header record after its code: name length, 40 bytes kept as they are, the name.
  static constexpr int32_t kHeaderSize = 44;
  static constexpr int32_t kMaxNameBytes = 199;
  // The code of the page's data records for this block type.
  static constexpr int32_t kDataRecordCode = 22;

  // Record codes of the data.
  static constexpr uint32_t kPrimitive = 30;
  static constexpr uint32_t kColor = 64;
  // Primitive modes that draw.
  static constexpr int32_t kTriangles = 4;
  static constexpr int32_t kTriangleStrip = 5;

  CTriangleBlock() : CContentBlock(kTriangleBlockType) {}

  // Reads the header record that follows the block code in a page. Names longer than kMaxNameBytes
  // are cut there (the rest is read and dropped); the name is taken in the ANSI code page. E_FAIL
  // when the record is cut short or gives a negative name length.
  HRESULT ReadHeader(ContentRecordSource& source);

  // Hands over one data record as the page reads it: its code (22) and `bytes`, the record after the
  // code (stored size, uncompressed size, data; zlib data when the sizes differ). E_INVALIDARG for
  // another code; otherwise ReadContentData's result, the data becoming a chunk on success.
  HRESULT AddDataRecord(int32_t code, const uint8_t* bytes, size_t length);
  // Appends one chunk of records; the block owns it from then on. 0.
  int AddData(ContentChunk chunk);

  // Draws every primitive of every chunk (or of the model shown) into the current OpenGL context, in
  // order, in the colour of the colour record before it, with alpha = the parameters' 3D
  // transparency t; below 1 the block blends (source x (1 - t) + target x t) and switches blending
  // off again after it. 1 when the block has no chunk and no model, else 0 (also when it is not
  // enabled, or no context is current, and nothing is drawn).
  //
  // A record that does not fit in what is left of its chunk, is shorter than its fixed part, or whose
  // vertices do not fit in its length ends the chunk, as an unknown code does; the next chunk still
  // draws.
  int Draw(const BlockDrawParams& params) const;

  const ContentChunkList& Chunks() const { return chunks_; }

  // Shows the triangle lists, strips and lines of an engine 3D block in place of records: `owner` keeps
  // `model` alive as long as the block is, and `placement` (16 doubles row by row, for column
  // vectors; null for none) puts it on the page. Every primitive is drawn in its style's colour, and
  // every triangle of a list lit on the side its corners wind towards: its normal is turned to that
  // side, and a triangle without one gets its face's. Its lines, outlines and polylines are drawn
  // unlit in their style's colour and line pattern, at the current line width (a colour close to the
  // page's drawn in its complement unless the document keeps its colours); a pass with the colour
  // writes off leaves them out.
  void ShowModel(ComPtr<IUnknown> owner, const kv::Content3D* model, const double* placement);

  std::string Name;  // UTF-8
  std::array<uint8_t, kHeaderSize - 4> HeaderBytes{};

 private:
  void DrawChunk(const ContentChunk& chunk, float alpha, float rgb[3], uint32_t* last_color) const;
  void DrawModel(float alpha, const BlockDrawParams& params) const;
  void DrawModelLines(float alpha, const BlockDrawParams& params) const;

  ContentChunkList chunks_;
  ComPtr<IUnknown> model_owner_;
  const kv::Content3D* model_ = nullptr;
  std::array<double, 16> placement_{};  // column by column, as OpenGL takes it
  bool placed_ = false;
};

}  // namespace lumen::control
