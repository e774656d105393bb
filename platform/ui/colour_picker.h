// The colour popup of the command bars and of dialogs: a grid of 40 named colours, 8 to a row, and
// "More Colors..." for the system colour dialog. CColourPicker is the dialog's form of it: a push
// button that shows its colour and opens the popup below itself; the parent hears of a colour chosen
// as message 2028 (wParam the colour, lParam the button's id) and of a popup closed without one as
// 2029. DDX_ColourPicker exchanges the colour of a picker attached to the dialog's control.
#pragma once

#include <functional>

#include "ui/dialog.h"

class QMenu;

namespace lumen::ui {

inline constexpr int kColourPopupColours = 40;
extern const COLORREF kColourPopupPalette[kColourPopupColours];

// A new popup (the caller owns it); `current` is where the system colour dialog starts, `chosen`
// gets the colour picked after the popup has closed.
QMenu* NewColourPopup(std::function<COLORREF()> current, std::function<void(COLORREF)> chosen);

}  // namespace lumen::ui

inline constexpr UINT CPN_SELCHANGE = 2025, CPN_DROPDOWN = 2026, CPN_CLOSEUP = 2027, CPN_SELENDOK = 2028,
                      CPN_SELENDCANCEL = 2029;

class CColourPicker : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  CColourPicker() = default;
  ~CColourPicker() override;

  COLORREF GetColour() const { return colour_; }
  void SetColour(COLORREF colour);

 private:
  void OnClicked();
  void ShowColour();

  COLORREF colour_ = 0;
  HBITMAP swatch_ = nullptr;
};

void DDX_ColourPicker(CDataExchange* dx, int id, COLORREF& colour);
