#include "fonts/dgn_font_table.h"

#include <cstring>
#include <functional>
#include <new>

#include "core/dgn_file.h"
#include "core/dgn_marked_text.h"
#include "core/dgn_string.h"
#include "elements/dgn_table_entries.h"
#include "elements/dgn_table_headers.h"
#include "fonts/dgn_font_resource.h"
#include "fonts/dgn_shx_font.h"
#include "fonts/dgn_smooth_font.h"
#include "fonts/dgn_truetype_font.h"

namespace {

// Paths the settings keep: at most 259 units (a longer SHX folder is refused and leaves none).
constexpr size_t kMaxSettingUnits = 259;

std::u16string g_shx_folder;
bool g_truetype_disabled = false;
std::shared_ptr<const dgn::DgnFontResource> g_font_resource;

// A font name of the file as UTF-16 (at most 259 units).
std::u16string WideName(const dgn::DgnString& name) {
  char16_t units[kMaxSettingUnits + 1];
  return std::u16string(units, name.CopyWide(units, std::size(units)));
}

std::u16string WidenSetting(const char* ansi) {
  return ansi ? dgn::WidenAnsi(reinterpret_cast<const uint8_t*>(ansi), std::strlen(ansi)) : std::u16string();
}

}  // namespace

void dgn_set_shx_folder(const char* ansi_path) {
  g_shx_folder = WidenSetting(ansi_path);
  if (g_shx_folder.size() > kMaxSettingUnits) g_shx_folder.clear();
}

void dgn_disable_truetype_fonts() { g_truetype_disabled = true; }

bool dgn_load_font_resource(const char* ansi_path) {
  g_font_resource.reset();
  const std::u16string path = WidenSetting(ansi_path);
  if (path.empty() || path.size() > kMaxSettingUnits + 2) return false;
  g_font_resource = dgn::DgnFontResource::FromFile(path.c_str());
  return g_font_resource != nullptr;
}

namespace dgn {

const std::u16string& dgn_get_shx_folder() { return g_shx_folder; }
bool dgn_truetype_fonts_disabled() { return g_truetype_disabled; }
std::shared_ptr<const DgnFontResource> dgn_get_font_resource() { return g_font_resource; }
void dgn_free_font_resource() { g_font_resource.reset(); }

void dgn_reset_font_settings() {
  g_shx_folder.clear();
  g_truetype_disabled = false;
  g_font_resource.reset();
}

bool dgn_is_safe_shx_name(const std::u16string& name) {
  if (name.empty() || name.find(u"..") != std::u16string::npos) return false;
  return name.find_first_of(u"/\\:") == std::u16string::npos;
}

DgnFontTable::DgnFontTable(DgnFile* file) : file_(file), slots_(kFontSlots, nullptr) {
  if (DgnFont* smooth = dgn_new_smooth_font()) {
    smooth->SetNumber(-1);
    slots_[0] = smooth;
  }
}

void DgnFontTable::Clear() {
  for (DgnFont*& font : slots_) {
    if (font) font->Release();
    font = nullptr;
  }
}

int32_t DgnFontTable::GetFontCount() const {
  int32_t n = 0;
  for (DgnFont* font : slots_) n += font != nullptr;
  return n;
}

DgnFont* DgnFontTable::MakeShx(int32_t number) {
  DgnString name;
  if (!file_ || !file_->GetFontName(number, &name)) return nullptr;
  const std::u16string stem = WideName(name);
  if (g_shx_folder.empty() || !dgn_is_safe_shx_name(stem)) return nullptr;
  const std::u16string path = g_shx_folder + u"\\" + stem + u".SHX";
  return dgn_new_shx_font(path.c_str());
}

DgnFont* DgnFontTable::MakeTrueType(int32_t number, bool substitute) {
  if (g_truetype_disabled) return nullptr;
  DgnString name;
  std::u16string face;
  if (file_ && file_->GetFontName(number, &name)) face = WideName(name);
  if (face.empty() && !substitute) return nullptr;
  if (face.empty()) face = u"Arial";
  return new (std::nothrow) DgnTrueTypeFont(face.c_str());
}

DgnFont* DgnFontTable::Make(int32_t number, bool substitute) {
  if (number >= 0 && number < 512) {
    std::shared_ptr<const DgnFontResource> resource = g_font_resource;
    const DgnFontResourceEntry* entry = resource ? resource->FindNumber(number) : nullptr;
    return entry ? new (std::nothrow) DgnRscFont(resource, entry) : nullptr;
  }
  if (number >= 512 && number < kFirstTrueTypeFontNumber) return MakeShx(number);
  if (number >= kFirstTrueTypeFontNumber) return MakeTrueType(number, substitute);
  return nullptr;
}

// Slots fill in order and only Clear empties them, so the first empty slot ends the search.
DgnFont* DgnFontTable::Lookup(int32_t number, bool substitute) {
  if (number < kFirstTrueTypeFontNumber && substitute) number = kSubstituteFontNumber;
  DgnFont** free_slot = nullptr;
  for (DgnFont*& font : slots_) {
    if (!font) {
      free_slot = &font;
      break;
    }
    if (font->GetNumber() == number) return font->AddUse(), font;
  }
  if (free_slot) {
    if (DgnFont* made = Make(number, substitute)) {
      made->SetNumber(number);
      *free_slot = made;
      made->AddUse();
      return made;
    }
  }
  if (slots_[0]) slots_[0]->AddUse();
  return slots_[0];
}

}  // namespace dgn

