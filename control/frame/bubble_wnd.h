// CBubble, the small top-most popup that shows a short text of one or more lines near the cursor
// (the view's markup tooltips and measure read-outs), on a light gradient, and can hide itself after
// a timeout. Every bubble draws with one shared font, made for the first bubble that needs it.
#pragma once

#include <string>

#include "ui/wnd.h"

namespace lumen::control {

// Fills `rect` with solid bands of `firstPercent` in `first` and `secondPercent` in `second` at its
// two ends, and between them (when the two add up to 100 or less) 64 bands running from the first
// colour to the second: vertical bands from the bottom edge up, horizontal ones from the left edge.
void FillGradient(HDC dc, const RECT& rect, COLORREF first, COLORREF second, bool vertical, int firstPercent,
                  int secondPercent);

class CBubble : public CWnd {
 public:
  static constexpr UINT_PTR kHideTimer = 1000;
  // The most characters a bubble shows; longer texts are cut.
  static constexpr size_t kMaxText = 199;

  CBubble() = default;

  // Makes the window (owned by the window active now); false when it could not be made.
  virtual BOOL Create();
  virtual int GetLineHeight();
  virtual void Hide();
  virtual BOOL IsCreated() { return created_; }
  // Takes effect only for the shared font, so only when no bubble has made it yet.
  virtual CBubble* SetFontSize(int points);
  // Shows `text` at screen point x, y; a positive timeout hides it after that many milliseconds.
  virtual void Show(int x, int y, const std::string& text, int timeoutMs);

  int LineCount() const { return lines_; }
  const std::string& Text() const { return text_; }
  static HFONT SharedFont();

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

 private:
  void SetBubbleText(const std::string& text);

  int font_size_ = 8;
  UINT_PTR timer_ = 0;
  bool created_ = false;
  int lines_ = 0;
  CPoint shown_at_{-1, -1};
  std::string text_;
};

}  // namespace lumen::control
