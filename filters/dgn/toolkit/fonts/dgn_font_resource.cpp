#include "fonts/dgn_font_resource.h"

#include <cstring>
#include <new>

#include "core/dgn_entry_points.h"
#include "kernel/little_endian.h"

namespace dgn {
namespace le = lumen::little_endian;

namespace {

constexpr uint32_t kTagLibrary = 0x66744C42, kTagNames = 0x66744E4D, kTagHeaders = 0x66744844,
                   kTagCharacters = 0x66744348, kTagVectorOffsets = 0x6674564F, kTagVectors = 0x66745643;
constexpr uint32_t kDirectoryEntryBytes = 24, kIndexRecordBytes = 32;

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<DgnFontResource> DgnFontResource::FromBytes(std::vector<uint8_t> image) {
  auto resource = std::make_shared<DgnFontResource>();
  resource->image_ = std::move(image);
  if (!resource->Load()) return nullptr;
  return resource;
}

std::shared_ptr<DgnFontResource> DgnFontResource::FromFile(const char16_t* path) {
  std::vector<uint8_t> bytes;
  if (!dgn_read_whole_file_wide(path, &bytes)) return nullptr;
  if (!bytes.empty()) bytes.pop_back();  // the reader's terminating 0
  return FromBytes(std::move(bytes));
}

bool DgnFontResource::Load() {
  if (image_.size() < 88) return false;
  version_ = le::U32(image_.data() + 84);
  if (version_ != 1 && version_ != 10) return false;
  if (!ReadDirectory() || !ReadLibrary() || !ReadNames()) return false;
  for (DgnFontResourceEntry& e : entries_) {
    const DgnResourceBytes header = Resource(kTagHeaders, static_cast<uint32_t>(e.resource_id));
    if (header.size < sizeof e.header) return false;
    std::memcpy(e.header, header.data, sizeof e.header);
    e.characters = Resource(kTagCharacters, static_cast<uint32_t>(e.resource_id));
    e.vector_offsets = Resource(kTagVectorOffsets, static_cast<uint32_t>(e.resource_id));
    e.vectors = Resource(kTagVectors, static_cast<uint32_t>(e.resource_id));
  }
  return true;
}

bool DgnFontResource::ReadDirectory() {
  const uint64_t at = le::U32(image_.data() + 76), count = le::U32(image_.data() + 80);
  if (at > image_.size() || count > (image_.size() - at) / kDirectoryEntryBytes) return false;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* entry = image_.data() + at + i * kDirectoryEntryBytes;
    TypeIndex index{le::U32(entry + 12), le::U32(entry + 8)};
    if (index.offset > image_.size() || index.count > (image_.size() - index.offset) / kIndexRecordBytes) continue;
    types_.emplace_back(le::U32(entry + 4), index);
  }
  return true;
}

DgnResourceBytes DgnFontResource::Resource(uint32_t tag, uint32_t id) const {
  for (const auto& [type, index] : types_) {
    if (type != tag || id >= index.count) continue;
    const uint32_t at = le::U32(image_.data() + index.offset + id * kIndexRecordBytes + 8);
    if (at >= image_.size()) return {};
    return {image_.data() + at, static_cast<uint32_t>(image_.size() - at)};
  }
  return {};
}

template <typename Visit>
bool DgnFontResource::WalkNameRecords(const DgnResourceBytes& bytes, Visit visit) const {
  if (bytes.size < 8) return false;
  const uint32_t count = le::U32(bytes.data + 4);
  uint64_t at = 8;
  for (uint32_t i = 0; i < count; ++i) {
    if (at + 20 > bytes.size) return false;
    const uint8_t* record = bytes.data + at;
    const uint32_t length = le::U32(record + 16);
    if (length > bytes.size - at - 20) return false;
    const auto* name = reinterpret_cast<const char*>(record + 20);
    visit(le::U32(record + 8), std::string(name, strnlen(name, length)));
    uint64_t stored = length;
    if (version_ == 10) stored = (stored + 3) & ~uint64_t{3};
    at += 20 + stored;
  }
  return true;
}

bool DgnFontResource::ReadLibrary() {
  return WalkNameRecords(Resource(kTagLibrary, 0), [&](uint32_t number, std::string name) {
    DgnFontResourceEntry entry;
    entry.number = static_cast<int32_t>(number);
    entry.name = std::move(name);
    entries_.push_back(std::move(entry));
  });
}

bool DgnFontResource::ReadNames() {
  size_t matched = 0;
  const bool read = WalkNameRecords(Resource(kTagNames, 0), [&](uint32_t id, const std::string& name) {
    for (DgnFontResourceEntry& e : entries_) {
      if (e.resource_id >= 0 || !SameNoCase(e.name, name)) continue;
      e.resource_id = static_cast<int32_t>(id);
      ++matched;
      break;
    }
  });
  return read && matched == entries_.size();
}

const DgnFontResourceEntry* DgnFontResource::FindNumber(int32_t number) const {
  for (const DgnFontResourceEntry& e : entries_)
    if (e.number == number) return &e;
  return nullptr;
}

int32_t DgnFontResource::FindName(const char* name) const {
  for (const DgnFontResourceEntry& e : entries_)
    if (name && e.name == name) return e.number;
  return 0;
}

// Fonts.

DgnRscFont::DgnRscFont(std::shared_ptr<const DgnFontResource> resource, const DgnFontResourceEntry* entry)
    : resource_(std::move(resource)), entry_(entry) {
  const uint8_t* h = entry_->header;
  cell_height_ = le::U16(h + 54) ? le::U16(h + 54) : le::U16(h + 50);
  default_width_ = le::U16(h + 56) ? le::U16(h + 56) : le::U16(h + 52);
  vertical_cell_ = le::U16(h + 52);
  characters_ = le::U16(h + 32);
  if (characters_ > entry_->characters.size / 20) characters_ = entry_->characters.size / 20;
}

int32_t DgnRscFont::FindCharacter(uint32_t code) const {
  for (uint32_t i = 0; i < characters_; ++i)
    if (le::U16(entry_->characters.data + 20 * i) == code) return static_cast<int32_t>(i);
  return -1;
}

int32_t DgnRscFont::GlyphWidth(uint32_t code) {
  const int32_t i = FindCharacter(code);
  return i < 0 ? default_width_ : le::U16(entry_->characters.data + 20 * i + 2);
}

// Elements of kind 1 are polylines, of kinds 2 to 5 filled outlines, bracketed once per glyph.
void DgnRscFont::DrawElements(const uint8_t* words, uint32_t size) {
  bool filled = false;
  uint32_t at = 0;
  while (at + 2 <= size) {
    const uint16_t kind = le::U16(words + at);
    at += 2;
    if (kind == 0) continue;
    if (at + 2 > size) break;
    const uint32_t n = le::U16(words + at);
    at += 2;
    if (n > kMaxGlyphPoints || n * 4u > size - at) break;  // a damaged glyph ends here
    for (uint32_t i = 0; i < n; ++i, at += 4) {
      const double px = static_cast<int16_t>(le::U16(words + at)), py = static_cast<int16_t>(le::U16(words + at + 2));
      points_[i] = {px * x_scale_ + pen_x_, py * y_scale_ + pen_y_};
    }
    if (kind >= 2 && kind <= 5 && !filled) {
      output_->BeginComplex(nullptr);
      filled = true;
    }
    Polyline(n, points_);
  }
  if (filled) output_->EndComplex(nullptr);
}

void DgnRscFont::DrawGlyph(uint32_t code) {
  const int32_t i = FindCharacter(code);
  const double width = GlyphWidth(code) * x_scale_;
  if (i < 0) {
    pen_x_ += default_width_ * x_scale_;
    return;
  }
  const double centring = vertical_ ? (vertical_cell_ - GlyphWidth(code)) / 2.0 * x_scale_ : 0;
  pen_x_ += centring;
  const DgnResourceBytes& offsets = entry_->vector_offsets;
  if (static_cast<uint64_t>(i) * 8 + 8 <= offsets.size) {
    const uint32_t at = le::U32(offsets.data + 8 * i), size = le::U32(offsets.data + 8 * i + 4);
    const DgnResourceBytes& vectors = entry_->vectors;
    if (at <= vectors.size && size <= vectors.size - at && size >= 12) DrawElements(vectors.data + at + 12, size - 12);
  }
  if (vertical_) {
    pen_x_ -= centring;
    pen_y_ -= line_advance_ + style_spacing_;
    return;
  }
  pen_x_ += style_spacing_ + width;
}

}  // namespace dgn
