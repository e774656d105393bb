// Edits of real compound files stopped by kill -9 at many points: whatever moment the process dies,
// the file left behind reads, in our library and in python3-olefile, exactly as the file before the
// edit or as a state the edit committed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>

#include "storage/cfb.h"
#include "storage/cfb_io.h"
#include "storage/storage.h"
#include "storage_test_support.h"

namespace lumen::storage_test {
namespace {

long g_kill_before = 0;  // the change of the file before which the process dies; 0: never
long g_changes = 0;

void CountChange() {
  if (++g_changes == g_kill_before) ::kill(::getpid(), SIGKILL);
}

struct StreamPath {
  std::vector<std::u16string> parts;  // storages, then the stream
  uint64_t size = 0;
};

void ListStreams(CfbStorage* storage, std::vector<std::u16string> prefix, std::vector<StreamPath>* out) {
  CfbEntryInfo* list = nullptr;
  int32_t count = 0;
  if (cfb_list_entries(storage, &list, &count) != CFB_OK) return;
  for (int32_t i = 0; i < count; ++i) {
    std::vector<std::u16string> parts = prefix;
    parts.emplace_back(list[i].name);
    if (list[i].kind == CFB_KIND_STREAM) {
      out->push_back({parts, list[i].size});
      continue;
    }
    CfbStorage* child = nullptr;
    if (cfb_open_storage(storage, list[i].name, &child) != CFB_OK) continue;
    ListStreams(child, parts, out);
    cfb_close_storage(&child);
  }
  cfb_free_entry_list(&list, count);
}

// What the edits change: the largest stream and a small one of the mini stream.
struct Plan {
  StreamPath large, small;
};

Plan PlanFor(const std::string& path) {
  CfbFile* file = nullptr;
  Plan plan;
  if (cfb_open_file(Wide(path).c_str(), CFB_MODE_READ, &file) != CFB_OK) return plan;
  CfbStorage* root = nullptr;
  cfb_get_root_storage(file, &root);
  std::vector<StreamPath> streams;
  ListStreams(root, {}, &streams);
  cfb_close_file(&file);
  for (const StreamPath& s : streams) {
    if (s.size > plan.large.size) plan.large = s;
    if (s.size >= 16 && s.size < 4096 && s.size > plan.small.size) plan.small = s;
  }
  return plan;
}

// ---- The edits; they run in child processes, so they report failure by their result -----------------

// Opens the storages of a path with the library, then the stream.
bool WithLibraryStream(CfbStorage* root, const StreamPath& path, const std::function<bool(CfbStream*)>& use) {
  std::vector<CfbStorage*> opened;
  CfbStorage* at = root;
  bool ok = true;
  for (size_t i = 0; ok && i + 1 < path.parts.size(); ++i) {
    CfbStorage* next = nullptr;
    ok = cfb_open_storage(at, path.parts[i].c_str(), &next) == CFB_OK;
    if (ok) opened.push_back(at = next);
  }
  CfbStream* stream = nullptr;
  ok = ok && cfb_open_stream(at, path.parts.back().c_str(), &stream) == CFB_OK;
  if (ok) ok = use(stream) && cfb_close_stream(&stream) == CFB_OK;
  for (auto it = opened.rbegin(); it != opened.rend(); ++it) cfb_close_storage(&*it);
  return ok;
}

bool WritePieces(const std::vector<uint8_t>& data, size_t piece, const std::function<bool(const uint8_t*, uint32_t)>& write) {
  for (size_t at = 0; at < data.size(); at += piece) {
    if (!write(data.data() + at, static_cast<uint32_t>(std::min(piece, data.size() - at)))) return false;
  }
  return true;
}

// The toolkit's way: the library's plain functions, written back once at close.
bool EditWithLibrary(const std::string& path, const Plan& plan, const std::function<void()>&) {
  CfbFile* file = nullptr;
  if (cfb_open_file(Wide(path).c_str(), CFB_MODE_READWRITE, &file) != CFB_OK) return false;
  CfbStorage* root = nullptr;
  cfb_get_root_storage(file, &root);
  // The largest stream rewritten in pieces that cut across sectors, and grown.
  bool ok = WithLibraryStream(root, plan.large, [&](CfbStream* s) {
    return WritePieces(Pattern(static_cast<size_t>(plan.large.size) + 5000, 7), 1000, [&](const uint8_t* p, uint32_t n) {
      return cfb_write(s, p, &n) == CFB_OK;
    });
  });
  // A small stream: out of the mini stream and back.
  ok = ok && WithLibraryStream(root, plan.small, [&](CfbStream* s) {
         uint32_t n = 3;
         return cfb_seek(s, 5, CFB_SEEK_SET) == CFB_OK && cfb_write(s, "xyz", &n) == CFB_OK;
       });
  CfbStorage* added = nullptr;
  CfbStream* note = nullptr;
  ok = ok && cfb_create_storage(root, u"added", &added) == CFB_OK && cfb_create_stream(added, u"note", &note) == CFB_OK;
  if (ok) {
    std::vector<uint8_t> text = Pattern(300, 8);
    uint32_t n = 300;
    ok = cfb_write(note, text.data(), &n) == CFB_OK;
  }
  return cfb_close_file(&file) == CFB_OK && ok;
}

ComPtr<IStream> OpenStorageStream(IStorage* root, const StreamPath& path, std::vector<ComPtr<IStorage>>* held) {
  IStorage* at = root;
  for (size_t i = 0; i + 1 < path.parts.size(); ++i) {
    ComPtr<IStorage> next;
    if (FAILED(at->OpenStorage(path.parts[i].c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                               next.put())))
      return nullptr;
    held->push_back(next);
    at = next.get();
  }
  ComPtr<IStream> stream;
  if (FAILED(at->OpenStream(path.parts.back().c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, stream.put())))
    return nullptr;
  return stream;
}

// Structured storage in direct mode: a commit in the middle, the rest written back when released.
bool EditWithStorage(const std::string& path, const Plan& plan, const std::function<void()>& committed) {
  ComPtr<IStorage> root;
  if (FAILED(StgOpenStorage(Wide(path).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, root.put())))
    return false;
  {
    std::vector<ComPtr<IStorage>> held;
    ComPtr<IStream> large = OpenStorageStream(root.get(), plan.large, &held);
    if (!large || !WritePieces(Pattern(static_cast<size_t>(plan.large.size), 9), 1500, [&](const uint8_t* p, uint32_t n) {
          ULONG put = 0;
          return SUCCEEDED(large->Write(p, n, &put)) && put == n;
        }))
      return false;
  }
  if (FAILED(root->Commit(STGC_DEFAULT))) return false;
  committed();
  {
    std::vector<ComPtr<IStorage>> held;
    ComPtr<IStream> small = OpenStorageStream(root.get(), plan.small, &held);
    ULARGE_INTEGER half;
    half.QuadPart = plan.small.size / 2;
    if (!small || FAILED(small->SetSize(half))) return false;
  }
  ComPtr<IStream> added;
  if (FAILED(root->CreateStream(u"added", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, added.put())))
    return false;
  std::vector<uint8_t> data = Pattern(10000, 10);
  ULONG put = 0;
  return SUCCEEDED(added->Write(data.data(), static_cast<ULONG>(data.size()), &put)) && put == data.size();
}

using Edit = bool (*)(const std::string&, const Plan&, const std::function<void()>&);

// Runs the edit in a child that dies before its kill_before-th change of the file.
bool KilledEdit(Edit edit, const std::string& path, const Plan& plan, long kill_before) {
  pid_t pid = ::fork();
  if (pid == 0) {
    g_changes = 0;
    g_kill_before = kill_before;
    cfb::SetFileChangeHook(CountChange);
    bool ok = edit(path, plan, [] {});
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Kill points spread evenly over the changes of the whole edit, with the last ones (the tables and
// the header) each taken.
std::vector<long> KillPoints(long changes, long wanted) {
  std::set<long> points;
  for (long i = 0; i < wanted; ++i) points.insert(1 + i * (changes - 1) / std::max(1L, wanted - 1));
  for (long k = std::max(1L, changes - 8); k <= changes; ++k) points.insert(k);
  return {points.begin(), points.end()};
}

// Each listing of the olefile script's multi-file output, by path.
std::map<std::string, std::string> SplitListings(const std::string& out) {
  std::map<std::string, std::string> listings;
  std::string* current = nullptr;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(at, end - at);
    if (line.rfind("# ", 0) == 0)
      current = &listings[line.substr(2)];
    else if (current)
      *current += line + "\n";
    at = end + 1;
  }
  return listings;
}

void KillEditAtManyPoints(const std::string& corpus_file, Edit edit, long wanted_points) {
  const std::string original_path = CorpusDir() + "/" + corpus_file;
  if (DumpWithLibrary(original_path).rfind("error", 0) == 0) GTEST_SKIP() << corpus_file << " is not in the corpus";
  const std::vector<uint8_t> original = ReadBytes(original_path);
  TempDir dir;
  const std::string probe = dir / "whole.cfb";
  WriteBytes(probe, original);
  const Plan plan = PlanFor(probe);
  ASSERT_GT(plan.large.size, 4096u);
  ASSERT_GT(plan.small.size, 0u);

  // The edit run to its end counts its changes and names every state it commits.
  std::set<std::string> states = {DumpWithLibrary(probe)};
  g_changes = 0;
  g_kill_before = 0;
  cfb::SetFileChangeHook(CountChange);
  const bool edited = edit(probe, plan, [&] { states.insert(DumpWithLibrary(probe)); });
  cfb::SetFileChangeHook(nullptr);
  const long changes = g_changes;
  ASSERT_TRUE(edited);
  states.insert(DumpWithLibrary(probe));
  ASSERT_EQ(states.size(), edit == EditWithStorage ? 3u : 2u) << "every committed state differs";
  if (!OlefilePython().empty()) {
    EXPECT_TRUE(states.count(OlefileDump(original_path))) << "olefile reads the original as we do";
  }

  const std::vector<long> points = KillPoints(changes, wanted_points);
  ASSERT_GE(points.size(), static_cast<size_t>(wanted_points));
  std::vector<std::string> batch;
  auto check_batch = [&] {
    if (batch.empty() || OlefilePython().empty()) return;
    std::vector<std::string> argv = {OlefilePython(), OlefileDumpScript()};
    argv.insert(argv.end(), batch.begin(), batch.end());
    if (batch.size() == 1) argv.push_back(batch[0]);  // the script lists one file alone without headers
    CommandResult r = RunCommand(argv, {.mergeErrors = true});
    ASSERT_EQ(r.status, 0) << r.out;
    std::map<std::string, std::string> listings = SplitListings(r.out);
    for (const std::string& path : batch) {
      EXPECT_TRUE(states.count(listings[path])) << path << " as olefile reads it:\n" << listings[path];
      ::unlink(path.c_str());
    }
    batch.clear();
  };
  for (long k : points) {
    const std::string path = dir / ("killed-" + std::to_string(k) + ".cfb");
    WriteBytes(path, original);
    ASSERT_TRUE(KilledEdit(edit, path, plan, k)) << "the edit ran past change " << k;
    const std::string ours = DumpWithLibrary(path);
    EXPECT_TRUE(states.count(ours)) << "killed before change " << k << " of " << changes << ":\n" << ours;
    batch.push_back(path);
    if (batch.size() == 32) check_batch();
  }
  check_batch();
}

TEST(CfbCrashSafety, DgnFileEditedWithTheLibraryIsOldOrNewAtEveryKill) {
  KillEditAtManyPoints("dgn/bsi_ItemTypes.dgn", EditWithLibrary, 110);
}

TEST(CfbCrashSafety, SolidWorksPartEditedInDirectModeIsOldCommittedOrNewAtEveryKill) {
  KillEditAtManyPoints("solidworks/tika_testsolidworksPart2013SP2.SLDPRT", EditWithStorage, 110);
}

}  // namespace
}  // namespace lumen::storage_test
