// Seeds of the part-file target: small parts written by the facet reader's own saver.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/part_writer.h"

namespace fs = std::filesystem;

void PrismSeeds(const fs::path& root) {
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
  }
}
