// CVectorPenTablePropPage, the "Pen Table" page: the active document's pens (number, width, style,
// colour) in a list; Change writes style, width and colour to the selected pens, Default restores the
// document's own table, Load and Save read and write pen-table files (".kpt"), and the check box, unit
// and scale boxes set how the document uses the table. Changes reach the document at once and the
// view is redrawn after each.
#pragma once

#include <array>
#include <string>

#include "control/output/line_style_combo.h"
#include "ui/colour_picker.h"
#include "ui/common_controls.h"
#include "ui/dialog.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;
class CPanorelView;

class CVectorPenTablePropPage : public CPropertyPage {
 public:
  static constexpr UINT IDD = 492;
  static constexpr int IDC_PENS = 487, IDC_USE = 388, IDC_WIDTH = 389, IDC_STYLE = 380, IDC_COLOUR = 306,
                       IDC_UNITS = 384, IDC_SCALE = 383, IDC_CHANGE = 381, IDC_DEFAULT = 382, IDC_LOAD = 459,
                       IDC_SAVE = 460;
  // The page lists at most this many pens; of a larger table only the first are listed.
  static constexpr int kMaxPens = 1300;

  CVectorPenTablePropPage();

  CDocumentFile* Document = nullptr;
  CPanorelView* View = nullptr;
  CControlState* State = nullptr;

  int UsePenTable = 0, ScaleIndex = -1, UnitsIndex = -1, StyleIndex = 0;
  std::string WidthText = "-1";
  double Width = -1.0;
  COLORREF Colour = lumen::ui::kColourPickerDefault;
  int PenCount = 0;
  std::array<int, kMaxPens> Selected{};
  std::string DefaultText = "Default";

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnSetActive() override;
  void OnOK() override;

  void EnableControls(bool on);
  // The texts of row `row` as the list shows them: number, width, style, colour.
  std::array<std::string, 4> RowTexts(int row);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  void OnUsePenTable();
  void OnWidthChange();
  void OnChange();
  void OnDefault();
  void OnLoad();
  void OnSave();
  void OnListClick(NMHDR* header, LRESULT* result);
  void DrawPenRow(const DRAWITEMSTRUCT& item);
  void StoreUnitsAndScale();
  void ReadSelection();
  void RepaintList();
  void Redraw();
  std::string Translated(int section, int number, const char* fallback) const;
  // The pen-table file dialog; empty for Cancel.
  std::string AskFile(bool save);

  bool loading_ = false;
  // The pen list draws its rows through the page.
  class CPenList : public CListCtrl {
   public:
    explicit CPenList(CVectorPenTablePropPage* page) : page_(page) {}

   protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

   private:
    CVectorPenTablePropPage* page_;
  };
  CPenList list_{this};
  CLineStyleCombo styles_;
  CColourPicker picker_;
};

// Tools > Pen Table: the page alone in a sheet without Apply, on the view's document.
void RunPenTableSheet(CControlState* state, CDocumentFile* document, CPanorelView* view);

}  // namespace lumen::control
