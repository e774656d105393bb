/*
 * Builds, copies and changes a markup element in memory. A new element takes its style, user name
 * and handle from the context and its layout and view names from the owner's document. The outline
 * and the points of all holes share the one Points array, outline first, and HoleSizes tells where
 * to divide it; the geometry methods all rest on that order. The stamp methods keep the deletion
 * and modification marks in step with each other for the next save.
 */
#include "control/markup/markup_entity.h"

#include <new>
#include <numeric>

#include "control/core/markup_handles.h"
#include "control/core/text_limits.h"
#include "control/markup/markup_context.h"
#include "control/markup/markup_manager.h"
#include "control/markup/markup_user_set.h"
#include "kernel/system_time.h"

namespace lumen::control {

namespace {

// The capacity counts a terminator, so 32 keeps at most 31 bytes. It must be at least 1, since 0 -
// 1 would wrap to the largest size_t and cut nothing.
std::string Bounded(std::string_view text, size_t capacity) {
  std::string kept(text);
  CutUtf8(&kept, capacity - 1);
  return kept;
}

// The measurement-label choices the context holds for new elements.
int32_t DefaultLabelFlags(const CMarkupContext& context) {
  int32_t flags = 0;
  if (context.LabelAlongLineDefault) flags |= markup_flag::kLabelAlongLine;
  if (context.LabelPlacementDefault == 1) flags |= markup_flag::kLabelBefore;
  if (context.LabelPlacementDefault == 2) flags |= markup_flag::kLabelAfter;
  if (context.NoLabelBackgroundDefault) flags |= markup_flag::kNoLabelBackground;
  if (context.PerimeterDefault) flags |= markup_flag::kPerimeter;
  return flags;
}

}  // namespace

CMarkupEntity::CMarkupEntity(CMarkupUserSet* owner, CMarkupContext* context) : Context(context), Owner(owner) {
  if (context) {
    Layer = context->CurLayer;
    Color = context->CurColor;
    Rotation = context->CurRotation;
    Width = context->CurWidth;
    CreatedBy = Bounded(context->UserName, kUserNameBytes);
    Flags = DefaultLabelFlags(*context);
    Handle = NextMarkupHandle(context);
  }
  if (owner && owner->Document) {
    Layout = Bounded(owner->Document->LayoutName, kLayoutBytes);
    View = Bounded(owner->Document->ViewName, kViewBytes);
  }
  // Set with or without a context, and in UTC, as GetSystemTime gives it.
  GetSystemTime(&Created);
}

CMarkupEntity::~CMarkupEntity() {
  if (MetafileHandle) DeleteEnhMetaFile(MetafileHandle);
}

size_t CMarkupEntity::HolePointTotal() const {
  size_t total = 0;
  // A negative size counts as 0, as it does in Hole, so sizes of 4, -2 and 3 add up to 7.
  for (int32_t size : HoleSizes) total += size > 0 ? static_cast<size_t>(size) : 0;
  return total;
}

int32_t CMarkupEntity::PointCount() const {
  const size_t holes = HolePointTotal();
  // What the holes do not claim is the outline: 10 points with holes of 4 and 3 leave 3. Holes
  // that claim more than there is give 0 instead of a wrapped difference.
  return holes <= Points.size() ? static_cast<int32_t>(Points.size() - holes) : 0;
}

// The span looks into Points and is good only until Points next changes.
std::span<const MarkupPoint> CMarkupEntity::Outline() const {
  return {Points.data(), static_cast<size_t>(PointCount())};
}

std::span<const MarkupPoint> CMarkupEntity::Hole(int32_t index) const {
  if (index < 0 || index >= HoleCount() || HolePointTotal() > Points.size()) return {};
  size_t start = static_cast<size_t>(PointCount());
  // Steps over the outline and the holes before this one: with 10 points and holes of 4 and 3,
  // hole 1 starts at 3 + 4 = 7 and covers points 7 to 9.
  for (int32_t i = 0; i < index; ++i) start += static_cast<size_t>(std::max(HoleSizes[i], 0));
  return {Points.data() + start, static_cast<size_t>(std::max(HoleSizes[index], 0))};
}

// Replaces the front of Points and leaves the holes behind it. The span given must not look into
// this element's own Points, because the erase shifts them before they are read.
void CMarkupEntity::SetOutline(std::span<const MarkupPoint> outline) {
  const size_t old = static_cast<size_t>(PointCount());
  Points.erase(Points.begin(), Points.begin() + static_cast<std::ptrdiff_t>(old));
  Points.insert(Points.begin(), outline.begin(), outline.end());
}

bool CMarkupEntity::IsMeasurement() const {
  // The range test takes in each subtype numbered from kDistance to kVertical, so a new value
  // placed between them counts as a measurement.
  return (Type == markup_type::kArrow && SubType >= markup_subtype::kDistance && SubType <= markup_subtype::kVertical) ||
         Is(markup_type::kPolyline, markup_subtype::kAreaMeasure);
}

bool CMarkupEntity::IsAnchoredText() const {
  return Type == markup_type::kText && (SubType == markup_subtype::kPlainText || SubType == markup_subtype::kCallout);
}

// Handle, Context, IsNew, ModifiedMark and MetafileHandle are not copied. The metafile is deleted
// by the element that holds it, so sharing the handle would delete it twice.
void CMarkupEntity::CopyFrom(const CMarkupEntity& s) {
  Owner = s.Owner;
  Version = s.Version, Type = s.Type, SubType = s.SubType, Alternative = s.Alternative;
  Marker = s.Marker, On = s.On, Layer = s.Layer, Color = s.Color, Rotation = s.Rotation, Width = s.Width;
  Font = s.Font, Corner1 = s.Corner1, Corner2 = s.Corner2;
  Bounds = s.Bounds, LabelBox = s.LabelBox, Centre = s.Centre;
  Selected = s.Selected, WasSelected = s.WasSelected, IsDeleted = s.IsDeleted;
  Layout = s.Layout, View = s.View, Associated = s.Associated, Flags = s.Flags, LabelPosition = s.LabelPosition;
  Created = s.Created, Modified = s.Modified, Deleted = s.Deleted;
  CreatedBy = s.CreatedBy, ModifiedBy = s.ModifiedBy, DeletedBy = s.DeletedBy;
  Hyperlink = s.Hyperlink;
  SymbolName = s.SymbolName, LibraryName = s.LibraryName, SymbolID = s.SymbolID;
  SymbolLink = s.SymbolLink, SymbolDescription = s.SymbolDescription;
  MetaData = s.MetaData, EntityName = s.EntityName, StampText = s.StampText;
  if (s.CustomData) SetCustomData(*s.CustomData);
  else CustomData.reset();
  AreaTextOffset = s.AreaTextOffset, DimensionOffset = s.DimensionOffset;
  Revision = s.Revision, HatchStyle = s.HatchStyle, LineStyle = s.LineStyle, Hidden = s.Hidden;
  // A buffer that cannot be had leaves that part empty.
  try {
    HoleSizes = s.HoleSizes;
    Text = s.Text;
    Points = s.Points;
    Data = s.Data;
  } catch (const std::bad_alloc&) {
    // A size that differs from the source shows a part that was not copied. Hole sizes go together
    // with the points, since they mean nothing without them.
    if (Points.size() != s.Points.size()) HoleSizes.clear(), Points.clear();
    if (Text.size() != s.Text.size()) Text.clear();
    if (Data.size() != s.Data.size()) Data.clear();
  }
}

void CMarkupEntity::ReleaseData() {
  // Swapping with an empty temporary gives the memory back, where clear() may keep it reserved.
  std::string().swap(Text);
  std::vector<MarkupPoint>().swap(Points);
  std::vector<int32_t>().swap(HoleSizes);
  std::vector<uint8_t>().swap(Data);
  CustomData.reset();
  if (MetafileHandle) DeleteEnhMetaFile(MetafileHandle);
  MetafileHandle = nullptr;
}

// The text must not be a view of the present CustomData, because emplace destroys the old string
// before it builds the new one.
HRESULT CMarkupEntity::SetCustomData(std::string_view text) {
  try {
    CustomData.emplace(text);
  } catch (const std::bad_alloc&) {
    CustomData.reset();
    return E_OUTOFMEMORY;
  }
  return 0;
}

void CMarkupEntity::MarkDeleted(std::string_view user) {
  IsDeleted = 1;
  GetSystemTime(&Deleted);
  DeletedBy = Bounded(user, kUserNameBytes);
  // A change not yet saved gives way to the deletion: with the mark cleared, the next save does
  // not raise Revision for it. Undelete does not bring that stamp back.
  if (ModifiedMark) {
    Modified = {};
    ModifiedBy.clear();
    ModifiedMark = 0;
  }
}

void CMarkupEntity::Undelete() {
  IsDeleted = 0;
  Deleted = {};
  DeletedBy.clear();
}

void CMarkupEntity::SetModified(std::string_view user) {
  // A new element has its creation stamp and takes no modification mark. For others the mark is a
  // yes or no, so several edits between two saves raise Revision once.
  if (IsNew) return;
  ModifiedBy = Bounded(user, kUserNameBytes);
  GetSystemTime(&Modified);
  ModifiedMark = 1;
}

// Masking (AND) shows a pen on a light ground, but on black, 0, it would leave black, so there the
// pen is merged in (OR).
int CMarkupEntity::HighlightRop(COLORREF background) { return background != 0 ? R2_MASKPEN : R2_MERGEPEN; }

}  // namespace lumen::control
