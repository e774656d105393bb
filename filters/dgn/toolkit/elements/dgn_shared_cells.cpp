#include "elements/dgn_shared_cells.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/dgn_element_iterator.h"
#include "core/dgn_file.h"
#include "core/dgn_v7_values.h"
#include "elements/dgn_attributes.h"
#include "elements/dgn_components.h"
#include "geometry/dgn_geometry_output.h"
#include "kernel/little_endian.h"

namespace dgn {
namespace le = lumen::little_endian;

namespace {

constexpr uint32_t kSharedCellLinkageWords = 128;
constexpr uint16_t kTypeSharedCellDefinition = 34, kSharedCellReferenceType = 100;

// R[i][j] of the placement, whose row r holds column r of R.
double PlacementR(const DgnMatrix& m, int i, int j) { return m.m[j * 4 + i]; }
void SetPlacementR(DgnMatrix* m, int i, int j, double v) { m->m[j * 4 + i] = v; }

// A name kept as string linkage `key`, written only when it differs from the linkage held.
void StoreCellString(DgnAttributeList* list, uint32_t key, DgnString& text) {
  if (!list) return;
  DgnString held;
  const bool has = list->GetString(key, &held);
  if (text.IsEmpty()) return;
  if (!has || held.CompareString(text) != 0) list->SetString(key, text);
}

void CellNarrowText(const DgnString& text, char* out, size_t capacity) { text.CopyNarrow(out, capacity); }

}  // namespace

// The common body.

DgnSharedCell::DgnSharedCell(DgnFile* file, uint16_t type) : DgnGraphicElement(file) {
  type_ = type;
  dgn_matrix_identity(&placement_);
  size_ = linkage_offset_ = kSharedCellLinkageWords;
}

void DgnSharedCell::CopySharedInto(DgnSharedCell* copy, DgnFile* target, uint32_t flags) {
  copy->display_ = display_;
  copy->value112_ = value112_, copy->value114_ = value114_;
  copy->range_ = range_;
  copy->placement_ = placement_;
  std::copy(std::begin(v7_values_), std::end(v7_values_), copy->v7_values_);
  copy->v7_value_ = v7_value_;
  CopyInto(copy, target, flags);
}

bool DgnSharedCell::ReadV8(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV8(record) || !record.Has(152)) return false;
  SetChildCount(static_cast<int32_t>(record.U32()));
  value112_ = record.U16();
  value114_ = record.U16();
  for (double& v : range_.low) v = record.F64();
  for (double& v : range_.high) v = record.F64();
  range_.valid = 1;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) SetPlacementR(&placement_, i, j, record.F64());
  for (int axis = 0; axis < 3; ++axis) placement_.m[12 + axis] = record.F64();
  return record.IsOk();
}

// After the V7 headers: the word count, seven 16-bit values, the range as plain 32-bit integers, the
// matrix as V7 doubles (2D: four, then 40 bytes), the origin as plain integers, a 32-bit value and
// the name up to its terminator or the record's end.
bool DgnSharedCell::ReadV7(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV7(record) || !record.SeekTo(36) || !record.Has(128)) return false;
  flags_ |= kFlagComplexHeader;
  SetChildCount(dgn_read_v7_component_count(record));
  for (uint16_t& v : v7_values_) v = record.U16();
  for (double& v : range_.low) v = record.I32();
  for (double& v : range_.high) v = record.I32();
  range_.valid = 1;
  const uint8_t* cursor = record.Bytes(72);
  dgn_matrix_identity(&placement_);
  const bool three_d = file_ ? file_->Is3D() : Is3D();
  for (int i = 0; i < (three_d ? 3 : 2); ++i)
    for (int j = 0; j < (three_d ? 3 : 2); ++j) SetPlacementR(&placement_, i, j, dgn_v7_double(&cursor));
  for (int axis = 0; axis < 3; ++axis) placement_.m[12 + axis] = record.I32();
  v7_value_ = record.U32();
  if (!record.IsOk()) return false;
  const uint8_t* name = record.GetData() + record.GetPosition();
  SetV7Name(name, static_cast<uint32_t>(strnlen(reinterpret_cast<const char*>(name), record.GetRemaining())));
  if (file_ && id_) file_->RegisterElement(this);
  return true;
}

