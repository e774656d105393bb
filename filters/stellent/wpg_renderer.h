// WordPerfect graphics (.wpg) through libwpg: its drawing recorded page by page with the shared
// librevenge recorder, and a page drawn on demand by the shared painter at a point a unit.
#pragma once

#include <memory>

#include "page_renderer.h"

namespace lumen::revenge {
class RevengeRecorder;
}

namespace lumen::stellent {

class WpgRenderer final : public PageRenderer {
 public:
  WpgRenderer();
  ~WpgRenderer() override;

  HRESULT Open(const std::string& path, std::string* error) override;
  int PageCount() const override;
  HRESULT DrawPage(int index, HDC dc, DrawnPage* page, std::string* error) override;

 private:
  std::unique_ptr<revenge::RevengeRecorder> recorder_;
};

}  // namespace lumen::stellent
