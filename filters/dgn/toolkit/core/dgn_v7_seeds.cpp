// The V8 structures of a file read from a V7 design file: its header, "Dgn~S" and "Dgn~Mf" buffers
// and model 0, made from built-in seeds so that the file saves as a V8 design file.
#include <cstring>
#include <memory>
#include <vector>

#include "core/dgn_byte_buffer.h"
#include "core/dgn_file.h"
#include "elements/dgn_attributes.h"
#include "elements/dgn_model_header.h"
#include "kernel/little_endian.h"
#include "storage/cfb.h"

namespace dgn {
namespace {

namespace le = lumen::little_endian;

constexpr int32_t kHeaderSeedBytes = 1596;
constexpr int32_t kSBytes = 208;
constexpr int32_t kMfSeedBytes = 276;
constexpr uint32_t kModelRecordWords = 288;

std::unique_ptr<DgnByteBuffer> ZeroBuffer(int32_t bytes) {
  auto buffer = std::make_unique<DgnByteBuffer>(bytes);
  if (!buffer->IsValid() || buffer->Extend(bytes) != bytes) return nullptr;
  std::memset(buffer->GetData(), 0, static_cast<size_t>(bytes));
  return buffer;
}

std::unique_ptr<DgnByteBuffer> HeaderSeed(bool is_3d) {
  auto header = ZeroBuffer(kHeaderSeedBytes);
  if (!header) return nullptr;
  uint8_t* h = header->GetData();
  le::PutU16(h, 1);
  le::PutU16(h + 2, 4);
  le::PutU32(h + 292, is_3d ? 1 : 0);
  le::PutU32(h + 296, 8);
  le::PutU32(h + 300, 5);
  le::PutU32(h + 304, 2);
  le::PutU64(h + 316, is_3d ? 152 : 95);
  le::PutU32(h + 332, is_3d ? 3 : 1);
  return header;
}

// The model seed: 4096 bytes kept before the model header record, whose unit fields take the V7
// file's units: one internal unit per storage unit, `sub` sub units per master unit and `uor`
// internal units per master unit.
std::unique_ptr<DgnByteBuffer> ModelSeed(bool is_3d, double sub, double uor, DgnPoint3 origin) {
  auto model = ZeroBuffer(static_cast<int32_t>(kModelRecordOffset + kModelRecordWords * 2 + 4));
  if (!model) return nullptr;
  uint8_t* m = model->GetData();
  le::PutU32(m, 1);
  uint8_t* r = m + kModelRecordOffset;
  le::PutU16(r + 4, 66);
  le::PutU16(r + 6, 0x0080);
  le::PutU32(r + 8, kModelRecordWords);
  le::PutU32(r + 12, DgnModelHeader::kLinkageOffset);
  le::PutU32(r + 16, 32);
  le::PutU32(r + 72, is_3d ? 1 : 0);
  for (uint32_t ratio : {84u, 92u, 108u, 236u, 244u}) le::PutF64(r + ratio, 1.0);
  le::PutF64(r + 100, sub);
  le::PutF64(r + 228, uor);
  le::PutF64(r + 116, origin.x);
  le::PutF64(r + 124, origin.y);
  le::PutF64(r + 132, origin.z);
  return model;
}

void AddText(DgnAttributeList* list, uint32_t key, const char* text, size_t limit) {
  const size_t length = strnlen(text, limit);
  if (list && length) list->CreateString(key, reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(length));
}

// The thumbnail of the summary: a clipboard value holding an empty 8-bit device-independent bitmap
// (no pixels, a palette of 256 black entries).
std::vector<uint8_t> EmptyThumbnail() {
  constexpr uint32_t kPaletteEntries = 256;
  std::vector<uint8_t> value(8 + 40 + 4 * kPaletteEntries, 0);
  le::PutU32(value.data(), 0xFFFFFFFF);  // a clipboard format given by number
  le::PutU32(value.data() + 4, 8);       // the device-independent bitmap format
  uint8_t* info = value.data() + 8;
  le::PutU32(info, 40);
  le::PutU16(info + 12, 1);  // planes
  le::PutU16(info + 14, 8);  // bits per pixel
  le::PutU32(info + 32, kPaletteEntries);
  return value;
}

}  // namespace

bool DgnFile::WriteV7Summary(CfbStorageStack* stack) {
  CfbPropertySet* set = nullptr;
  if (cfb_property_set_new(CFB_PROPSET_SUMMARY, &set) != CFB_OK) return false;
  const int32_t now = static_cast<int32_t>(ClockSeconds());
  const std::vector<uint8_t> thumbnail = EmptyThumbnail();
  bool ok = cfb_property_set_add_string(set, 4, "Lumen") == CFB_OK &&
            cfb_property_set_add_string(set, 8, "Lumen") == CFB_OK &&
            cfb_property_set_add_string(set, 18, "Lumen DGN toolkit") == CFB_OK &&
            cfb_property_set_add_time(set, 12, now) == CFB_OK && cfb_property_set_add_time(set, 13, now) == CFB_OK &&
            cfb_property_set_add_clipboard(set, 17, thumbnail.data(), static_cast<uint32_t>(thumbnail.size())) == CFB_OK;
  ok = ok && stack->CreateStreamA("\005SummaryInformation") &&
       cfb_write_property_set(set, stack->GetCurrentStream()) == CFB_OK;
  ok = stack->CloseStream() && ok;
  cfb_property_set_free(&set);
  return ok;
}

void DgnFile::SeedV7(bool is_3d) {
  header_ = HeaderSeed(is_3d);
  s_ = std::make_unique<DgnByteBuffer>(kSBytes);
  if (s_->IsValid() && s_->Extend(kSBytes) == kSBytes) std::memset(s_->GetData(), 0xFF, kSBytes);
  mf_ = ZeroBuffer(kMfSeedBytes);
  if (mf_) le::PutU32(mf_->GetData(), 0x110);
  if (GetModelHeader(0)) return;
  std::unique_ptr<DgnByteBuffer> model = ModelSeed(is_3d, unit_b_, double(unit_c_) * unit_b_, default_origin_);
  if (!model) return;
  const int32_t saved_model = current_model_;
  current_model_ = 0;
  DgnElement* element = NewElement(model->GetData() + kModelRecordOffset,
                                   static_cast<uint32_t>(model->GetLength()) - kModelRecordOffset, false);
  current_model_ = saved_model;
  auto* header = dynamic_cast<DgnModelHeader*>(element);
  if (!header) return;
  DgnAttributeList* attributes = header->GetAttributes();
  AddText(attributes, 1, "Default", 8);
  AddText(attributes, 2, "Default", 8);
  AddText(attributes, 19, master_label_, sizeof master_label_);
  AddText(attributes, 20, sub_label_, sizeof sub_label_);
  SetModelHeader(0, header);
  model_buffers_[0] = std::move(model);
}

}  // namespace dgn
