#include "elements/dgn_table_entries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/dgn_file.h"
#include "core/dgn_marked_text.h"
#include "elements/dgn_attributes.h"
#include "kernel/little_endian.h"

namespace dgn {
namespace le = lumen::little_endian;

namespace {
constexpr uint32_t kLevelBodyBytes = 72;
constexpr uint32_t kLineStyleNameBodyBytes = 192;
constexpr uint32_t kLineStyleDefFields = 208 - kCommonHeaderBytes;

std::string Utf8(const std::u16string& wide) {
  DgnString text;
  text.AssignWideCount(wide.data(), static_cast<int32_t>(wide.size()));
  return text.ToUtf8();
}
}  // namespace

std::u16string WideFromBytes(const uint8_t* bytes, uint32_t units) {
  std::u16string out;
  for (uint32_t i = 0; bytes && i < units; ++i) {
    const char16_t unit = static_cast<char16_t>(le::U16(bytes + 2 * i));
    if (unit == 0) break;
    out.push_back(unit);
  }
  return out;
}

DgnTableEntry::DgnTableEntry(DgnFile* file, uint32_t kind, uint32_t fields)
    : DgnBodyElement(file, kTypeTableEntry, fields) {
  level_ = kind;
}

void DgnTableEntry::JoinTable() {
  if (!file_ || !file_->IsLoaded()) return;
  if (DgnElement* header = file_->GetTableHeader(level_)) header->AddChild(this);
}

void DgnTableEntry::JoinTableAsCopy() {
  const bool known = level_ == kTableLevels || level_ == kTableFonts || level_ == kTableLineStyleNames ||
                     level_ == kTableLineStyles;
  DgnElement* header = known && file_ ? file_->GetTableHeader(level_) : nullptr;
  if (!header || !header->AddChild(this)) return;
  // The copy's constructor may have counted it in already, before the copy was linked elsewhere.
  int32_t count = 0;
  for (DgnNode* node = header->GetNext(); node && node != header->GetEndMarker(); node = node->GetLast()->GetNext())
    ++count;
  header->SetChildCount(count);
}

DgnElement* DgnTableEntry::Clone(DgnFile* target, uint32_t flags) {
  DgnTableEntry* copy = NewOfKind(target ? target : file_);
  if (!copy) return nullptr;
  CopyBodyInto(copy, target, flags);
  copy->JoinTableAsCopy();
  return copy;
}

void DgnTableEntry::Dump(const DgnLineWriter& write) {
  WriteLine(write, "Table Entry - level %i %s", static_cast<int>(level_), TableKindName(level_));
  DumpCommon(write);
  write(nullptr);
}

// Level entries.

DgnLevelEntry::DgnLevelEntry(DgnFile* file) : DgnTableEntry(file, kTableLevels, kLevelBodyBytes) {
  keep_linkage_bytes_ = false;  // the names are linkages
  StoreRecord();
  JoinTable();
}

DgnLevelEntry::~DgnLevelEntry() {
  if (file_) file_->ForgetLevelEntry(indexed_number_, this);
}

void DgnLevelEntry::Index() {
  if (!file_) return;
  if (indexed_number_ != record_.number) file_->ForgetLevelEntry(indexed_number_, this);
  if (file_->SetLevelEntry(record_.number, this)) indexed_number_ = record_.number;
}

void DgnLevelEntry::AfterRead() {
  DgnRecordReader body(body_.data(), GetBodySize());
  DgnLevelRecord& r = record_;
  r.number = body.I32(), r.value40 = body.I32(), r.value44 = body.U16(), r.flags = body.U16();
  r.value48 = body.I32();
  r.override_style = body.I32(), r.override_weight = body.I32(), r.override_color = body.I32();
  r.override_fill_color = body.I32();
  r.style = body.I32(), r.weight = body.I32(), r.color = body.I32(), r.fill_color = body.I32();
  r.text_style_id = body.I32(), r.dimension_style_id = body.I32(), r.multiline_style_id = body.I32();
  r.secondary_number = body.I32();
  r.plot_style_id = body.U64();
  if (attributes_) {
    attributes_->GetString(1, &name_);
    attributes_->GetString(2, &description_);
  }
}

void DgnLevelEntry::StoreRecord() {
  DgnByteBuffer bytes(kLevelBodyBytes);
  DgnRecordWriter out(bytes);
  const DgnLevelRecord& r = record_;
  for (int32_t v : {r.number, r.value40}) out.U32(static_cast<uint32_t>(v));
  out.U16(r.value44);
  out.U16(r.flags);
  for (int32_t v : {r.value48, r.override_style, r.override_weight, r.override_color, r.override_fill_color, r.style,
                    r.weight, r.color, r.fill_color, r.text_style_id, r.dimension_style_id, r.multiline_style_id,
                    r.secondary_number})
    out.U32(static_cast<uint32_t>(v));
  out.U64(r.plot_style_id);
  std::memcpy(body_.data(), bytes.GetData(), kLevelBodyBytes);
}

// A name is written as its string linkage only when it differs from the linkage held, so that names
// read from a file keep the linkage they came in.
void DgnLevelEntry::StoreNames() {
  if (!attributes_) return;
  const struct {
    uint32_t key;
    DgnString* text;
  } names[] = {{1, &name_}, {2, &description_}};
  for (const auto& name : names) {
    DgnString held;
    const bool has = attributes_->GetString(name.key, &held);
    if (name.text->IsEmpty()) continue;
    if (!has || held.CompareString(*name.text) != 0) attributes_->SetString(name.key, *name.text);
  }
}

void DgnLevelEntry::Prepare() {
  Index();
  StoreNames();
  StoreRecord();
  DgnBodyElement::Prepare();
}

// Written as read: the entry is indexed and its names and fields stored, without a new time stamp.
bool DgnLevelEntry::WriteV8(DgnRecordWriter& out) {
  StoreNames();
  StoreRecord();
  return DgnBodyElement::WriteV8(out);
}

void DgnLevelEntry::AssignNewNumber() {
  if (!file_) return;
  record_.number = record_.secondary_number = file_->FindFreeLevelNumber();
}

DgnElement* DgnLevelEntry::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnLevelEntry>(target);
  if (!copy) return nullptr;
  StoreRecord();
  CopyBodyInto(copy, target, flags);
  copy->record_ = record_;
  copy->name_.AssignString(name_);
  copy->description_.AssignString(description_);
  copy->JoinTableAsCopy();
  return copy;
}

