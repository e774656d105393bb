// Texts, pictures and frames (the "Static" class) over Qt widgets, with the messages and notifications
// of their Win32 class.
#include <QEvent>
#include <QFrame>
#include <QLabel>

#include <optional>

#include "ui/commctrl.h"
#include "ui/control_support.h"
#include "ui/resources.h"
#include "ui/window_system.h"

namespace lumen::ui::detail {
namespace {

// Draws texts, pictures, filled rectangles and frames with one QLabel. The style's type bits pick
// the look once, in the constructor; later messages change only the text or the image. Text passes
// through SetText and pictures through SetImage, which also remembers the current handle for the
// STM_ messages. Clicks are reported to the window only with SS_NOTIFY.
class StaticControl : public Control {
 public:
  StaticControl(Window* w, QWidget* parent) : hwnd_(w->hwnd), style_(w->style) {
    label_ = new QLabel(parent);
    label_->setFocusPolicy(Qt::NoFocus);
    DWORD type = style_ & SS_TYPEMASK;
    switch (type) {
      case SS_BLACKRECT: Fill(RGB(0, 0, 0)); break;
      case SS_GRAYRECT: Fill(GetSysColor(COLOR_BTNSHADOW)); break;
      case SS_WHITERECT: Fill(RGB(255, 255, 255)); break;
      case SS_BLACKFRAME: case SS_GRAYFRAME: case SS_WHITEFRAME: case SS_ETCHEDFRAME:
        label_->setFrameStyle(QFrame::Box | QFrame::Plain);
        break;
      case SS_ETCHEDHORZ: label_->setFrameStyle(QFrame::HLine | QFrame::Sunken); break;
      case SS_ETCHEDVERT: label_->setFrameStyle(QFrame::VLine | QFrame::Sunken); break;
      case SS_BITMAP:
      case SS_ICON: {
        // The window text doubles as the resource name here: "#304" loads picture 304. Text that
        // gives no number leaves the label empty until an image is set by message.
        if (std::optional<UINT> id = lumen::ui::ResourceNumber(w->text.c_str())) {
          if (type == SS_BITMAP) SetImage(IMAGE_BITMAP, LoadBitmapA(w->instance, MAKEINTRESOURCEA(static_cast<WORD>(*id))));
          else SetImage(IMAGE_ICON, LoadIconA(w->instance, MAKEINTRESOURCEA(static_cast<WORD>(*id))));
        }
        label_->setAlignment((style_ & SS_CENTERIMAGE) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        break;
      }
      default: {
        Qt::Alignment a = Qt::AlignTop;
        a |= type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
        // The top flag has to be removed first, or the alignment would hold two vertical flags at
        // once.
        if (style_ & SS_CENTERIMAGE) a = (a & ~Qt::AlignTop) | Qt::AlignVCenter;
        label_->setAlignment(a);
        // The remaining text types stay on one line per line break.
        label_->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
        // Keeps Qt from reading text that looks like markup as rich text.
        label_->setTextFormat(Qt::PlainText);
        SetText(w->text);
        break;
      }
    }
    // Placed after the switch, so a sunken edge replaces a frame chosen there.
    if (style_ & SS_SUNKEN) label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (style_ & SS_NOTIFY) {
      auto* events = new ControlEvents(hwnd_, 0, 0);
      // The label owns the filter from here on and deletes it with itself.
      events->setParent(label_);
      // A local copy lets the lambda capture the handle by value and not depend on this object.
      HWND hwnd = hwnd_;
      events->extra = [hwnd](QObject*, QEvent* e) {
        if (e->type() == QEvent::MouseButtonPress) Notify(hwnd, STN_CLICKED);
        else if (e->type() == QEvent::MouseButtonDblClick) Notify(hwnd, STN_DBLCLK);
        // False lets the event travel on to the label after the notification.
        return false;
      };
      label_->installEventFilter(events);
    }
  }

  QWidget* widget() override { return label_; }

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case WM_SETTEXT: {
        std::string t = reinterpret_cast<const char*>(lParam) ? reinterpret_cast<const char*>(lParam) : "";
        // The window's text is updated for pictures too, but the label is not touched for them,
        // since setting a text on a QLabel removes its pixmap.
        if (Window* w = Find(hwnd_)) w->text = t;
        DWORD type = style_ & SS_TYPEMASK;
        if (type != SS_BITMAP && type != SS_ICON) SetText(t);
        *result = TRUE;
        return true;
      }
      case STM_SETIMAGE: *result = reinterpret_cast<LRESULT>(SetImage(static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam))); return true;
      case STM_GETIMAGE: *result = reinterpret_cast<LRESULT>(image_); return true;
      case STM_SETICON: *result = reinterpret_cast<LRESULT>(SetImage(IMAGE_ICON, reinterpret_cast<HANDLE>(wParam))); return true;
      case STM_GETICON: *result = reinterpret_cast<LRESULT>(image_); return true;
    }
    return false;
  }

 private:
  void SetText(const std::string& t) {
    // Line ends are converted first; then the & marks are taken out, unless SS_NOPREFIX asks for
    // them to be shown literally.
    QString text = Q(FromCrLf(t));
    label_->setText((style_ & SS_NOPREFIX) ? text : StripMnemonic(text));
  }
  void Fill(COLORREF c) {
    // A label does not paint its own background by default, so the palette colour alone would not
    // show.
    label_->setAutoFillBackground(true);
    QPalette p = label_->palette();
    p.setColor(QPalette::Window, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    label_->setPalette(p);
  }
  // Hands back the previous handle without deleting it, so its release is left to the sender. An
  // image that cannot be turned into a pixmap clears the label, yet its handle is still stored.
  HANDLE SetImage(UINT type, HANDLE image) {
    HANDLE old = image_;
    image_ = image;
    QPixmap pixmap;
    bool ok = type == IMAGE_BITMAP ? BitmapPixmap(static_cast<HBITMAP>(image), &pixmap)
                                   : IconPixmap(static_cast<HICON>(image), &pixmap);
    if (ok) label_->setPixmap(pixmap);
    else label_->clear();
    return old;
  }

  HWND hwnd_;
  DWORD style_;
  QLabel* label_;
  HANDLE image_ = nullptr;
};

}  // namespace

std::unique_ptr<Control> CreateStaticControl(Window* w, QWidget* parent) { return std::make_unique<StaticControl>(w, parent); }

}  // namespace lumen::ui::detail
