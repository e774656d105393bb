#include "elements/dgn_mesh_elements.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/dgn_file.h"
#include "core/dgn_id_index.h"
#include "core/dgn_record_io.h"
#include "elements/dgn_attributes.h"
#include "kernel/little_endian.h"

namespace dgn {
namespace {

namespace le = lumen::little_endian;

constexpr uint32_t kMatrixHeaderLinkageOffset = 64, kMeshHeaderLinkageOffset = 56;


const char* MeshKindName(uint32_t kind) {
  static const char* const kNames[] = {"INDEXED", "POINTS", "TRIANGLES", "QUADS", "TGRID", "QGRID"};
  return kind >= 2 && kind <= 6 ? kNames[kind - 1] : kNames[0];
}

}  // namespace

// Matrix headers.

DgnMatrixHeader::DgnMatrixHeader(DgnFile* file) : DgnElement(file) {
  type_ = kTypeMatrixHeader;
  flags_ |= kFlagComplexHeader;
  list_ = kListGraphic;
}

int32_t DgnMatrixHeader::Field(uint32_t offset) const {
  return static_cast<int32_t>(le::U32(body_.data() + offset - kCommonHeaderBytes));
}

DgnElement* DgnMatrixHeader::FirstComponent() const {
  DgnNode* next = GetEndMarker() ? GetNext() : nullptr;
  return next && next != GetEndMarker() && next->GetNodeKind() == kElementNode ? static_cast<DgnElement*>(next) : nullptr;
}

DgnElement* DgnMatrixHeader::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnMatrixHeader>(target);
  if (!copy) return nullptr;
  copy->body_ = body_;
  CopyInto(copy, target, flags);
  return copy;
}

bool DgnMatrixHeader::ReadV8(DgnRecordReader& record) {
  if (!DgnElement::ReadV8(record) || LinkageAreaStart() < kCommonHeaderBytes + kBodyBytes) return false;
  const uint8_t* body = record.Bytes(kBodyBytes);
  if (!body) return false;
  std::memcpy(body_.data(), body, kBodyBytes);
  SetChildCount(static_cast<int32_t>(std::min<uint32_t>(le::U32(body), 0x7FFFFFFF)));
  return true;
}

void DgnMatrixHeader::Prepare() {
  linkage_offset_ = kMatrixHeaderLinkageOffset;
  size_ = linkage_offset_ + dgn_linkage_words(attributes_);
  DgnElement::Prepare();
}

bool DgnMatrixHeader::WriteV8(DgnRecordWriter& out) {
  linkage_offset_ = kMatrixHeaderLinkageOffset;
  WriteCommonHeader(out);
  out.Bytes(body_.data(), kBodyBytes);
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

void DgnMatrixHeader::Dump(const DgnLineWriter& write) {
  write("Matrix Header");
  DumpCommon(write);
  WriteLine(write, "numPerStruct %i, numPerRow %i, tag %i, ixtype %i, ixby %i", GetPerStruct(), GetPerRow(), GetTag(),
            GetIndexType(), GetIndexBy());
  write(nullptr);
}

// Matrix data.

DgnMatrixData::DgnMatrixData(DgnFile* file, uint16_t type) : DgnElement(file) {
  type_ = type;
  list_ = kListGraphic;
}

int32_t DgnMatrixData::Field(uint32_t offset) const {
  return static_cast<int32_t>(le::U32(fields_.data() + offset - kCommonHeaderBytes));
}

DgnElement* DgnMatrixData::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = new (std::nothrow) DgnMatrixData(target ? target : file_, type_);
  if (!copy) return nullptr;
  copy->fields_ = fields_;
  copy->integers_ = integers_;
  copy->doubles_ = doubles_;
  copy->tail_ = tail_;
  CopyInto(copy, target, flags);
  return copy;
}

bool DgnMatrixData::ReadV8(DgnRecordReader& record) {
  if (!DgnElement::ReadV8(record)) return false;
  const uint8_t* fields = record.Bytes(kFieldBytes);
  if (!fields) return false;
  std::memcpy(fields_.data(), fields, kFieldBytes);
  // The values fill the record up to its linkages: (2 A - 120) bytes.
  const int64_t bytes = int64_t{linkage_offset_} * 2 - 120;
  const uint32_t count = bytes > 0 ? static_cast<uint32_t>(bytes / ValueBytes()) : 0;
  if (!record.Has(uint64_t(count) * ValueBytes())) return false;
  if (IsDouble()) {
    doubles_.resize(count);
    for (double& v : doubles_) v = record.F64();
  } else {
    integers_.resize(count);
    for (int32_t& v : integers_) v = record.I32();
  }
  // Bytes short of a whole value before the linkages stay, to be written back.
  const uint32_t rest = bytes > 0 ? static_cast<uint32_t>(bytes % ValueBytes()) : 0;
  const uint8_t* tail = record.Bytes(rest);
  tail_.assign(tail, tail ? tail + rest : tail);
  return record.IsOk();
}

