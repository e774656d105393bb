/*
 * Reads line visibility, dash patterns and the line-font settings of a drawing, and supplies
 * defaults from a fixed table of layers. A uiLineFontMgr_c reads its settings by kind, fills empty
 * type names from that table, and then runs Upgrade to add the kinds that older versions did not
 * store. Upgrade has to come last, since it copies from settings already read and counts them. The
 * map holds plain pointers, while settings made by Put are owned by made_.
 */
#include "line_fonts.h"

#include <cmath>

#include "archive_context.h"

namespace lumen::solidworks {

namespace {

struct LineFontLayer {
  const char* name;
  const char* lineType;
};

// The position in the table is the index LineFontLayerName takes, so entries must keep their
// order. All 19 must be filled, because a null name would break the string comparison in
// DefaultLineType.
constexpr LineFontLayer kLayers[kLineFontLayerCount] = {
    {"Visible", "CONTINUOUS"},     {"Hidden", "HIDDEN"},          {"Sketch", "CONTINUOUS"},
    {"Detail", "CONTINUOUS"},      {"Section", "HIDDEN"},         {"Dimensions", "CONTINUOUS"},
    {"Centerlines", "CENTER"},     {"Crosshatch", "CONTINUOUS"},  {"TanVisible", "PHANTOM"},
    {"DetailBorder", "CONTINUOUS"}, {"CosmeticThread", "DUMMYTHREAD"}, {"TanHidden", "PHANTOM"},
    {"ViewArrow", "HIDDEN"},       {"Explodelines", "PHANTOM"},   {"BreakLines", "HIDDEN"},
    {"*--SPACER--", "CONTINUOUS"}, {"*User Dashed", "HIDDEN"},    {"*User Phantom", "PHANTOM"},
    {"*User Center", "CENTER"},
};

}  // namespace

const char* LineFontLayerName(int index) {
  return index >= 0 && index < kLineFontLayerCount ? kLayers[index].name : nullptr;
}

const char* DefaultLineType(const std::string& layerName) {
  for (const LineFontLayer& layer : kLayers)
    if (layerName == layer.name) return layer.lineType;
  return nullptr;
}

void moLineViz_c::Read(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  styleName = ar.ReadString();
  word1 = ar.ReadLong();
  word2 = ar.ReadLong();
  // From version 2688 the flag is stored. Versions 2551 to 2687 derive it from the style name, and
  // older ones leave it as it was.
  if (v >= 2688)
    shown = ar.ReadLong();
  else if (v >= 2551)
    shown = styleName != "BLANK" ? 1 : 0;
}

const ArchiveClass moLineStyle_c::kClass{"moLineStyle_c", nullptr, &CreateArchiveObject<moLineStyle_c>};

moLineStyle_c::moLineStyle_c() : dashes_(suDynArrayAlloc(10, 10, 1, sizeof(double))) {}

void moLineStyle_c::AddDash(double length) {
  if (void* grown = amDynamicArrayAdd(dashes_.get(), &length)) {
    // The old pointer is given up before the returned one is taken, so that reset does not free
    // it. On a null result the array is kept as it is.
    dashes_.release();
    dashes_.reset(grown);
  }
  // Gaps may be negative, so magnitudes are added. The sum starts at 1.0: dashes of 0.5 and -0.25
  // give 1.75.
  lengthSum_ += std::fabs(length);
}

void moLineStyle_c::Serialize(ArchiveReader& ar) {
  name_ = ar.ReadString();
  description_ = ar.ReadString();
  const uint16_t n = ar.ReadWord();
  ar.RequireElements(n, 8);
  for (uint16_t i = 0; i < n; ++i) AddDash(ar.ReadDouble());
  secondLine_ = ar.ReadByte();
}

std::vector<moLineStyle_c*> ReadLineStyleTable(ArchiveReader& ar) {
  const int32_t n = ar.ReadLong();
  // Tested before the cast, which would turn -1 into 4294967295.
  if (n < 0) ar.Fail(ArchiveErrorKind::kGeneric, "line-style table of " + std::to_string(n) + " entries");
  ar.RequireElements(static_cast<uint32_t>(n), 2);
  std::vector<moLineStyle_c*> table;
  // Null references are left out, so the table can be shorter than the stored count and later
  // styles move up.
  for (int32_t i = 0; i < n; ++i)
    if (auto* style = ar.ReadObjectOf<moLineStyle_c>()) table.push_back(style);
  return table;
}

const ArchiveClass uiLFConfig_c::kClass{"uiLFConfig_c", nullptr, &CreateArchiveObject<uiLFConfig_c>};

void uiLFConfig_c::Serialize(ArchiveReader& ar) {
  typeName_ = ar.ReadString();
  weight_ = ar.ReadShort();
  secondValue_ = FileVersionOf(ar) >= 3231 ? ar.ReadShort() : 0;
  // Files of version 6000 and 7000 add a float (-1.0 in every setting seen).
  if (FileVersionOf(ar) >= kCorpusFieldsVersion) thirdValue_ = ar.ReadFloat();
}

const ArchiveClass uiLineFontMgr_c::kClass{"uiLineFontMgr_c", nullptr, &CreateArchiveObject<uiLineFontMgr_c>};

uiLFConfig_c* uiLineFontMgr_c::Put(const std::string& kind, const char* typeName, int32_t weight) {
  // The vector owns the setting through a pointer, so its address stays valid when made_ grows. An
  // entry already under this kind is replaced in the map.
  made_.push_back(std::make_unique<uiLFConfig_c>());
  uiLFConfig_c* setting = made_.back().get();
  setting->typeName_ = typeName;
  setting->weight_ = weight;
  settings_[kind] = setting;
  return setting;
}

void uiLineFontMgr_c::Serialize(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  const uint16_t n = ar.ReadWord();
  for (uint16_t i = 0; i < n; ++i) {
    const std::string kind = ar.ReadString();
    auto* setting = ar.ReadObjectOf<uiLFConfig_c>();
    // Nulls are never put into the map, which lets Lookup dereference what it finds without a
    // test.
    if (!setting) continue;
    // An empty type name takes the layer's default and weight 0; for a kind outside the table it
    // stays empty.
    if (setting->typeName_.empty())
      if (const char* type = DefaultLineType(kind)) {
        setting->typeName_ = type;
        setting->weight_ = 0;
      }
    settings_[kind] = setting;
  }
  Upgrade(v);
}

// The steps add up: a file of version 900 skips the first two and runs the rest. Put overwrites,
// so a setting read under one of these kinds is replaced.
void uiLineFontMgr_c::Upgrade(int32_t v) {
  if (v < 197) Put("Centerlines", "CENTER");
  if (v < 204) Put("Crosshatch", "CONTINUOUS");
  if (v < 922) Put("CosmeticThread", "DUMMYTHREAD");
  if (v < 1298) {
    uiLFConfig_c tan;
    // TanHidden follows the type and weight of TanVisible, and is PHANTOM only when that kind is
    // absent. BreakLines follows Section in the same way below.
    if (Lookup("TanVisible", &tan))
      Put("TanHidden", "")->CopyFrom(tan);
    else
      Put("TanHidden", "PHANTOM");
    Put("ViewArrow", "HIDDEN", 1);
  }
  // The count includes what the steps above have added; a file that already has 14 kinds gets no
  // Explodelines entry.
  if (v <= 1902 && settings_.size() < 14) Put("Explodelines", "PHANTOM");
  if (v <= 2019) {
    uiLFConfig_c section;
    if (Lookup("Section", &section))
      Put("BreakLines", "")->CopyFrom(section);
    else
      Put("BreakLines", "HIDDEN");
  }
}

// `out` is untouched when the kind is absent. CopyFrom takes just the type name and weight, so its
// other values stay as they were.
bool uiLineFontMgr_c::Lookup(const std::string& kind, uiLFConfig_c* out) const {
  auto found = settings_.find(kind);
  if (found == settings_.end()) return false;
  out->CopyFrom(*found->second);
  return true;
}

}  // namespace lumen::solidworks
