// WordPerfect documents (through libwpd) laid out in pages, and WordPerfect graphics (through libwpg)
// drawn into a metafile, as the document filter opens them; the first byte picks which.
#include <string>

#include "filters/stellent/text_layout.h"
#include "filters/stellent/wordperfect_reader.h"
#include "filters/stellent/wpg_renderer.h"
#include "fuzz/fuzz_support.h"
#include "gdi/metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static lumen::fuzz::ScratchFile document(".wpd"), graphic(".wpg");
  std::string error;
  if (data[0] & 1) {
    const std::string& path = graphic.Write(data + 1, size - 1);
    lumen::stellent::WpgRenderer renderer;
    if (FAILED(renderer.Open(path, &error))) return 0;
    for (int page = 0; page < std::min(renderer.PageCount(), 3); ++page) {
      HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
      lumen::stellent::DrawnPage drawn;
      renderer.DrawPage(page, dc, &drawn, &error);
      if (HENHMETAFILE metafile = CloseEnhMetaFile(dc)) DeleteEnhMetaFile(metafile);
    }
    return 0;
  }
  const std::string& path = document.Write(data + 1, size - 1);
  lumen::stellent::TextDocument text;
  if (lumen::stellent::IsWordPerfectFile(path) && SUCCEEDED(lumen::stellent::ReadWordPerfectFile(path, &text, &error)) &&
      text.PlainText().size() < 16384)
    lumen::stellent::LayOutText(text);
  return 0;
}
