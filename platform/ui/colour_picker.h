// CColourPicker: a push button of a dialog that shows the chosen colour and opens a popup of the 40
// colours of the command bars' colour popup (8 to a row), with an optional default entry and "More
// Colors..." for the system colour dialog. The parent hears of it through the messages below, each
// with the colour as wParam and the control id as lParam.
#pragma once

#include <functional>
#include <string>

#include "ui/dialog.h"

namespace lumen::ui {
inline constexpr UINT CPN_SELCHANGE = 2025;
inline constexpr UINT CPN_DROPDOWN = 2026;
inline constexpr UINT CPN_CLOSEUP = 2027;
inline constexpr UINT CPN_SELENDOK = 2028;
inline constexpr UINT CPN_SELENDCANCEL = 2029;
// The colour of the default entry.
inline constexpr COLORREF kColourPickerDefault = 0xFF000000;
}  // namespace lumen::ui

class CColourPicker : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  COLORREF GetColour() const { return colour_; }
  void SetColour(COLORREF colour);
  // The text of the default entry; null or empty hides the entry.
  void SetDefaultText(const char* text) { default_text_ = text ? text : ""; }
  const std::string& DefaultText() const { return default_text_; }
  // Opens the popup as a click does; the scripted answer of a test's modal hook (kColor) stands in
  // for the user: its colour, or result 0 for Cancel.
  void OpenPopup();

 private:
  void OnClicked();
  void ShowColour();
  void Notify(UINT message, COLORREF colour);
  COLORREF colour_ = lumen::ui::kColourPickerDefault;
  std::string default_text_;
};

// Attaches the picker to the button `id` and exchanges its colour.
void DDX_ColourPicker(CDataExchange* dx, int id, COLORREF& colour);
