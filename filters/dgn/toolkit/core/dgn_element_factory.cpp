// The element factory: a record's type and dimension choose its class.
#include <iterator>
#include <new>

#include "core/dgn_element_arena.h"
#include "core/dgn_file.h"
#include "elements/dgn_application_elements.h"
#include "elements/dgn_arc_elements.h"
#include "elements/dgn_cell_headers.h"
#include "elements/dgn_complex_elements.h"
#include "elements/dgn_conic.h"
#include "elements/dgn_shared_cells.h"
#include "elements/dgn_tag_sets.h"
#include "elements/dgn_tags.h"
#include "elements/dgn_bspline_elements.h"
#include "elements/dgn_curve_elements.h"
#include "elements/dgn_design_file_header.h"
#include "elements/dgn_dimensions.h"
#include "elements/dgn_generic_element.h"
#include "elements/dgn_level_mask.h"
#include "elements/dgn_linear_elements.h"
#include "elements/dgn_mesh_elements.h"
#include "elements/dgn_model_header.h"
#include "elements/dgn_multiline.h"
#include "elements/dgn_point_strings.h"
#include "elements/dgn_reference_attachment.h"
#include "elements/dgn_raster_elements.h"
#include "elements/dgn_raster_references.h"
#include "elements/dgn_table_entries.h"
#include "elements/dgn_text_elements.h"
#include "elements/dgn_views.h"
#include "kernel/little_endian.h"

