// The print command and its property sheet: with a printer the host selected the document is printed
// at once; otherwise the sheet with its Print, Options, Watermark and Pen Table pages is shown, and OK
// prints on the printer chosen there.
#pragma once

#include "control/output/pen_table_page.h"
#include "control/output/print_advanced_page.h"
#include "control/output/print_option_page.h"
#include "control/output/print_watermark_page.h"

namespace lumen::control {

class CPrintPropSheet : public CPropertySheet {
 public:
  // Wires the four pages to the state, the document and the view; captions from the translation table.
  CPrintPropSheet(CControlState* state, CDocumentFile* document, CPanorelView* view, CWnd* parent);

  CPrintOptionPage PrintPage;
  CPrintAdvanced OptionsPage;
  CPrintWatermark WatermarkPage;
  CVectorPenTablePropPage PenTablePage;
};

// File > Print on the document shown in `view`. The document's pen-table flag is the same afterwards,
// so that a change on the Pen Table page holds for this job only.
void RunPrintCommand(CControlState* state, CDocumentFile* document, CPanorelView* view);

}  // namespace lumen::control
