// CMarkupListPane, the window of the markup list docking pane: one row per markup element of every
// user of the active markup document, with its user, kind, layer, the date and time of its last
// change, its text and custom data. Rows stand for their elements by handle, whatever the order the
// user sorts them in; a double click zooms the view to the element.
#pragma once

#include <string>

#include "control/frame/pane_window.h"
#include "ui/sort_list_ctrl.h"

namespace lumen::control {

class CControlState;
class CMarkupFacade;

class CMarkupListCtrl : public CSortListCtrl {};

class CMarkupListPane : public CPaneWindow {
 public:
  static constexpr UINT kListId = 1001;
  static constexpr int kColumnCount = 7;
  static constexpr int kDateColumn = 3, kTimeColumn = 4;
  // Texts longer than this many characters are cut and end in "...".
  static constexpr size_t kShownTextCharacters = 32;

  // Makes the columns the first time, then lists the elements of the active markup document; without
  // a document only empties the list.
  void Fill(CPanorelView* view, CDocumentFile* document, int force) override;
  void Clear() override;
  // Fills again with the view and document last passed.
  void Refresh();
  // Rewrites the text, date, time and layer of the element's row; nothing without a row for it.
  void UpdateElement(int32_t handle);
  // Selects the element's row alone and scrolls it into view.
  void SelectElement(int32_t handle);
  // The row of the element, or -1.
  int FindElementRow(int32_t handle) const;

  CMarkupListCtrl List;
  CImageList Icons;
  bool ColumnsMade = false;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnContextMenu(CWnd*, CPoint) override {}
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CControlState* State() const;
  CMarkupFacade* Facade() const;
  bool MakeColumns();
  void AddRows();
  void FitDateAndTime();
  void AddElementRow(int16_t user, int32_t index, const std::string& user_name);
  // The text column of an element: its text, cut, or its stamp text, or else its hyperlink.
  std::string ElementText(int32_t handle, int type, int subtype, int16_t user, int32_t index) const;
  // The date and time of the element's last change, as the user's locale writes them.
  void ElementStamp(int32_t handle, std::string* date, std::string* time) const;
  std::string LayerName(int layer) const;
  void ZoomToSelectedElement();
};

}  // namespace lumen::control
