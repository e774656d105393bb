// The in-memory tree of one registry hive: keys whose names are case-insensitive and keep the case
// they were created with, each holding its values in the order they were first set.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kernel/wintypes.h"

namespace lumen::registry {

// Windows' limits; names are counted in characters, data in bytes.
inline constexpr size_t kMaxKeyNameChars = 255;
inline constexpr size_t kMaxValueNameChars = 16383;
inline constexpr size_t kMaxKeyDepth = 512;
inline constexpr size_t kMaxValueDataBytes = 16u * 1024u * 1024u;

// The form names are compared and ordered by: their simple upper-case mapping, as the registry
// upper-cases names before it compares them. Bytes that are not UTF-8 stay as they are.
std::string FoldName(std::string_view name);

// Names are UTF-8 without control characters. Key names are 1..255 characters without '\'; value
// names are 0..16383 characters (the empty name is the key's default value).
bool IsValidKeyName(std::string_view name);
bool IsValidValueName(std::string_view name);
bool IsValidUtf8(std::string_view text);

// Splits a sub key path at '\'. A null or empty path has no parts; one trailing '\' is allowed; a
// leading '\', an empty part or an invalid name makes it false.
bool SplitKeyPath(const char* path, std::vector<std::string>* parts);

struct RegValue {
  std::string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

// A new id for a key; ids are unique in the process, so a handle can tell a key that was deleted and
// created again from the one it opened.
uint64_t NewKeyId();

class KeyNode {
 public:
  using Children = std::map<std::string, std::unique_ptr<KeyNode>>;  // by folded name

  explicit KeyNode(std::string name);

  const std::string& name() const { return name_; }
  uint64_t id() const { return id_; }
  void set_id(uint64_t id) { id_ = id; }
  // Keys the registry always has (HKEY_LOCAL_MACHINE\SOFTWARE, ...) cannot be deleted.
  bool pinned() const { return pinned_; }
  void set_pinned(bool pinned) { pinned_ = pinned; }
  // Nanoseconds since 1970 of the last change of the key.
  int64_t last_write_ns() const { return last_write_ns_; }
  void set_last_write_ns(int64_t ns) { last_write_ns_ = ns; }
  void Touch();

  const Children& children() const { return children_; }
  KeyNode* FindChild(std::string_view name) const;
  KeyNode* FindChildFolded(const std::string& folded) const;
  // The caller has checked that no child of that name exists.
  KeyNode& AddChild(std::string name);
  void AdoptChild(std::unique_ptr<KeyNode> child);
  bool RemoveChild(std::string_view name);
  bool RemoveChildFolded(const std::string& folded);
  void ClearChildren() { children_.clear(); }

  const std::vector<RegValue>& values() const { return values_; }
  const RegValue* FindValue(std::string_view name) const;
  // Replaces the data of an existing value in place (its position and name case stay) or appends a
  // new one. False when the value already held exactly this type and data.
  bool SetValue(std::string_view name, DWORD type, std::vector<BYTE> data);
  bool DeleteValue(std::string_view name);
  void ClearValues();

 private:
  std::string name_;
  uint64_t id_;
  bool pinned_ = false;
  int64_t last_write_ns_ = 0;
  Children children_;
  std::vector<RegValue> values_;
  std::unordered_map<std::string, size_t> value_index_;  // folded name -> position in values_
};

// A hive's tree: its root key and lookups by path.
class KeyTree {
 public:
  KeyTree();

  KeyNode& root() { return *root_; }
  const KeyNode& root() const { return *root_; }

  // Parts are names in any case; null when a key on the way is missing.
  KeyNode* Find(const std::vector<std::string>& parts) const;
  KeyNode* Find(const std::vector<std::string>& parts, size_t count) const;
  // Walks the path creating what is missing; `created` tells whether the last key is new.
  KeyNode& CreatePath(const std::vector<std::string>& parts, bool* created);

  // Gives the keys of this tree that exist at the same path in `old` the ids they had there, so that
  // handles opened before a reload stay valid.
  void AdoptIdsFrom(const KeyTree& old);
  // Sets every key's last-write time, for a tree just read from a file of that time.
  void SetAllLastWrite(int64_t ns);

  size_t KeyCount() const;
  size_t ValueCount() const;

 private:
  std::unique_ptr<KeyNode> root_;
};

// Removes the sub keys and values of `key`; pinned keys below are emptied but kept.
void ClearKeyContents(KeyNode& key);
bool ContainsPinned(const KeyNode& key);

int64_t NowNs();

}  // namespace lumen::registry
