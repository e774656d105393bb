/*
 * Turns a reference attachment record, V8 or V7, into an element that can find its file, draw it
 * in place and write itself back as V8. Reading fills the fields and takes the names from the
 * attribute linkages; Resolve then uses the file and path names to get the attached file, and
 * remembers the outcome until Release. Draw brackets a walk over the attached model between
 * BeginReferenceDraw and EndReferenceDraw, which set up and undo the clip outline, the transform
 * and the output's current file. Two counters shared by all attachments, together with one in the
 * attachment itself, keep nested and circular drawing finite.
 */
#include "elements/dgn_reference_attachment.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <set>

#include "core/dgn_element_iterator.h"
#include "core/dgn_file.h"
#include "core/dgn_open_files.h"
#include "core/dgn_v7_values.h"
#include "elements/dgn_attributes.h"
#include "elements/dgn_components.h"
#include "elements/dgn_level_mask.h"
#include "elements/dgn_linear_elements.h"
#include "elements/dgn_reference_files.h"
#include "geometry/dgn_geometry_output.h"
#include "geometry/dgn_transform_stack.h"
#include "kernel/little_endian.h"

namespace dgn {
namespace le = lumen::little_endian;

namespace {

// The V8 fields read from byte 36 on add up to this: the nest depth lies at 364 and the clip count
// at 370, so the first clip point starts at 372. A field added to ReadV8 or WriteV8 must change
// this number too.
constexpr uint32_t kReferenceFixedBytes = 372;  // up to the clip points
constexpr uint32_t kFileNameKey = 3, kPathNameKey = 31, kModelNameKey = 21, kLogicalNameKey = 4,
                   kReferenceDescriptionKey = 2;
constexpr uint16_t kTypeLevelMaskElement = 99;
constexpr uint32_t kV7ReferenceBytes = 494;  // up to the V7 clip points

// Reference draws in progress over all attachments: a chain of files that attach one another ends
// here even where each attachment's own count would let it go on.
int32_t reference_draw_depth = 0;
// How many levels of attachments below the one drawing may still be drawn: an attachment's nest
// depth limits everything inside it, not only its own children.
int32_t nest_allowance = kMaxReferenceNestDepth;

// The nine values come column by column, and columns lie four entries apart in the matrix.
// Starting from the identity gives the entries outside the 3 by 3 part their proper values.
void ReadMatrixColumns(DgnRecordReader& record, DgnMatrix* m) {
  dgn_matrix_identity(m);
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 3; ++row) m->m[column * 4 + row] = record.F64();
}

// A counted text of a V7 record: its length at `at`, the bytes after it, at most `field` of them.
std::string V7Text(const uint8_t* record, uint32_t at, uint32_t field) {
  // The stored length is not relied on: a length of 80 in a 65-byte field reads 65 bytes, and a
  // NUL before that ends the text earlier.
  const uint32_t length = std::min<uint32_t>(le::U16(record + at), field);
  const char* text = reinterpret_cast<const char*>(record + at + 2);
  return std::string(text, strnlen(text, length));
}

// An empty text adds no linkage, so ReadNames finds nothing under that key.
void SetNameLinkage(DgnAttributeList* list, uint32_t key, const std::string& text) {
  if (list && !text.empty())
    list->SetString(key, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

}  // namespace

DgnReferenceAttachment::DgnReferenceAttachment(DgnFile* file) : DgnElement(file) {
  type_ = kTypeReferenceAttachment;
  list_ = kListControl;
  dgn_matrix_identity(&transformation_);
  clip_points_ = dgn_new_point_array_2d_empty();
  // Sizes are counted in two-byte units and leave out the first 4 bytes: (372 - 4) / 2 = 184
  // without clip points or linkages.
  size_ = linkage_offset_ = (kReferenceFixedBytes - 4) / 2;
}

DgnReferenceAttachment::~DgnReferenceAttachment() {
  Release();
  if (clip_points_) clip_points_->Destroy(1);
}

// Gives back the use of the attached file if this attachment holds one. The attachment's own file
// and a borrowed file were kept without a use, so closing them here would take away somebody
// else's. Clearing resolved_ makes the next Resolve search afresh.
void DgnReferenceAttachment::Release() {
  if (attached_ && !self_ && !borrowed_) attached_->Close();
  attached_ = nullptr;
  resolved_ = self_ = borrowed_ = false;
}

// The attached file and its flags are not among the members copied here: one use shared by two
// attachments would be closed twice.
DgnElement* DgnReferenceAttachment::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnReferenceAttachment>(target);
  if (!copy) return nullptr;
  copy->value1_ = value1_, copy->value2_ = value2_, copy->value3_ = value3_, copy->value4_ = value4_;
  copy->value5_ = value5_, copy->display_options_ = display_options_, copy->value6_ = value6_;
  std::memcpy(copy->views_, views_, sizeof views_);
  copy->value7_ = value7_;
  copy->reference_origin_ = reference_origin_, copy->master_origin_ = master_origin_;
  copy->transformation_ = transformation_, copy->scale_ = scale_;
  std::copy(std::begin(doubles_), std::end(doubles_), copy->doubles_);
  copy->nest_depth_ = nest_depth_, copy->value366_ = value366_, copy->value368_ = value368_;
  std::memcpy(copy->v7_view_levels_, v7_view_levels_, sizeof v7_view_levels_);
  // The clip points are duplicated because each attachment destroys its own array. The dependency
  // flag goes with them, so that points taken from a shape are not written as the copy's own.
  if (clip_points_ && copy->clip_points_) {
    copy->clip_points_->Destroy(1);
    copy->clip_points_ = clip_points_->Clone();
    copy->clip_from_dependency_ = clip_from_dependency_;
  }
  for (auto [from, to] : {std::pair{&file_name_, &copy->file_name_}, {&path_name_, &copy->path_name_},
                          {&logical_name_, &copy->logical_name_}, {&model_name_, &copy->model_name_},
                          {&description_, &copy->description_}})
    to->AssignString(*from);
  CopyInto(copy, target, flags);
  return copy;
}

void DgnReferenceAttachment::ReadNames() {
  if (!attributes_) return;
  for (auto [key, text] : {std::pair{kFileNameKey, &file_name_}, {kPathNameKey, &path_name_},
                           {kModelNameKey, &model_name_}, {kLogicalNameKey, &logical_name_},
                           {kReferenceDescriptionKey, &description_}}) {
    // Clearing first means a name whose linkage is gone ends up empty instead of keeping its old
    // text. Without any attribute list the names stay as they are.
    text->Clear();
    attributes_->GetString(key, text);
  }
}

bool DgnReferenceAttachment::ReadV8(DgnRecordReader& record) {
  // Checking for the whole fixed part at once lets the fields below be read without a test after
  // each one.
  if (!DgnElement::ReadV8(record) || !record.SeekTo(36) || !record.Has(kReferenceFixedBytes - 36)) return false;
  SetChildCount(static_cast<int32_t>(record.U32()));
  value1_ = record.U32(), value2_ = record.U32(), value3_ = record.U32();
  value4_ = record.U64();
  value5_ = record.U32(), display_options_ = record.U32(), value6_ = record.U32();
  for (auto& view : views_)
    for (uint32_t& v : view) v = record.U32();
  value7_ = record.U32();
  for (DgnPoint3* p : {&reference_origin_, &master_origin_}) p->x = record.F64(), p->y = record.F64(), p->z = record.F64();
  ReadMatrixColumns(record, &transformation_);
  scale_ = record.F64();
  for (double& v : doubles_) v = record.F64();
  nest_depth_ = record.U16(), value366_ = record.U16(), value368_ = record.U16();
  // Each clip point takes 16 bytes, so a count of 2 needs 372 + 32 = 404 bytes before the linkages
  // begin.
  const uint32_t count = record.U16();
  // The clip points lie before the linkages.
  if (uint64_t{kReferenceFixedBytes} + 16ull * count > std::min(LinkageAreaStart(), record.GetLength())) return false;
  if (!clip_points_ || !clip_points_->Resize(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const DgnPoint2 p{record.F64(), record.F64()};
    clip_points_->SetPoint(i, &p);
  }
  if (count == 0) ClipByDependentShape();
  ReadNames();
  return record.IsOk();
}

// Without clip points of its own, an attachment may be clipped by a shape its first dependency names.
void DgnReferenceAttachment::ClipByDependentShape() {
  // An id of 0 stands for no dependency. The attributes must have been read by now, which the base
  // class's ReadV8 has done before this is called.
  const uint64_t id = dgn_dependency_element_id(attributes_);
  DgnElement* root = id && file_ ? file_->FindElement(id) : nullptr;
  if (!root || root->GetType() != 6) return;
  auto copy = [this](const auto* shape) {
    const auto* vertices = shape ? shape->GetGeometry() : nullptr;
    const uint32_t n = vertices ? vertices->GetCount() : 0;
    // A shape without points leaves both the clip array and the flag untouched, and the attachment
    // stays unclipped.
    if (!n || !clip_points_->Resize(n)) return;
    for (uint32_t i = 0; i < n; ++i) clip_points_->SetPointXY(i, vertices->GetPoints()[i].x, vertices->GetPoints()[i].y);
    clip_from_dependency_ = true;
  };
  // The vertex type differs between the 3D and 2D shape classes, hence the generic lambda. If
  // neither cast fits, it receives null and copies nothing.
  if (auto* shape3 = dynamic_cast<const DgnShape3D*>(root)) copy(shape3);
  else copy(dynamic_cast<const DgnShape2D*>(root));
}

// The V7 layout: the file specification (at most 65 bytes), values, views and their level bits, the
// reference origin, the rotation (2D: rows and columns 0 and 1, then 40 bytes), the scale, the master
// origin, the logical name (22 bytes), the description (174 bytes) and the clip points.
bool DgnReferenceAttachment::ReadV7(DgnRecordReader& record) {
  // The length test covers every fixed offset used below, which is why the bytes are then read
  // straight from the record.
  if (!DgnElement::ReadV7(record) || record.GetLength() < kV7ReferenceBytes) return false;
  const uint8_t* r = record.GetData();
  type_ = kTypeReferenceAttachment;
  // The V7 texts are stored as linkages, not put into the name members: Prepare fills those
  // members from the linkages, and WriteV8 writes the linkages out. They must therefore be set
  // before Prepare is called below.
  SetNameLinkage(GetAttributes(), kPathNameKey, V7Text(r, 36, 65));
  value3_ = r[103];
  value5_ = le::U16(r + 104);
  display_options_ = le::U16(r + 106);
  for (int view = 0; view < 8; ++view) views_[view][0] = le::U16(r + 108 + 2 * view);
  std::memcpy(v7_view_levels_, r + 124, sizeof v7_view_levels_);
  const uint8_t* cursor = r + 188;
  // The cursor moves with each read; a braced list is evaluated left to right, so x, y and z come
  // in record order.
  reference_origin_ = {double(dgn_v7_int32(&cursor)), double(dgn_v7_int32(&cursor)), double(dgn_v7_int32(&cursor))};
  dgn_matrix_identity(&transformation_);
  // Without a file the record is taken as 3D. In 2D the third row and column keep the identity.
  const int axes = file_ && !file_->Is3D() ? 2 : 3;
  for (int column = 0; column < axes; ++column)
    for (int row = 0; row < axes; ++row) transformation_.m[column * 4 + row] = dgn_v7_double(&cursor);
  // The cursor is set anew because the rotation leaves it at different places: nine 8-byte values
  // from 200 reach 272, while the four of a 2D file stop at 232.
  cursor = r + 272;
  scale_ = dgn_v7_double(&cursor);
  master_origin_ = {double(dgn_v7_int32(&cursor)), double(dgn_v7_int32(&cursor)), double(dgn_v7_int32(&cursor))};
  const double v7_doubles[8] = {scale_, scale_, 0, 0, 0, 0, 0, 1.0};
  std::copy(std::begin(v7_doubles), std::end(v7_doubles), doubles_);
  SetNameLinkage(GetAttributes(), kLogicalNameKey, V7Text(r, 292, 22));
  SetNameLinkage(GetAttributes(), kReferenceDescriptionKey, V7Text(r, 316, 174));
  // V7 clip points are pairs of 32-bit integers, 8 bytes each: a count of 4 needs 494 + 32 = 526
  // bytes.
  const uint32_t count = le::U16(r + 492);
  if (uint64_t{kV7ReferenceBytes} + 8ull * count > record.GetLength()) return false;
  cursor = r + kV7ReferenceBytes;
  if (!clip_points_ || !clip_points_->Resize(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const double x = dgn_v7_int32(&cursor), y = dgn_v7_int32(&cursor);
    const DgnPoint2 p{x, y};
    clip_points_->SetPoint(i, &p);
  }
  // A depth of 1 lets the attached file's own attachments be drawn, but not the ones inside those.
  nest_depth_ = 1, value366_ = value368_ = 0;
  Prepare();
  AddV7LevelMasks();
  return true;
}

// One level mask per view, 64 levels each from the view's 8 bytes.
void DgnReferenceAttachment::AddV7LevelMasks() {
  for (uint16_t view = 0; view < 8; ++view) {
    auto* mask = new (std::nothrow) DgnLevelMask(file_);
    if (!mask) return;
    mask->SetViewNumber(view);
    // View 3, for example, takes bytes 24 to 31. The masks become children of the attachment,
    // where FindViewLevelMask looks for them when drawing.
    mask->SetBits(64, v7_view_levels_ + 8 * view);
    mask->SetList(kListControl);
    mask->SetId(0);
    // A mask that could not be added has no parent to free it, so it is destroyed here.
    if (!AddChild(mask)) mask->Destroy(1);
  }
}

// The number of clip points that belong in the record, limited to what its 16-bit count can hold.
// Points taken from a dependent shape count as none, since ReadV8 fetches them from the shape
// again. WriteV8 and Prepare both use this, so their offsets agree.
uint32_t DgnReferenceAttachment::StoredClipCount() const {
  return clip_points_ && !clip_from_dependency_ ? std::min<uint32_t>(clip_points_->GetCount(), 0xFFFF) : 0;
}

bool DgnReferenceAttachment::WriteV8(DgnRecordWriter& out) {
  const uint32_t count = StoredClipCount();
  // With two clip points this gives (32 + 372 - 4) / 2 = 200.
  linkage_offset_ = (16 * count + kReferenceFixedBytes - 4) / 2;
  WriteCommonHeader(out);
  // From here the order and widths must mirror ReadV8 field by field, or the record cannot be read
  // back.
  out.U32(static_cast<uint32_t>(GetChildCount()));
  for (uint32_t v : {value1_, value2_, value3_}) out.U32(v);
  out.U64(value4_);
  for (uint32_t v : {value5_, display_options_, value6_}) out.U32(v);
  for (const auto& view : views_)
    for (uint32_t v : view) out.U32(v);
  out.U32(value7_);
  for (const DgnPoint3* p : {&reference_origin_, &master_origin_})
    for (double v : {p->x, p->y, p->z}) out.F64(v);
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 3; ++row) out.F64(transformation_.m[column * 4 + row]);
  out.F64(scale_);
  for (double v : doubles_) out.F64(v);
  for (uint16_t v : {nest_depth_, value366_, value368_, static_cast<uint16_t>(count)}) out.U16(v);
  for (uint32_t i = 0; i < count; ++i) out.F64(clip_points_->GetPoints()[i].x), out.F64(clip_points_->GetPoints()[i].y);
  if (!WriteLinkages(out)) return false;
  // The size comes last because the record's full length is known only after the linkages are
  // written.
  PatchSize(out);
  return out.IsOk();
}

// The order matters: the names are refreshed first, then the use found under the old names is
// given back, and only then is the file looked up with the new ones.
void DgnReferenceAttachment::Prepare() {
  ReadNames();
  Release();
  Resolve();
  const uint32_t count = StoredClipCount();
  // The odd 369 loses its half in the division, so the result equals the offset WriteV8 computes:
  // 184 for no points, 200 for two.
  linkage_offset_ = (16 * count + 369) / 2;
  // An odd attribute size is rounded up to a whole two-byte unit: 7 bytes count as 4 units.
  size_ = linkage_offset_ + ((attributes_ ? attributes_->GetSize() : 0) + 1) / 2;
  DgnElement::Prepare();
}

void DgnReferenceAttachment::Dump(const DgnLineWriter& write) {
  write("Reference Attachment (XRef)");
  DumpCommon(write);
  const struct {
    const char* format;
    const DgnString* text;
  } lines[] = {{"File Name: %s", &file_name_}, {"File Path Name: %s", &path_name_}, {"Model name: %s", &model_name_},
               {"Name: %s", &logical_name_}, {"Description: %s", &description_}};
  for (const auto& line : lines) WriteLine(write, line.format, line.text->ToUtf8(200).c_str());
  WriteLine(write, "Nr. elements: %i", GetChildCount());
  WriteLine(write, "Display opts 0x%08X", display_options_);
  write(nullptr);
}

namespace {

// Whether `file` holds a use of `target` through its attachments, directly or further down.
bool HoldsUseOf(DgnFile* file, const DgnFile* target, std::set<const DgnFile*>* visited) {
  // A file already visited answers false, which ends the search where files attach one another in
  // a ring.
  if (!file || !visited->insert(file).second) return false;
  std::unique_ptr<DgnElementIterator> it(file->NewIterator(nullptr));
  for (DgnNode* node = it ? it->Next() : nullptr; node; node = it->Next()) {
    auto* attachment = node->GetType() == kTypeReferenceAttachment ? dynamic_cast<DgnReferenceAttachment*>(node) : nullptr;
    // GetHeldFile does not resolve, so the search opens no files. Links to the file itself and
    // borrowed links come back as null, as they keep nothing alive.
    DgnFile* held = attachment ? attachment->GetHeldFile() : nullptr;
    if (held && (held == target || HoldsUseOf(held, target, visited))) return true;
  }
  return false;
}

}  // namespace

// For a borrowed file the test compares addresses only and never reads through attached_, which
// may point to a file already destroyed.
void DgnReferenceAttachment::Resolve() {
  // A borrowed file may have gone with its last user; it is then looked for again.
  if (resolved_ && borrowed_ && dgn_find_open_file(attached_path_) != attached_) Release();
  if (resolved_) return;
  // Set before the search, so a failed one is not repeated at each draw; Release clears it to
  // allow another try.
  resolved_ = true;
  const DgnReferenceResolution found = dgn_resolve_reference(file_, file_name_.ToUtf8(), path_name_.ToUtf8());
  attached_ = found.file;
  self_ = found.self && found.file;
  tried_path_ = found.path;
  std::set<const DgnFile*> visited;
  // If the other file already keeps this one in use, a second use in the opposite direction would
  // stop either count from reaching zero. The link is then kept as a bare pointer.
  if (attached_ && !self_ && !found.opened && HoldsUseOf(attached_, file_, &visited)) {
    borrowed_ = true;
    // The path must be taken while the use is still held; it is the key by which a later Resolve
    // checks that the file is still open.
    attached_path_ = dgn_open_file_path(attached_);
    attached_->Close();  // gives back the use the resolution took; the file stays with its holder
  }
}

DgnFile* DgnReferenceAttachment::GetAttachedFile() {
  Resolve();
  return attached_;
}

// Returns the first matching mask among the attachment's children, or null if the view has none.
// The mask stays owned by the attachment.
DgnLevelMask* DgnReferenceAttachment::FindViewLevelMask(int32_t view_number) {
  std::unique_ptr<DgnElementIterator> it(NewIterator(nullptr));
  for (DgnNode* node = it ? it->Next() : nullptr; node; node = it->Next()) {
    auto* mask = node->GetType() == kTypeLevelMaskElement ? dynamic_cast<DgnLevelMask*>(node) : nullptr;
    if (mask && mask->GetViewNumber() == view_number) return mask;
  }
  return nullptr;
}

// Points of the attached model: less the reference origin, through the rotation, scaled (and by the
// ratio of storage scales with option 0x2000), then moved to the master origin.
void DgnReferenceAttachment::PushPlacement(DgnGeometryOutput* output) {
  // Each Pre call acts on a point before those made earlier, so the steps stand in reverse order
  // of their effect. With master origin 100, scale 2, no rotation and reference origin 10, x = 15
  // becomes (15 - 10) * 2 + 100 = 110. The attached file must not be null here.
  DgnTransformStack* stack = output->GetTransformStack();
  if (!stack) return;
  stack->Push();
  stack->TranslatePre(master_origin_.x, master_origin_.y, master_origin_.z);
  stack->ScalePre(scale_, scale_, scale_);
  if (display_options_ & kReferenceScaleByUnits) {
    // A storage scale of 0 would divide by zero, so the ratio falls back to 1.
    const double theirs = attached_->GetStorageScale(0);
    const double ratio = theirs != 0 ? GetStorageScale() / theirs : 1.0;
    stack->ScalePre(ratio, ratio, ratio);
  }
  stack->MultiplyPre(&transformation_);
  stack->TranslatePre(-reference_origin_.x, -reference_origin_.y, -reference_origin_.z);
}

bool DgnReferenceAttachment::BeginReferenceDraw(DgnGeometryOutput* output) {
  // nesting_level_ counts the draws of this very attachment now in progress. With a nest depth of
  // 0 the first draw passes (0 > 0 is false) and one started inside it is refused (1 > 0).
  if (!output || nesting_level_ > std::min(nest_depth_, kMaxReferenceNestDepth)) return false;
  if (reference_draw_depth >= kMaxReferenceNestDepth) return false;
  Resolve();
  if (!attached_) return false;
  // The counters move only once nothing can refuse any more, so a false result needs no
  // EndReferenceDraw, while a true one needs exactly one.
  ++nesting_level_;
  ++reference_draw_depth;
  const uint32_t count = clip_points_ ? clip_points_->GetCount() : 0;
  // The outline goes out before the placement is pushed, so it is not scaled or rotated by it,
  // just shifted: clip point (5, 5) with master origin (100, 200) gives (105, 205).
  if (count) {
    output->Reset();
    for (uint32_t i = 0; i < count; ++i) {
      const DgnPoint2& p = clip_points_->GetPoints()[i];
      const DgnPoint3 vertex{p.x + master_origin_.x, p.y + master_origin_.y, master_origin_.z};
      output->AddOutlineVertex(&vertex);
    }
    output->FlushPoints();
  }
  PushPlacement(output);
  output->SetColorIndex(0);
  output->SetFile(attached_);
  return true;
}

// Does nothing unless a draw of this attachment is in progress. The clip array must not change
// between begin and end, since its count decides in both whether there is an outline to close.
void DgnReferenceAttachment::EndReferenceDraw(DgnGeometryOutput* output) {
  if (!output || nesting_level_ <= 0) return;
  if (clip_points_ && clip_points_->GetCount()) output->EndPoints();
  if (DgnTransformStack* stack = output->GetTransformStack()) stack->Pop();
  output->SetFile(file_);
  --nesting_level_;
  --reference_draw_depth;
}

void DgnReferenceAttachment::Draw(void* context, DgnGeometryOutput* output) {
  if (!BeginReferenceDraw(output)) return;
  // The attached elements show with the levels the master file keeps for this attachment.
  uint64_t id = 0;
  GetId(&id);
  attached_->PushLevelScope(file_, id);
  // The context must be null or the iterator of the enclosing draw; without one, no view is known
  // and no level mask is set.
  auto* from = static_cast<const DgnElementIterator*>(context);
  std::unique_ptr<DgnElementIterator> it(attached_->NewIterator(from));
  if (it) {
    it->GraphicsOnly();
    it->SkipNonModel();
    const std::string model = model_name_.ToUtf8();
    it->SetModel(model.empty() ? 0 : attached_->FindModelByName(model.c_str()));
    if (from) it->SetLevelMask(FindViewLevelMask(from->GetViewNumber()));
    const int32_t outer_allowance = nest_allowance;
    // The smaller of this attachment's depth and what the outer ones leave applies. With depth 1
    // and 16 left, mine is 1: inner attachments are drawn with an allowance of 0, so theirs is 0
    // and the attachments inside them are skipped.
    const int32_t mine = std::min<int32_t>(nest_depth_, outer_allowance);
    nest_allowance = mine - 1;
    for (DgnNode* node = it->Next(); node; node = it->Next()) {
      auto* element = dynamic_cast<DgnElement*>(node);
      // An attachment to its own file can meet itself in the walk and must not draw itself again.
      if (!element || element == this) continue;
      if (element->GetType() == kTypeReferenceAttachment && mine <= 0) continue;
      element->Draw(it.get(), output);
    }
    // Restored so that attachments drawn after this one get the outer allowance, not the reduced
    // one.
    nest_allowance = outer_allowance;
  }
  // Popped even when no iterator could be made, because the scope was pushed before that was
  // known.
  attached_->PopLevelScope();
  EndReferenceDraw(output);
}

}  // namespace dgn
