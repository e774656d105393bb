// PostScript and EPS pages through Ghostscript: one run of the text device at open tells the pages
// and their texts, while a second run beside it draws the first page; pages are then drawn on demand
// at 200 dpi, a few at a time, and recorded as a bitmap the size of the page. Every run happens in a
// child process with a time limit (ghostscript_process.h), its files in a folder of this object's own
// that goes with it.
#pragma once

#include <cstdint>

#include "ghostscript_process.h"
#include "page_renderer.h"

namespace lumen::stellent {

class GhostscriptRenderer final : public PageRenderer {
 public:
  static constexpr int kDotsPerInch = 200;
  static constexpr size_t kMaxPages = 100000;
  // Larger page pictures are refused (A0 at 200 dpi is 62 million).
  static constexpr uint64_t kMaxPixels = 100'000'000;
  // Pages drawn by one interpreter run, from the one asked for on; they wait in the private folder.
  // The run for the first page asked for draws that page only.
  static constexpr int kBatchPages = 8;

  GhostscriptRenderer(bool encapsulated, GhostscriptLimits limits = {});
  ~GhostscriptRenderer() override;

  HRESULT Open(const std::string& path, std::string* error) override;
  int PageCount() const override { return static_cast<int>(texts_.size()); }
  HRESULT DrawPage(int index, HDC dc, DrawnPage* page, std::string* error) override;

 private:
  std::vector<std::string> Arguments(const std::string& device, const std::string& output) const;
  std::string PageFile(int index) const;
  HRESULT RenderBatch(int index, std::string* error);

  bool encapsulated_;
  GhostscriptLimits limits_;
  std::string path_;
  std::string folder_;
  std::vector<std::vector<PageText>> texts_;
  bool shownAny_ = false;  // a page was drawn already: later runs draw a batch
};

}  // namespace lumen::stellent
