// Seeds of the part-file target: small parts written by the facet reader's own saver.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compressed_stream.h"
#include "graphic_records.h"
#include "stream_open.h"
#include "storage/storage.h"
#include "testing/part_writer.h"

namespace fs = std::filesystem;

namespace {

// The plain records of the level streams of the sample parts' first cache.
void SampleLevels(const fs::path& folder, const char* samples) {
  if (!samples) return;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(samples) / "solidedge", error)) {
    lumen::ComPtr<IStorage> root, display, cache;
    const std::u16string path = entry.path().u16string();
    if (FAILED(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_NONE | STGM_TRANSACTED, nullptr, 0,
                              root.put())) ||
        FAILED(root->OpenStorage(u"Display", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, display.put())) ||
        FAILED(prism::GOpenNestedStorage(display.get(), u"Cache0", STGM_READ | STGM_SHARE_EXCLUSIVE, cache.put())))
      continue;
    for (const char* level : {"L0-T1", "L2-T1"}) {
      lumen::ComPtr<prism::GCompressedStream> stream;
      stream.Attach(prism::CreateGCompressedStream(cache.get(), level, false));
      std::vector<char> bytes;
      char piece[65536];
      ULONG read = 0;
      while (stream && SUCCEEDED(stream->Read(piece, sizeof piece, &read)) && read > 0)
        bytes.insert(bytes.end(), piece, piece + read);
      std::ofstream(folder / (entry.path().stem().string() + "-" + level + ".bin"), std::ios::binary)
          .write(bytes.data(), std::streamsize(bytes.size()));
    }
  }
}

}  // namespace

void PrismSeeds(const fs::path& root, const char* samples) {
  using prism::testing::Vertex;
  const fs::path folder = root / "part_file";
  fs::create_directories(folder);
  const uint32_t styles[3] = {1, 0x80000011, 0x80000022};
  for (int faces : {1, 3}) {
    lumen::ComPtr<prism::RenderCacheInfo> cache;
    cache.Attach(new prism::RenderCacheInfo());
    prism::PrimitiveNode** tail = &cache->Slot(2)->faces;
    for (int f = 0; f < faces; ++f) {
      std::vector<std::vector<Vertex>> strips(size_t(f + 1));
      for (size_t s = 0; s < strips.size(); ++s)
        for (int i = 0; i < 5; ++i)
          strips[s].push_back({double(f), double(s) + 0.5 * (i % 2), 0.25 * i, 0, 0, 1, i / 4.0, double(s)});
      prism::PrimitiveNode* node = prism::NewPrimitiveNode();
      node->kind = prism::kPrimitiveNodeKind;
      node->tag = uint32_t(100 + f);
      node->data = prism::testing::StripPrimitive(strips);
      *tail = node;
      tail = &node->next;
    }
    const double box[6] = {0, 0, 0, 2, 3, 1};
    cache->SetBox(box);
    const std::string path = (folder / ("saved" + std::to_string(faces) + ".par")).string();
    prism::testing::WritePart(path, uint32_t(7 + faces), *cache.get(), styles);
    // The same face list as the plain records of a level stream.
    lumen::ComPtr<IStream> records;
    CreateStreamOnHGlobal(nullptr, TRUE, records.put());
    prism::WriteRecord(records.get(), prism::record_type::kList, prism::kRecordVersion, cache->Slot(2)->faces);
    STATSTG stat{};
    records->Stat(&stat, STATFLAG_NONAME);
    std::vector<char> bytes(size_t(stat.cbSize.QuadPart));
    LARGE_INTEGER start{};
    records->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    records->Read(bytes.data(), ULONG(bytes.size()), &read);
    std::ofstream(folder / ("level" + std::to_string(faces) + ".bin"), std::ios::binary).write(bytes.data(), read);
  }
  SampleLevels(folder, samples);
}
