// A content stream of 400 pages and about 100 MB, opened as a viewer opens it: a fresh process that
// opens the file, reads page 1 and draws it, timed from its start until it ends with the page drawn,
// against a fresh `cat` of the same file to /dev/null in the same run, and with our peak memory.
// Each is timed with the file in the page cache and with the file dropped from it first (a cold
// file: what a user meets after a reboot or for a file not read lately). Two streams: one whose
// data records are stored as they are (what the reader itself costs), one whose records are
// zlib-compressed (what inflating adds). A further process reads every page, one after the other,
// as a user paging through the whole document would, to show the memory the pages kept take. The
// streams are written by the test writer in a temporary folder before anything is timed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "control/content/dib_canvas.h"
#include "control/content/document_file.h"
#include "control/content/testing/content_stream_writer.h"
#include "control/content/tests/vector_test_support.h"
#include "control/core/control_state.h"
#include "registry/testing/scoped_registry_root.h"
#include "testing/test_support.h"

extern char** environ;

namespace {

namespace cs = lumen::testing::content;

constexpr int kPages = 400;
constexpr int kRecordsPerPage = 60;
constexpr int kPolylinesPerRecord = 5;
constexpr int kPointsPerPolyline = 100;  // 5 x (12 + 800) bytes: about 4 kB a record, 100 MB in all
constexpr int kPageWidth = 10000, kPageHeight = 8000;
constexpr int kRuns = 7;

// Polylines that wander over the page in small steps, as drawings do; zlib packs them about 2:1.
std::vector<uint8_t> RecordData(uint32_t seed, int polylines) {
  vector_test::List list;
  for (int l = 0; l < polylines; ++l) {
    list.Attr(64, COLORREF(seed & 0xFFFFFF));
    std::vector<POINT> points;
    int32_t x = int32_t(seed % kPageWidth), y = int32_t((seed >> 8) % kPageHeight);
    for (int p = 0; p < kPointsPerPolyline; ++p) {
      seed = seed * 1664525u + 1013904223u;
      x = std::clamp(x + int32_t(seed >> 27) - 16, 0, kPageWidth - 1);
      y = std::clamp(y + int32_t((seed >> 22) & 31) - 16, 0, kPageHeight - 1);
      points.push_back({x, y});
    }
    list.Points(5, points);
  }
  return list.bytes();
}

// The compressed stream carries twice the drawing in its records, so that both files are about
// the same size.
void MakeStream(const std::string& path, bool compressed) {
  cs::Document d;
  d.filter_name = "Bench Filter";
  cs::Layout layout{"Sheets", {}};
  for (int p = 0; p < kPages; ++p) {
    cs::Page page;
    page.name = "Sheet " + std::to_string(p + 1);
    page.page_rect = page.first_rect = {0, 0, kPageWidth - 1, kPageHeight - 1};
    page.layers = {{.number = 0, .name = "outline"}, {.number = 1, .name = "text"}};
    page.pens = {{1, 0, 0, 0.25}, {2, 0xFF, 0, 0.5}};
    page.records.push_back(cs::VectorBlock({.name = "drawing"}));
    for (int r = 0; r < kRecordsPerPage; ++r) {
      if (r == 30) page.records.push_back(cs::Marker(772));
      const int polylines = compressed ? 2 * kPolylinesPerRecord : kPolylinesPerRecord;
      page.records.push_back(cs::Data(16, RecordData(uint32_t(p * 1000 + r), polylines), {.compress = compressed}));
    }
    layout.pages.push_back(std::move(page));
  }
  d.layouts.push_back(std::move(layout));
  lumen::testing::WriteBytes(path, cs::WriteContentStream(d).bytes);
}

// --- Showing a document ---

// The document of a viewer over its control state (in the registry the benchmark made).
struct Viewer {
  lumen::control::CControlState& state;
  CDocumentFile doc;