void DgnMatrixData::Prepare() {
  const size_t count = IsDouble() ? doubles_.size() : integers_.size();
  linkage_offset_ = static_cast<uint32_t>((count * ValueBytes() + tail_.size() + 121) / 2);
  size_ = linkage_offset_ + dgn_linkage_words(attributes_);
  DgnElement::Prepare();
}

bool DgnMatrixData::WriteV8(DgnRecordWriter& out) {
  const size_t count = IsDouble() ? doubles_.size() : integers_.size();
  linkage_offset_ = static_cast<uint32_t>((count * ValueBytes() + tail_.size() + 121) / 2);
  WriteCommonHeader(out);
  out.Bytes(fields_.data(), kFieldBytes);
  for (double v : doubles_) out.F64(v);
  for (int32_t v : integers_) out.U32(static_cast<uint32_t>(v));
  out.Bytes(tail_.data(), static_cast<uint32_t>(tail_.size()));
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

void DgnMatrixData::Dump(const DgnLineWriter& write) {
  const uint32_t f = GetFormat();
  write(IsDouble() ? "Matrix Double Data" : "Matrix Integer Data");
  DumpCommon(write);
  if (IsDouble()) {
    WriteLine(write, "alloc:%i, used:%i, coord type:%i, dimension:%i, normalized:%i", GetAlloc(), GetUsed(),
              static_cast<int>(f & 0xF), static_cast<int>((f >> 4) & 0xF), static_cast<int>((f >> 8) & 1));
  } else {
    WriteLine(write, "alloc:%i, used:%i, blocking:%i, base:%i, pad:%i, fSigned:%i", GetAlloc(), GetUsed(),
              static_cast<int>(f & 0xF), GetBase(), GetPad(), static_cast<int>((f >> 12) & 1));
  }
  write(nullptr);
}

// The mesh drawer.

int32_t DgnMeshMatrixDrawer::Draw(DgnGeometryOutput* output, int32_t) {
  if (kind_ != 1 && kind_ != 6) return kind_ - 6;
  if (output) kind_ == 1 ? DrawIndexed(output) : DrawGrid(output);
  return 0;
}

void DgnMeshMatrixDrawer::DrawGrid(DgnGeometryOutput* output) const {
  for (const DgnMatrixHeader* h : headers_) {
    const auto* data = dynamic_cast<const DgnMatrixData*>(h->FirstComponent());
    const int32_t k = h->GetPerStruct(), row = h->GetPerRow();
    if (!data || !data->IsDouble() || (k != 2 && k != 3) || row < 2) continue;
    const std::vector<double>& v = data->GetDoubles();
    // Only points the matrix holds are drawn: a cell needs its four corners.
    const int64_t held = static_cast<int64_t>(v.size()) / k;
    const auto point = [&](int64_t i) { return DgnPoint3{v[i * k], v[i * k + 1], k == 3 ? v[i * k + 2] : 0.0}; };
    for (int64_t i = 0; i < row - 1 && i + row + 1 < held; ++i) {
      const int64_t corners[5] = {i, i + row, i + row + 1, i + 1, i};
      for (int e = 0; e < 4; ++e) {
        const DgnPoint3 a = point(corners[e]), b = point(corners[e + 1]);
        if (k == 2) {
          const DgnSegment2 s{a.x, a.y, b.x, b.y};
          output->Line2D(&s);
        } else {
          const DgnSegment3 s{a.x, a.y, a.z, b.x, b.y, b.z};
          output->Line3D(&s);
        }
      }
    }
  }
}

void DgnMeshMatrixDrawer::DrawIndexed(DgnGeometryOutput* output) const {
  std::vector<const DgnMatrixHeader*> values;
  for (const DgnMatrixHeader* h : headers_)
    if (h->GetIndexType() == 0 && h->GetIndexBy() > 0) values.push_back(h);
  for (const DgnMatrixHeader* h : headers_) {
    if (h->GetIndexType() == 0) continue;
    const DgnMatrixHeader* value = nullptr;
    for (const DgnMatrixHeader* v : values)
      if (v->GetIndexBy() == h->GetTag()) value = v;
    if (!value || value->GetTag() != 2) continue;
    const auto* points = dynamic_cast<const DgnMatrixData*>(value->FirstComponent());
    const auto* indices = dynamic_cast<const DgnMatrixData*>(h->FirstComponent());
    if (!points || !points->IsDouble() || !indices || indices->IsDouble()) continue;
    const std::vector<double>& p = points->GetDoubles();
    const std::vector<int32_t>& index = indices->GetIntegers();
    const int64_t held = static_cast<int64_t>(p.size()) / 3, base = indices->GetBase();
    // The used count the file states, bounded by the indices held.
    const int64_t used = std::min<int64_t>(std::max(indices->GetUsed(), 0), static_cast<int64_t>(index.size()));
    const auto at = [&](int64_t v, DgnPoint3* out) {
      const int64_t i = std::llabs(v) - (base - 1);
      if (i < 0 || i >= held) return false;
      *out = {p[i * 3], p[i * 3 + 1], p[i * 3 + 2]};
      return true;
    };
    for (int64_t j = 0; j < used; ++j) {
      const int64_t v = index[j];
      if (indices->GetPad() == 1 && v == 0) continue;
      const int64_t n = j + 1 < used ? index[j + 1] : index[0];
      DgnPoint3 a, b;
      if (v <= 0 || !at(v, &a)) continue;
      if (n == 0 ? held < 1 : !at(n, &b)) continue;
      if (n == 0) b = {p[0], p[1], p[2]};
      const DgnSegment3 s{a.x, a.y, a.z, b.x, b.y, b.z};
      output->Line3D(&s);
    }
  }
}

// The mesh header.

DgnMeshHeader::DgnMeshHeader(DgnFile* file) : DgnGraphicElement(file) {
  type_ = kTypeMeshHeader;
  flags_ |= kFlagGraphics | kFlagComplexHeader;
  display_.properties |= kPropertyScreen;
}

DgnElement* DgnMeshHeader::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnMeshHeader>(target);
  if (!copy) return nullptr;
  copy->display_ = display_;
  copy->kind_ = kind_;
  copy->component_count_ = component_count_;
  CopyInto(copy, target, flags);
  return copy;
}

