// The directory: names and their order, the red-black sibling trees of storages, and creating,
// destroying and renaming entries.
#include <algorithm>
#include <functional>

#include "storage/cfb_internal.h"

namespace lumen::cfb {

namespace {
// Folds the ASCII letters alone; accented and non-Latin letters compare as they are.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
}  // namespace

// Length decides before content, so "Z" sorts before "aa". Names of equal length are compared unit
// by unit after folding. Insert and Rebuild both sort by this rule, so changing it would misplace
// entries in existing trees.
int CompareNames(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = Upper(a[i]), y = Upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool NamesEqual(const std::u16string& a, const std::u16string& b) { return CompareNames(a, b) == 0; }

// Lists a storage's direct children, each node ahead of its subtrees. Copying the numbers out lets
// callers change or wipe the links while they walk the result.
std::vector<int32_t> ChildrenPreOrder(const CfbFile* file, int32_t storage) {
  std::vector<int32_t> out;
  std::vector<int32_t> todo;
  if (file->entries[storage].child >= 0) todo.push_back(file->entries[storage].child);
  // The trees were checked at open and are kept sound since, so the bound only guards the code.
  while (!todo.empty() && out.size() < file->entries.size()) {
    int32_t n = todo.back();
    todo.pop_back();
    out.push_back(n);
    const CfbDirEntry& e = file->entries[n];
    // Right is pushed first so that left is popped first: a top B with A and C below comes out as
    // B, A, C.
    if (e.right >= 0) todo.push_back(e.right);
    if (e.left >= 0) todo.push_back(e.left);
  }
  return out;
}

// Walks left links down, keeping the nodes passed on a stack, then takes each node before its
// right subtree. The result is in name order when the tree follows CompareNames. Both bounds stop
// a walk over looping links.
std::vector<int32_t> ChildrenInOrder(const CfbFile* file, int32_t storage) {
  std::vector<int32_t> out;
  std::vector<int32_t> todo;
  int32_t n = file->entries[storage].child;
  while ((n >= 0 || !todo.empty()) && out.size() < file->entries.size()) {
    while (n >= 0 && todo.size() < file->entries.size()) {
      todo.push_back(n);
      n = file->entries[n].left;
    }
    n = todo.back();
    todo.pop_back();
    out.push_back(n);
    n = file->entries[n].right;
  }
  return out;
}

int32_t FindChild(const CfbFile* file, int32_t storage, const std::u16string& name) {
  // A scan rather than a descent: trees written by other programs may be ordered by another rule
  // of case folding, and a storage holds few children.
  for (int32_t n : ChildrenPreOrder(file, storage))
    if (NamesEqual(file->entries[n].name, name)) return n;
  return -1;
}

namespace {

// A view of one storage's children as a red-black tree. The links are entry numbers with -1 for
// none, and the top hangs from the storage entry's child field, not from a parent link.
struct Tree {
  CfbFile* file;
  int32_t storage;

  CfbDirEntry& E(int32_t n) { return file->entries[n]; }
  bool IsRed(int32_t n) { return n >= 0 && E(n).color == kRed; }

  // Puts new_child where old_child hung, in the storage itself when there is no parent. The child
  // links of either node are left to the caller.
  void Replace(int32_t parent, int32_t old_child, int32_t new_child) {
    if (parent < 0) {
      E(storage).child = new_child;
    } else if (E(parent).left == old_child) {
      E(parent).left = new_child;
    } else {
      E(parent).right = new_child;
    }
    if (new_child >= 0) E(new_child).parent = parent;
  }

  // Needs a right child. That child rises into x's place, and its left subtree, whose names lie
  // between the two, becomes x's right one. Replace must run before x's parent link is
  // overwritten, as it reads the old one.
  void RotateLeft(int32_t x) {
    int32_t y = E(x).right;
    E(x).right = E(y).left;
    if (E(y).left >= 0) E(E(y).left).parent = x;
    Replace(E(x).parent, x, y);
    E(y).left = x;
    E(x).parent = y;
  }

  void RotateRight(int32_t x) {
    int32_t y = E(x).left;
    E(x).left = E(y).right;
    if (E(y).right >= 0) E(E(y).right).parent = x;
    Replace(E(x).parent, x, y);
    E(y).right = x;
    E(x).parent = y;
  }

  // Expects a name not yet in the storage; CreateEntry checks that first. The entry goes in as a
  // red leaf, which keeps the black counts equal, so the loop only has to clear up a red node
  // under a red parent.
  void Insert(int32_t z) {
    int32_t parent = -1;
    int32_t n = E(storage).child;
    bool left = false;
    while (n >= 0) {
      parent = n;
      left = CompareNames(E(z).name, E(n).name) < 0;
      n = left ? E(n).left : E(n).right;
    }
    E(z).parent = parent;
    E(z).left = E(z).right = -1;
    E(z).color = kRed;
    if (parent < 0) {
      E(storage).child = z;
    } else if (left) {
      E(parent).left = z;
    } else {
      E(parent).right = z;
    }
    while (IsRed(E(z).parent)) {
      int32_t p = E(z).parent;
      int32_t g = E(p).parent;
      if (g < 0) {
        // A red top, as other writers may leave it: colouring it black restores the rules.
        E(p).color = kBlack;
        break;
      }
      if (p == E(g).left) {
        int32_t u = E(g).right;
        // With a red uncle, recolouring is enough here, but the grandparent is now red and may
        // clash with its own parent, so the check goes on two levels up.
        if (IsRed(u)) {
          E(p).color = E(u).color = kBlack;
          E(g).color = kRed;
          z = g;
        } else {
          // An inner grandchild is first turned into an outer one, because the rotation at g would
          // otherwise just carry the clash to the other side. p must be read again, as the
          // rotation swapped the two nodes.
          if (z == E(p).right) {
            z = p;
            RotateLeft(z);
            p = E(z).parent;
          }
          E(p).color = kBlack;
          E(g).color = kRed;
          RotateRight(g);
        }
      } else {
        int32_t u = E(g).left;
        if (IsRed(u)) {
          E(p).color = E(u).color = kBlack;
          E(g).color = kRed;
          z = g;
        } else {
          if (z == E(p).left) {
            z = p;
            RotateRight(z);
            p = E(z).parent;
          }
          E(p).color = kBlack;
          E(g).color = kRed;
          RotateLeft(g);
        }
      }
    }
    // Recolouring may have climbed to the top and left it red.
    E(E(storage).child).color = kBlack;
  }

  // Builds a balanced tree of the given members: black down to the shallowest empty link, red below,
  // which keeps every path's count of black nodes equal.
  void Rebuild(std::vector<int32_t> members) {
    std::sort(members.begin(), members.end(),
              [&](int32_t a, int32_t b) { return CompareNames(E(a).name, E(b).name) < 0; });
    size_t n = members.size();
    int black_depth = 0;
    while ((size_t{2} << black_depth) - 1 <= n) ++black_depth;  // floor(log2(n + 1))
    // For 5 members black_depth is 2: index 2 is the top, 1 and 4 are black below it, and 0 and 3
    // at depth 2 are red, so every path passes two black nodes. No members give -1, an empty
    // storage.
    std::function<int32_t(size_t, size_t, int32_t, int)> build = [&](size_t lo, size_t hi, int32_t parent,
                                                                     int depth) -> int32_t {
      if (lo >= hi) return -1;
      size_t mid = lo + (hi - lo) / 2;
      int32_t node = members[mid];
      E(node).parent = parent;
      E(node).color = depth >= black_depth ? kRed : kBlack;
      E(node).left = build(lo, mid, node, depth + 1);
      E(node).right = build(mid + 1, hi, node, depth + 1);
      return node;
    };
    E(storage).child = build(0, n, -1, 0);
  }
};

int32_t TakeEntryNumber(CfbFile* file) {
  if (!file->unused_entries.empty()) {
    int32_t n = file->unused_entries.back();
    file->unused_entries.pop_back();
    return n;
  }
  const uint32_t per = file->sector_size / kEntrySize;
  int32_t first = static_cast<int32_t>(file->entries.size());
  // The directory grows by one sector's worth of entries; the spare ones wait for reuse.
  file->entries.resize(file->entries.size() + per);
  // Pushed in descending order so the lowest number is reused first: with 8 entries and 4 to a
  // sector, 8 is returned, and 9 is the next one popped.
  for (int32_t i = first + static_cast<int32_t>(per) - 1; i > first; --i) file->unused_entries.push_back(i);
  return first;
}

void ReleaseStreamData(CfbFile* file, CfbDirEntry& e) {
  if (e.size == 0) return;
  bool mini = IsSmall(file, -1, e.size);
  std::vector<uint32_t> chain;
  // The chain length is rounded up to whole units: 100 bytes in units of 64 take 2.
  uint64_t unit = mini ? file->mini_sector_size : file->sector_size;
  // A damaged chain is left where it is: its sectors stay taken, and nothing else is touched.
  if (BuildChain(mini ? file->minifat : file->fat, e.start, (e.size + unit - 1) / unit, &chain) != CFB_OK) return;
  for (uint32_t s : chain) {
    if (mini) {
      file->minifat.Release(s);
    } else {
      ReleaseSector(file, s);
    }
  }
}

// An open handle anywhere below a storage counts too, since freeing the storage would wipe the
// entry that handle points at.
bool AnyOpen(const CfbFile* file, int32_t entry) {
  const CfbDirEntry& e = file->entries[entry];
  if (e.open_handles > 0 || e.share) return true;
  if (e.type == kTypeStorage)
    for (int32_t c : ChildrenPreOrder(file, entry))
      if (AnyOpen(file, c)) return true;
  return false;
}

// Frees children first, as the reset of the entry would lose the link to them. The caller must
// have made sure that nothing in the subtree is open, and must take the entry out of its parent's
// tree.
void FreeEntry(CfbFile* file, int32_t n) {
  CfbDirEntry& e = file->entries[n];
  if (e.type == kTypeStorage) {
    for (int32_t c : ChildrenPreOrder(file, n)) FreeEntry(file, c);
  } else if (e.type == kTypeStream) {
    ReleaseStreamData(file, e);
  }
  e = CfbDirEntry{};
  file->unused_entries.push_back(n);
}

}  // namespace

int32_t CreateEntry(CfbFile* file, int32_t storage, const std::u16string& name, uint8_t type, int32_t* entry) {
  if (FindChild(file, storage, name) >= 0) return CFB_ERR_MODE;
  int32_t n = TakeEntryNumber(file);
  // The reference is taken after TakeEntryNumber, which may grow the entry table and move it.
  CfbDirEntry& e = file->entries[n];
  e = CfbDirEntry{};
  e.name = name;
  e.type = type;
  e.start = kEndOfChain;
  Tree{file, storage}.Insert(n);
  *entry = n;
  return CFB_OK;
}

int32_t DestroyEntry(CfbFile* file, int32_t storage, int32_t entry) {
  if (AnyOpen(file, entry)) return CFB_ERR_ARGUMENT;
  BeginChange(file);
  // The siblings are collected before FreeEntry, which wipes the links that join them. The tree is
  // then built afresh from the rest instead of deleting one node in place.
  std::vector<int32_t> members = ChildrenPreOrder(file, storage);
  members.erase(std::remove(members.begin(), members.end(), entry), members.end());
  FreeEntry(file, entry);
  Tree{file, storage}.Rebuild(std::move(members));
  ShrinkMiniStream(file);
  return CFB_OK;
}

int32_t RenameEntry(CfbFile* file, int32_t storage, int32_t entry, const std::u16string& name) {
  int32_t other = FindChild(file, storage, name);
  // Finding the entry itself is allowed, so a name can be changed in letter case alone.
  if (other >= 0 && other != entry) return CFB_ERR_MODE;
  BeginChange(file);
  // The new name may belong elsewhere in the order, so the members are gathered through the old
  // links and sorted again.
  std::vector<int32_t> members = ChildrenPreOrder(file, storage);
  file->entries[entry].name = name;
  Tree{file, storage}.Rebuild(std::move(members));
  return CFB_OK;
}

}  // namespace lumen::cfb
