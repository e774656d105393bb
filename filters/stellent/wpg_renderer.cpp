#include "wpg_renderer.h"

#include <libwpg/libwpg.h>
#include <librevenge-stream/librevenge-stream.h>

#include "revenge_drawing.h"

namespace lumen::stellent {

WpgRenderer::WpgRenderer() = default;
WpgRenderer::~WpgRenderer() = default;

int WpgRenderer::PageCount() const { return recorder_ ? static_cast<int>(recorder_->PageCount()) : 0; }

HRESULT WpgRenderer::Open(const std::string& path, std::string* error) {
  librevenge::RVNGFileStream input(path.c_str());
  if (!libwpg::WPGraphics::isSupported(&input)) {
    *error = "The file is not a WordPerfect graphic that this system reads.";
    return E_FAIL;
  }
  recorder_ = std::make_unique<revenge::RevengeRecorder>();
  input.seek(0, librevenge::RVNG_SEEK_SET);
  if (!libwpg::WPGraphics::parse(&input, recorder_.get()) || recorder_->PageCount() == 0) {
    recorder_ = nullptr;
    *error = "The WordPerfect graphic could not be read.";
    return E_FAIL;
  }
  return S_OK;
}

HRESULT WpgRenderer::DrawPage(int index, HDC dc, DrawnPage* page, std::string* error) {
  if (index < 0 || index >= PageCount()) {
    *error = "The graphic has " + std::to_string(PageCount()) + " pages, not " + std::to_string(index + 1) + ".";
    return E_INVALIDARG;
  }
  const revenge::PageSize size = recorder_->Size(static_cast<size_t>(index));
  page->width = size.width * 72;
  page->height = size.height * 72;
  DrawPaper(dc, page->width, page->height);
  revenge::RevengeDcPainter painter(dc, revenge::PagePlacement{0, 0, 72});
  recorder_->Replay(static_cast<size_t>(index), painter);
  return S_OK;
}

}  // namespace lumen::stellent
