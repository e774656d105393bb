// The driver of user-interface tests: it works windows as a user would (mouse, wheel, keys, the
// controls of dialogs, menus), answers modal user interface by script through the modal hook, reads
// back what windows show and saves their pictures. Runs on Qt's offscreen platform.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

#include "ui/modal.h"
#include "ui/resources.h"
#include "ui/window_system.h"

namespace lumen::ui::testing {

// Key flags of the driver's input: MK_SHIFT and MK_CONTROL of the mouse messages, and Alt.
inline constexpr UINT kAlt = 0x1000;

enum class Button { kLeft, kRight, kMiddle };

using detail::ShownMenuItem;

// A small visible dialog holding one owner-drawn drop-down list, combo box `id`, for tests of what
// an owner draws in it.
lumen::ui::DialogResourceTemplate OwnerDrawnComboDialog(int id);

class TestDriver {
 public:
  TestDriver();
  ~TestDriver();
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  // Mouse input at client coordinates of `hwnd`; they may lie outside its client area, as during a
  // drag. The input reaches the window that would get it: the capture window when there is one.
  void MouseDown(HWND hwnd, int x, int y, Button button = Button::kLeft, UINT keys = 0);
  void MouseUp(HWND hwnd, int x, int y, Button button = Button::kLeft, UINT keys = 0);
  void MouseMove(HWND hwnd, int x, int y, UINT keys = 0);
  void Click(HWND hwnd, int x, int y, Button button = Button::kLeft, UINT keys = 0);
  void DoubleClick(HWND hwnd, int x, int y, Button button = Button::kLeft, UINT keys = 0);
  void Wheel(HWND hwnd, int x, int y, int delta, UINT keys = 0);
  // Keys by virtual-key code; letters type their character (upper case with MK_SHIFT).
  void KeyDown(HWND hwnd, UINT vk, UINT keys = 0);
  void KeyUp(HWND hwnd, UINT vk, UINT keys = 0);
  void PressKey(HWND hwnd, UINT vk, UINT keys = 0);

  // Controls of a dialog as a user works them; false when there is no such control or it is disabled.
  bool ClickButton(HWND dialog, int id);
  bool TypeText(HWND dialog, int id, const std::string& text);  // replaces the edit's text
  bool SelectComboItem(HWND dialog, int id, int index);
  bool SelectListItem(HWND dialog, int id, int index);
  // A press and release of the left button (two, with `twice`) on item `index` of a list view
  // control, scrolled into sight first, with MK_CONTROL or MK_SHIFT held as `keys` say; false when the
  // control or the item is not there.
  bool ClickListViewItem(HWND dialog, int id, int index, bool twice = false, UINT keys = 0);
  bool MoveSlider(HWND dialog, int id, int position);
  // Works a window's own scroll bar (SB_HORZ, SB_VERT) with an SB_ code.
  bool Scroll(HWND hwnd, int bar, UINT code);

  // The menu bar of a window: a popup as the user opens it, and a command picked in it.
  std::vector<ShownMenuItem> OpenMenu(HWND hwnd, int index);
  bool ChooseMenu(HWND hwnd, int index, UINT id);

  // Answers for modal requests, used in the order given. A request of another kind than the next
  // answer, or with no answer left, is cancelled and listed in Unexpected().
  using Script = std::function<ModalAnswer(const ModalRequest&)>;
  void Expect(ModalKind kind, Script script);
  // An answer of nothing but a result.
  void ExpectResult(ModalKind kind, INT_PTR result);
  void AnswerMessageBox(int button);
  void AnswerPopupMenu(UINT command);
  void AnswerDialog(INT_PTR result);  // ends the dialog as EndDialog(result) would
  const std::vector<ModalRequest>& Requests() const { return requests_; }
  const std::vector<ModalRequest>& Unexpected() const { return unexpected_; }
  size_t PendingAnswers() const { return scripts_.size(); }

  // Serves the event loop for about `ms` milliseconds (timers and posted messages included).
  void ProcessEvents(int ms = 0);
  // Serves events until `condition` holds; false after the timeout.
  bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 3000);

  // What the window shows, as Qt paints it; the client area alone.
  QImage Grab(HWND hwnd);
  QImage GrabClient(HWND hwnd);
  bool SavePng(HWND hwnd, const std::string& path);
  // Opens the drop-down list of combo box `id` of `dialog` and returns what the list shows, with the
  // rectangle of each entry in that picture; closes the list again. Null when there is no such combo.
  QImage GrabComboList(HWND dialog, int id, std::vector<QRect>* entries = nullptr);
  // The colour shown at a point of the client area.
  COLORREF ClientPixel(HWND hwnd, int x, int y);

 private:
  ModalAnswer Answer(const ModalRequest& request);
  ModalHook previous_;
  std::deque<std::pair<ModalKind, Script>> scripts_;
  std::vector<ModalRequest> requests_;
  std::vector<ModalRequest> unexpected_;
};

// The text of a window, and of control `id` of a dialog, whole, as the user reads them.
std::string WindowText(HWND window);
std::string ItemText(HWND dialog, int id);

}  // namespace lumen::ui::testing
