#include "control/frame/bubble_wnd.h"

#include <algorithm>
#include <vector>

#include "gdi/text.h"

namespace lumen::control {

namespace {

constexpr COLORREF kTextColor = RGB(61, 83, 80);
constexpr COLORREF kGradientBottom = RGB(228, 228, 240);
constexpr COLORREF kGradientTop = RGB(255, 255, 255);
constexpr int kGradientBands = 64;

struct SharedLook {
  HFONT font = nullptr;
  int lineHeight = 0;
};

// Made once for the module; it outlives every bubble.
SharedLook& Look() {
  static SharedLook look;
  return look;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') lines.emplace_back();
    else lines.back().push_back(c);
  }
  return lines;
}

// The text cut to kMaxText bytes, not inside a UTF-8 character.
std::string Bounded(const std::string& text) {
  if (text.size() <= CBubble::kMaxText) return text;
  size_t end = CBubble::kMaxText;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

COLORREF Blend(COLORREF first, COLORREF second, int band) {
  auto channel = [band](int a, int b) { return (a * (kGradientBands - band) + b * band) / kGradientBands; };
  return RGB(channel(GetRValue(first), GetRValue(second)), channel(GetGValue(first), GetGValue(second)),
             channel(GetBValue(first), GetBValue(second)));
}

void FillSolid(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
  if (right <= left || bottom <= top) return;
  HBRUSH brush = CreateSolidBrush(color);
  RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

}  // namespace

void FillGradient(HDC dc, const RECT& rect, COLORREF first, COLORREF second, bool vertical, int firstPercent,
                  int secondPercent) {
  if (first == second) {
    FillSolid(dc, rect.left, rect.top, rect.right, rect.bottom, first);
    return;
  }
  const int length = vertical ? rect.bottom - rect.top : rect.right - rect.left;
  const int firstBand = length * firstPercent / 100, secondBand = length * secondPercent / 100;
  // Positions along the run, from the first colour's end (the bottom or the left edge).
  auto fill = [&](int from, int to, COLORREF color) {
    if (vertical) FillSolid(dc, rect.left, rect.bottom - to, rect.right, rect.bottom - from, color);
    else FillSolid(dc, rect.left + from, rect.top, rect.left + to, rect.bottom, color);
  };
  fill(0, firstBand, first);
  fill(length - secondBand, length, second);
  if (firstPercent + secondPercent > 100) return;
  const int span = length - firstBand - secondBand;
  for (int i = 0; i < kGradientBands; ++i) {
    const int from = firstBand + span * i / kGradientBands, to = firstBand + span * (i + 1) / kGradientBands;
    fill(from, to, Blend(first, second, i));
  }
}

HFONT CBubble::SharedFont() { return Look().font; }

BOOL CBubble::Create() {
  CWnd* owner = CWnd::GetActiveWindow();
  if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP | WS_BORDER, 0, 0, 0, 0,
                owner ? owner->m_hWnd : nullptr, nullptr)) {
    return FALSE;
  }
  SharedLook& look = Look();
  if (!look.font) {
    CClientDC dc(this);
    const int height = -(font_size_ * GetDeviceCaps(dc.m_hDC, LOGPIXELSY) / 72);
    look.font = CreateFontA(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, 18,
                            DEFAULT_QUALITY, FF_SWISS, "Courier New");
    HGDIOBJ old = SelectObject(dc.m_hDC, look.font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc.m_hDC, &metrics);
    SelectObject(dc.m_hDC, old);
    look.lineHeight = metrics.tmHeight + metrics.tmExternalLeading + 6 * GetSystemMetrics(SM_CYBORDER);
  }
  created_ = true;
  return TRUE;
}

int CBubble::GetLineHeight() { return Look().lineHeight; }

void CBubble::Hide() {
  if (m_hWnd) ShowWindow(SW_HIDE);
}

CBubble* CBubble::SetFontSize(int points) {
  font_size_ = points;
  return this;
}

void CBubble::SetBubbleText(const std::string& text) {
  text_ = Bounded(text);
  const std::vector<std::string> lines = SplitLines(text_);
  lines_ = static_cast<int>(lines.size());
  CClientDC dc(this);
  HGDIOBJ old = SelectObject(dc.m_hDC, Look().font);
  SIZE blank{};
  GetTextExtentPoint32A(dc.m_hDC, " ", 1, &blank);
  int widest = 0;
  for (const std::string& line : lines) {
    SIZE size{};
    GetTextExtentPoint32A(dc.m_hDC, line.c_str(), static_cast<int>(line.size()), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  SelectObject(dc.m_hDC, old);
  SetWindowPos(nullptr, 0, 0, widest + blank.cx + 6 * GetSystemMetrics(SM_CXBORDER),
               lines_ * blank.cy + 6 * GetSystemMetrics(SM_CYBORDER), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowText(text_.c_str());
}

void CBubble::Show(int x, int y, const std::string& text, int timeoutMs) {
  if (!m_hWnd) return;
  if (IsWindowVisible() && shown_at_ == CPoint(x, y)) {
    // Same place: the new text without hiding first, so nothing flickers, and the timer runs on.
    SetBubbleText(text);
    Invalidate(TRUE);
    UpdateWindow();
    return;
  }
  Hide();
  SetBubbleText(text);
  if (timeoutMs > 0) timer_ = SetTimer(kHideTimer, static_cast<UINT>(timeoutMs), nullptr);
  shown_at_ = CPoint(x, y);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(SW_SHOWNOACTIVATE);
}

void CBubble::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  HGDIOBJ old = SelectObject(dc.m_hDC, Look().font);
  SetBkMode(dc.m_hDC, TRANSPARENT);
  SetTextColor(dc.m_hDC, kTextColor);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc.m_hDC, &metrics);
  const std::vector<std::string> lines = SplitLines(text_);
  int y = (client.Height() - static_cast<int>(lines.size()) * metrics.tmHeight) / 2;
  for (const std::string& line : lines) {
    TextOutA(dc.m_hDC, 2, y, line.c_str(), static_cast<int>(line.size()));
    y += metrics.tmHeight;
  }
  SelectObject(dc.m_hDC, old);
}

BOOL CBubble::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  FillGradient(dc->m_hDC, client, kGradientBottom, kGradientTop, true, 0, 0);
  return TRUE;
}

void CBubble::OnTimer(UINT_PTR id) {
  if (id != kHideTimer) {
    CWnd::OnTimer(id);
    return;
  }
  Hide();
  KillTimer(kHideTimer);
  timer_ = 0;
}

void CBubble::OnDestroy() {
  created_ = false;
  CWnd::OnDestroy();
}

}  // namespace lumen::control