bool DgnSharedCell::WriteV8(DgnRecordWriter& out) {
  linkage_offset_ = kSharedCellLinkageWords;
  WriteCommonHeader(out);
  WriteDisplayHeader(out);
  out.U32(static_cast<uint32_t>(GetChildCount()));
  out.U16(value112_);
  out.U16(value114_);
  for (double v : range_.low) out.F64(v);
  for (double v : range_.high) out.F64(v);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.F64(PlacementR(placement_, i, j));
  for (int axis = 0; axis < 3; ++axis) out.F64(placement_.m[12 + axis]);
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

bool DgnSharedCell::GetKeyPoint(void* kind, void*, void* point) {
  if ((kind && *static_cast<int32_t*>(kind) != 0) || !point) return false;
  auto* p = static_cast<double*>(point);
  for (int axis = 0; axis < 3; ++axis) p[axis] = placement_.m[12 + axis];
  return true;
}

void DgnSharedCell::GetOrigin(DgnPoint3* out) const {
  if (out) *out = {placement_.m[12], placement_.m[13], placement_.m[14]};
}

void DgnSharedCell::SetOrigin(const DgnPoint3& origin) {
  placement_.m[12] = origin.x, placement_.m[13] = origin.y, placement_.m[14] = origin.z;
}

void DgnSharedCell::SetOffsets() {
  linkage_offset_ = kSharedCellLinkageWords;
  size_ = linkage_offset_ + ((attributes_ ? attributes_->GetSize() : 0) + 1) / 2;
}

void DgnSharedCell::DumpPlacement(const DgnLineWriter& write) {
  const double f = GetUnitDivisor() != 0 ? GetUnitDivisor() : 1;
  for (int i = 0; i < 3; ++i)
    WriteLine(write, " [ %8.4f %8.4f %8.4f %12.4f ]", PlacementR(placement_, i, 0), PlacementR(placement_, i, 1), PlacementR(placement_, i, 2),
              placement_.m[12 + i] / f);
  static const char* const kExtents[] = {" extents x low=%12.4f  hi=%12.4f", " extents y low=%12.4f  hi=%12.4f",
                                         " extents z low=%12.4f  hi=%12.4f"};
  for (int axis = 0; axis < 3; ++axis) {
    char line[kDumpLineBytes];
    std::snprintf(line, sizeof line, kExtents[axis], range_.low[axis] / f, range_.high[axis] / f);
    write(line);
  }
}

// Definitions.

DgnSharedCellDefinition::DgnSharedCellDefinition(DgnFile* file) : DgnSharedCell(file, kTypeSharedCellDefinition) {
  flags_ = static_cast<uint16_t>((flags_ & 0x00FF) | kFlagNonModel | kFlagGraphics | kFlagComplexHeader);
  list_ = kListNonModel;
}

DgnElement* DgnSharedCellDefinition::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnSharedCellDefinition>(target);
  if (!copy) return nullptr;
  CopySharedInto(copy, target, flags);
  copy->name_.AssignString(name_);
  copy->description_.AssignString(description_);
  return copy;
}

bool DgnSharedCellDefinition::ReadV8(DgnRecordReader& record) {
  if (!DgnSharedCell::ReadV8(record)) return false;
  if (attributes_) {
    attributes_->GetString(kCellNameKey, &name_);
    attributes_->GetString(kCellDescriptionKey, &description_);
  }
  return true;
}

void DgnSharedCellDefinition::SetV7Name(const uint8_t* text, uint32_t length) {
  name_.AssignNarrow(text, static_cast<int32_t>(length));
  description_.Clear();
  if (attributes_) attributes_->SetString(kCellNameKey, name_);
}

void DgnSharedCellDefinition::Prepare() {
  ComputeDefinitionRange();
  StoreCellString(attributes_, kCellNameKey, name_);
  StoreCellString(attributes_, kCellDescriptionKey, description_);
  if (description_.IsEmpty() && attributes_) attributes_->RemoveString(kCellDescriptionKey);
  SetOffsets();
  DgnGraphicElement::Prepare();
}

