// Writing binary markup files: saves to the page's files or a URL, and the purge of deleted users.
#include <string>
#include <vector>

#include "kernel/files.h"

#include "control/core/file_routines.h"
#include "control/core/text_limits.h"
#include "control/markup/markup_context.h"
#include "control/markup/markup_element_record_io.h"
#include "control/markup/markup_file_io.h"
#include "control/markup/markup_file_names.h"
#include "control/markup/markup_file_transport.h"
#include "control/markup/markup_manager.h"
#include "kernel/system_time.h"

namespace lumen::control {

namespace {

// Takes a set out of the document's list without deleting it.
CMarkupUserSet* DetachUser(CMarkupManager& d, int index) {
  CMarkupUserSet* set = d.Users[index];
  for (int i = index; i + 1 < d.UserCount; ++i) d.Users[i] = d.Users[i + 1];
  d.Users[--d.UserCount] = nullptr;
  return set;
}

void AppendUser(CMarkupManager& d, CMarkupUserSet* set) {
  d.Users[d.UserCount] = set;
  d.ActiveUser = d.UserCount++;
}

int IndexOf(const CMarkupManager& d, const CMarkupUserSet* set) {
  for (int i = 0; i < d.UserCount; ++i)
    if (d.Users[i] == set) return i;
  return -1;
}

bool SameSecond(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// Whether a set read from a file is the stored form of `set`: read from the file `set` was saved
// to, under the same name and save time (to the second, or with `exact` to the millisecond).
bool IsStoredCopyOf(const CMarkupUserSet& read, const CMarkupUserSet& set, bool exact) {
  return !set.FileName.empty() && read.FileName == set.FileName && read.Name == set.Name &&
         SameSecond(read.Time, set.Time) && (!exact || read.Time.wMilliseconds == set.Time.wMilliseconds);
}

bool Failed(const CMarkupManager& d) { return d.Context->LastError != kMarkupNoError; }

// The other users' sets as their files hold them now, the current set kept as it is (and last).
// False, with the list as it was before, when a file could not be read: writing then would drop
// the users it holds.
bool RereadOtherUsers(CMarkupManager& d) {
  CMarkupUserSet* kept = DetachUser(d, d.ActiveUser);
  LoadMarkupFiles(d);
  // With the user's consent a damaged file counts for what could be read of it.
  if (d.ReplaceDamaged && d.Context->LastError == kMarkupReadFailed && !d.Damaged.empty())
    d.Context->LastError = kMarkupNoError;
  if (Failed(d)) {
    while (d.UserCount > 0) d.RemoveUser(d.UserCount - 1);
    AppendUser(d, kept);
    return false;
  }
  d.RemoveUser(d.ActiveUser);
  // The block this set was last saved as is the set itself, not another user's: it is replaced.
  for (int i = d.UserCount - 1; i >= 0; --i)
    if (IsStoredCopyOf(*d.Users[i], *kept, true)) d.RemoveUser(i);
  AppendUser(d, kept);
  return true;
}

int WriteFile(CMarkupFileTransport& stream, const MarkupFileHeader& header, const std::vector<CMarkupUserSet*>& sets,
              int use_post) {
  if (!WriteMarkupFileHeader(stream, header)) {
    stream.Close(0);
    return 0;
  }
  for (CMarkupUserSet* set : sets)
    if (!WriteMarkupUserSet(stream, *set)) break;
  return stream.Close(use_post);
}

// `*written` tells whether a file was made (a set without elements is not written).
int SavePerUser(CMarkupManager& d, const std::string& target, int file_type, bool* written) {
  CMarkupUserSet& current = *d.ActiveSet();
  current.PerUserFile = 1;
  current.PurgeNewDeleted();
  if (current.Count == 0) return 1;
  CMarkupFileTransport stream(d.Context);
  std::string path = target;
  if (!stream.OpenWriteNumbered(&path, file_type)) return 0;
  if (!WriteFile(stream, CurrentMarkupFileHeader(MarkupGeometryOf(d), 1, 1), {&current}, 0) || Failed(d)) return 0;
  current.FileName = path;
  *written = true;
  return 1;
}

int SaveShared(CMarkupManager& d, const std::string& target, int use_post, bool* written) {
  CMarkupUserSet& current = *d.ActiveSet();
  current.PerUserFile = 0;
  std::vector<CMarkupUserSet*> sets;
  for (int i = 0; i < d.UserCount; ++i) {
    d.Users[i]->PurgeNewDeleted();
    if (d.Users[i]->Count > 0 && !d.Users[i]->PerUserFile) sets.push_back(d.Users[i]);
  }
  if (sets.empty()) return 1;
  CMarkupFileTransport stream(d.Context);
  if (!stream.OpenWrite(target)) return 0;
  const MarkupFileHeader header = CurrentMarkupFileHeader(MarkupGeometryOf(d), 0, static_cast<int32_t>(sets.size()));
  if (!WriteFile(stream, header, sets, use_post) || Failed(d)) return 0;
  current.FileName = StripUrlCredentials(target);
  *written = true;
  return 1;
}

const MarkupFileDamage* DamageOf(const CMarkupManager& d, const std::string& path) {
  for (const MarkupFileDamage& damage : d.Damaged)
    if (!path.empty() && damage.Path == path) return &damage;
  return nullptr;
}

// The name the old content of a damaged file is kept under: "<file>.damaged", or with the first free
// number before the suffix. Loading passes such names over.
std::string KeptCopyName(const std::string& path) {
  std::string name = path + kDamagedCopySuffix;
  for (int n = 2; CMarkupFileTransport::FileExists(name) && n < 1000; ++n)
    name = path + "." + std::to_string(n) + kDamagedCopySuffix;
  return name;
}

// Keeps a copy of each damaged file among `files` before a save replaces or deletes it. False
// with LastError set when a save may not touch them (no consent) or a copy cannot be made.
bool KeepDamagedFiles(CMarkupManager& d, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    if (!DamageOf(d, file) || IsMarkupUrl(file)) continue;
    if (!d.ReplaceDamaged) {
      d.Context->LastError = kMarkupDamagedFile;
      return false;
    }
    if (!CMarkupFileTransport::FileExists(file)) continue;
    if (!CopyFileA(file.c_str(), KeptCopyName(file).c_str(), TRUE)) {
      d.Context->LastError = kMarkupCreateFailed;
      return false;
    }
  }
  return true;
}

void TakeUserAndTime(CMarkupManager& d, CMarkupUserSet& set) {
  set.Name = d.Context->UserName;
  CutUtf8(&set.Name, CMarkupUserSet::kNameBytes - 1);
  GetSystemTime(&set.Time);
}

// The user's file as it was before a save: it goes once the new one is written, or when nothing is
// to be stored any longer; never a URL, and never a file that is not markup.
void DeleteOldFile(CMarkupManager& d, const std::string& old_file, const std::string& new_file, bool written) {
  if (old_file.empty() || IsMarkupUrl(old_file) || (written && old_file == new_file)) return;
  CMarkupFileTransport(d.Context).DeleteFile(old_file);
}

}  // namespace

int WriteMarkupUserSet(CMarkupFileTransport& stream, CMarkupUserSet& set) {
  set.PurgeNewDeleted();
  if (!WriteMarkupUserBlock(stream, ToFileText(set.Name), set.Time, set.Count)) return 0;
  // Records go out in pieces of about this size rather than one write each.
  constexpr size_t kPieceBytes = 256 * 1024;
  RecordBuffer out;
  for (int i = 0; i < set.Count; ++i) {
    if (!AppendMarkupElement(*set.Elements[i], &out)) {
      if (!stream.Context()->LastError) stream.Context()->LastError = kMarkupWriteFailed;
      return 0;
    }
    const bool last = i + 1 == set.Count;
    if ((out.bytes.size() >= kPieceBytes || last) && !stream.Write(out.bytes.data(), static_cast<uint32_t>(out.bytes.size())))
      return 0;
    if (out.bytes.size() >= kPieceBytes) out.bytes.clear();
  }
  return 1;
}

int SaveMarkupFile(CMarkupManager& d, int use_post) {
  if (d.UserCount <= 0) {
    d.Changed = 0;
    return 1;
  }
  const MarkupFileSettings settings = MarkupFileSettingsOf(*d.Context);
  const bool explicit_name = !d.MarkupFileName.empty();
  const int file_type = explicit_name ? 0 : settings.file_type;
  const bool shared = file_type == 0 || file_type == 3;
  const std::string target = explicit_name ? d.MarkupFileName : ComposeMarkupFileName(d.Key, settings);
  if (target.empty() || (!explicit_name && !EnsureMarkupSubfolder(d.Key, settings))) {
    d.Context->LastError = kMarkupCreateFailed;
    return 0;
  }
  lumen::FolderLock lock;
  if (shared && !IsMarkupUrl(target) && !LockMarkupFolder(target, &lock)) {
    d.Context->LastError = kMarkupCreateFailed;
    return 0;
  }
  // A damaged file is not even read again without the user's consent: what could be read of it
  // stays shown as it is.
  const std::string replaced = shared ? target : std::string(), own_file = d.ActiveSet()->FileName;
  if (!d.ReplaceDamaged && (DamageOf(d, replaced) || DamageOf(d, own_file))) {
    d.Context->LastError = kMarkupDamagedFile;
    return 0;
  }
  if (d.UserCount > 1 && !RereadOtherUsers(d)) {
    if (DamageOf(d, replaced) || DamageOf(d, own_file)) d.Context->LastError = kMarkupDamagedFile;
    return 0;
  }
  CMarkupUserSet& current = *d.ActiveSet();
  const std::string old_file = current.FileName;
  if (!KeepDamagedFiles(d, {replaced, old_file})) return 0;
  d.Changed = 0;
  TakeUserAndTime(d, current);
  bool written = false;
  const int saved = shared ? SaveShared(d, target, use_post, &written) : SavePerUser(d, target, file_type, &written);
  if (!saved) return 0;
  DeleteOldFile(d, old_file, current.FileName, written);
  if (!written) current.FileName.clear();
  std::erase_if(d.Damaged, [&](const MarkupFileDamage& damage) { return damage.Path == target || damage.Path == old_file; });
  d.ReplaceDamaged = 0;
  return 1;
}

int SaveMarkupToUrl(CMarkupManager& d, std::string_view target, int use_post) {
  if (d.UserCount <= 0) {
    d.Changed = 0;
    return 1;
  }
  if (target.empty()) return 0;
  d.Changed = 0;
  CMarkupUserSet& current = *d.ActiveSet();
  TakeUserAndTime(d, current);
  current.PerUserFile = 1;
  current.PurgeNewDeleted();
  if (current.Count == 0) return 1;
  CMarkupFileTransport stream(d.Context);
  if (!stream.OpenWrite(target)) return 0;
  if (!WriteFile(stream, CurrentMarkupFileHeader(MarkupGeometryOf(d), 1, 1), {&current}, use_post) || Failed(d))
    return 0;
  current.FileName = StripUrlCredentials(target);
  return 1;
}

// --- Purge ---

namespace {


// Rewrites one shared file without the blocks of the marked sets; every other block stays. The
// file is left alone when it cannot be read whole.
void PurgeSharedFile(CMarkupManager& d, const std::string& file) {
  std::vector<CMarkupUserSet*> aside(d.Users.begin(), d.Users.begin() + d.UserCount);
  d.UserCount = 0;
  lumen::FolderLock lock;
  const bool locked = IsMarkupUrl(file) || LockMarkupFolder(file, &lock);
  const int32_t claim = d.Context->ClaimOwnSet;
  d.Context->ClaimOwnSet = 0;
  bool read = false;
  if (locked) {
    CMarkupFileTransport stream(d.Context);
    if (stream.OpenRead(file)) {
      read = ReadMarkupFile(d, file, stream) && !Failed(d);
      stream.Close(0);
    }
  }
  d.Context->ClaimOwnSet = claim;
  if (read) {
    for (int i = d.UserCount - 1; i >= 0; --i)
      for (CMarkupUserSet* marked : aside)
        if (marked->DeleteMark && marked->FileName == file && IsStoredCopyOf(*d.Users[i], *marked, false)) {
          d.RemoveUser(i);
          break;
        }
    std::vector<CMarkupUserSet*> left(d.Users.begin(), d.Users.begin() + d.UserCount);
    CMarkupFileTransport stream(d.Context);
    if (left.empty()) {
      stream.DeleteFile(file);
    } else if (stream.OpenWrite(file)) {
      WriteFile(stream, CurrentMarkupFileHeader(MarkupGeometryOf(d), 0, static_cast<int32_t>(left.size())), left, 0);
    }
  }
  while (d.UserCount > 0) d.RemoveUser(d.UserCount - 1);
  for (CMarkupUserSet* set : aside) d.Users[d.UserCount++] = set;
}

void RemoveMarked(CMarkupManager& d, bool (*also)(const CMarkupUserSet&), bool delete_file) {
  for (int i = d.UserCount - 1; i >= 0; --i) {
    CMarkupUserSet& set = *d.Users[i];
    if (!set.DeleteMark || !also(set)) continue;
    if (delete_file && !set.FileName.empty()) CMarkupFileTransport(d.Context).DeleteFile(set.FileName);
    d.RemoveUser(i);
  }
}

}  // namespace

void PurgeDeletedUsers(CMarkupManager& d) {
  CMarkupUserSet* active = d.ActiveSet();
  RemoveMarked(d, [](const CMarkupUserSet& s) { return s.FileName.empty(); }, false);
  RemoveMarked(d, [](const CMarkupUserSet& s) { return s.PerUserFile != 0; }, true);
  // Every shared file that holds a marked set, the last-listed first.
  for (int i = d.UserCount - 1; i >= 0; --i) {
    if (!d.Users[i]->DeleteMark) continue;
    const std::string file = d.Users[i]->FileName;
    bool done = false;
    for (int j = i + 1; j < d.UserCount && !done; ++j) done = d.Users[j]->DeleteMark && d.Users[j]->FileName == file;
    if (!done) PurgeSharedFile(d, file);
  }
  RemoveMarked(d, [](const CMarkupUserSet&) { return true; }, false);
  const int current = IndexOf(d, active);
  if (current >= 0)
    d.ActiveUser = static_cast<int16_t>(current);
  else
    d.AddUser(d.Context->UserName);
  CMarkupUserSet* set = d.ActiveSet();
  d.HasElements = set && set->Count > 0 ? 1 : 0;
}

}  // namespace lumen::control
