// The font resource (an RSC file of fonts) held whole in memory: its font library, and per font the
// 96-byte header and where its character table, vector offsets and vector data lie in the image.
// Every offset, count and length is bounded by the image; a file that does not hold together is
// not loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fonts/dgn_font.h"

namespace dgn {

// A range of the resource image.
struct DgnResourceBytes {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

struct DgnFontResourceEntry {
  int32_t number = 0;
  int32_t resource_id = -1;
  std::string name;
  uint8_t header[96] = {};
  DgnResourceBytes characters, vector_offsets, vectors;
};

class DgnFontResource {
 public:
  // Null when the bytes are no font resource of version 1 or 10, or their names do not all match.
  static std::shared_ptr<DgnFontResource> FromBytes(std::vector<uint8_t> image);
  static std::shared_ptr<DgnFontResource> FromFile(const char16_t* path);

  uint32_t GetVersion() const { return version_; }
  const std::vector<DgnFontResourceEntry>& GetEntries() const { return entries_; }
  const DgnFontResourceEntry* FindNumber(int32_t number) const;
  // The number of the first font whose name equals `name` exactly, or 0.
  int32_t FindName(const char* name) const;

 private:
  struct TypeIndex {
    uint32_t offset = 0, count = 0;
  };
  bool Load();
  bool ReadDirectory();
  // Resource `id` of a type, up to the end of the image; empty when the type lacks it.
  DgnResourceBytes Resource(uint32_t tag, uint32_t id) const;
  bool ReadLibrary();
  bool ReadNames();
  // Walks the name records of a library or names resource: (value at +8, name).
  template <typename Visit>
  bool WalkNameRecords(const DgnResourceBytes& bytes, Visit visit) const;

  std::vector<uint8_t> image_;
  uint32_t version_ = 0;
  std::vector<std::pair<uint32_t, TypeIndex>> types_;
  std::vector<DgnFontResourceEntry> entries_;
};

// One font of the resource; it keeps the resource alive.
class DgnRscFont : public DgnGlyphFont {
 public:
  DgnRscFont(std::shared_ptr<const DgnFontResource> resource, const DgnFontResourceEntry* entry);
  void DrawGlyph(uint32_t code) override;
  int32_t GlyphWidth(uint32_t code) override;

  // Points one glyph element may have: the 6144-byte work buffer of 16-byte points.
  static constexpr uint32_t kMaxGlyphPoints = 6144 / sizeof(DgnPoint2);

 protected:
  double CellHeight() const override { return cell_height_; }

 private:
  // The character table index of a code, or -1.
  int32_t FindCharacter(uint32_t code) const;
  void DrawElements(const uint8_t* words, uint32_t size);

  std::shared_ptr<const DgnFontResource> resource_;
  const DgnFontResourceEntry* entry_;
  uint16_t cell_height_ = 0, default_width_ = 0, vertical_cell_ = 0;
  uint32_t characters_ = 0;
  DgnPoint2 points_[kMaxGlyphPoints];
};

}  // namespace dgn