namespace {
void AppendWord(char* line, size_t capacity, const char* format, int value) {
  const size_t used = std::strlen(line);
  if (used < capacity) std::snprintf(line + used, capacity - used, format, value);
}
}  // namespace

void DgnLevelEntry::Dump(const DgnLineWriter& write) {
  const DgnLevelRecord& r = record_;
  WriteLine(write, "Level %i table entry", r.number);
  DumpCommon(write);
  if (name_.GetCharCount() < 256) WriteLine(write, "name: %s", name_.ToUtf8().c_str());
  if (!description_.IsEmpty()) WriteLine(write, "name2: %s", description_.ToUtf8().c_str());
  char line[kDumpLineBytes];
  if (r.flags & 0x000F) {
    std::snprintf(line, sizeof line, "View overrides(if on): ");
    if (r.flags & kLevelOverrideColor) AppendWord(line, sizeof line, "Color(%i) ", r.override_color);
    if (r.flags & kLevelOverrideStyle) AppendWord(line, sizeof line, "Style(%i) ", r.override_style);
    if (r.flags & kLevelOverrideWeight) AppendWord(line, sizeof line, "Weight(%i) ", r.override_weight);
    if (r.flags & kLevelOverrideFill) AppendWord(line, sizeof line, "FillColor(%i) ", r.override_fill_color);
    write(line);
  }
  WriteLine(write, "Level overrides(if set by entity): Color(%i) Style(%i) Weight(%i) FillColor(%i) ", r.color,
            r.style, r.weight, r.fill_color);
  WriteLine(write, "Style overrides: dimStyleId(%i) mlineStyleId(%i) plotStyleId(%i) textStyleId(%i) ",
            r.dimension_style_id, r.multiline_style_id, static_cast<int>(static_cast<uint32_t>(r.plot_style_id)),
            r.text_style_id);
  std::snprintf(line, sizeof line, "Visibility flags (if set): ");
  static const struct {
    uint16_t bit;
    const char* word;
  } kWords[] = {{0x0020, "display "}, {0x0040, "plot "},     {0x0080, "external "}, {0x0100, "byCell "},
                {0x0200, "snap "},    {0x0400, "readOnly "}, {0x4000, "frozen "},   {0x8000, "customStyleFromMaster "}};
  for (const auto& w : kWords) {
    if (r.flags & w.bit) std::strncat(line, w.word, sizeof line - std::strlen(line) - 1);
  }
  const int access = (r.flags >> 12) & 3;
  if (access == 1) std::strncat(line, "elementAccess=locked", sizeof line - std::strlen(line) - 1);
  if (access == 2) std::strncat(line, "elementAccess=readonly", sizeof line - std::strlen(line) - 1);
  write(line);
  write(nullptr);
}