namespace dgn {
namespace le = lumen::little_endian;

namespace {

// Elements read from a file live in its arena.
DgnElementArena* ArenaOf(DgnFile* file) { return file ? file->GetArena() : nullptr; }

// Keys 2 to 105 are 2D, 1000 + type 3D. Classes not built here are held by the generic element,
// which keeps the record whole.
constexpr DgnClassKey kClassKeys[] = {
    {2, "cell header"}, {3, "line"}, {4, "line string"}, {5, "group data"}, {6, "shape"}, {7, "text node"},
    {9, "design file header"}, {11, "curve"}, {12, "complex chain"}, {13, "conic"}, {14, "complex shape"},
    {15, "ellipse"}, {16, "arc"}, {17, "text"}, {21, "B-spline pole"}, {22, "point string"},
    {26, "B-spline knot"}, {27, "B-spline curve header"}, {28, "B-spline weight factors"}, {33, "dimension"},
    {34, "shared cell definition"}, {35, "shared cell instance"}, {36, "multiline"}, {37, "tag"},
    {38, "DgnStore component"}, {39, "tag set definition or DgnStore header"}, {56, "type 56 application element"},
    {57, "type 57 application element"}, {66, "model header or type 66 application element"},
    {87, "raster header"}, {88, "raster data"}, {90, "raster reference"}, {91, "raster component"},
    {95, "table entry"}, {96, "table header"}, {97, "view group"}, {98, "view"}, {99, "level mask"},
    {100, "reference attachment"}, {101, "matrix header"}, {102, "matrix integer data"},
    {103, "matrix double data"}, {105, "mesh header"},
    {1002, "cell header"}, {1003, "line"}, {1004, "line string"}, {1005, "group data"}, {1006, "shape"},
    {1007, "text node"}, {1009, "design file header"}, {1011, "curve"}, {1012, "complex chain"},
    {1013, "conic"}, {1014, "complex shape"}, {1015, "ellipse"}, {1016, "arc"}, {1017, "text"},
    {1018, "surface header"}, {1019, "solid header"}, {1021, "B-spline pole"}, {1022, "point string"},
    {1023, "cone"}, {1024, "B-spline surface header"}, {1025, "B-spline surface boundary"},
    {1026, "B-spline knot"}, {1027, "B-spline curve header"}, {1028, "B-spline weight factors"},
    {1033, "dimension"}, {1034, "shared cell definition"}, {1035, "shared cell instance"}, {1036, "multiline"},
    {1037, "tag"}, {1038, "DgnStore component"}, {1039, "tag set definition or DgnStore header"},
    {1056, "type 56 application element"}, {1057, "type 57 application element"},
    {1066, "model header or type 66 application element"}, {1087, "raster header"}, {1088, "raster data"},
    {1090, "raster reference"}, {1091, "raster component"}, {1095, "table entry"}, {1096, "table header"},
    {1097, "view group"}, {1098, "view"}, {1099, "level mask"}, {1100, "reference attachment"},
    {1101, "matrix header"}, {1102, "matrix integer data"}, {1103, "matrix double data"}, {1105, "mesh header"},
};

DgnElement* TableEntryFor(DgnFile* file, uint32_t kind) {
  switch (kind) {
    case kTableLevels: return new (ArenaOf(file), std::nothrow) DgnLevelEntry(file);
    case kTableFonts: return new (ArenaOf(file), std::nothrow) DgnFontEntry(file);
    case kTableLineStyleNames: return new (ArenaOf(file), std::nothrow) DgnLineStyleNameEntry(file);
    case kTableLineStyles: return new (ArenaOf(file), std::nothrow) DgnLineStyleDefEntry(file);
    default: return new (ArenaOf(file), std::nothrow) DgnTableEntry(file, kind);
  }
}

DgnElement* TableHeaderFor(DgnFile* file, uint32_t kind) {
  switch (kind) {
    case kTableLevels: return new (ArenaOf(file), std::nothrow) DgnLevelTableHeader(file);
    case kTableFonts: return new (ArenaOf(file), std::nothrow) DgnFontTableHeader(file);
    case kTableLineStyleNames:
    case kTableLineStyles: return new (ArenaOf(file), std::nothrow) DgnLineStyleTableHeader(file, kind);
    default: return new (ArenaOf(file), std::nothrow) DgnTableHeader(file, kind);
  }
}

// The 2D or the 3D class of a graphic element.
template <typename Class2D, typename Class3D>
DgnElement* Dimensioned(DgnFile* file, uint32_t key) {
  if (key >= 1000) return new (ArenaOf(file), std::nothrow) Class3D(file);
  return new (ArenaOf(file), std::nothrow) Class2D(file);
}

// A class of 3D models only; the record of a 2D model is kept whole by the generic element.
template <typename Class3D>
DgnElement* ThreeDOnly(DgnFile* file, uint32_t key) {
  if (key >= 1000) return new (ArenaOf(file), std::nothrow) Class3D(file);
  return new (ArenaOf(file), std::nothrow) DgnGenericElement(file);
}

DgnElement* ConstructFor(DgnFile* file, uint32_t key, uint32_t level) {
  switch (key % 1000) {
    case 2: return Dimensioned<DgnCellHeader2D, DgnCellHeader3D>(file, key);
    case 12: return new (ArenaOf(file), std::nothrow) DgnComplexChain(file);
    case kTypeConic: return new (ArenaOf(file), std::nothrow) DgnConic(file);
    case 14: return new (ArenaOf(file), std::nothrow) DgnComplexShape(file);
    case 18: return ThreeDOnly<DgnSurfaceHeader>(file, key);
    case 19: return ThreeDOnly<DgnSolidHeader>(file, key);
    case 23: return ThreeDOnly<DgnCone>(file, key);
    case 34: return new (ArenaOf(file), std::nothrow) DgnSharedCellDefinition(file);
    case 100: return new (ArenaOf(file), std::nothrow) DgnReferenceAttachment(file);
    case 33: return Dimensioned<DgnDimension2D, DgnDimension3D>(file, key);
    case 37: return Dimensioned<DgnTag2D, DgnTag3D>(file, key);
    case 38: return new (ArenaOf(file), std::nothrow) DgnStoreComponent(file);
    case 35: return new (ArenaOf(file), std::nothrow) DgnSharedCellInstance(file);
    case 3: return Dimensioned<DgnLine2D, DgnLine3D>(file, key);
    case 4: return Dimensioned<DgnLineString2D, DgnLineString3D>(file, key);
    case 6: return Dimensioned<DgnShape2D, DgnShape3D>(file, key);
    case 11: return Dimensioned<DgnCurve2D, DgnCurve3D>(file, key);
    case 22: return Dimensioned<DgnPointString2D, DgnPointString3D>(file, key);
    case 15: return Dimensioned<DgnEllipse2D, DgnEllipse3D>(file, key);
    case 16: return Dimensioned<DgnArc2D, DgnArc3D>(file, key);
    case kTypeBsplinePoles: return Dimensioned<DgnBsplinePoles2D, DgnBsplinePoles3D>(file, key);
    case kTypeBsplineCurve: return new (ArenaOf(file), std::nothrow) DgnBsplineCurve(file);
    case kTypeBsplineBoundary: return new (ArenaOf(file), std::nothrow) DgnBsplineBoundary(file);
    case kTypeMatrixHeader: return new (ArenaOf(file), std::nothrow) DgnMatrixHeader(file);
    case kTypeMatrixIntData:
    case kTypeMatrixDoubleData: return new (ArenaOf(file), std::nothrow) DgnMatrixData(file, static_cast<uint16_t>(key % 1000));
    case kTypeMeshHeader: return new (ArenaOf(file), std::nothrow) DgnMeshHeader(file);
    case kTypeRasterHeader: return new (ArenaOf(file), std::nothrow) DgnRasterHeader(file);
    case kTypeRasterData: return new (ArenaOf(file), std::nothrow) DgnRasterData(file);
    case kTypeRasterReference: return new (ArenaOf(file), std::nothrow) DgnRasterReference(file);
    case kTypeRasterComponent: return new (ArenaOf(file), std::nothrow) DgnRasterComponent(file);
    case kTypeBsplineSurface:
      if (key >= 1000) return new (ArenaOf(file), std::nothrow) DgnBsplineSurface(file);
      return new (ArenaOf(file), std::nothrow) DgnGenericElement(file);
    case kTypeBsplineKnots:
    case kTypeBsplineWeights: return new (ArenaOf(file), std::nothrow) DgnBsplineValues(file, static_cast<uint16_t>(key % 1000));
    case 17: return Dimensioned<DgnText2D, DgnText3D>(file, key);
    case 7: return Dimensioned<DgnTextNode2D, DgnTextNode3D>(file, key);
    case 36: return new (ArenaOf(file), std::nothrow) DgnMultiline(file);
    case kTypeGroupData: return new (ArenaOf(file), std::nothrow) DgnGroupData(file);
    case kTypeDesignFileHeader: return new (ArenaOf(file), std::nothrow) DgnDesignFileHeader(file);
    case kTypeTableEntry: return TableEntryFor(file, level);
    case kTypeTableHeader: return TableHeaderFor(file, level);
    case kTypeViewGroup: return new (ArenaOf(file), std::nothrow) DgnViewGroup(file);
    case kTypeView: return new (ArenaOf(file), std::nothrow) DgnView(file);
    case kTypeLevelMask: return new (ArenaOf(file), std::nothrow) DgnLevelMask(file);
    case 56: return new (ArenaOf(file), std::nothrow) DgnType56Element(file);
    case 57: return new (ArenaOf(file), std::nothrow) DgnType57Element(file);
    case 66:
      if (level == 32) return new (ArenaOf(file), std::nothrow) DgnModelHeader(file);
      if (level == 24 && file && !file->IsV8()) return new (ArenaOf(file), std::nothrow) DgnTagSetDefinition(file);
      return new (ArenaOf(file), std::nothrow) DgnApplicationElement(file);
    default: return new (ArenaOf(file), std::nothrow) DgnGenericElement(file);
  }
}

// The V7 class table differs from the V8 one: V7 files hold no model headers, tables, views or
// later V8 kinds, so those record types are kept by the generic element.
DgnElement* ConstructForV7(DgnFile* file, uint32_t key, uint32_t level) {
  switch (key % 1000) {
    case 38:
    case 39:
    case kTypeTableEntry:
    case kTypeTableHeader:
    case kTypeViewGroup:
    case kTypeView:
      return new (ArenaOf(file), std::nothrow) DgnGenericElement(file);
    // Level 24 holds the tag set definitions; V7 files have no model headers.
    case 66:
      if (level == 24) return new (ArenaOf(file), std::nothrow) DgnTagSetDefinition(file);
      return new (ArenaOf(file), std::nothrow) DgnApplicationElement(file);
    // A V7 surface header has one class, in a 2D file too.
    case kTypeBsplineSurface: return new (ArenaOf(file), std::nothrow) DgnBsplineSurface(file);
    default:
      if (key % 1000 >= 100) return new (ArenaOf(file), std::nothrow) DgnGenericElement(file);
      return ConstructFor(file, key, level);
  }
}

DgnElement* Finish(DgnFile* file, DgnElement* element, DgnRecordReader& record, bool v7, DgnElement** out,
                   uint32_t* read) {
  if (!element) return nullptr;
  element->SetModelIndex(file->GetCurrentModel());
  const bool ok = v7 ? element->ReadV7(record) : element->ReadV8(record);
  if (!ok) {
    element->Destroy(1);
    return nullptr;
  }
  if (out) *out = element;
  ++*read;
  return element;
}

}  // namespace

const DgnClassKey* dgn_class_keys(size_t* count) {
  if (count) *count = std::size(kClassKeys);
  return kClassKeys;
}

DgnElement* DgnFile::NewElement(const uint8_t* record, uint32_t available, bool is_3d, DgnElement** out) {
  if (out) *out = nullptr;
  if (!record || available < kCommonHeaderBytes) return nullptr;
  const uint16_t type = le::U16(record + 4);
  const uint16_t flags = le::U16(record + 6);
  const uint64_t size = le::U32(record + 8);
  const uint32_t linkage_offset = le::U32(record + 12);
  if (flags & kFlagDeleted) return nullptr;
  const uint64_t length = size * 2 + 4;
  if (size < kMinRecordWords || length > available || linkage_offset > size) return nullptr;
  // The dimension of a graphic record lies in its display header's properties word.
  if ((flags & kFlagGraphics) && length < 46) return nullptr;
  const bool three_d = (flags & kFlagGraphics) ? (le::U16(record + 44) & 0x0800) != 0 : is_3d;
  const uint32_t key = type + (three_d ? 1000u : 0u);
  DgnRecordReader reader(record, static_cast<uint32_t>(length));
  const uint64_t edits = ElementListEdits();
  DgnElement* element = type == kTypeDgnStoreHeader ? dgn_new_store_header(this, record, static_cast<uint32_t>(length))
                                                    : ConstructFor(this, key, le::U32(record + 16));
  element = Finish(this, element, reader, false, out, &elements_read_);
  type_index_.NoteAppended(element, edits);
  if (element && element->GetChildCount() != 0) components_announced_ = true;
  return element;
}

DgnElement* DgnFile::NewElementV7(const uint8_t* record, uint32_t available, DgnElement** out) {
  if (out) *out = nullptr;
  if (!record || available < 28 || (record[1] & 0x80)) return nullptr;
  const uint64_t length = uint64_t(le::U16(record + 2)) * 2 + 4;
  if (length > available) return nullptr;
  const uint32_t key = (record[1] & 0x7F) + (is_3d_ ? 1000u : 0u);
  const uint32_t level = (record[0] & 0x3F) ? (record[0] & 0x3F) : 64;
  DgnRecordReader reader(record, static_cast<uint32_t>(length));
  const uint64_t edits = ElementListEdits();
  DgnElement* element = Finish(this, ConstructForV7(this, key, level), reader, true, out, &elements_read_);
  type_index_.NoteAppended(element, edits);
  if (element && element->GetChildCount() != 0) components_announced_ = true;
  return element;
}

}  // namespace dgn
