#include "key_tree.h"

#include <atomic>
#include <chrono>

#include "kernel/text_case.h"
#include "kernel/unicode.h"

namespace lumen::registry {

namespace {

// Decodes one well-formed UTF-8 sequence at `i`; 0 bytes consumed when it is not well formed (the
// decoder gives U+FFFD for one malformed byte, while a real U+FFFD takes three).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t* out) {
  size_t next = i;
  *out = NextUtf8CodePoint(s, &next);
  if (*out == 0xFFFD && next == i + 1) return 0;
  return next - i;
}

bool IsValidName(std::string_view name, size_t max_chars, bool key) {
  size_t chars = 0;
  for (size_t i = 0; i < name.size();) {
    char32_t c;
    size_t n = DecodeUtf8(name, i, &c);
    if (n == 0 || c < 0x20 || c == 0x7F || (key && c == '\\')) return false;
    i += n;
    if (++chars > max_chars) return false;
  }
  return true;
}

std::atomic<uint64_t> g_next_key_id{1};

}  // namespace

std::string FoldName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    unsigned char b = static_cast<unsigned char>(name[i]);
    if (b < 0x80) {
      out += static_cast<char>(b >= 'a' && b <= 'z' ? b - 0x20 : b);
      ++i;
      continue;
    }
    char32_t c;
    size_t n = DecodeUtf8(name, i, &c);
    if (n == 0) {  // not UTF-8: compared byte for byte
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    AppendUtf8(out, UpperChar(c));
    i += n;
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    size_t n = DecodeUtf8(text, i, &c);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

bool IsValidKeyName(std::string_view name) {
  return !name.empty() && IsValidName(name, kMaxKeyNameChars, true);
}

bool IsValidValueName(std::string_view name) { return IsValidName(name, kMaxValueNameChars, false); }

bool SplitKeyPath(const char* path, std::vector<std::string>* parts) {
  parts->clear();
  if (path == nullptr || *path == '\0') return true;
  std::string_view rest(path);
  if (rest.back() == '\\') rest.remove_suffix(1);
  while (true) {
    size_t cut = rest.find('\\');
    std::string_view part = rest.substr(0, cut);
    if (!IsValidKeyName(part)) return false;
    parts->emplace_back(part);
    if (parts->size() > kMaxKeyDepth) return false;
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return true;
}

uint64_t NewKeyId() { return g_next_key_id.fetch_add(1, std::memory_order_relaxed); }

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

KeyNode::KeyNode(std::string name) : name_(std::move(name)), id_(NewKeyId()), last_write_ns_(NowNs()) {}

void KeyNode::Touch() { last_write_ns_ = NowNs(); }

KeyNode* KeyNode::FindChild(std::string_view name) const { return FindChildFolded(FoldName(name)); }

KeyNode* KeyNode::FindChildFolded(const std::string& folded) const {
  auto it = children_.find(folded);
  return it == children_.end() ? nullptr : it->second.get();
}

KeyNode& KeyNode::AddChild(std::string name) {
  std::string folded = FoldName(name);
  auto& slot = children_[folded];
  slot = std::make_unique<KeyNode>(std::move(name));
  return *slot;
}

void KeyNode::AdoptChild(std::unique_ptr<KeyNode> child) {
  std::string folded = FoldName(child->name());
  children_[folded] = std::move(child);
}

bool KeyNode::RemoveChild(std::string_view name) { return RemoveChildFolded(FoldName(name)); }

bool KeyNode::RemoveChildFolded(const std::string& folded) { return children_.erase(folded) > 0; }

const RegValue* KeyNode::FindValue(std::string_view name) const {
  auto it = value_index_.find(FoldName(name));
  return it == value_index_.end() ? nullptr : &values_[it->second];
}

bool KeyNode::SetValue(std::string_view name, DWORD type, std::vector<BYTE> data) {
  std::string folded = FoldName(name);
  auto it = value_index_.find(folded);
  if (it != value_index_.end()) {
    RegValue& v = values_[it->second];
    if (v.type == type && v.data == data) return false;
    v.type = type;
    v.data = std::move(data);
    return true;
  }
  value_index_.emplace(std::move(folded), values_.size());
  values_.push_back(RegValue{std::string(name), type, std::move(data)});
  return true;
}

bool KeyNode::DeleteValue(std::string_view name) {
  auto it = value_index_.find(FoldName(name));
  if (it == value_index_.end()) return false;
  size_t at = it->second;
  value_index_.erase(it);
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(at));
  for (auto& entry : value_index_) {
    if (entry.second > at) --entry.second;
  }
  return true;
}

void KeyNode::ClearValues() {
  values_.clear();
  value_index_.clear();
}

KeyTree::KeyTree() : root_(std::make_unique<KeyNode>(std::string())) {}

KeyNode* KeyTree::Find(const std::vector<std::string>& parts) const { return Find(parts, parts.size()); }

KeyNode* KeyTree::Find(const std::vector<std::string>& parts, size_t count) const {
  KeyNode* node = root_.get();
  for (size_t i = 0; i < count && node != nullptr; ++i) node = node->FindChild(parts[i]);
  return node;
}

KeyNode& KeyTree::CreatePath(const std::vector<std::string>& parts, bool* created) {
  KeyNode* node = root_.get();
  bool made = false;
  for (const std::string& part : parts) {
    KeyNode* child = node->FindChild(part);
    made = child == nullptr;
    if (made) {
      node->Touch();
      child = &node->AddChild(part);
    }
    node = child;
  }
  if (created != nullptr) *created = made;
  return *node;
}

namespace {

void AdoptIds(KeyNode& now, const KeyNode& before) {
  now.set_id(before.id());
  for (auto& [folded, child] : now.children()) {
    if (KeyNode* old = before.FindChildFolded(folded)) AdoptIds(*child, *old);
  }
}

void SetLastWrite(KeyNode& key, int64_t ns) {
  key.set_last_write_ns(ns);
  for (auto& entry : key.children()) SetLastWrite(*entry.second, ns);
}

void Count(const KeyNode& key, size_t* keys, size_t* values) {
  ++*keys;
  *values += key.values().size();
  for (auto& entry : key.children()) Count(*entry.second, keys, values);
}

}  // namespace

void KeyTree::AdoptIdsFrom(const KeyTree& old) { AdoptIds(*root_, old.root()); }

void KeyTree::SetAllLastWrite(int64_t ns) { SetLastWrite(*root_, ns); }

size_t KeyTree::KeyCount() const {
  size_t keys = 0, values = 0;
  Count(*root_, &keys, &values);
  return keys;
}

size_t KeyTree::ValueCount() const {
  size_t keys = 0, values = 0;
  Count(*root_, &keys, &values);
  return values;
}

void ClearKeyContents(KeyNode& key) {
  key.ClearValues();
  std::vector<std::string> doomed;
  for (auto& [folded, child] : key.children()) {
    if (child->pinned()) {
      ClearKeyContents(*child);
    } else {
      doomed.push_back(folded);
    }
  }
  for (const std::string& folded : doomed) key.RemoveChildFolded(folded);
  key.Touch();
}

bool ContainsPinned(const KeyNode& key) {
  if (key.pinned()) return true;
  for (auto& entry : key.children()) {
    if (ContainsPinned(*entry.second)) return true;
  }
  return false;
}

}  // namespace lumen::registry