  bool Open(const std::string& path) {
    doc.SetOwner(&state);
    return doc.OpenContentStream(nullptr, path, nullptr, path) && doc.SetActiveLayout(0);
  }
  // What the viewer does to show a document: open it, read page 1 whole and draw it.
  bool ShowFirstPage(const std::string& path) {
    if (!Open(path) || doc.LoadPageAndWait(0) != 0) return false;
    lumen::control::CDibCanvas canvas(kPageWidth / 10, kPageHeight / 10, 24);
    return doc.DrawPage(canvas.dc(), RGB(255, 255, 255), 0, 0, 0, 0, 0, 0, canvas.width(), canvas.height(), 0, 0,
                        0.1, 0.1) == 1;
  }
  // Paging through the whole document, each page read whole as it is shown.
  bool ShowEveryPage(const std::string& path) {
    if (!Open(path)) return false;
    for (int page = 0; page < doc.LayoutPageCount; ++page)
      if (doc.LoadPageAndWait(page) != 0) return false;
    return true;
  }
};

// --- The child processes ---

// The most memory the process has held since it started its program, in kB (its VmHWM): unlike the
// peak its parent learns from wait4, it does not count what the parent held before the exec.
long PeakKilobytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  long peak = 0;
  char line[256];
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1) break;
  std::fclose(status);
  return peak;
}

// A child process ends as soon as its page is drawn, telling its peak memory: what would follow
// (the control state saving its preferences on shutdown) is no part of opening a document.
// It also tells how long its control state took to make and how long the document itself took.
[[noreturn]] void ShowAndEnd(bool (Viewer::*show)(const std::string&), const char* path) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Viewer* viewer = new Viewer{*new lumen::control::CControlState, {}};
  const Clock::time_point made = Clock::now();
  const bool shown = (viewer->*show)(path);
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  std::printf("%ld %f %f\n", PeakKilobytes(), ms(made - start), ms(Clock::now() - made));
  std::fflush(nullptr);
  _exit(shown ? 0 : 1);
}

// --- Timing processes ---

struct ProcessRun {
  double milliseconds = -1;
  // As our own processes tell them; 0 for other programs.
  long peak_kilobytes = 0;
  double state_milliseconds = 0;     // making the control state
  double document_milliseconds = 0;  // opening, reading and drawing
};

