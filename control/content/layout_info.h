// CLayoutInfo, one layout of a loaded document (a sheet, a model or paper space, or simply the
// document): its page count and name, the view state it had when another layout was selected, and
// for content streams its page table (the page objects read so far) and the stream positions of its
// pages.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/wintypes.h"

namespace lumen::control {
class CContentPage;
}

class CLayoutInfo {
 public:
  BYTE Visited = 0;             // set once the layout has been selected
  int SavedPage = 0;            // current page when another layout was selected
  double SavedZoom = 1.0;
  int SavedRotation = 0;        // degrees
  double SavedOffsetX = 0.0;
  double SavedOffsetY = 0.0;
  double SavedCalibration = 0.0;
  int PageCount = 0;
  std::string Name;             // "Default" when the source gives none

  // Content streams: one entry per page, null until the page is loaded. The layout owns its pages;
  // they are shared only so that layout records stay copyable while the document fills them.
  std::vector<std::shared_ptr<lumen::control::CContentPage>> PageTable;
  // KVCONTENTSTREAM only: the stream position of each page record.
  std::vector<int32_t> PagePositions;
  // Names of pages read once and let go since, by page slot, so that a page keeps its name.
  std::map<int, std::string> LetGoPageNames;

  // The name of the page at `page` as read, or null while it is unknown.
  const std::string* PageName(int page) const;

  // The page object at `page`, or null.
  lumen::control::CContentPage* Page(int page) const {
    if (page < 0 || static_cast<size_t>(page) >= PageTable.size()) return nullptr;
    return PageTable[static_cast<size_t>(page)].get();
  }
};
