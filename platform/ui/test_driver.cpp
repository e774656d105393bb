// The test driver: synthetic Qt input aimed at our windows, scripted modal answers and pictures.
#include "ui/test_driver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QThread>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>

#include "ui/commctrl.h"

namespace lumen::ui::testing {
namespace {

// Turns calls made in window handles, client coordinates and virtual-key codes into Qt events,
// sent synchronously to the widget behind the handle, and answers modal requests from a queue of
// scripts. Mouse calls find widget and position through Target and share g_buttons, so a move
// between a press and its release carries the held button. The helpers for dialog controls look
// the widget up by dialog and id and work it directly. Answer runs inside the call that opened the
// modal interface, so scripts must be queued before the action that needs them. The pictures and
// pixels of windows come from Grab.
Qt::KeyboardModifiers Modifiers(UINT keys) {
  Qt::KeyboardModifiers m;
  if (keys & MK_SHIFT) m |= Qt::ShiftModifier;
  if (keys & MK_CONTROL) m |= Qt::ControlModifier;
  if (keys & kAlt) m |= Qt::AltModifier;
  return m;
}

Qt::MouseButton QtButton(Button b) {
  switch (b) {
    case Button::kRight: return Qt::RightButton;
    case Button::kMiddle: return Qt::MiddleButton;
    default: return Qt::LeftButton;
  }
}

// The buttons held down between calls, kept for the whole file and so shared by successive
// drivers. Left down, right down, left up leaves only the right button here, and the next move
// reports just that one.
Qt::MouseButtons g_buttons;

// The widget that receives input aimed at a client point of `hwnd`, and the point in it.
QWidget* Target(HWND hwnd, int x, int y, QPointF* local, QPointF* global) {
  // With no window or widget the two points are left unset, so callers must test the result before
  // using them.
  detail::Window* w = detail::Find(hwnd);
  if (!w || !w->widget) return nullptr;
  // Client points count from the client origin, widget points from the widget's corner. With the
  // origin at (4, 30), client point (10, 5) becomes widget point (14, 35).
  POINT o = detail::ClientOrigin(w);
  *local = QPointF(x + o.x, y + o.y);
  POINT s{x, y};
  ClientToScreen(hwnd, &s);
  *global = QPointF(s.x, s.y);
  return w->widget;
}

// A button goes down at a client point, as a press or as the second press of a double click.
void PressButton(QEvent::Type type, HWND hwnd, int x, int y, Button button, UINT keys) {
  QPointF local, global;
  QWidget* widget = Target(hwnd, x, y, &local, &global);
  if (!widget) return;
  // Qt's press events list the pressed button among those held, so it is added before the event is
  // built.
  g_buttons |= QtButton(button);
  QMouseEvent e(type, local, global, QtButton(button), g_buttons, Modifiers(keys));
  QCoreApplication::sendEvent(widget, &e);
}

// Null covers three cases alike: no such control, a disabled one, or one whose widget is not a T.
// Callers turn each into their failure value.
template <class T>
T* ControlWidget(HWND dialog, int id) {
  detail::Window* w = detail::Find(GetDlgItem(dialog, id));
  if (!w || !w->widget || !IsWindowEnabled(w->hwnd)) return nullptr;
  return qobject_cast<T*>(w->widget);
}

}  // namespace

// The hook captures this, so the driver must stay at its address while installed. The earlier hook
// is kept for the destructor; nested drivers therefore have to end in reverse order of creation.
TestDriver::TestDriver() {
  detail::EnsureApplication();
  previous_ = SetModalHook([this](const ModalRequest& r) { return Answer(r); });
}

TestDriver::~TestDriver() { SetModalHook(std::move(previous_)); }

void TestDriver::MouseDown(HWND hwnd, int x, int y, Button button, UINT keys) {
  PressButton(QEvent::MouseButtonPress, hwnd, x, y, button, keys);
}

void TestDriver::MouseUp(HWND hwnd, int x, int y, Button button, UINT keys) {
  QPointF local, global;
  QWidget* widget = Target(hwnd, x, y, &local, &global);
  // Cleared before the widget check: a press may have destroyed the window, and the button would
  // otherwise stay held in later events. Qt's release events also leave the released button out of
  // the held ones.
  g_buttons &= ~QtButton(button);
  if (!widget) return;
  QMouseEvent e(QEvent::MouseButtonRelease, local, global, QtButton(button), g_buttons, Modifiers(keys));
  QCoreApplication::sendEvent(widget, &e);
}

void TestDriver::MouseMove(HWND hwnd, int x, int y, UINT keys) {
  QPointF local, global;
  QWidget* widget = Target(hwnd, x, y, &local, &global);
  if (!widget) return;
  // No button changes state in a move, hence NoButton; the held set is what makes the move a drag.
  QMouseEvent e(QEvent::MouseMove, local, global, Qt::NoButton, g_buttons, Modifiers(keys));
  QCoreApplication::sendEvent(widget, &e);
}

void TestDriver::Click(HWND hwnd, int x, int y, Button button, UINT keys) {
  MouseDown(hwnd, x, y, button, keys);
  // The handle is looked up afresh, so a window that its own press destroyed simply gets no
  // release.
  MouseUp(hwnd, x, y, button, keys);
}

void TestDriver::DoubleClick(HWND hwnd, int x, int y, Button button, UINT keys) {
  Click(hwnd, x, y, button, keys);
  // No window left to click: nothing more happens.
  QPointF local, global;
  if (!Target(hwnd, x, y, &local, &global)) return;
  // Qt replaces the second press of a double click by MouseButtonDblClick, so the full sequence is
  // press, release, double click, release.
  PressButton(QEvent::MouseButtonDblClick, hwnd, x, y, button, keys);
  MouseUp(hwnd, x, y, button, keys);
}

void TestDriver::Wheel(HWND hwnd, int x, int y, int delta, UINT keys) {
  QPointF local, global;
  QWidget* widget = Target(hwnd, x, y, &local, &global);
  if (!widget) return;
  // The amount goes in as the vertical angle, with no pixel distance. Windows and Qt both count
  // 120 for one notch, positive away from the user, so delta needs no conversion.
  QWheelEvent e(local, global, QPoint(), QPoint(0, delta), g_buttons, Modifiers(keys), Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &e);
}

namespace {
// The text a key event carries beside its key code. Control and Alt combinations carry none, so
// that edits do not insert a letter for a shortcut. Without Shift, 'A' (65) becomes 65 - 65 + 97 =
// 97, 'a'. Keys not listed give empty text and act by code alone.
QString KeyText(UINT vk, UINT keys) {
  if (keys & (MK_CONTROL | kAlt)) return {};
  if (vk >= 'A' && vk <= 'Z') return QString(QChar((keys & MK_SHIFT) ? vk : vk - 'A' + 'a'));
  if (vk >= '0' && vk <= '9') return QString(QChar(vk));
  if (vk == VK_SPACE) return " ";
  if (vk == VK_RETURN) return "\r";
  return {};
}
}  // namespace

void TestDriver::KeyDown(HWND hwnd, UINT vk, UINT keys) {
  detail::Window* w = detail::Find(hwnd);
  if (!w || !w->widget) return;
  // The event goes straight to the widget of hwnd, whether or not it has the focus.
  QKeyEvent e(QEvent::KeyPress, detail::QtKeyFromVirtualKey(vk), Modifiers(keys), KeyText(vk, keys));
  QCoreApplication::sendEvent(w->widget, &e);
}

void TestDriver::KeyUp(HWND hwnd, UINT vk, UINT keys) {
  detail::Window* w = detail::Find(hwnd);
  if (!w || !w->widget) return;
  QKeyEvent e(QEvent::KeyRelease, detail::QtKeyFromVirtualKey(vk), Modifiers(keys), KeyText(vk, keys));
  QCoreApplication::sendEvent(w->widget, &e);
}

void TestDriver::PressKey(HWND hwnd, UINT vk, UINT keys) {
  KeyDown(hwnd, vk, keys);
  KeyUp(hwnd, vk, keys);
}

bool TestDriver::ClickButton(HWND dialog, int id) {
  auto* button = ControlWidget<QAbstractButton>(dialog, id);
  if (!button) return false;
  // Handlers run before click() returns, including any modal dialog they open, so its answer must
  // already be queued. The button is not touched afterwards, as a handler may destroy it.
  button->click();
  return true;
}

bool TestDriver::TypeText(HWND dialog, int id, const std::string& text) {
  // The lookup is repeated here rather than taken from ControlWidget because three widget classes
  // are accepted, tried in turn below.
  detail::Window* w = detail::Find(GetDlgItem(dialog, id));
  if (!w || !w->widget || !IsWindowEnabled(w->hwnd)) return false;
  QString t = QString::fromStdString(text);
  if (auto* line = qobject_cast<QLineEdit*>(w->widget)) {
    if (line->isReadOnly()) return false;
    // With everything selected, the insertion replaces the old text instead of adding to it.
    line->selectAll();
    line->insert(t);  // as typed: limits, validators and change notifications apply
    return true;
  }
  if (auto* edit = qobject_cast<QPlainTextEdit*>(w->widget)) {
    if (edit->isReadOnly()) return false;
    edit->selectAll();
    edit->insertPlainText(t);
    return true;
  }
  // Only an editable combo box has a line edit; a plain drop-down list falls through to false.
  if (auto* combo = qobject_cast<QComboBox*>(w->widget); combo && combo->lineEdit()) {
    combo->lineEdit()->selectAll();
    combo->lineEdit()->insert(t);
    // The signal carries the text the line edit ended up with, which a length limit may have made
    // shorter than the text given.
    emit combo->lineEdit()->textEdited(combo->lineEdit()->text());
    return true;
  }
  return false;
}

bool TestDriver::SelectComboItem(HWND dialog, int id, int index) {
  auto* combo = ControlWidget<QComboBox>(dialog, id);
  // Index -1 would clear the selection in Qt, so it is refused like any index outside the list.
  if (!combo || index < 0 || index >= combo->count()) return false;
  combo->setCurrentIndex(index);
  // setCurrentIndex never emits activated, which Qt keeps for a user's choice. Picking the entry
  // that is already current changes no index, so this signal is then the only one.
  emit combo->activated(index);
  return true;
}

bool TestDriver::SelectListItem(HWND dialog, int id, int index) {
  auto* list = ControlWidget<QListWidget>(dialog, id);
  if (!list || index < 0 || index >= list->count()) return false;
  // ClearAndSelect drops an earlier selection, so exactly this row is selected even in a
  // multi-selection list.
  list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  return true;
}

bool TestDriver::ClickListViewItem(HWND dialog, int id, int index, bool twice, UINT keys) {
  auto* tree = ControlWidget<QTreeWidget>(dialog, id);
  if (!tree || index < 0 || index >= tree->topLevelItemCount()) return false;
  QTreeWidgetItem* item = tree->topLevelItem(index);
  // Item rectangles are in viewport coordinates and move with scrolling, so this must come before
  // the rectangle is read.
  tree->scrollToItem(item);
  QWidget* viewport = tree->viewport();
  // The middle of the part of the row the user sees: a wide column may run past the view's edge.
  const QRect shown = tree->visualItemRect(item) & viewport->rect();
  if (shown.isEmpty()) return false;
  // A row 400 pixels wide in a viewport 200 wide is cut to 0..199, so the click lands at x = 99.
  // The point is worked out once; the second click needs no item, even if the first one rebuilt
  // the list.
  const QPointF at = shown.center();
  const QPointF global = viewport->mapToGlobal(at);
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  if (keys & MK_CONTROL) modifiers |= Qt::ControlModifier;
  if (keys & MK_SHIFT) modifiers |= Qt::ShiftModifier;
  auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
    // Item views take their mouse input through the viewport, not through the tree widget itself.
    QMouseEvent e(type, at, global, Qt::LeftButton, buttons, modifiers);
    QCoreApplication::sendEvent(viewport, &e);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  if (twice) {
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
  }
  return true;
}

bool TestDriver::MoveSlider(HWND dialog, int id, int position) {
  auto* slider = ControlWidget<QSlider>(dialog, id);
  if (!slider) return false;
  // The steps of a drag: sliderMoved is emitted only while the slider is down, and SliderMove
  // makes the value follow the position even with tracking off. Qt bounds the position, so 150 on
  // a 0..100 slider gives 100.
  slider->setSliderDown(true);
  slider->setSliderPosition(position);
  slider->triggerAction(QAbstractSlider::SliderMove);
  slider->setSliderDown(false);
  return true;
}

bool TestDriver::Scroll(HWND hwnd, int bar, UINT code) {
  detail::ScrollBarState* s = detail::ScrollState(hwnd, bar);
  // A bar that is not visible cannot be worked by a user, so it counts as a failure.
  if (!s || !s->bar || !s->visible) return false;
  QAbstractSlider::SliderAction action;
  switch (code) {
    case SB_LINEDOWN: action = QAbstractSlider::SliderSingleStepAdd; break;
    case SB_LINEUP: action = QAbstractSlider::SliderSingleStepSub; break;
    case SB_PAGEDOWN: action = QAbstractSlider::SliderPageStepAdd; break;
    case SB_PAGEUP: action = QAbstractSlider::SliderPageStepSub; break;
    case SB_TOP: action = QAbstractSlider::SliderToMinimum; break;
    case SB_BOTTOM: action = QAbstractSlider::SliderToMaximum; break;
    default: return false;
  }
  s->bar->triggerAction(action);
  return true;
}

std::vector<ShownMenuItem> TestDriver::OpenMenu(HWND hwnd, int index) { return detail::ShowMenuBarPopup(hwnd, index); }

bool TestDriver::ChooseMenu(HWND hwnd, int index, UINT id) {
  // The popup is shown first because a user picks from an open menu; the result is that of the
  // trigger alone.
  detail::ShowMenuBarPopup(hwnd, index);
  return detail::TriggerMenuBarCommand(hwnd, index, id);
}

void TestDriver::Expect(ModalKind kind, Script script) { scripts_.emplace_back(kind, std::move(script)); }

// The result is captured by value, so the script stays valid until its request comes, long after
// this call has returned.
void TestDriver::ExpectResult(ModalKind kind, INT_PTR result) {
  Expect(kind, [result](const ModalRequest&) {
    ModalAnswer a;
    a.answered = true;
    a.result = result;
    return a;
  });
}

void TestDriver::AnswerMessageBox(int button) { ExpectResult(ModalKind::kMessageBox, static_cast<INT_PTR>(button)); }

void TestDriver::AnswerPopupMenu(UINT command) { ExpectResult(ModalKind::kPopupMenu, static_cast<INT_PTR>(command)); }

void TestDriver::AnswerDialog(INT_PTR result) { ExpectResult(ModalKind::kDialog, static_cast<INT_PTR>(result)); }

ModalAnswer TestDriver::Answer(const ModalRequest& request) {
  // Recorded before any decision, so Requests() lists expected and unexpected requests alike.
  requests_.push_back(request);
  // Only the front script is considered, and a mismatch leaves it queued. With a message box
  // answer waiting, a dialog request is cancelled and PendingAnswers() stays 1.
  if (scripts_.empty() || scripts_.front().first != request.kind) {
    unexpected_.push_back(request);
    ModalAnswer cancel;
    cancel.answered = true;
    // Cancelling means IDCANCEL for message boxes, dialogs and property sheets; for other kinds it
    // is 0, which for a popup menu means no command chosen.
    cancel.result = request.kind == ModalKind::kMessageBox ? IDCANCEL : 0;
    if (request.kind == ModalKind::kDialog || request.kind == ModalKind::kPropertySheet) cancel.result = IDCANCEL;
    return cancel;
  }
  // Taken off the queue before it runs: a script may itself open modal interface, and that nested
  // request must find the next script at the front.
  Script script = std::move(scripts_.front().second);
  scripts_.pop_front();
  return script(request);
}

void TestDriver::ProcessEvents(int ms) {
  QElapsedTimer timer;
  timer.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (ms > 0) QThread::msleep(1);
  } while (timer.elapsed() < ms);
  // A last pass for what came due during the final sleep. With ms at 0 the loop body has run once,
  // without sleeping.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool TestDriver::WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  // The condition is tested before the clock, so one that already holds serves no events, and one
  // met by the last pass still succeeds after the timeout.
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

QImage TestDriver::Grab(HWND hwnd) {
  detail::Window* w = detail::Find(hwnd);
  if (!w || !w->widget) return {};
  // A fixed format without alpha lets pictures be compared pixel by pixel.
  return w->widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage TestDriver::GrabClient(HWND hwnd) {
  detail::Window* w = detail::Find(hwnd);
  if (!w) return {};
  const POINT o = detail::ClientOrigin(w);
  RECT client{};
  ::GetClientRect(hwnd, &client);
  return Grab(hwnd).copy(o.x, o.y, client.right - client.left, client.bottom - client.top);
}

// CBS_HASSTRINGS makes the control keep the strings, so the owner can ask for an entry's text
// while drawing it. The height of 100 includes the dropped list, as usual for drop-down combo
// boxes.
lumen::ui::DialogResourceTemplate OwnerDrawnComboDialog(int id) {
  return DialogTemplate("Combo", 0, 0, 120, 90,
                        {ComboBox(id, 7, 7, 100, 100,
                                  CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP)},
                        WS_POPUP | WS_CAPTION | DS_SETFONT | WS_VISIBLE);
}

QImage TestDriver::GrabComboList(HWND dialog, int id, std::vector<QRect>* entries) {
  auto* combo = ControlWidget<QComboBox>(dialog, id);
  if (!combo) return {};
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  WaitFor([view] { return view->isVisible(); });
  if (entries) {
    entries->clear();
    // These rectangles are relative to the viewport, the very widget grabbed below, so they index
    // the picture directly. They are read while the list is open and laid out.
    for (int i = 0; i < combo->count(); ++i) entries->push_back(view->visualRect(view->model()->index(i, 0)));
  }
  QImage image = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  combo->hidePopup();
  return image;
}

bool TestDriver::SavePng(HWND hwnd, const std::string& path) {
  QImage image = Grab(hwnd);
  return !image.isNull() && image.save(QString::fromStdString(path), "PNG");
}

COLORREF TestDriver::ClientPixel(HWND hwnd, int x, int y) {
  detail::Window* w = detail::Find(hwnd);
  if (!w) return CLR_INVALID;
  POINT o = detail::ClientOrigin(w);
  QImage image = Grab(hwnd);
  // The bounds are those of the whole window's picture, so a point outside the client area can
  // still be read: x = -2 with the origin at 4 reads column 2. CLR_INVALID cannot be mistaken for
  // a colour, since RGB leaves the top byte zero.
  if (image.isNull() || x + o.x < 0 || y + o.y < 0 || x + o.x >= image.width() || y + o.y >= image.height())
    return CLR_INVALID;
  QRgb c = image.pixel(x + o.x, y + o.y);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

std::string WindowText(HWND window) {
  // One extra character for the terminator, cut off again by the count copied: "Open" needs a
  // buffer of 5 and ends with size 4.
  std::string text(static_cast<size_t>(std::max(0, ::GetWindowTextLengthA(window))) + 1, '\0');
  text.resize(static_cast<size_t>(std::max(0, ::GetWindowTextA(window, text.data(), static_cast<int>(text.size())))));
  return text;
}

std::string ItemText(HWND dialog, int id) { return WindowText(::GetDlgItem(dialog, id)); }

}  // namespace lumen::ui::testing
