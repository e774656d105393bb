// Texts (type 17) carry one line of text with its font, size, rotation, justification and origin in
// the text parameter block they hand to the output; text nodes (type 7) are complex headers that
// group the lines of a multi-line text under one origin, line spacing and justification. Each comes
// as a 2D and a 3D class. Fonts measure the width and draw the glyphs; a text only asks, except that
// the glyph font standing in for a TrueType face it names is held to the width the record gives.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/dgn_byte_buffer.h"
#include "core/dgn_string.h"
#include "geometry/dgn_geometry_output.h"
#include "geometry/dgn_graphic_element.h"

namespace dgn {

class DgnFont;
class DgnTextStyleAttribute;

// What texts answer beside the element operations.
class DgnText {
 public:
  virtual ~DgnText() = default;
  virtual DgnString* GetText() = 0;
  // No characters, a height multiplier within 1e-11 of 0, or only spaces (a wide text never is).
  virtual bool IsBlank() = 0;
  // The width the text's font measures, in storage units.
  virtual double MeasureWidth() = 0;
};

template <typename Params>
class DgnTextElement : public DgnGraphicElement, public DgnText {
 public:
  explicit DgnTextElement(DgnFile* file);
  ~DgnTextElement() override;
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  void Prepare() override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  void Draw(void* context, DgnGeometryOutput* output) override;
  bool Transform(const DgnMatrix* m) override;
  bool GetKeyPoint(void*, void*, void*) override { return false; }
  // The drawn range, kept as the cached range.
  void GetDrawnRange(DgnRangeBlock* out) override;

  DgnString* GetText() override { return &text_; }
  bool IsBlank() override;
  double MeasureWidth() override;
  const Params* GetGeometry() const { return &params_; }
  Params* GetParams() { return &params_; }
  const DgnByteBuffer& GetDescriptors() const { return descriptors_; }
  // Descriptors the record announced (a V7 text keeps the count, not the bytes).
  uint16_t GetStoredDescriptorCount() const { return params_.descriptor_count; }
  const DgnRangeBlock& GetCachedRange() const { return cached_range_; }
  // Words from byte 4 of the record to the linkages: the fixed part, the text and the descriptors,
  // rounded up to whole words.
  uint32_t LinkageOffsetWords() const;
  // The font the text is drawn and measured with: the substitute for wide texts. One use, which the
  // caller releases; null without a file.
  DgnFont* GetTextFont() const;
  // The text as fonts and outputs read it: 8-bit characters that begin like a wide marker get the
  // 8-bit marker in front (in `holder`), so no reader takes them for UTF-16.
  const uint8_t* ReadableText(std::vector<uint8_t>* holder);

 protected:
  static constexpr bool kIs3D = std::is_same_v<Params, DgnTextParams3D>;
  static constexpr uint32_t kFixedBytes = kIs3D ? 98 : 66;
  void CopyTextInto(DgnTextElement* copy, DgnFile* target, uint32_t flags);
  void FindStyle();
  void DumpFontLine(const DgnLineWriter& write);
  // The record gave the text's width (its size was not made from the multipliers).
  bool HasRecordWidth() const;
  // The block with its length multiplier scaled so that a glyph font standing in for the text's
  // TrueType face draws it as wide as the record says the face did; false when none stands in.
  bool FitToFace(const uint8_t* text, Params* fitted);
  // Bytes the text takes in the record: the string's, and the 0xFF 0xFE 0x01 0x00 marker of an 8-bit
  // text read with one, which is written back.
  uint32_t StoredTextLength() const;
  void AssignRecordText(const uint8_t* bytes, uint32_t length);

  Params params_{};
  DgnString text_;
  DgnByteBuffer descriptors_;
  DgnRangeBlock cached_range_{};
  bool narrow_marker_ = false;
  // The width and height a record stored, and what the read made of them: a text not measured or
  // changed since writes back what it read.
  double record_width_ = 0, record_height_ = 0, read_width_ = -1, read_height_ = -1;
  // The bytes between the descriptors and the linkages as read (writers do not always zero them),
  // written back while the layout is the same.
  std::vector<uint8_t> padding_;
};

class DgnText2D : public DgnTextElement<DgnTextParams2D> {
 public:
  using DgnTextElement::DgnTextElement;
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
};

class DgnText3D : public DgnTextElement<DgnTextParams3D> {
 public:
  using DgnTextElement::DgnTextElement;
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
};

// The fields of a text node after its component count.
template <typename Rotation, typename Point>
struct DgnTextNodeFields {
  uint32_t node_number = 1;
  int32_t font = 3;
  uint16_t max_length = 255;
  uint16_t justification = 2;
  double line_spacing = 5000.0;
  double length_multiplier = 416666.0, height_multiplier = 416666.0;
  Rotation rotation{};
  Point origin{};
};
using DgnTextNodeFields2D = DgnTextNodeFields<double, DgnPoint2>;
using DgnTextNodeFields3D = DgnTextNodeFields<DgnQuaternion, DgnPoint3>;

template <typename Fields>
class DgnTextNodeElement : public DgnGraphicElement {
 public:
  explicit DgnTextNodeElement(DgnFile* file);
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  void Prepare() override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Dump(const DgnLineWriter& write) override;
  void Draw(void* context, DgnGeometryOutput* output) override;
  bool Transform(const DgnMatrix* m) override;
  bool GetKeyPoint(void*, void*, void*) override { return false; }
  // The components' range, or the origin widened by 5 percent of each coordinate without any; kept
  // as the cached range.
  void GetDrawnRange(DgnRangeBlock* out) override;
  const Fields* GetGeometry() const { return &fields_; }
  Fields* GetFields() { return &fields_; }
  // The components grouped under the node, else the count its record announced.
  uint32_t GetComponentCount() const;
  const DgnRangeBlock& GetCachedRange() const { return cached_range_; }

 protected:
  static constexpr bool kIs3D = std::is_same_v<Fields, DgnTextNodeFields3D>;
  static constexpr uint32_t kLinkageOffsetWords = kIs3D ? 100 : 84;
  void CopyNodeInto(DgnTextNodeElement* copy, DgnFile* target, uint32_t flags);

  Fields fields_{};
  uint32_t component_count_ = 0;
  DgnRangeBlock cached_range_{};
};

class DgnTextNode2D : public DgnTextNodeElement<DgnTextNodeFields2D> {
 public:
  using DgnTextNodeElement::DgnTextNodeElement;
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
};

class DgnTextNode3D : public DgnTextNodeElement<DgnTextNodeFields3D> {
 public:
  using DgnTextNodeElement::DgnTextNodeElement;
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
};

}  // namespace dgn
