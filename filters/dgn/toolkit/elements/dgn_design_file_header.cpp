#include "elements/dgn_design_file_header.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/dgn_file.h"
#include "core/dgn_v7_values.h"
#include "elements/dgn_level_mask.h"
#include "elements/dgn_views.h"
#include "geometry/dgn_colors.h"
#include "kernel/little_endian.h"

namespace dgn {
namespace le = lumen::little_endian;

namespace {
constexpr uint32_t kActiveModelAt = 560;
constexpr uint32_t kMatrix34At = 4912, kMatrix33At = 5280;
constexpr uint32_t kColorTableBytes = 768;

// Image offset of a body offset: the image has two 4-byte gaps the record lacks.
uint32_t ImageOffset(uint32_t body) { return body < 6604 ? body : body < 6624 ? body + 4 : body + 8; }

// Column-by-column in the body, row by row in the image: image value r x columns + c is body value
// c x 3 + r.
template <typename Copy>
void ForEachMatrixValue(uint32_t columns, Copy copy) {
  for (uint32_t r = 0; r < 3; ++r)
    for (uint32_t c = 0; c < columns; ++c) copy(r * columns + c, c * 3 + r);
}
}  // namespace

DgnDesignFileHeader::DgnDesignFileHeader(DgnFile* file) : DgnElement(file) {
  type_ = kTypeDesignFileHeader;
  flags_ = kFlagNonModel;
}

int32_t DgnDesignFileHeader::GetActiveModel() const {
  return static_cast<int32_t>(le::U32(image_.data() + kActiveModelAt));
}

bool DgnDesignFileHeader::ReadV8(DgnRecordReader& record) {
  if (!DgnElement::ReadV8(record)) return false;
  const uint32_t end = LinkageAreaStart();
  byte_count_ = end > kCommonHeaderBytes ? end - kCommonHeaderBytes : 0;
  if (file_ && !file_->GetDesignFileHeader()) file_->RegisterDesignFileHeader(this);
  const uint32_t held = std::min(byte_count_, kBodyBytes);
  const uint8_t* body = record.Bytes(held);
  if (!body) return false;
  image_.fill(0);
  for (uint32_t i = 0; i < held; ++i) image_[ImageOffset(i)] = body[i];
  const struct {
    uint32_t at, columns;
  } matrices[] = {{kMatrix34At, 4}, {kMatrix33At, 3}};
  for (const auto& m : matrices) {
    if (m.at + m.columns * 24 > held) continue;
    ForEachMatrixValue(m.columns, [&](uint32_t image_value, uint32_t body_value) {
      std::memcpy(image_.data() + m.at + 8 * image_value, body + m.at + 8 * body_value, 8);
    });
  }
  if (byte_count_ > kBodyBytes) {
    const uint8_t* rest = record.Bytes(byte_count_ - kBodyBytes);
    if (rest) extra_.assign(rest, rest + (byte_count_ - kBodyBytes));
  }
  return true;
}

bool DgnDesignFileHeader::ReadV7(DgnRecordReader& record) {
  if (!DgnElement::ReadV7(record)) return false;
  const uint8_t* e = record.GetData();
  const uint32_t length = std::min<uint32_t>(record.GetLength(), uint32_t{le::U16(e + 2)} * 2 + 4);
  const uint32_t kept = length >= 32 ? length - 32 : 0;  // the word count x 2 - 28 bytes
  v7_bytes_ = std::make_unique<DgnByteBuffer>(64);
  v7_bytes_->Append(e, static_cast<int32_t>(kept));
  image_.fill(0);
  byte_count_ = 0;
  if ((e[0] & 0x3F) != 8) return true;
  if (length >= 46 + 9 * 118) BuildV7Views(e + 46);
  if (file_ && length >= 1120) {
    const uint8_t* cursor = e + 1108;
    const int32_t a = dgn_v7_int32(&cursor), b = dgn_v7_int32(&cursor), c = dgn_v7_int32(&cursor);
    file_->SetUnitValues(a, b, c);
  }
  if (file_ && length >= 1124) file_->SetUnitLabels(reinterpret_cast<const char*>(e + 1120),
                                                    reinterpret_cast<const char*>(e + 1122));
  if (file_ && length >= 1264) {
    const uint8_t* cursor = e + 1240;
    const double x = dgn_v7_double(&cursor), y = dgn_v7_double(&cursor), z = dgn_v7_double(&cursor);
    file_->SetDefaultOrigin({x, y, z});
  }
  if (file_ && !file_->GetDesignFileHeader()) file_->RegisterDesignFileHeader(this);
  return true;
}

void DgnDesignFileHeader::BuildV7Views(const uint8_t* block) {
  if (!file_ || !block) return;
  auto* group = new (std::nothrow) DgnViewGroup(file_);
  if (!group) return;
  group->SetId(0);
  const bool is_3d = file_->IsModel3D(model_index_);
  for (uint16_t i = 0; i < 9; ++i) {
    const uint8_t* cursor = block + i * 118;
    auto* view = new (std::nothrow) DgnView(file_);
    if (!view) return;
    view->SetId(0);
    group->AddChild(view);
    group->SetU32At(36, i + 1u);
    group->SetChildCount(i + 1);
    const uint16_t flags = dgn_v7_uint16(&cursor);
    view->SetU32At(252, (0x0381B8DCu & 0xFFFF0000u) | flags);
    view->SetU32At(256, 0);
    view->SetU32At(260, 0);
    DgnLevelMask* mask = dgn_new_level_mask(file_, 0, i, 64, cursor);
    cursor += 8;
    if (mask) {
      mask->SetId(0);
      view->AddChild(mask);
    }
    view->SetU32At(36, mask ? 1 : 0);  // the stored component counts agree with the children
    view->SetChildCount(mask ? 1 : 0);
    for (uint32_t at : {148u, 156u, 164u, 172u, 180u, 188u}) view->SetF64At(at, dgn_v7_int32(&cursor));
    double values[9];
    for (double& v : values) v = dgn_v7_double(&cursor);
    static const int kFlat[9] = {0, 1, 3, 4, 2, 5, 6, 7, 8};
    for (int k = 0; k < 9; ++k) view->SetF64At(44 + 8 * (is_3d ? k : kFlat[k]), values[k]);
    view->SetU16At(268, i);
    view->SetU16At(266, 1);
    view->SetU32At(272, 0);
    const double factor = dgn_v7_double(&cursor);
    const int32_t depth = dgn_v7_int32(&cursor);
    view->SetU32At(280, static_cast<uint32_t>(depth));
    view->SetF64At(284, factor);
  }
}

void DgnDesignFileHeader::Prepare() {
  if (v7_bytes_) linkage_offset_ = (static_cast<uint32_t>(v7_bytes_->GetLength()) + 33) / 2;
  DgnElement::Prepare();
}

bool DgnDesignFileHeader::WriteV8(DgnRecordWriter& out) {
  if (byte_count_ == 0) return false;
  linkage_offset_ = (kCommonHeaderBytes + kBodyBytes + static_cast<uint32_t>(extra_.size()) - 4 + 1) / 2;
  WriteCommonHeader(out);
  std::array<uint8_t, kBodyBytes> body;
  for (uint32_t i = 0; i < kBodyBytes; ++i) body[i] = image_[ImageOffset(i)];
  for (uint32_t at : {kMatrix34At, kMatrix33At}) {
    ForEachMatrixValue(at == kMatrix34At ? 4 : 3, [&](uint32_t image_value, uint32_t body_value) {
      std::memcpy(body.data() + at + 8 * body_value, image_.data() + at + 8 * image_value, 8);
    });
  }
  out.Bytes(body.data(), kBodyBytes);
  out.Bytes(extra_.data(), static_cast<uint32_t>(extra_.size()));
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

DgnElement* DgnDesignFileHeader::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnDesignFileHeader>(target);
  if (!copy) return nullptr;
  copy->flag_ = flag_;
  copy->image_ = image_;
  copy->byte_count_ = byte_count_;
  copy->extra_ = extra_;
  if (v7_bytes_) copy->v7_bytes_.reset(v7_bytes_->Clone());
  CopyInto(copy, target, flags);
  if (copy->file_ && !copy->file_->GetDesignFileHeader()) copy->file_->RegisterDesignFileHeader(copy);
  return copy;
}

void DgnDesignFileHeader::Dump(const DgnLineWriter& write) {
  write("DGN File Header (TCB)");
  DumpCommon(write);
  write(nullptr);
}

// Group data.

DgnGroupData::DgnGroupData(DgnFile* file) : DgnBodyElement(file, kTypeGroupData, 0) {}

bool DgnGroupData::ReadV7(DgnRecordReader& record) {
  if (!DgnElement::ReadV7(record)) return false;
  const uint32_t end = std::min<uint32_t>(record.GetLength(), uint32_t{le::U16(record.GetData() + 2)} * 2 + 4);
  const uint8_t* bytes = end > 28 ? record.Bytes(end - 28) : nullptr;
  body_.assign(bytes, bytes ? bytes + (end - 28) : nullptr);
  v7_ = true;
  RegisterColorTable();
  SetSizesFromBody();
  return true;
}

bool DgnGroupData::WriteV8(DgnRecordWriter& out) {
  constexpr size_t kV7DisplayWords = 8;
  if (v7_) {
    body_.erase(body_.begin(), body_.begin() + static_cast<std::ptrdiff_t>(std::min(kV7DisplayWords, body_.size())));
    v7_ = false;
  }
  return DgnBodyElement::WriteV8(out);
}

const uint8_t* DgnGroupData::GetColorTable() const {
  const uint32_t at = v7_ ? 10 : 2;
  return level_ == 1 && GetBodySize() >= at + kColorTableBytes ? body_.data() + at : nullptr;
}

void DgnGroupData::RegisterColorTable() {
  if (file_ && GetColorTable() && !file_->GetColorTable()) file_->RegisterColorTable(this);
}

void DgnGroupData::Prepare() {
  RegisterColorTable();
  DgnBodyElement::Prepare();
}

DgnElement* DgnGroupData::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnGroupData>(target);
  if (!copy) return nullptr;
  copy->v7_ = v7_;
  CopyBodyInto(copy, target, flags);
  return copy;
}

void DgnGroupData::Dump(const DgnLineWriter& write) {
  WriteLine(write, "Group Data Block - level: %i", static_cast<int>(level_));
  if (const uint8_t* table = GetColorTable()) {
    write("  User Palette:");
    dgn_dump_color_table(table, write);
  }
  write(nullptr);
}

}  // namespace dgn
