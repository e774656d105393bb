// markup_file_bench [FOLDER]: writes a binary markup file of 1000 users x 1000 mixed elements
// (polylines with their points, texts, shapes, a small picture), reads it back user block by user
// block (each set dropped before the next, as bounded memory wants), and times `cat FILE >
// /dev/null` of the same file in the same run. Prints MB/s of both and the ratio of our read to cat.
// The best of three runs each.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "control/markup/markup_context.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_file_io.h"
#include "control/markup/markup_file_transport.h"
#include "control/markup/markup_manager.h"

extern char** environ;

namespace {

using namespace lumen::control;
constexpr int kUsers = 1000, kElements = 1000;

CMarkupFacade facade{nullptr, nullptr};
std::string path;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Fill(CMarkupUserSet* set) {
  for (int i = 0; i < kElements; ++i) {
    auto* e = set->AddElement(new CMarkupEntity(set, &facade.Context));
    e->Corner1 = {double(i), double(i * 2), 0};
    e->Corner2 = {double(i + 50), double(i * 2 + 30), 0};
    switch (i % 4) {
      case 0:
        e->Type = markup_type::kPolyline, e->SubType = markup_subtype::kPolyline;
        for (int j = 0; j < 12; ++j) e->Points.push_back({double(i + j * 7), double((i * j) % 291), 0});
        break;
      case 1:
        e->Type = markup_type::kText, e->SubType = markup_subtype::kNote;
        e->Text = "Check this dimension against drawing " + std::to_string(i);
        break;
      case 2:
        e->Type = markup_type::kShape, e->SubType = markup_subtype::kCloud;
        e->Hyperlink = "http://server/docs/" + std::to_string(i);
        break;
      default:
        e->Type = markup_type::kPicture, e->SubType = markup_subtype::kBitmap;
        e->Data.assign(200, static_cast<uint8_t>(i));
        break;
    }
  }
}

bool Write(CMarkupManager& document, CMarkupUserSet& set) {
  CMarkupFileTransport stream(&facade.Context);
  if (!stream.OpenWrite(path)) return false;
  WriteMarkupFileHeader(stream, CurrentMarkupFileHeader(MarkupGeometryOf(document), 0, kUsers));
  for (int user = 0; user < kUsers; ++user) {
    set.Name = "user " + std::to_string(user);
    if (!WriteMarkupUserSet(stream, set)) return false;
  }
  return stream.Close(0) != 0;
}

long Read(CMarkupManager& document) {
  CMarkupFileTransport stream(&facade.Context);
  if (!stream.OpenRead(path)) return -1;
  MarkupFileHeader header;
  if (ReadMarkupFileHeader(stream, MarkupGeometryOf(document), &header) != MarkupHeaderRead::kRead) return -1;
  const MarkupRecordTarget target{document.Scale, document.OrigoX, document.OrigoY};
  long elements = 0;
  for (int32_t user = 0; user < header.UserCount; ++user) {
    CMarkupUserSet set(&facade.Context, &document, "");
    if (!ReadMarkupUserSet(stream, header, set, target)) return -1;
    elements += set.Count;
  }
  stream.Close(0);
  return elements;
}

bool Cat() {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>("cat"), path.data(), nullptr};
  const int spawned = posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
  path = (folder / "markup_file_bench.XCM").string();
  facade.CreateMarkupDocument((folder / "plan.dwg").string());
  CMarkupManager& document = *facade.Context.ActiveManager();
  document.MediaMaxX = document.SizeX = 420;
  document.MediaMaxY = document.SizeY = 297;
  CMarkupUserSet& set = *document.AddUser("bench");
  Fill(&set);
  double write = 1e9, read = 1e9, cat = 1e9;
  long elements = 0;
  for (int run = 0; run < 3; ++run) {
    auto start = std::chrono::steady_clock::now();
    if (!Write(document, set)) return std::fprintf(stderr, "write failed\n"), 2;
    write = std::min(write, Seconds(start));
    start = std::chrono::steady_clock::now();
    elements = Read(document);
    if (elements != long(kUsers) * kElements) return std::fprintf(stderr, "read failed (%ld)\n", elements), 2;
    read = std::min(read, Seconds(start));
    start = std::chrono::steady_clock::now();
    if (!Cat()) return std::fprintf(stderr, "cat failed\n"), 2;
    cat = std::min(cat, Seconds(start));
  }
  const double mb = std::filesystem::file_size(path) / 1e6;
  std::printf("markup file: %d users x %d elements, %.1f MB\n", kUsers, kElements, mb);
  std::printf("  write %.2f s (%.0f MB/s)\n  read  %.2f s (%.0f MB/s)\n  cat   %.2f s (%.0f MB/s)\n", write, mb / write,
              read, mb / read, cat, mb / cat);
  std::printf("  read / cat = %.2f\n", read / cat);
  std::filesystem::remove(path);
  return 0;
}