// The file's font queries.

namespace dgn {

namespace {

DgnFontEntry* FindFontEntry(DgnFile* file, const std::function<bool(DgnFontEntry*)>& match) {
  DgnTableHeader* table = file->FindTableHeader(kTableFonts);
  if (!table || !table->GetEndMarker()) return nullptr;
  for (DgnNode* node = table->GetNext(); node && node != table->GetEndMarker(); node = node->GetLast()->GetNext()) {
    if (node->GetNodeKind() != DgnNode::kElementNode) continue;
    auto* entry = dynamic_cast<DgnFontEntry*>(static_cast<DgnElement*>(node));
    if (entry && match(entry)) return entry;
  }
  return nullptr;
}

}  // namespace

int32_t DgnFile::FindFontNumber(const char* name) {
  if (!name) return 0;
  DgnFontEntry* entry = FindFontEntry(this, [&](DgnFontEntry* e) { return e->GetName()->Compare(name) == 0; });
  if (entry) return entry->GetFontNumber();
  std::shared_ptr<const DgnFontResource> resource = dgn_get_font_resource();
  return resource ? resource->FindName(name) : 0;
}

bool DgnFile::GetFontName(int32_t number, DgnString* out) {
  if (!out) return false;
  if (DgnFontEntry* entry = FindFontEntry(this, [&](DgnFontEntry* e) { return e->GetFontNumber() == number; })) {
    out->AssignString(*entry->GetName());
    return !out->IsEmpty();
  }
  std::shared_ptr<const DgnFontResource> resource = dgn_get_font_resource();
  const DgnFontResourceEntry* found = resource ? resource->FindNumber(number) : nullptr;
  if (!found) return false;
  out->Assign(found->name.c_str());
  return !out->IsEmpty();
}

DgnFontTable* DgnFile::GetFontTable() {
  if (!font_table_) font_table_ = new (std::nothrow) DgnFontTable(this);
  return font_table_;
}

DgnFont* DgnFile::GetFont(int32_t number) {
  DgnFontTable* table = GetFontTable();
  return table ? table->Lookup(number, false) : nullptr;
}

DgnFont* DgnFile::GetSubstituteFont(int32_t number) {
  DgnFontTable* table = GetFontTable();
  return table ? table->Lookup(number, true) : nullptr;
}

void dgn_delete_font_table(DgnFontTable* table) { delete table; }

}  // namespace dgn
