// Reading binary markup files: the page's markup at loading, one file into user sets, and imports.
#include <cmath>
#include <new>
#include <string>

#include "control/core/file_routines.h"
#include "control/core/markup_handles.h"
#include "control/core/number_conversions.h"
#include "control/markup/markup_context.h"
#include "control/markup/markup_element_record_io.h"
#include "control/markup/markup_file_io.h"
#include "control/markup/markup_file_names.h"
#include "control/markup/markup_file_transport.h"
#include "control/markup/markup_manager.h"
#include "kernel/system_time.h"
#include "kernel/text_case.h"

namespace lumen::control {

namespace {

// Files do not carry the caption mark: an element is marked when another one of its set names it.
void MarkCaptionTargets(CMarkupUserSet& set) {
  for (int i = 0; i < set.Count; ++i) {
    const int32_t target = set.Elements[i]->Associated;
    if (target == 0) continue;
    for (int j = 0; j < set.Count; ++j)
      if (j != i && set.Elements[j]->Handle == target) set.Elements[j]->Flags |= markup_flag::kHasCaption;
  }
}

// A new element of the set; null with LastError 5 when the set is full, since the record it was
// for cannot be passed over and what follows would be read out of step.
CMarkupEntity* AddReadElement(CMarkupUserSet& set) {
  CMarkupEntity* element = set.AddElement(new (std::nothrow) CMarkupEntity(&set, set.Context));
  if (!element && set.Context->LastError == kMarkupNoError) set.Context->LastError = kMarkupReadFailed;
  return element;
}

// Whether `a` is later than or as late as `b`, to the second.
bool NotEarlier(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  const WORD x[] = {a.wYear, a.wMonth, a.wDay, a.wHour, a.wMinute, a.wSecond};
  const WORD y[] = {b.wYear, b.wMonth, b.wDay, b.wHour, b.wMinute, b.wSecond};
  for (size_t i = 0; i < std::size(x); ++i)
    if (x[i] != y[i]) return x[i] > y[i];
  return true;
}

// With ClaimOwnSet, the user continues the earliest-saved of their loaded sets (the later-read on
// equal times). The name must be the user's exactly: a set is another user's work as soon as its
// name differs, in case too.
void RememberOwnSet(CMarkupManager& document, int index) {
  CMarkupContext& context = *document.Context;
  CMarkupUserSet* set = document.GetUser(index);
  if (!context.ClaimOwnSet || !set || set->Name != context.UserName) return;
  CMarkupUserSet* own = document.GetUser(document.OwnUserIndex);
  if (!own || NotEarlier(own->Time, set->Time)) document.OwnUserIndex = static_cast<int16_t>(index);
}

// Notes where and why a file broke off after its header; the set holds the elements read whole.
void NoteDamage(CMarkupManager& document, const std::string& path, int32_t user, const CMarkupUserSet& set,
                int32_t listed, const CMarkupFileTransport& stream) {
  MarkupFileDamage damage;
  damage.Path = path;
  damage.UserIndex = user;
  damage.UserName = listed < 0 ? std::string() : set.Name;
  damage.Listed = listed;
  damage.Read = listed < 0 ? 0 : set.Count;
  const std::string element = "element " + std::to_string(set.Count + 1);
  if (listed < 0)
    damage.Reason = stream.ReachedEnd() ? "is cut off by the end of the file" : "is damaged";
  else if (set.Count >= CMarkupUserSet::kMaxElements)
    damage.Reason = "a user holds at most " + std::to_string(CMarkupUserSet::kMaxElements) + " elements";
  else
    damage.Reason = stream.ReachedEnd() ? "the file ends inside " + element : element + " is damaged";
  document.Damaged.push_back(std::move(damage));
}

// Opens and reads one file of the page. A file that is not there is no markup, not an error.
void ReadPageFile(CMarkupManager& document, const std::string& path) {
  CMarkupFileTransport stream(document.Context);
  if (!stream.OpenRead(path)) {
    if (!IsMarkupUrl(path) && !CMarkupFileTransport::FileExists(path)) document.Context->LastError = kMarkupNoError;
    return;
  }
  const size_t damaged = document.Damaged.size();
  if (!ReadMarkupFile(document, path, stream) && document.Context->LastError == kMarkupReadFailed &&
      document.Damaged.size() == damaged) {
    MarkupFileDamage damage;
    damage.Path = StripUrlCredentials(path);
    damage.UserIndex = damage.Listed = -1;
    damage.Reason = !stream.ReachedEnd()                      ? "its header cannot be read"
                    : stream.Position() >= kMarkupHeaderBytes ? "the file is shorter than the user blocks its header lists"
                                                              : "the file ends inside its header";
    document.Damaged.push_back(std::move(damage));
  }
  stream.Close(0);
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && lumen::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && lumen::EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Opening a folder for its markup files first clears it of what saves killed on the way left there.
void ReadPageFiles(CMarkupManager& document) {
  const MarkupFileSettings settings = MarkupFileSettingsOf(*document.Context);
  std::string swept;
  if (!document.MarkupFileList.empty()) {
    std::string_view list = document.MarkupFileList;
    while (!list.empty()) {
      const size_t end = list.find(';');
      const std::string name(list.substr(0, end));
      if (!name.empty()) {
        swept = RemoveStaleReplacementsBeside(name, swept);
        ReadPageFile(document, name);
      }
      list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
  } else if (!document.MarkupFileName.empty()) {
    const std::string lower = lumen::ToLowerUtf8(document.MarkupFileName);
    // Markup kept by the markup server is not read from here.
    if (lower.find("kvcsisapi.dll") == std::string::npos) {
      RemoveStaleReplacementsBeside(document.MarkupFileName);
      ReadPageFile(document, document.MarkupFileName);
    }
  } else {
    const std::string pattern = MarkupSearchPattern(document.Key, settings);
    if (pattern.empty()) return;
    RemoveStaleReplacementsBeside(pattern);
    CMarkupFileTransport scan(document.Context);
    std::vector<std::string> found;
    std::string path = pattern;  // the pattern in, each found file out
    for (int first = 1; scan.FindNextMarkupFile(first, &path); first = 0)
      if (!StartsWithIgnoreCase(path, document.Key) && !EndsWithIgnoreCase(path, kDamagedCopySuffix))
        found.push_back(path);
    for (const std::string& file : found) ReadPageFile(document, file);
  }
}

}  // namespace

MarkupDocumentGeometry MarkupGeometryOf(const CMarkupManager& d) {
  MarkupDocumentGeometry g;
  g.DirectionX = d.DirectionX;
  g.DirectionY = d.DirectionY;
  g.Scale = d.Scale;
  g.OrigoX = d.OrigoX;
  g.OrigoY = d.OrigoY;
  g.MediaMinX = d.MediaMinX, g.MediaMinY = d.MediaMinY, g.MediaMinZ = d.MediaMinZ;
  g.MediaMaxX = d.MediaMaxX, g.MediaMaxY = d.MediaMaxY, g.MediaMaxZ = d.MediaMaxZ;
  return g;
}

int ReadMarkupUserSet(CMarkupFileTransport& stream, MarkupFileHeader& header, CMarkupUserSet& set,
                      const MarkupRecordTarget& target, int32_t* listed) {
  set.PerUserFile = header.PerUser != 0 ? 1 : 0;
  MarkupUserBlock block;
  if (listed) *listed = -1;
  if (!ReadMarkupUserBlock(stream, header, &block)) return 0;
  if (listed) *listed = block.ElementCount;
  set.Name = FromFileText(block.Name, CMarkupUserSet::kNameBytes);
  set.Time = block.Time;
  for (int i = 0; i < block.ElementCount; ++i) {
    CMarkupEntity* element = AddReadElement(set);
    if (!element) return 0;
    if (!ReadMarkupElement(stream, header, set.Document, target, element)) {
      set.RemoveAt(set.Count - 1);
      return 0;
    }
  }
  MarkCaptionTargets(set);
  return 1;
}

int ReadMarkupFile(CMarkupManager& document, std::string_view path, CMarkupFileTransport& stream) {
  MarkupFileHeader header;
  if (ReadMarkupFileHeader(stream, MarkupGeometryOf(document), &header) != MarkupHeaderRead::kRead) return 0;
  ApplyLegacyOriginRule(&header, document.FilterName);
  const MarkupRecordTarget target{document.Scale, document.OrigoX, document.OrigoY};
  const std::string stored_name = StripUrlCredentials(path);
  for (int32_t user = 0; user < header.UserCount; ++user) {
    CMarkupUserSet* set = document.AddUser("");
    if (!set) {
      // The block cannot be taken, and without it the rest of the file is out of step.
      document.Context->LastError = kMarkupReadFailed;
      return 0;
    }
    set->FileName = stored_name;
    int32_t listed = -1;
    const int read = ReadMarkupUserSet(stream, header, *set, target, &listed);
    if (!read) {
      NoteDamage(document, stored_name, user, *set, listed, stream);
      // A block that could not be read is no user.
      if (listed < 0) {
        document.RemoveUser(document.UserCount - 1);
        return 0;
      }
    }
    RememberOwnSet(document, document.UserCount - 1);
    if (!read) return 0;
  }
  return 1;
}

std::string MarkupFileDamage::Describe() const {
  std::string text = Path + ": ";
  if (UserIndex < 0) return text + Reason + ".";
  if (Listed < 0) return text + "the block of user " + std::to_string(UserIndex + 1) + " " + Reason + ".";
  return text + "user " + std::to_string(UserIndex + 1) + " (\"" + UserName + "\") lists " + std::to_string(Listed) +
         " elements, " + std::to_string(Read) + " were read whole; " + Reason + ".";
}

void LoadMarkupFiles(CMarkupManager& document) {
  while (document.UserCount > 0) document.RemoveUser(document.UserCount - 1);
  document.Damaged.clear();
  document.ActiveUser = 0;
  document.OwnUserIndex = -1;
  const MarkupFileSettings settings = MarkupFileSettingsOf(*document.Context);
  if (document.MarkupFileName.empty() && (settings.file_type == 0 || settings.file_type == 3))
    document.MarkupFileName = ComposeMarkupFileName(document.Key, settings);
  ReadPageFiles(document);
  if (document.GetUser(document.OwnUserIndex))
    document.ActiveUser = document.OwnUserIndex;
  else
    document.AddUser(document.Context->UserName);
  CMarkupUserSet* current = document.ActiveSet();
  document.HasElements = current && current->Count > 0 ? 1 : 0;
}

// --- Import ---

namespace {

// How much smaller (or larger) the document's page is than the file's; 1 for a file without a page.
double ImportFitFactor(const CMarkupManager& d, const MarkupFileHeader& h) {
  const double file_width = h.MediaMaxX - h.MediaMinX, file_height = h.MediaMaxY - h.MediaMinY;
  if (!(file_width != 0.0) || !(file_height != 0.0) || !std::isfinite(file_width) || !std::isfinite(file_height))
    return 1.0;
  return std::min((d.MediaMaxX - d.MediaMinX) / file_width, (d.MediaMaxY - d.MediaMinY) / file_height);
}

MarkupPoint MapImportedPoint(const CMarkupManager& d, const MarkupFileHeader& h, double f, const MarkupPoint& p) {
  return {(p.x - h.MediaMinX) * f + d.MediaMinX, f * (p.y - h.MediaMinY) + d.MediaMinY, p.z};
}

// An element read from another file becomes a new element of the set's user on this page.
void AdoptImportedElement(CMarkupUserSet& set, const MarkupFileHeader& h, double f, CMarkupEntity* e) {
  const CMarkupManager& d = *set.Document;
  e->Layout = d.LayoutName;
  e->View = d.ViewName;
  e->Modified = e->Deleted = SYSTEMTIME{};
  e->ModifiedBy.clear();
  e->DeletedBy.clear();
  GetSystemTime(&e->Created);
  e->CreatedBy = set.Name;
  e->IsNew = 1;
  e->Revision = 1;
  e->Handle = NextMarkupHandle(set.Context);
  e->Corner1 = MapImportedPoint(d, h, f, e->Corner1);
  e->Corner2 = MapImportedPoint(d, h, f, e->Corner2);
  for (MarkupPoint& p : e->Points) p = MapImportedPoint(d, h, f, p);  // the holes with the outline
  e->Font.lfHeight = TruncToInt(e->Font.lfHeight * f);
  e->Width *= f;
  e->DimensionOffset *= f;
  e->AreaTextOffset = {e->AreaTextOffset.x * f, e->AreaTextOffset.y * f, e->AreaTextOffset.z * f};
}

bool ImportUserBlock(CMarkupFileTransport& stream, MarkupFileHeader& header, double f, CMarkupUserSet& set) {
  MarkupUserBlock block;
  if (!ReadMarkupUserBlock(stream, header, &block)) return false;
  set.Time = block.Time;
  for (int i = 0; i < block.ElementCount; ++i) {
    CMarkupEntity* element = AddReadElement(set);
    if (!element) return false;
    if (!ReadMarkupElement(stream, header, set.Document, MarkupRecordTarget{}, element)) {
      set.RemoveAt(set.Count - 1);
      return false;
    }
    if (element->IsDeleted)
      set.RemoveAt(set.Count - 1);
    else
      AdoptImportedElement(set, header, f, element);
  }
  return true;
}

}  // namespace

void ImportMarkupFile(CMarkupUserSet& set, std::string_view path) {
  if (!set.Document) return;
  CMarkupManager& document = *set.Document;
  CMarkupFileTransport stream(set.Context);
  if (!stream.OpenRead(path)) return;
  MarkupFileHeader header;
  MarkupHeaderOptions options;
  options.forgive_short_comments = false;
  if (ReadMarkupFileHeader(stream, MarkupGeometryOf(document), &header, options) == MarkupHeaderRead::kRead) {
    const double f = ImportFitFactor(document, header);
    for (int32_t user = 0; user < header.UserCount; ++user)
      if (!ImportUserBlock(stream, header, f, set)) break;
    document.Changed = 1;
  }
  stream.Close(0);
}

}  // namespace lumen::control
