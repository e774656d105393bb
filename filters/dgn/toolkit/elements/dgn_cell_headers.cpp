/*
 * Reads, writes, copies and draws the header of a non-shared cell, in 2D or 3D as three_d_ says;
 * that flag sets how many axes each record field has. The cell's name lives in a member and in an
 * attribute linkage, and its range is derived from the components. Prepare brings both up to date:
 * it stores the name, works out the sizes and draws the cell into a range collector. WriteV8 does
 * neither itself, so a changed name or component has to pass through Prepare before writing. Draw
 * serves real output and the range alike.
 */
#include "elements/dgn_cell_headers.h"

#include <memory>
#include <new>

#include "core/dgn_element_iterator.h"
#include "core/dgn_file.h"
#include "core/dgn_v7_values.h"
#include "elements/dgn_attributes.h"
#include "elements/dgn_components.h"
#include "geometry/dgn_geometry_output.h"
#include "kernel/little_endian.h"

namespace dgn {

namespace {

// Type 17 is text (type 7 the text node).
constexpr uint16_t kCellTextType = 17;
// A V7 matrix value of 214748 stands for 1.
constexpr double kV7MatrixScale = 4.65662078342988e-6;

// A null kind counts as kind 0, the one GetKeyPoint answers with the origin.
int32_t CellKeyPointKind(void* kind) { return kind ? *static_cast<int32_t*>(kind) : 0; }

}  // namespace

DgnCellHeader::DgnCellHeader(DgnFile* file, bool three_d) : DgnGraphicElement(file), three_d_(three_d) {
  type_ = kTypeCellHeader;
  flags_ |= kFlagGraphics | kFlagComplexHeader;
  display_.properties |= kPropertyScreen;
  if (three_d) display_.properties |= kProperty3D;
  size_ = linkage_offset_ = LinkageWords();
}

DgnElement* DgnCellHeader::Clone(DgnFile* target, uint32_t flags) {
  // The copy must be of the class that matches three_d_, since the flag decides the record layout.
  DgnCellHeader* copy = three_d_ ? static_cast<DgnCellHeader*>(NewCopy<DgnCellHeader3D>(target))
                                 : NewCopy<DgnCellHeader2D>(target);
  if (!copy) return nullptr;
  copy->display_ = display_;
  CopyInto(copy, target, flags);
  copy->cell_class_ = cell_class_, copy->reserved_ = reserved_;
  std::copy(&range_[0], &range_[6], copy->range_);
  copy->range_valid_ = range_valid_;
  std::copy(&matrix_[0][0], &matrix_[0][0] + 9, &copy->matrix_[0][0]);
  std::copy(&origin_[0], &origin_[3], copy->origin_);
  copy->name_.AssignString(name_);
  copy->v7_packed_name_ = v7_packed_name_;
  copy->v7_level_mask_[0] = v7_level_mask_[0], copy->v7_level_mask_[1] = v7_level_mask_[1];
  // Comes last because it works on the copied name and attributes. It also replaces the range
  // copied above, unless no collector can be made.
  copy->Prepare();
  return copy;
}

bool DgnCellHeader::ReadV8(DgnRecordReader& record) {
  const int axes = three_d_ ? 3 : 2;
  // Covers the fixed fields at once: 8 bytes of counts, then range, matrix and origin as doubles.
  // That is 88 bytes in 2D and 152 in 3D.
  if (!DgnGraphicElement::ReadV8(record) || !record.Has(8 + 16 * axes + 8 * axes * axes + 8 * axes)) return false;
  SetChildCount(static_cast<int32_t>(record.U32()));
  cell_class_ = static_cast<int16_t>(record.U16());
  reserved_ = static_cast<int16_t>(record.U16());
  // The low corner takes slots 0 to 2 and the high corner 3 to 5 in both dimensions; 2D leaves
  // slots 2 and 5 alone.
  for (int corner = 0; corner < 2; ++corner)
    for (int axis = 0; axis < axes; ++axis) range_[corner * 3 + axis] = record.F64();
  // The record holds the matrix column by column while matrix_ is indexed by row first; WriteV8
  // has to mirror this.
  for (int column = 0; column < axes; ++column)
    for (int row = 0; row < axes; ++row) matrix_[row][column] = record.F64();
  for (int axis = 0; axis < axes; ++axis) origin_[axis] = record.F64();
  range_valid_ = 1;
  if (attributes_) attributes_->GetString(kCellNameKey, &name_);
  return record.IsOk();
}

// After the V7 headers: the word count, the name field, the class, the level mask, then range,
// matrix and origin as V7 integers.
bool DgnCellHeader::ReadV7(DgnRecordReader& record) {
  const int axes = three_d_ ? 3 : 2;
  // 16 bytes of counts, name, class and level mask, then 4 per integer: 56 bytes in 2D, 88 in 3D.
  // The unchecked Bytes calls below rely on this test.
  if (!DgnGraphicElement::ReadV7(record) || !record.SeekTo(36) || !record.Has(16 + 4 * (2 * axes + axes * axes + axes)))
    return false;
  SetChildCount(dgn_read_v7_component_count(record));
  const uint8_t* name = record.Bytes(4);
  // The first 16-bit word becomes the high half, each word being little-endian: bytes 01 00 02 00
  // give 0x00010002.
  if (!three_d_) v7_packed_name_ = uint32_t(lumen::little_endian::U16(name)) << 16 | lumen::little_endian::U16(name + 2);
  cell_class_ = static_cast<int16_t>(record.U16());
  v7_level_mask_[0] = record.U32();
  v7_level_mask_[1] = record.U32();
  const uint8_t* cursor = record.Bytes(4 * (2 * axes + axes * axes + axes));
  for (int corner = 0; corner < 2; ++corner)
    for (int axis = 0; axis < axes; ++axis) range_[corner * 3 + axis] = dgn_v7_int32(&cursor);
  for (int column = 0; column < axes; ++column)
    for (int row = 0; row < axes; ++row) matrix_[row][column] = dgn_v7_int32(&cursor) * kV7MatrixScale;
  // Only the matrix is scaled; the origin, like the range, keeps the integer values of the file.
  for (int axis = 0; axis < axes; ++axis) origin_[axis] = dgn_v7_int32(&cursor);
  range_valid_ = 1;
  if (file_) file_->GetIdIndex().Set(static_cast<uint32_t>(id_ & DgnIdIndex::kKeyMask), this);
  if (attributes_) attributes_->GetString(kCellNameKey, &name_);
  return record.IsOk();
}

// The name goes back to its linkage only when it differs from the one held, so a header read keeps
// its linkage bytes.
void DgnCellHeader::StoreName() {
  if (!attributes_) return;
  DgnString held;
  const bool has = attributes_->GetString(kCellNameKey, &held);
  // An unnamed cell gets no empty name linkage. A name cleared after reading still goes on, so
  // that the old linkage is overwritten.
  if (name_.IsEmpty() && !has) return;
  if (!has || held.CompareString(name_) != 0) attributes_->SetString(kCellNameKey, name_);
}

void DgnCellHeader::Prepare() {
  // Has to come first: storing the name can change the size of the attributes, which size_
  // includes.
  StoreName();
  linkage_offset_ = LinkageWords();
  // Attribute bytes are rounded up to 16-bit words, so 13 bytes count as 7.
  size_ = linkage_offset_ + ((attributes_ ? attributes_->GetSize() : 0) + 1) / 2;
  RecomputeRange();
  DgnGraphicElement::Prepare();
}

bool DgnCellHeader::WriteV8(DgnRecordWriter& out) {
  const int axes = three_d_ ? 3 : 2;
  linkage_offset_ = LinkageWords();  // the linkages follow the origin whatever the record said
  WriteCommonHeader(out);
  WriteDisplayHeader(out);
  out.U32(static_cast<uint32_t>(GetChildCount()));
  out.U16(static_cast<uint16_t>(cell_class_));
  out.U16(static_cast<uint16_t>(reserved_));
  for (int corner = 0; corner < 2; ++corner)
    for (int axis = 0; axis < axes; ++axis) out.F64(range_[corner * 3 + axis]);
  for (int column = 0; column < axes; ++column)
    for (int row = 0; row < axes; ++row) out.F64(matrix_[row][column]);
  for (int axis = 0; axis < axes; ++axis) out.F64(origin_[axis]);
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

void DgnCellHeader::Dump(const DgnLineWriter& write) {
  write(three_d_ ? "3d Cell Header (non-shared)" : "2d Cell Header (non-shared)");
  DumpCommon(write);
  DumpDisplayHeader(write);
  WriteLine(write, "Nr. elements: %i, Class:%i", GetChildCount(), cell_class_);
  char name[kDumpLineBytes];
  name_.CopyNarrow(name, sizeof name - 8);
  WriteLine(write, "Name: %s", name);
  write(nullptr);
}

// A cell of an outer boundary and holes fills as one region: the fill of the header, else of its
// last graphic component that has one, used only when some graphic component is a hole. A text
// component (type 17; text nodes are type 7) means the cell is never filled as a whole.
DgnFillInfo* DgnCellHeader::FindCellFill() {
  DgnFillInfo* own = GetFillInfo();
  DgnFillInfo* fill = own;
  bool hole = false;
  // Without an iterator no hole is found and the result is null.
  std::unique_ptr<DgnElementIterator> it(NewIterator(nullptr));
  for (DgnNode* node = it ? it->Next() : nullptr; node; node = it->Next()) {
    if (node->GetType() == kCellTextType) return nullptr;
    auto* component = dynamic_cast<DgnGraphicElement*>(node);
    if (!component || !(component->GetFlags() & kFlagGraphics)) continue;
    if (component->GetProperties() & kPropertyHole) hole = true;
    // Later components overwrite earlier ones, so a filled hole that follows a filled boundary
    // supplies the fill.
    if (!own && component->GetFillInfo()) fill = component->GetFillInfo();
  }
  return hole ? fill : nullptr;
}

void DgnCellHeader::Draw(void* context, DgnGeometryOutput* output) {
  if (!output) return;
  output->SetFile(file_);
  // Only a cell drawn while the output is not yet inside one records its symbology as the cell's;
  // a nested cell leaves the outer values in place.
  if (!output->IsInsideCell()) {
    DgnSymbologyState& state = output->GetSymbology();
    state.cell_color = GetColor(), state.cell_weight = GetWeight(), state.cell_line_style = GetLineStyle();
    output->CurrentCell(this);
  }
  ApplySymbology(context, output);
  // Returns before EnterCell, so that the calls below stay paired.
  if (!GetEndMarker()) return;
  DgnFillInfo* fill = FindCellFill();
  output->EnterCell(true);
  if (fill) output->BeginComplex(fill);
  dgn_draw_components(this, context, output);
  if (fill) output->EndComplex(fill);
  output->EnterCell(false);
}

bool DgnCellHeader::Transform(const DgnMatrix* m) { return dgn_transform_components(this, m); }

bool DgnCellHeader::GetKeyPoint(void* kind, void*, void* point) {
  if (CellKeyPointKind(kind) != 0 || !point) return false;
  auto* p = static_cast<double*>(point);
  // Writes three doubles in both dimensions, with z = 0 in 2D, whereas GetOrigin leaves the third
  // untouched there.
  p[0] = origin_[0], p[1] = origin_[1], p[2] = three_d_ ? origin_[2] : 0;
  return true;
}

void DgnCellHeader::GetOrigin(double* out) const {
  if (!out) return;
  for (int axis = 0; axis < (three_d_ ? 3 : 2); ++axis) out[axis] = origin_[axis];
}

// Draws the cell into a temporary collector and copies the result out before destroying it, since
// the range block is the collector's. If no collector can be made, the old range and its valid
// flag stay.
const double* DgnCellHeader::RecomputeRange() {
  DgnRangeCollector* collector = dgn_new_range_collector();
  if (!collector) return range_;
  Draw(nullptr, collector);
  const DgnRangeBlock* range = collector->GetRange();
  for (int axis = 0; axis < 3; ++axis) range_[axis] = range->low[axis], range_[3 + axis] = range->high[axis];
  if (!three_d_) range_[2] = range_[5] = 0;
  // The corners are copied even when the collector reports no valid range, so range_ means
  // something only while this flag is set.
  range_valid_ = range->valid ? 1 : 0;
  collector->Destroy(1);
  return range_;
}

}  // namespace dgn