void DgnSharedCellDefinition::Dump(const DgnLineWriter& write) {
  write("Shared cell definition");
  DumpCommon(write);
  DumpDisplayHeader(write);
  WriteLine(write, "Nr. elements: %i", GetChildCount());
  char text[kDumpLineBytes - 16];
  CellNarrowText(name_, text, sizeof text);
  WriteLine(write, "Name: %s", text);
  CellNarrowText(description_, text, sizeof text);
  WriteLine(write, "Description: %s", text);
  DumpPlacement(write);
  write(nullptr);
}

void DgnSharedCellDefinition::Draw(void* context, DgnGeometryOutput* output) {
  if (!output || !output->IsInsideCell()) return;
  DgnComponentDepth depth;
  if (!depth.Allowed()) return;
  std::unique_ptr<DgnElementIterator> it(NewIterator(static_cast<const DgnElementIterator*>(context)));
  if (!it) return;
  it->GraphicsOnly();
  it->SetModel(DgnElementIterator::kNoModelFilter);
  for (DgnNode* node = it->Next(); node && output->IsInsideCell(); node = it->Next())
    if (auto* component = dynamic_cast<DgnElement*>(node)) component->Draw(it.get(), output);
}

bool DgnSharedCellDefinition::Transform(const DgnMatrix* m) { return dgn_transform_components(this, m); }

const DgnRangeBlock* DgnSharedCellDefinition::ComputeDefinitionRange() {
  DgnRangeCollector* collector = dgn_new_range_collector();
  if (!collector) return &range_;
  std::unique_ptr<DgnElementIterator> it(NewIterator(nullptr));
  for (DgnNode* node = it ? it->Next() : nullptr; node; node = it->Next()) {
    auto* component = dynamic_cast<DgnElement*>(node);
    if (!component) continue;
    if (auto* instance = dynamic_cast<DgnSharedCellInstance*>(component))
      instance->DrawApproximateRange(nullptr, collector);
    else if (component->GetType() == kSharedCellReferenceType || (component->GetFlags() & kFlagGraphics))
      component->Draw(nullptr, collector);
  }
  range_ = *collector->GetRange();
  collector->Destroy(1);
  return &range_;
}

// Instances.

DgnSharedCellInstance::DgnSharedCellInstance(DgnFile* file) : DgnSharedCell(file, kTypeSharedCellInstance) {
  flags_ |= kFlagGraphics | kFlagComplexHeader;
}

DgnElement* DgnSharedCellInstance::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnSharedCellInstance>(target);
  if (!copy) return nullptr;
  CopySharedInto(copy, target, flags);
  copy->definition_name_.AssignString(definition_name_);
  if (!target || target == file_) copy->definition_ = definition_;
  return copy;
}

bool DgnSharedCellInstance::ReadV8(DgnRecordReader& record) {
  if (!DgnSharedCell::ReadV8(record)) return false;
  if (attributes_) attributes_->GetString(kCellNameKey, &definition_name_);
  return true;
}

void DgnSharedCellInstance::SetV7Name(const uint8_t* text, uint32_t length) {
  definition_name_.AssignNarrow(text, static_cast<int32_t>(length));
  if (attributes_) attributes_->SetString(kCellNameKey, definition_name_);
}

void DgnSharedCellInstance::Prepare() {
  ComputeDrawnRange();
  StoreCellString(attributes_, kCellNameKey, definition_name_);
  SetOffsets();
  DgnGraphicElement::Prepare();
}

void DgnSharedCellInstance::Dump(const DgnLineWriter& write) {
  write("Shared cell instance");
  DumpCommon(write);
  DumpDisplayHeader(write);
  char text[kDumpLineBytes - 16];
  CellNarrowText(definition_name_, text, sizeof text);
  WriteLine(write, "Name: %s", text);
  DgnPoint3 origin{};
  GetOrigin(&origin);
  char at[kDumpLineBytes];
  FormatPoint3D(ToMasterUnits3D(origin), "at: ", at);
  write(at);
  DumpPlacement(write);
  write(nullptr);
}

