// CPageListPane, the window of the page list docking pane: one item per page of the active
// document's current layout, a thumbnail of the page over its name; a click goes to the page. Pages
// not read yet show a placeholder, which is replaced by the page's thumbnail when the page arrives,
// or, for pages in sight, bit by bit from the message loop while the user scrolls, so the window
// keeps answering however many pages the document has.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "control/frame/pane_window.h"
#include "ui/common_controls.h"

namespace lumen::control {

class CDibCanvas;

class CPageListPane : public CPaneWindow {
 public:
  static constexpr UINT kListId = 1001;
  static constexpr UINT_PTR kThumbnailTimer = 1;
  // How often the pane looks for a page in sight that still shows its placeholder.
  static constexpr UINT kThumbnailInterval = 20;

  CPageListPane() = default;
  ~CPageListPane() override;

  // The frame's fill: SetDocument without a name.
  void Fill(CPanorelView* view, CDocumentFile* document, int force) override;
  void Clear() override;
  // Without a document or view: forgets the document and empties the list. The same document again
  // without force only takes the view; anything else rebuilds the list. The name is not used.
  void SetDocument(CPanorelView* view, CDocumentFile* document, const std::string& name, int force);
  // Draws the page's thumbnail again into its image (the frame calls it when a page has arrived).
  void UpdatePageThumbnail(int page);
  // Selects the item of that index and no other.
  void SelectPage(int page);
  // A page of a layout whose page count was not known: its item at the end, with its thumbnail.
  void AppendPage(int page);
  // True while the item of the page shows its thumbnail rather than the placeholder.
  bool HasThumbnail(int page) const;

  CListCtrl List;
  CImageList Thumbnails;
  int ThumbWidth = 90, ThumbHeight = 120;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  void OnContextMenu(CWnd*, CPoint) override {}
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnDestroy() override;

 private:
  void Rebuild();
  void PlaceList();
  // The page's thumbnail, drawn from what the document has read of it; null when no picture could be
  // made.
  std::unique_ptr<CDibCanvas> RenderThumbnail(int page);
  // The placeholder of the current thumbnail size.
  std::unique_ptr<CDibCanvas> MakePlaceholder() const;
  void AddImage(const CDibCanvas* picture);
  // One step towards the thumbnail of the first page in sight that lacks one: a slice of the page
  // read, or its thumbnail drawn. False when every page in sight has its thumbnail.
  bool FillVisibleThumbnail();
  void StartThumbnailTimer();
  void StopThumbnailTimer();
  void GoToSelectedPage();
  void InsertPageItem(int page, const std::string& name, bool selected);

  // The document the list was built for (Document follows every fill, this only the rebuilds).
  CDocumentFile* shown_document_ = nullptr;
  int target_page_ = -1;
  int engine_tries_ = 0;
  std::vector<bool> rendered_;  // by page: the image is a thumbnail, not the placeholder
  bool timer_running_ = false;
};

}  // namespace lumen::control
