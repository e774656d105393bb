// CColourPicker: a push button that shows the chosen colour and opens the colour popup of the
// command bars. The parent hears of it through the messages below, each with the colour as wParam
// and the button's id as lParam. An optional default entry ("Automatic" and the like) sits above
// the colours.
#pragma once

#include <string>

#include "ui/common_controls.h"
#include "ui/dialog.h"

class QMenu;

inline constexpr UINT CPN_SELCHANGE = 2025;
inline constexpr UINT CPN_DROPDOWN = 2026;
inline constexpr UINT CPN_CLOSEUP = 2027;
inline constexpr UINT CPN_SELENDOK = 2028;
inline constexpr UINT CPN_SELENDCANCEL = 2029;

class CColourPicker : public CButton {
 public:
  CColourPicker() = default;
  ~CColourPicker() override;

  COLORREF GetColour() const { return colour_; }
  void SetColour(COLORREF colour);
  // Null or empty hides the default entry.
  void SetDefaultText(const char* text) { default_text_ = text ? text : ""; }
  const std::string& DefaultText() const { return default_text_; }
  void SetDefaultColour(COLORREF colour) { default_colour_ = colour; }
  // Opens the popup below the button, as a click does; the popup while it is open.
  void OpenPopup();
  QMenu* Popup() const { return popup_; }
  // What a pick in the popup does: the colour taken and the parent told.
  void Choose(COLORREF colour);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void Notify(UINT message) const;
  COLORREF colour_ = 0;
  COLORREF default_colour_ = 0;
  std::string default_text_;
  QMenu* popup_ = nullptr;
  HBITMAP swatch_ = nullptr;
};

void DDX_ColourPicker(CDataExchange* dx, int id, COLORREF& colour);