// Font entries: the name's length in bytes at 48, the UTF-16 name from 50, bounded by the body.

DgnFontEntry::DgnFontEntry(DgnFile* file) : DgnTableEntry(file, kTableFonts, 14) {
  SetU32At(44, 0xFFFFFFFF);
  JoinTable();
}

void DgnFontEntry::AfterRead() {
  const uint32_t held = GetBodySize() - 14;
  const uint32_t units = std::min<uint32_t>(U16At(48), held) / 2;
  std::u16string name;
  for (uint32_t i = 0; i < units; ++i) name.push_back(static_cast<char16_t>(U16At(50 + 2 * i)));
  name_.AssignWideCount(name.data(), static_cast<int32_t>(name.size()));
}

bool DgnFontEntry::WriteV8(DgnRecordWriter& out) {
  std::u16string wide(static_cast<size_t>(std::max(0, name_.GetCharCount())) + 1, u'\0');
  wide.resize(name_.CopyWide(wide.data(), wide.size()));
  const uint32_t old_units = std::min<uint32_t>(U16At(48), GetBodySize() - 14) / 2;
  if (WideFromBytes(BytesAt(50, 2 * old_units), old_units) != wide || old_units != wide.size()) {
    body_.resize(14 + 2 * wide.size());
    SetU16At(48, static_cast<uint16_t>(2 * wide.size()));
    for (size_t i = 0; i < wide.size(); ++i) SetU16At(50 + 2 * static_cast<uint32_t>(i), wide[i]);
  }
  return DgnBodyElement::WriteV8(out);
}

DgnElement* DgnFontEntry::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnFontEntry>(target);
  if (!copy) return nullptr;
  CopyBodyInto(copy, target, flags);
  copy->name_.AssignString(name_);
  copy->JoinTableAsCopy();
  return copy;
}

void DgnFontEntry::Dump(const DgnLineWriter& write) {
  WriteLine(write, "Font table entry: %s", name_.ToUtf8().c_str());
  DumpCommon(write);
  write(nullptr);
}

// Line style names: the number at 96, 64 UTF-16 units of name from 100.

DgnLineStyleNameEntry::DgnLineStyleNameEntry(DgnFile* file)
    : DgnTableEntry(file, kTableLineStyleNames, kLineStyleNameBodyBytes) {
  JoinTable();
}

std::u16string DgnLineStyleNameEntry::GetWideName() const { return WideFromBytes(BytesAt(100, 128), 64); }

void DgnLineStyleNameEntry::GetName(char* out, size_t capacity) const {
  if (!out || capacity == 0) return;
  const std::u16string wide = GetWideName();
  const std::string narrow = NarrowToAnsi(wide.data(), wide.size());
  std::snprintf(out, capacity, "%s", narrow.c_str());
}

