// The file's tables: the level index, the table headers, line style names, the registered design
// file header and colour table, and the views.
#include <cstdio>
#include <new>

#include "core/dgn_file.h"
#include "core/dgn_string.h"
#include "elements/dgn_attributes.h"
#include "elements/dgn_model_header.h"
#include "geometry/dgn_range_collector.h"
#include "elements/dgn_design_file_header.h"
#include "elements/dgn_table_entries.h"
#include "elements/dgn_table_headers.h"
#include "elements/dgn_views.h"

namespace dgn {
namespace {
constexpr size_t kLevelStep = 4096;

template <typename Visit>
void ForEachElement(const DgnFile& file, Visit visit) {
  for (DgnNode* node = file.GetNext(); node && node != file.GetEndMarker(); node = node->GetNext()) {
    if (node->GetNodeKind() == DgnNode::kElementNode && !visit(static_cast<DgnElement*>(node))) return;
  }
}

template <typename Visit>
void ForEachChild(DgnNode* header, Visit visit) {
  if (!header || !header->GetEndMarker()) return;
  for (DgnNode* node = header->GetNext(); node && node != header->GetEndMarker();
       node = node->GetLast()->GetNext()) {
    if (node->GetNodeKind() == DgnNode::kElementNode && !visit(static_cast<DgnElement*>(node))) return;
  }
}

// ForEachElement over the elements of a type the index keeps (views, table headers): only those.
template <typename Visit>
void ForEachOfType(const DgnFile& file, DgnTypeIndex& index, uint16_t type, Visit visit) {
  const std::vector<DgnElement*>* candidates = index.Of(type, file);
  if (!candidates) return ForEachElement(file, visit);
  for (DgnElement* element : *candidates)
    if (!visit(element)) return;
}

bool HasChildren(DgnNode* node) { return node->GetEndMarker() && node->GetNext() != node->GetEndMarker(); }
}  // namespace

DgnLevelEntry* DgnFile::GetLevel(uint32_t number) const {
  if (!level_scopes_.empty()) {
    const auto& [master, attachment] = level_scopes_.back();
    if (DgnLevelEntry* entry = master->GetAttachmentLevel(attachment, number)) return entry;
  }
  return number < levels_.size() ? levels_[number] : nullptr;
}

DgnLevelEntry* DgnFile::GetAttachmentLevel(uint64_t attachment, uint32_t number) const {
  if (attachment_levels_.empty()) return nullptr;
  auto it = attachment_levels_.find({attachment, number});
  return it == attachment_levels_.end() ? nullptr : it->second;
}

void DgnFile::PushLevelScope(const DgnFile* master, uint64_t attachment) {
  level_scopes_.emplace_back(master, attachment);
}

void DgnFile::PopLevelScope() {
  if (!level_scopes_.empty()) level_scopes_.pop_back();
}

bool DgnFile::SetLevelEntry(int64_t number, DgnLevelEntry* entry) {
  if (number < 0 || number > kMaxLevelNumber) return false;
  const size_t wanted = static_cast<size_t>(number) + 1;
  if (wanted > levels_.size()) levels_.resize((wanted + kLevelStep - 1) / kLevelStep * kLevelStep, nullptr);
  levels_[static_cast<size_t>(number)] = entry;
  return true;
}

void DgnFile::ForgetLevelEntry(int64_t number, const DgnLevelEntry* entry) {
  if (number >= 0 && static_cast<uint64_t>(number) < levels_.size() && levels_[number] == entry) levels_[number] = nullptr;
  if (auto it = attachment_level_keys_.find(entry); it != attachment_level_keys_.end()) {
    attachment_levels_.erase(it->second);
    attachment_level_keys_.erase(it);
  }
}

int32_t DgnFile::FindFreeLevelNumber() {
  for (size_t n = 1; n < levels_.size(); ++n)
    if (!levels_[n]) return static_cast<int32_t>(n);
  const size_t old = levels_.size();
  if (old + kLevelStep <= size_t{kMaxLevelNumber} + 1) levels_.resize(old + kLevelStep, nullptr);
  return old == 0 ? 1 : static_cast<int32_t>(old);
}

DgnLevelEntry* DgnFile::NextLevel(int32_t* position) const {
  if (!position) return nullptr;
  for (size_t n = static_cast<size_t>(std::max(0, *position)); n < levels_.size(); ++n) {
    if (levels_[n]) {
      *position = static_cast<int32_t>(n + 1);
      return levels_[n];
    }
  }
  return nullptr;
}

void DgnFile::BuildLevelIndex() {
  table_headers_.erase(kTableLevels);
  DgnTableHeader* table = GetLevelTable();
  if (!table) return;
  if (!table->GetEndMarker() && !v8_) {
    std::vector<DgnElement*> entries;
    ForEachElement(*this, [&](DgnElement* e) {
      if (e->GetType() == kTypeTableEntry && e != table) entries.push_back(e);
      return true;
    });
    for (DgnElement* entry : entries) table->AddChild(entry);
    return;
  }
  ForEachChild(table, [&](DgnElement* e) {
    if (auto* level = dynamic_cast<DgnLevelEntry*>(e)) level->Index();
    return true;
  });
  IndexAttachmentLevels(table);
}

// The level tables of reference attachments: every kind-1 header but the file's own, by the element
// id it names.
void DgnFile::IndexAttachmentLevels(const DgnTableHeader* own) {
  attachment_levels_.clear();
  attachment_level_keys_.clear();
  ForEachOfType(*this, type_index_, kTypeTableHeader, [&](DgnElement* e) {
    auto* header = e->GetType() == kTypeTableHeader ? dynamic_cast<DgnLevelTableHeader*>(e) : nullptr;
    if (!header || header == own || header->GetAttachmentId() == 0) return true;
    ForEachChild(header, [&](DgnElement* child) {
      auto* level = dynamic_cast<DgnLevelEntry*>(child);
      if (!level) return true;
      const std::pair<uint64_t, uint32_t> key{header->GetAttachmentId(), static_cast<uint32_t>(level->GetLevelRecord()->number)};
      if (attachment_levels_.emplace(key, level).second) attachment_level_keys_[level] = key;
      return true;
    });
    return true;
  });
}

DgnTableHeader* DgnFile::FindTableHeader(uint32_t kind) const {
  DgnTableHeader* found = nullptr;
  ForEachOfType(*this, type_index_, kTypeTableHeader, [&](DgnElement* e) {
    if (e->GetType() == kTypeTableHeader && e->GetLevel() == kind) found = dynamic_cast<DgnTableHeader*>(e);
    return !found;
  });
  return found;
}

// The file's own level table is the kind-1 header of attachment id 0: a file may also hold one for
// each reference attachment (named by its element id) and one of id -1. A file without a header of
// id 0 has the first kind-1 header with entries, else the first kind-1 header.
DgnTableHeader* DgnFile::FindOwnLevelTable() const {
  DgnTableHeader* own = nullptr;
  ForEachOfType(*this, type_index_, kTypeTableHeader, [&](DgnElement* e) {
    auto* header = e->GetType() == kTypeTableHeader && e->GetLevel() == kTableLevels ? dynamic_cast<DgnLevelTableHeader*>(e) : nullptr;
    if (header && header->GetAttachmentId() == 0) own = header;
    return !own;
  });
  return own;
}

DgnTableHeader* DgnFile::GetTableHeader(uint32_t kind) {
  if (auto it = table_headers_.find(kind); it != table_headers_.end()) return it->second;
  DgnTableHeader* header = kind == kTableLevels ? FindOwnLevelTable() : nullptr;
  if (!header) header = FindTableHeader(kind);
  if (kind == kTableLevels && header && !HasChildren(header) && !FindOwnLevelTable()) {
    ForEachOfType(*this, type_index_, kTypeTableHeader, [&](DgnElement* e) {
      if (e->GetType() != kTypeTableHeader || e->GetLevel() != kind || !HasChildren(e)) return true;
      header = dynamic_cast<DgnTableHeader*>(e);
      return false;
    });
  }
  if (!header) {
    const uint64_t edits = ElementListEdits();
    switch (kind) {
      case kTableLevels: header = dgn_new_level_table_header(this); break;
      case kTableFonts: header = dgn_new_font_table_header(this); break;
      case kTableLineStyleNames: header = dgn_new_line_style_name_table_header(this); break;
      case kTableLineStyles: header = dgn_new_line_style_table_header(this); break;
      default: return nullptr;
    }
    type_index_.NoteAppended(header, edits);
  }
  if (header) table_headers_[kind] = header;
  return header;
}

DgnLineStyleNameEntry* DgnFile::FindLineStyle(int32_t number) {
  DgnTableHeader* table = FindTableHeader(kTableLineStyleNames);
  DgnLineStyleNameEntry* found = nullptr;
  ForEachChild(table, [&](DgnElement* e) {
    auto* entry = dynamic_cast<DgnLineStyleNameEntry*>(e);
    if (entry && entry->GetLineStyleNumber() == number) found = entry;
    return !found;
  });
  return found;
}

std::u16string DgnFile::GetLineStyleName(int32_t number) {
  auto wide = [](const char* narrow) { return std::u16string(narrow, narrow + std::char_traits<char>::length(narrow)); };
  if (number >= 0 && number <= 7) {
    char name[32];
    std::snprintf(name, sizeof name, "STANDARD_LSTYLE_%d", number);
    return wide(name);
  }
  if (number == 0x7FFFFFFE) return wide("LSTYLE_BY_CELL");
  if (number == 0x7FFFFFFF) return wide("LSTYLE_BY_LAYER");
  if (DgnLineStyleNameEntry* entry = FindLineStyle(number)) return entry->GetWideName();
  return wide("LSTYLE_NAME_UNKNOWN");
}

int32_t DgnFile::GetActiveModel() const { return design_file_header_ ? design_file_header_->GetActiveModel() : 0; }

const uint8_t* DgnFile::GetColorTable() const { return color_table_ ? color_table_->GetColorTable() : nullptr; }

void DgnFile::SetUnitLabels(const char* master, const char* sub) {
  for (int i = 0; i < 2; ++i) {
    master_label_[i] = master ? master[i] : 0;
    sub_label_[i] = sub ? sub[i] : 0;
  }
}

void DgnFile::GetMasterUnitLabel(int32_t model, char out[4]) const {
  if (!out) return;
  out[0] = 0;
  DgnModelHeader* header = GetModelHeader(model);
  if (!header) {
    if (!v8_) std::snprintf(out, 4, "%s", master_label_);
    return;
  }
  DgnString label;
  if (header->GetAttributes() && header->GetAttributes()->GetString(19, &label)) label.CopyNarrow(out, 4);
}

void DgnFile::GetModelRange(int32_t model, DgnRangeBlock* out) {
  if (!out) return;
  *out = {};
  DgnRangeCollector* collector = dgn_new_range_collector();
  if (!collector) return;
  ForEachElement(*this, [&](DgnElement* e) {
    if (e->GetType() == 100 || (!e->IsHidden() && e->GetList() != kListNonModel && e->GetModelIndex() == model))
      e->Draw(nullptr, collector);
    return true;
  });
  *out = *collector->GetRange();
  collector->Destroy(1);
}

// A view belongs to the model its body names: views are kept with the non-model elements.
DgnView* DgnFile::GetView(int32_t model, int32_t view_number) const {
  DgnView* found = nullptr;
  ForEachOfType(*this, type_index_, kTypeView, [&](DgnElement* e) {
    auto* view = e->GetType() == kTypeView ? dynamic_cast<DgnView*>(e) : nullptr;
    if (view && view->IsValid() && view->GetViewModelIndex() == model && view->GetViewNumber() == view_number)
      found = view;
    return !found;
  });
  return found;
}

DgnView* DgnFile::FindView(int32_t view_number) const {
  DgnView* found = nullptr;
  ForEachOfType(*this, type_index_, kTypeView, [&](DgnElement* e) {
    auto* view = e->GetType() == kTypeView ? dynamic_cast<DgnView*>(e) : nullptr;
    if (view && view->GetViewNumber() == view_number) found = view;
    return !found;
  });
  return found;
}

}  // namespace dgn