DgnSharedCellDefinition* DgnSharedCellInstance::GetDefinition() {
  if (definition_) return definition_;
  if (!file_) return nullptr;
  DgnElement* named = nullptr;
  if (const uint64_t id = dgn_dependency_element_id(attributes_)) named = file_->FindElement(id);
  auto* found = named && named->GetType() == kTypeSharedCellDefinition ? dynamic_cast<DgnSharedCellDefinition*>(named) : nullptr;
  if (!found) found = dgn_find_shared_cell_definition(file_, definition_name_);
  if (!found) return nullptr;
  definition_ = found;
  range_ = *found->GetCellRange();
  return found;
}

void DgnSharedCellInstance::Draw(void* context, DgnGeometryOutput* output) {
  if (!output || not_found_ || drawing_) return;
  DgnSharedCellDefinition* definition = GetDefinition();
  if (!definition) {
    not_found_ = true;
    return;
  }
  if (!output->IsInsideCell()) {
    DgnSymbologyState& state = output->GetSymbology();
    state.cell_color = GetColor(), state.cell_weight = GetWeight(), state.cell_line_style = GetLineStyle();
    output->CurrentCell(this);
  }
  ApplySymbology(context, output);
  drawing_ = true;
  output->EnterCell(true);
  if (DgnTransformStack* stack = output->GetTransformStack()) {
    stack->Push();
    stack->MultiplyPre(&placement_);
    definition->Draw(context, output);
    stack->Pop();
  }
  output->EnterCell(false);
  drawing_ = false;
}

bool DgnSharedCellInstance::Transform(const DgnMatrix* m) {
  if (!m) return false;
  DgnMatrix product;
  dgn_matrix_multiply(&placement_, m, &product);
  placement_ = product;
  DgnPoint3 low{range_.low[0], range_.low[1], range_.low[2]}, high{range_.high[0], range_.high[1], range_.high[2]};
  dgn_matrix_transform_point(m, &low);
  dgn_matrix_transform_point(m, &high);
  range_.low[0] = low.x, range_.low[1] = low.y, range_.low[2] = low.z;
  range_.high[0] = high.x, range_.high[1] = high.y, range_.high[2] = high.z;
  return true;
}

const DgnRangeBlock* DgnSharedCellInstance::ComputeDrawnRange() {
  if (!GetDefinition()) return nullptr;
  DgnRangeCollector* collector = dgn_new_range_collector();
  if (!collector) return nullptr;
  Draw(nullptr, collector);
  drawn_range_ = *collector->GetRange();
  collector->Destroy(1);
  return &drawn_range_;
}

// A box about the origin with the half size of the definition's largest extent from its origin;
// flat when the drawn range is.
bool DgnSharedCellInstance::DrawApproximateRange(void*, DgnGeometryOutput* output) {
  if (!output || !GetDefinition()) return false;
  double a = std::fabs(std::min({range_.low[0], range_.low[1], range_.low[2]}));
  a = std::max({a, range_.high[0], range_.high[1], range_.high[2]});
  const double* o = &placement_.m[12];
  const bool deep = drawn_range_.high[2] - drawn_range_.low[2] >= 0.0001;
  const DgnSegment3 box{o[0] - a, o[1] - a, deep ? o[2] - a : o[2], o[0] + a, o[1] + a, deep ? o[2] + a : o[2]};
  output->Line3D(&box);
  return true;
}

DgnSharedCellDefinition* dgn_find_shared_cell_definition(DgnFile* file, const DgnString& name) {
  if (!file || name.IsEmpty()) return nullptr;
  std::unique_ptr<DgnElementIterator> it(file->NewIterator(nullptr));
  for (DgnNode* node = it ? it->Next() : nullptr; node; node = it->Next()) {
    auto* definition = node->GetType() == kTypeSharedCellDefinition ? dynamic_cast<DgnSharedCellDefinition*>(node) : nullptr;
    if (definition && definition->GetName()->CompareNoCaseString(name) == 0) return definition;
  }
  return nullptr;
}

}  // namespace dgn