bool DgnMeshHeader::ReadV8(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV8(record) || !record.Has(8)) return false;
  component_count_ = record.U32();
  kind_ = record.U32();
  SetChildCount(static_cast<int32_t>(std::min<uint32_t>(component_count_, 0x7FFFFFFF)));
  return record.IsOk();
}

bool DgnMeshHeader::BuildDrawer() {
  std::vector<const DgnMatrixHeader*> headers;
  for (DgnNode* node = GetNext(); GetEndMarker() && node && node != GetEndMarker(); node = node->GetLast()->GetNext())
    if (auto* h = dynamic_cast<const DgnMatrixHeader*>(node)) headers.push_back(h);
  if (kind_ != 1 && kind_ != 6) return false;
  drawer_ = std::make_unique<DgnMeshMatrixDrawer>(static_cast<int32_t>(kind_), std::move(headers));
  return true;
}

void DgnMeshHeader::Prepare() {
  BuildDrawer();
  linkage_offset_ = kMeshHeaderLinkageOffset;
  size_ = linkage_offset_ + dgn_linkage_words(attributes_);
  DgnGraphicElement::Prepare();
  if (GetEndMarker()) component_count_ = static_cast<uint32_t>(GetChildCount());
}

bool DgnMeshHeader::WriteV8(DgnRecordWriter& out) {
  linkage_offset_ = kMeshHeaderLinkageOffset;
  WriteCommonHeader(out);
  WriteDisplayHeader(out);
  out.U32(component_count_);
  out.U32(kind_);
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

void DgnMeshHeader::Dump(const DgnLineWriter& write) {
  WriteLine(write, "Mesh Header - type %s", MeshKindName(kind_));
  DumpCommon(write);
  DumpDisplayHeader(write);
  write(nullptr);
}

void DgnMeshHeader::Draw(void* context, DgnGeometryOutput* output) {
  if (!output || (!drawer_ && !BuildDrawer())) return;
  ApplySymbology(context, output);
  DgnFillInfo* fill = GetFillInfo();
  if (!fill) {
    output->Mesh(drawer_.get(), 1);
    return;
  }
  output->BeginComplex(fill);
  output->Mesh(drawer_.get(), 0);
  output->EndComplex(fill);
}

}  // namespace dgn
