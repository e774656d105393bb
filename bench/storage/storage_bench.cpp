// Writing and reading one 200 MB stream of a compound file through the library, in 1 MB pieces: the
// read should run at the order of the disk's speed with memory bounded by the piece.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/unicode.h"
#include "storage/cfb.h"
#include "storage/storage.h"

namespace {

constexpr uint64_t kStreamBytes = 200ull << 20;
constexpr uint32_t kPiece = 1u << 20;

std::string TempPath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/lumen-storage-bench-" + std::to_string(::getpid()) + ".cfb";
}

bool WriteFile(const std::u16string& path, uint32_t sector_size) {
  CfbFile* file = nullptr;
  if (cfb_create_file(path.c_str(), CFB_MODE_READWRITE, &file, sector_size) != CFB_OK) return false;
  CfbStorage* root = nullptr;
  cfb_get_root_storage(file, &root);
  CfbStream* stream = nullptr;
  if (cfb_create_stream(root, u"big", &stream) != CFB_OK) return false;
  std::vector<uint8_t> piece(kPiece);
  for (size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<uint8_t>(i * 131);
  for (uint64_t done = 0; done < kStreamBytes; done += kPiece) {
    uint32_t n = kPiece;
    if (cfb_write(stream, piece.data(), &n) != CFB_OK) return false;
  }
  cfb_close_stream(&stream);
  return cfb_close_file(&file) == CFB_OK;
}

void BM_WriteStream(benchmark::State& state) {
  std::u16string path = lumen::Utf8ToUtf16(TempPath());
  for (auto _ : state) {
    if (!WriteFile(path, static_cast<uint32_t>(state.range(0)))) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStreamBytes));
  ::unlink(lumen::Utf16ToUtf8(path).c_str());
}

void BM_ReadStream(benchmark::State& state) {
  std::u16string path = lumen::Utf8ToUtf16(TempPath());
  if (!WriteFile(path, static_cast<uint32_t>(state.range(0)))) {
    state.SkipWithError("write failed");
    return;
  }
  std::vector<uint8_t> piece(kPiece);
  for (auto _ : state) {
    CfbFile* file = nullptr;
    cfb_open_file(path.c_str(), CFB_MODE_READ, &file);
    CfbStorage* root = nullptr;
    cfb_get_root_storage(file, &root);
    CfbStream* stream = nullptr;
    cfb_open_stream(root, u"big", &stream);
    uint64_t total = 0;
    for (;;) {
      uint32_t n = kPiece;
      if (cfb_read(stream, piece.data(), &n) != CFB_OK) break;
      total += n;
    }
    benchmark::DoNotOptimize(piece.data());
    if (total != kStreamBytes) state.SkipWithError("short read");
    cfb_close_file(&file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStreamBytes));
  ::unlink(lumen::Utf16ToUtf8(path).c_str());
}

// The same read through IStream, as the filters do it.
void BM_ReadIStream(benchmark::State& state) {
  std::u16string path = lumen::Utf8ToUtf16(TempPath());
  if (!WriteFile(path, 512)) {
    state.SkipWithError("write failed");
    return;
  }
  std::vector<uint8_t> piece(kPiece);
  for (auto _ : state) {
    IStorage* root = nullptr;
    StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root);
    IStream* stream = nullptr;
    root->OpenStream(u"big", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
    uint64_t total = 0;
    for (ULONG got; SUCCEEDED(stream->Read(piece.data(), kPiece, &got)) && got > 0;) total += got;
    if (total != kStreamBytes) state.SkipWithError("short read");
    stream->Release();
    root->Release();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStreamBytes));
  ::unlink(lumen::Utf16ToUtf8(path).c_str());
}

}  // namespace

BENCHMARK(BM_WriteStream)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadStream)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadIStream)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
