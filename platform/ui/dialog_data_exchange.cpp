// Dialog data exchange: moving values between a dialog's members and its controls, and the checks
// of what the user entered.
#include "ui/dialog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kernel/debug_output.h"
#include "ui/app.h"
#include "ui/commctrl.h"

namespace {

// Moves values between a dialog's members and its controls, in the direction set by
// m_bSaveAndValidate, and checks what was entered. Each DDX_ routine gets its control through
// PrepareCtrl or PrepareEditCtrl, which record it in the CDataExchange as the last control. Fail
// and DDV_MaxChars act on that record, so a check must come straight after the exchange of its own
// value. A bad entry goes through FailWith to Fail, whose exception ends the whole exchange in
// CDialog::UpdateData.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  // If `a` is found then `b` is too: "  12 " gives a = 2 and b = 3, hence two characters from
  // position 2.
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string TextOf(HWND control) {
  int n = ::GetWindowTextLengthA(control);
  // One extra character for the terminator that GetWindowTextA writes; the resize below cuts the
  // string to what was really copied.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  int got = ::GetWindowTextA(control, text.data(), n + 1);
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

bool IsRadio(HWND h) {
  char cls[32] = {};
  ::GetClassNameA(h, cls, sizeof(cls));
  if (std::string(cls) != "Button") return false;
  DWORD type = static_cast<DWORD>(::GetWindowLongA(h, GWL_STYLE)) & BS_TYPEMASK;
  return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// Replaces the first %1 and then the first %2. The second search also sees the text put in for %1,
// so `a` must not contain "%2"; the callers here pass numbers.
std::string Replace12(std::string text, const std::string& a, const std::string& b) {
  if (size_t p = text.find("%1"); p != std::string::npos) text.replace(p, 2, a);
  if (size_t p = text.find("%2"); p != std::string::npos) text.replace(p, 2, b);
  return text;
}

[[noreturn]] void FailWith(CDataExchange* dx, const std::string& message) {
  // The message comes first, so that Fail sets the focus once the box has closed.
  AfxMessageBox(message.c_str(), MB_ICONEXCLAMATION);
  dx->Fail();
}

}  // namespace

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int id) {
  HWND control = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
  if (!control) {
    std::string line = "dialog data exchange: no control " + std::to_string(id) + "\n";
    OutputDebugStringA(line.c_str());
    // The last control is not yet updated here, so when saving the focus goes to the control
    // exchanged before the missing one.
    Fail();
  }
  m_hWndLastControl = control;
  // Clears what an earlier edit control left; PrepareEditCtrl sets it again after this call.
  m_bEditLastControl = FALSE;
  return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND control = PrepareCtrl(id);
  m_bEditLastControl = TRUE;
  return control;
}

void CDataExchange::Fail() {
  // While filling the controls there is no entry to correct, so the focus stays where it is.
  if (!m_bSaveAndValidate) throw lumen::ui::DataExchangeFailure{};
  if (m_hWndLastControl) {
    ::SetFocus(m_hWndLastControl);
    // Selects the whole text, so that typing replaces the bad entry.
    if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  throw lumen::ui::DataExchangeFailure{};
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) value = TextOf(control);
  else ::SetWindowTextA(control, value.c_str());
}

namespace {
// Whole-text integer parsing: an optional sign, digits, surrounding blanks; false on anything else.
bool ParseInteger(const std::string& text, bool isSigned, int64_t min, int64_t max, int64_t* out) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  size_t i = 0;
  bool negative = false;
  if (t[0] == '-' || t[0] == '+') {
    // An unsigned value refuses any minus sign, even in "-0".
    if (t[0] == '-' && !isSigned) return false;
    negative = t[0] == '-';
    i = 1;
  }
  // A sign with no digits after it is not a number.
  if (i >= t.size()) return false;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
    // Tested after each digit, so v stays below 10^11 and cannot overflow 64 bits however long the
    // text is. 4294967296 gets past this test and is refused by the range check below.
    if (v > 9999999999ll) return false;  // beyond any 32-bit value
  }
  // Negated before the range check, so that -2147483648 is accepted although 2147483648 is not.
  if (negative) v = -v;
  if (v < min || v > max) return false;
  *out = v;
  return true;
}
}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    int64_t v;
    // FailWith does not return, so v is read only after a successful parse, and `value` keeps its
    // old content on failure.
    if (!ParseInteger(TextOf(control), true, INT32_MIN, INT32_MAX, &v)) FailWith(dx, "Please enter an integer.");
    value = static_cast<int>(v);
  } else {
    ::SetWindowTextA(control, std::to_string(value).c_str());
  }
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    int64_t v;
    if (!ParseInteger(TextOf(control), false, 0, UINT32_MAX, &v)) FailWith(dx, "Please enter a positive integer.");
    value = static_cast<UINT>(v);
  } else {
    ::SetWindowTextA(control, std::to_string(value).c_str());
  }
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    std::string t = Trim(TextOf(control));
    char* end = nullptr;
    // strtod sets errno only on an error, so an older ERANGE must be cleared first.
    errno = 0;
    double v = t.empty() ? 0 : std::strtod(t.c_str(), &end);
    // The whole text must be used up: "1e3" gives 1000, while "12abc" stops at the 'a' and fails.
    // Overflow such as "1e400" is caught by ERANGE, and "inf" and "nan" by isfinite.
    if (t.empty() || !end || *end != '\0' || errno == ERANGE || !std::isfinite(v)) FailWith(dx, "Please enter a number.");
    value = v;
  } else {
    char buffer[64];
    // Fifteen significant digits show 0.1 as "0.1", but a value that needs more comes back rounded
    // when saved: 1/3 is shown as 0.333333333333333.
    std::snprintf(buffer, sizeof(buffer), "%.15g", value);
    ::SetWindowTextA(control, buffer);
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  // Button states are 0 unchecked, 1 checked and 2 indeterminate; the other direction clamps to
  // these, so 5 becomes 2.
  if (dx->m_bSaveAndValidate) value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
  else ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(std::clamp(value, 0, 2)), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  // Remains -1 when the loop finds no checked button.
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  // The group runs from the named button to the next control that starts a group.
  for (HWND h = control; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    // The first button normally carries WS_GROUP itself, so it is exempt from the test.
    if (h != control && (::GetWindowLongA(h, GWL_STYLE) & WS_GROUP)) break;
    // Other controls within the group are passed over without being counted: for radio, label,
    // radio, the second radio has index 1.
    if (!IsRadio(h)) continue;
    if (dx->m_bSaveAndValidate) {
      if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void DDX_Slider(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = static_cast<int>(::SendMessageA(control, TBM_GETPOS, 0, 0));
  else ::SendMessageA(control, TBM_SETPOS, TRUE, value);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND control = dx->PrepareCtrl(id);
  // With nothing selected this stores CB_ERR, which is -1; sending -1 back clears the selection.
  if (dx->m_bSaveAndValidate) index = static_cast<int>(::SendMessageA(control, CB_GETCURSEL, 0, 0));
  else ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* dx, int id, std::string& value) {
  // When filling, CB_SELECTSTRING takes the first item that begins with the value, so "Re" can
  // select "Red"; DDX_CBStringExact wants the whole item. Without a match the value is put in as
  // window text.
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = TextOf(control);
  } else if (::SendMessageA(control, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str())) == CB_ERR) {
    ::SetWindowTextA(control, value.c_str());
  }
}

void DDX_CBStringExact(CDataExchange* dx, int id, std::string& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = TextOf(control);
    return;
  }
  // The -1 starts the search at the first item.
  LRESULT i = ::SendMessageA(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
  if (i != CB_ERR) ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  else ::SetWindowTextA(control, value.c_str());
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) index = static_cast<int>(::SendMessageA(control, LB_GETCURSEL, 0, 0));
  else ::SendMessageA(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBString(CDataExchange* dx, int id, std::string& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    LRESULT i = ::SendMessageA(control, LB_GETCURSEL, 0, 0);
    // With no selection the value ends up empty.
    value.clear();
    if (i != LB_ERR) {
      LRESULT n = ::SendMessageA(control, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
      // LB_GETTEXT writes a terminator that LB_GETTEXTLEN does not count; the extra character
      // holds it and is cut off afterwards.
      value.assign(static_cast<size_t>(std::max<LRESULT>(n, 0)) + 1, '\0');
      ::SendMessageA(control, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(value.data()));
      value.resize(static_cast<size_t>(std::max<LRESULT>(n, 0)));
    }
  } else {
    ::SendMessageA(control, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
  }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // The exchange runs again on each UpdateData, but a control is subclassed once. This early
  // return also leaves the last control unchanged.
  if (control.m_hWnd) return;
  HWND item = dx->PrepareCtrl(id);
  if (!control.SubclassWindow(item)) dx->Fail();
}

void DDV_MaxChars(CDataExchange* dx, const std::string& value, int maxChars) {
  if (dx->m_bSaveAndValidate) {
    // Counts bytes, not displayed characters.
    if (static_cast<int>(value.size()) > maxChars)
      FailWith(dx, Replace12("Please enter no more than %1 characters.", std::to_string(maxChars), ""));
  } else if (dx->m_hWndLastControl && dx->m_bEditLastControl) {
    ::SendMessageA(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(std::max(maxChars, 0)), 0);
  }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
  // Both bounds are allowed values. DDX_Text has already stored the number by now, so the member
  // keeps it even when this check fails.
  if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue))
    FailWith(dx, Replace12("Please enter an integer between %1 and %2.", std::to_string(minValue), std::to_string(maxValue)));
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue) {
  if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue))
    FailWith(dx, Replace12("Please enter an integer between %1 and %2.", std::to_string(minValue), std::to_string(maxValue)));
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue) {
  // NaN compares false with both bounds, so it needs its own test.
  if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue || std::isnan(value))) {
    char a[40], b[40];
    std::snprintf(a, sizeof(a), "%.15g", minValue);
    std::snprintf(b, sizeof(b), "%.15g", maxValue);
    FailWith(dx, Replace12("Please enter a number between %1 and %2.", a, b));
  }
}