// Runs the program to its end: its wall time, and the peak memory it writes as its output (our own
// processes); the output of other programs goes to /dev/null.
ProcessRun RunProcess(const std::vector<std::string>& args, bool tells_peak) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int output[2] = {-1, -1};
  if (tells_peak && pipe(output) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (tells_peak) {
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  ProcessRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  std::string told;
  if (tells_peak) {
    close(output[1]);
    char buffer[64];
    for (ssize_t n; spawned == 0 && (n = read(output[0], buffer, sizeof buffer)) > 0;) told.append(buffer, size_t(n));
    close(output[0]);
  }
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  run.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (tells_peak &&
      std::sscanf(told.c_str(), "%ld %lf %lf", &run.peak_kilobytes, &run.state_milliseconds,
                  &run.document_milliseconds) != 3)
    return {};
  return run;
}

// Asks the kernel to forget the file's cached pages (they are clean: the file was synced).
void DropFromPageCache(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

// The run of kRuns with the best time, with the largest peak memory among them.
ProcessRun BestOf(const std::vector<std::string>& args, const std::string& file, bool cold, bool tells_peak) {
  ProcessRun best;
  long peak = 0;
  for (int i = 0; i < kRuns; ++i) {
    if (cold) DropFromPageCache(file);
    const ProcessRun run = RunProcess(args, tells_peak);
    if (run.milliseconds < 0) return run;
    if (best.milliseconds < 0 || run.milliseconds < best.milliseconds) best = run;
    peak = std::max(peak, run.peak_kilobytes);
  }
  best.peak_kilobytes = peak;
  return best;
}

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

long FileSize(const std::string& path) { return long(std::filesystem::file_size(path)); }

bool ReportStream(const char* title, const std::string& path, const std::string& cat) {
  std::printf("%s, %.1f MB:\n", title, FileSize(path) / 1e6);
  for (bool cold : {false, true}) {
    const ProcessRun peer = BestOf({cat, path}, path, cold, false);
    const ProcessRun ours = BestOf({SelfPath(), "--open-and-draw", path}, path, cold, true);
    if (peer.milliseconds < 0 || ours.milliseconds < 0) return false;
    std::printf("  %s file: open + draw page 1 %8.2f ms, %6.1f MB peak; cat > /dev/null %7.2f ms; ratio %.2f\n",
                cold ? "cold  " : "cached", ours.milliseconds, ours.peak_kilobytes / 1024.0, peer.milliseconds,
                ours.milliseconds / peer.milliseconds);
    std::printf("    of which: program start %.2f ms, control state %.2f ms, the document %.2f ms\n",
                ours.milliseconds - ours.state_milliseconds - ours.document_milliseconds, ours.state_milliseconds,
                ours.document_milliseconds);
  }
  const ProcessRun all = BestOf({SelfPath(), "--read-every-page", path}, path, false, true);
  if (all.milliseconds < 0) return false;
  std::printf("  cached file: every page read     %8.2f ms, %6.1f MB peak (the document %.2f ms)\n", all.milliseconds,
              all.peak_kilobytes / 1024.0, all.document_milliseconds);
  return true;
}

// --- In-process benchmarks: the work on the document alone, under one control state ---

// The streams are written by a child process, so that the memory their writing takes is not counted
// in the peaks of the processes this one starts later.
struct Data {
  lumen::testing::ScopedRegistryRoot registry;  // also the registry of the processes started
  lumen::testing::TempDir folder;
  std::string stored = folder / "stored.kvc";
  std::string compressed = folder / "compressed.kvc";
  bool made = RunProcess({SelfPath(), "--make-streams", stored, compressed}, false).milliseconds >= 0;
  std::string cat = lumen::testing::FindProgram("cat");
  std::unique_ptr<lumen::control::CControlState> state;
};

Data& TheData() {
  static Data data;
  return data;
}

// One control state for every run in this process, made once the registry is there.
lumen::control::CControlState& SharedState() {
  Data& data = TheData();
  if (!data.state) data.state = std::make_unique<lumen::control::CControlState>();
  return *data.state;
}

bool OpenAndDrawFirstPage(const std::string& path) { return Viewer{SharedState(), {}}.ShowFirstPage(path); }
bool ReadEveryPage(const std::string& path) { return Viewer{SharedState(), {}}.ShowEveryPage(path); }

void Run(benchmark::State& state, bool (*work)(const std::string&), const std::string& path) {
  for (auto _ : state)
    if (!work(path)) state.SkipWithError("reading failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * FileSize(path));
}

void BM_ReadStoredStream(benchmark::State& state) { Run(state, ReadEveryPage, TheData().stored); }
void BM_ReadCompressedStream(benchmark::State& state) { Run(state, ReadEveryPage, TheData().compressed); }
void BM_OpenAndDrawStoredStream(benchmark::State& state) { Run(state, OpenAndDrawFirstPage, TheData().stored); }
void BM_OpenAndDrawCompressedStream(benchmark::State& state) {
  Run(state, OpenAndDrawFirstPage, TheData().compressed);
}

BENCHMARK(BM_ReadStoredStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadCompressedStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAndDrawStoredStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAndDrawCompressedStream)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--open-and-draw") == 0) ShowAndEnd(&Viewer::ShowFirstPage, argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--read-every-page") == 0) ShowAndEnd(&Viewer::ShowEveryPage, argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--make-streams") == 0) {
    MakeStream(argv[2], false);
    MakeStream(argv[3], true);
    return 0;
  }
  Data& data = TheData();
  if (data.cat.empty() || !data.made) {
    std::fprintf(stderr, data.made ? "cat is not installed\n" : "the streams could not be written\n");
    return 1;
  }
  std::printf("%d pages, %d data records of each page; each figure the best of %d fresh processes\n", kPages,
              kRecordsPerPage, kRuns);
  if (!ReportStream("stored records", data.stored, data.cat) ||
      !ReportStream("compressed records", data.compressed, data.cat)) {
    std::fprintf(stderr, "the streams could not be read\n");
    return 1;
  }
  std::printf("\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