void DgnLineStyleNameEntry::SetName(const char* narrow) {
  const std::u16string wide =
      narrow ? WidenAnsi(reinterpret_cast<const uint8_t*>(narrow), std::strlen(narrow)) : std::u16string();
  for (uint32_t i = 0; i < 64; ++i) SetU16At(100 + 2 * i, i < wide.size() && i < 63 ? wide[i] : 0);
}

void DgnLineStyleNameEntry::Dump(const DgnLineWriter& write) {
  write("LSName table entry");
  DumpCommon(write);
  WriteLine(write, "lstyle: %i  name: %s", GetLineStyleNumber(), Utf8(GetWideName()).c_str());
  write(nullptr);
}

// Line style definitions: the name from 72, then counts at 200 to 206 and the data and entries from
// 208, each bounded by what the body holds.

DgnLineStyleDefEntry::DgnLineStyleDefEntry(DgnFile* file)
    : DgnTableEntry(file, kTableLineStyles, kLineStyleDefFields) {
  JoinTable();
}

std::u16string DgnLineStyleDefEntry::GetWideName() const { return WideFromBytes(BytesAt(72, 128), 64); }

uint32_t DgnLineStyleDefEntry::GetDataLength() const {
  return std::min<uint32_t>(U16At(204), GetBodySize() - kLineStyleDefFields);
}

uint32_t DgnLineStyleDefEntry::GetHeldEntries() const {
  return std::min<uint32_t>(GetEntryCount(), (GetBodySize() - kLineStyleDefFields - GetDataLength()) / 8);
}

void DgnLineStyleDefEntry::Dump(const DgnLineWriter& write) {
  write("Line Style Definition table entry");
  DumpCommon(write);
  WriteLine(write, "name: %s", Utf8(GetWideName()).c_str());
  write(nullptr);
}

}  // namespace dgn

using dgn::DgnLevelEntry;

void dgn_v7_make_levels(dgn::DgnFile* file, const uint8_t* element, uint32_t length, dgn::DgnNode* before) {
  if (!file || !element) return;
  for (uint32_t i = 0; i < 64; ++i) {
    const uint32_t at = 28 + 2 * i;
    const uint16_t w = at + 2 <= length ? lumen::little_endian::U16(element + at) : 0;
    auto* level = new (std::nothrow) DgnLevelEntry(file);
    if (!level) return;
    level->SetId(0);
    level->SetModelIndex(0);
    char name[16];
    std::snprintf(name, sizeof name, "%i", static_cast<int>(i + 1));
    level->GetName()->Assign(i == 63 ? "Default" : name);
    dgn::DgnLevelRecord* r = level->GetLevelRecord();
    r->number = static_cast<int32_t>(i + 1);
    r->secondary_number = static_cast<int32_t>(i);
    r->flags = 623;
    r->override_style = r->style = w & 7;
    r->override_weight = r->weight = (w >> 3) & 0x1F;
    r->override_color = r->color = w >> 8;
    level->Prepare();
    if (before) level->LinkBefore(before);
  }
}

void dgn_v7_apply_level_names(dgn::DgnFile* file, const uint8_t* element, uint32_t length) {
  namespace le = lumen::little_endian;
  if (!file || !element || length < 42 || le::U16(element + 38) != 0) return;
  const uint32_t count = le::U16(element + 40);
  for (uint32_t i = 0; i < count && 42 + uint64_t{i + 1} * 104 <= length; ++i) {
    const uint8_t* entry = element + 42 + i * 104;
    auto* level = dynamic_cast<DgnLevelEntry*>(file->GetLevel(le::U16(entry)));
    if (!level) continue;
    // Names are narrow texts of the entry, cut at its end when they lack a terminator.
    const auto text = [&](uint32_t from, uint32_t to) {
      const uint8_t* p = entry + from;
      return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), to - from));
    };
    level->GetName()->Assign(text(2, 36).c_str());
    if (entry[36] != 0) level->GetDescription()->Assign(text(36, 104).c_str());
    level->Prepare();
  }
}
