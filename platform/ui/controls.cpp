// The built-in control classes over Qt widgets: buttons, edits, statics, combo and list boxes, scroll
// bars, track bars and progress bars, with the messages and notifications of their Win32 classes.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "ui/commctrl.h"
#include "ui/owner_draw.h"
#include "ui/resources.h"
#include "ui/window_system.h"

namespace lumen::ui::detail {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Q(LPARAM text) { return QString::fromUtf8(reinterpret_cast<const char*>(text) ? reinterpret_cast<const char*>(text) : ""); }
std::string S(const QString& s) { return s.toStdString(); }

void Notify(HWND hwnd, UINT code) {
  Window* w = Find(hwnd);
  if (!w || !w->parent) return;
  SendMessageA(w->parent->hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), static_cast<WORD>(code)),
               reinterpret_cast<LPARAM>(hwnd));
}

LRESULT NotifyHeader(HWND hwnd, UINT code) {
  Window* w = Find(hwnd);
  if (!w || !w->parent) return 0;
  NMHDR hdr{hwnd, w->id, code};
  return SendMessageA(w->parent->hwnd, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(&hdr));
}

// Mnemonic ampersands as a static control shows them: "&&" is one '&', a single '&' disappears.
QString StripMnemonic(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// Notices focus changes and clicks of a control's widget, for the notifications that need them.
class ControlEvents : public QObject {
 public:
  ControlEvents(HWND hwnd, UINT setFocus, UINT killFocus) : hwnd_(hwnd), setFocus_(setFocus), killFocus_(killFocus) {}
  std::function<bool(QObject*, QEvent*)> extra;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) {
      NoteFocus(hwnd_);
      if (setFocus_) Notify(hwnd_, setFocus_);
    } else if (e->type() == QEvent::FocusOut) {
      if (killFocus_) Notify(hwnd_, killFocus_);
    }
    if (extra) return extra(o, e);
    return false;
  }

 private:
  HWND hwnd_;
  UINT setFocus_, killFocus_;
};

// --- Buttons ---

class ButtonControl : public Control {
 public:
  ButtonControl(Window* w, QWidget* parent) : hwnd_(w->hwnd), type_(w->style & BS_TYPEMASK) {
    switch (type_) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE: {
        auto* box = new QCheckBox(Q(w->text), parent);
        box->setTristate(type_ == BS_3STATE || type_ == BS_AUTO3STATE);
        button_ = box;
        break;
      }
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: {
        auto* radio = new QRadioButton(Q(w->text), parent);
        radio->setAutoExclusive(false);
        button_ = radio;
        break;
      }
      case BS_GROUPBOX: {
        group_ = new QGroupBox(StripMnemonic(Q(w->text)), parent);
        group_->setAttribute(Qt::WA_TransparentForMouseEvents);
        group_->setFocusPolicy(Qt::NoFocus);
        return;
      }
      default: {
        auto* push = new QPushButton(Q(w->text), parent);
        push->setAutoDefault(false);
        push->setDefault(type_ == BS_DEFPUSHBUTTON);
        button_ = push;
        break;
      }
    }
    button_->setFocusPolicy((w->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    auto* events = new ControlEvents(hwnd_, (w->style & BS_NOTIFY) ? BN_SETFOCUS : 0, (w->style & BS_NOTIFY) ? BN_KILLFOCUS : 0);
    events->setParent(button_);
    button_->installEventFilter(events);
    HWND hwnd = hwnd_;
    QObject::connect(button_, &QAbstractButton::clicked, button_, [this, hwnd] {
      if (!Find(hwnd)) return;
      Clicked();
      Notify(hwnd, BN_CLICKED);
    });
  }

  QWidget* widget() override { return group_ ? static_cast<QWidget*>(group_) : button_; }

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case WM_SETTEXT:
        if (Window* w = Find(hwnd_)) w->text = reinterpret_cast<const char*>(lParam) ? reinterpret_cast<const char*>(lParam) : "";
        if (group_) group_->setTitle(StripMnemonic(Q(lParam)));
        else button_->setText(Q(lParam));
        *result = TRUE;
        return true;
      case BM_GETCHECK: *result = check_; return true;
      case BM_SETCHECK: SetCheck(static_cast<int>(wParam)); *result = 0; return true;
      case BM_GETSTATE:
        *result = check_ | (button_ && button_->isDown() ? BST_PUSHED : 0) | (button_ && button_->hasFocus() ? BST_FOCUS : 0);
        return true;
      case BM_SETSTATE:
        if (button_) button_->setDown(wParam != 0);
        *result = 0;
        return true;
      case BM_CLICK:
        if (button_ && button_->isEnabled()) button_->click();
        *result = 0;
        return true;
      case BM_SETSTYLE: {
        Window* w = Find(hwnd_);
        DWORD type = static_cast<DWORD>(wParam) & BS_TYPEMASK;
        if (w && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) && (type_ == BS_PUSHBUTTON || type_ == BS_DEFPUSHBUTTON)) {
          w->style = (w->style & ~BS_TYPEMASK) | type;
          type_ = type;
          if (auto* push = qobject_cast<QPushButton*>(button_)) push->setDefault(type == BS_DEFPUSHBUTTON);
        }
        *result = 0;
        return true;
      }
      case BM_SETIMAGE: {
        LRESULT old = reinterpret_cast<LRESULT>(image_);
        image_ = reinterpret_cast<HANDLE>(lParam);
        QPixmap pixmap;
        if (button_ && ((wParam == IMAGE_BITMAP && BitmapPixmap(static_cast<HBITMAP>(image_), &pixmap)) ||
                        (wParam == IMAGE_ICON && IconPixmap(static_cast<HICON>(image_), &pixmap)))) {
          button_->setIcon(QIcon(pixmap));
          button_->setIconSize(pixmap.size());
        }
        *result = old;
        return true;
      }
      case BM_GETIMAGE: *result = reinterpret_cast<LRESULT>(image_); return true;
    }
    return false;
  }

 private:
  void SetCheck(int state) {
    check_ = std::clamp(state, 0, 2);
    if (auto* box = qobject_cast<QCheckBox*>(button_)) {
      QSignalBlocker block(box);
      box->setCheckState(check_ == BST_CHECKED ? Qt::Checked : check_ == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (auto* radio = qobject_cast<QRadioButton*>(button_)) {
      QSignalBlocker block(radio);
      radio->setChecked(check_ == BST_CHECKED);
    }
  }

  // What a click does to the state: the automatic kinds change it, the others leave it to the owner.
  void Clicked() {
    switch (type_) {
      case BS_AUTOCHECKBOX: SetCheck(check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
      case BS_AUTO3STATE: SetCheck((check_ + 1) % 3); break;
      case BS_AUTORADIOBUTTON: {
        SetCheck(BST_CHECKED);
        UncheckGroup();
        break;
      }
      case BS_CHECKBOX:
      case BS_3STATE:
      case BS_RADIOBUTTON: SetCheck(check_); break;
      default: break;
    }
  }

  // The other automatic radio buttons of the group: from the group's first control to the next one
  // that starts a group.
  void UncheckGroup() {
    Window* w = Find(hwnd_);
    if (!w || !w->parent) return;
    const auto& kids = w->parent->children;
    auto self = std::find(kids.begin(), kids.end(), w);
    auto first = self;
    while (first != kids.begin() && !((*first)->style & WS_GROUP)) --first;
    for (auto it = first; it != kids.end(); ++it) {
      if (it != first && ((*it)->style & WS_GROUP)) break;
      Window* c = *it;
      if (c == w || c->cls->kind != ClassKind::kButton || (c->style & BS_TYPEMASK) != BS_AUTORADIOBUTTON) continue;
      SendMessageA(c->hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }

  HWND hwnd_;
  DWORD type_;
  QAbstractButton* button_ = nullptr;
  QGroupBox* group_ = nullptr;
  int check_ = BST_UNCHECKED;
  HANDLE image_ = nullptr;
};

// --- Edits ---

class EditControl : public Control {
 public:
  EditControl(Window* w, QWidget* parent) : hwnd_(w->hwnd), multi_(w->style & ES_MULTILINE) {
    if (multi_) {
      text_ = new QPlainTextEdit(parent);
      text_->setPlainText(Q(FromCrLf(w->text)));
      text_->setReadOnly(w->style & ES_READONLY);
      text_->setTabChangesFocus(true);
      text_->setLineWrapMode((w->style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
      if (!(w->style & WS_VSCROLL)) text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      if (!(w->style & WS_HSCROLL)) text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      limit_ = 0x7FFFFFFE;
    } else {
      line_ = new QLineEdit(Q(w->text), parent);
      line_->setReadOnly(w->style & ES_READONLY);
      if (w->style & ES_PASSWORD) line_->setEchoMode(QLineEdit::Password);
      if (w->style & ES_NUMBER) line_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), line_));
      if (w->style & ES_CENTER) line_->setAlignment(Qt::AlignHCenter);
      else if (w->style & ES_RIGHT) line_->setAlignment(Qt::AlignRight);
      line_->setFrame((w->style & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE));
      limit_ = 30000;
      line_->setMaxLength(limit_);
    }
    QWidget* wd = widget();
    auto* events = new ControlEvents(hwnd_, EN_SETFOCUS, EN_KILLFOCUS);
    events->setParent(wd);
    HWND hwnd = hwnd_;
    DWORD style = w->style;
    // Enter in a multi-line edit without ES_WANTRETURN presses the dialog's default button.
    events->extra = [hwnd, style](QObject*, QEvent* e) {
      if (e->type() != QEvent::KeyPress || !(style & ES_MULTILINE) || (style & ES_WANTRETURN)) return false;
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
      HWND dialog = GetAncestor(hwnd, GA_ROOT);
      Window* d = Find(dialog);
      if (!d || d->cls->kind != ClassKind::kDialog) return false;
      LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
      int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
      return true;
    };
    wd->installEventFilter(events);
    if (multi_) {
      QObject::connect(text_, &QPlainTextEdit::textChanged, text_, [this, hwnd] {
        if (!Find(hwnd) || quiet_) return;
        QString t = text_->toPlainText();
        if (t.size() > limit_) {
          QSignalBlocker block(text_);
          text_->setPlainText(t.left(limit_));
          text_->moveCursor(QTextCursor::End);
          Notify(hwnd, EN_MAXTEXT);
        }
        Changed();
      });
    } else {
      QObject::connect(line_, &QLineEdit::textChanged, line_, [this, hwnd, style](const QString& t) {
        if (!Find(hwnd) || quiet_) return;
        if (style & (ES_UPPERCASE | ES_LOWERCASE)) {
          QString c = (style & ES_UPPERCASE) ? t.toUpper() : t.toLower();
          if (c != t) {
            QSignalBlocker block(line_);
            int pos = line_->cursorPosition();
            line_->setText(c);
            line_->setCursorPosition(pos);
          }
        }
        Changed();
      });
    }
  }

  QWidget* widget() override { return multi_ ? static_cast<QWidget*>(text_) : line_; }

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case WM_SETTEXT: {
        std::string t = reinterpret_cast<const char*>(lParam) ? reinterpret_cast<const char*>(lParam) : "";
        if (Window* w = Find(hwnd_)) w->text = t;
        if (multi_) text_->setPlainText(Q(FromCrLf(t)));
        else line_->setText(Q(t));
        if (multi_) text_->document()->setModified(false);
        else line_->setModified(false);
        *result = TRUE;
        return true;
      }
      case WM_GETTEXT: *result = CopyText(Text(), reinterpret_cast<char*>(lParam), static_cast<int>(wParam)); return true;
      case WM_GETTEXTLENGTH: *result = static_cast<LRESULT>(Text().size()); return true;
      case EM_SETREADONLY: {
        if (multi_) text_->setReadOnly(wParam != 0);
        else line_->setReadOnly(wParam != 0);
        if (Window* w = Find(hwnd_)) {
          if (wParam) w->style |= ES_READONLY;
          else w->style &= ~ES_READONLY;
        }
        *result = TRUE;
        return true;
      }
      case EM_LIMITTEXT: {
        int limit = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
        limit_ = limit == 0 ? 0x7FFFFFFE : limit;
        if (line_) line_->setMaxLength(std::min(limit_, 0x7FFFFFFE));
        *result = 0;
        return true;
      }
      case EM_GETLIMITTEXT: *result = limit_; return true;
      case EM_SETSEL: {
        int start = static_cast<int>(static_cast<INT_PTR>(wParam)), end = static_cast<int>(lParam);
        int length = Length();
        if (start < 0) {
          Deselect();
        } else {
          if (end < 0 || end > length) end = length;
          start = std::min(start, length);
          Select(start, end);
        }
        *result = 0;
        return true;
      }
      case EM_GETSEL: {
        int start, end;
        Selection(&start, &end);
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        *result = MAKELONG(static_cast<WORD>(std::min(start, 0xFFFF)), static_cast<WORD>(std::min(end, 0xFFFF)));
        return true;
      }
      case EM_REPLACESEL:
        if (multi_) text_->insertPlainText(Q(FromCrLf(reinterpret_cast<const char*>(lParam) ? reinterpret_cast<const char*>(lParam) : "")));
        else line_->insert(Q(lParam));
        *result = 0;
        return true;
      case EM_GETLINECOUNT: *result = multi_ ? std::max(text_->document()->blockCount(), 1) : 1; return true;
      case EM_GETMODIFY: *result = multi_ ? text_->document()->isModified() : line_->isModified(); return true;
      case EM_SETMODIFY:
        if (multi_) text_->document()->setModified(wParam != 0);
        else line_->setModified(wParam != 0);
        *result = 0;
        return true;
      case EM_SETPASSWORDCHAR:
        if (line_) line_->setEchoMode(wParam ? QLineEdit::Password : QLineEdit::Normal);
        *result = 0;
        return true;
      case WM_CUT: if (multi_) text_->cut(); else line_->cut(); *result = 0; return true;
      case WM_COPY: if (multi_) text_->copy(); else line_->copy(); *result = 0; return true;
      case WM_PASTE: if (multi_) text_->paste(); else line_->paste(); *result = 0; return true;
      case WM_UNDO: if (multi_) text_->undo(); else line_->undo(); *result = TRUE; return true;
    }
    return false;
  }

 private:
  std::string Text() const { return multi_ ? ToCrLf(S(text_->toPlainText())) : S(line_->text()); }
  int Length() const { return multi_ ? static_cast<int>(text_->toPlainText().size()) : static_cast<int>(line_->text().size()); }
  void Deselect() {
    if (multi_) {
      QTextCursor c = text_->textCursor();
      c.clearSelection();
      text_->setTextCursor(c);
    } else {
      line_->deselect();
    }
  }
  void Select(int start, int end) {
    if (multi_) {
      QTextCursor c = text_->textCursor();
      c.setPosition(start);
      c.setPosition(end, QTextCursor::KeepAnchor);
      text_->setTextCursor(c);
    } else {
      line_->setSelection(start, end - start);
    }
  }
  void Selection(int* start, int* end) const {
    if (multi_) {
      QTextCursor c = text_->textCursor();
      *start = c.selectionStart();
      *end = c.selectionEnd();
    } else if (line_->hasSelectedText()) {
      *start = line_->selectionStart();
      *end = line_->selectionEnd();
    } else {
      *start = *end = line_->cursorPosition();
    }
  }
  void Changed() {
    if (Window* w = Find(hwnd_)) w->text = Text();
    Notify(hwnd_, EN_UPDATE);
    Notify(hwnd_, EN_CHANGE);
  }

  HWND hwnd_;
  bool multi_;
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  int limit_ = 30000;
  bool quiet_ = false;
};

// --- Statics ---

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
        if (style_ & SS_CENTERIMAGE) a = (a & ~Qt::AlignTop) | Qt::AlignVCenter;
        label_->setAlignment(a);
        label_->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
        label_->setTextFormat(Qt::PlainText);
        SetText(w->text);
        break;
      }
    }
    if (style_ & SS_SUNKEN) label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (style_ & SS_NOTIFY) {
      auto* events = new ControlEvents(hwnd_, 0, 0);
      events->setParent(label_);
      HWND hwnd = hwnd_;
      events->extra = [hwnd](QObject*, QEvent* e) {
        if (e->type() == QEvent::MouseButtonPress) Notify(hwnd, STN_CLICKED);
        else if (e->type() == QEvent::MouseButtonDblClick) Notify(hwnd, STN_DBLCLK);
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
    QString text = Q(FromCrLf(t));
    label_->setText((style_ & SS_NOPREFIX) ? text : StripMnemonic(text));
  }
  void Fill(COLORREF c) {
    label_->setAutoFillBackground(true);
    QPalette p = label_->palette();
    p.setColor(QPalette::Window, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    label_->setPalette(p);
  }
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

// --- Combo boxes ---

constexpr int kDataRole = Qt::UserRole + 1;

// Where a string goes in a sorted list: after the items that compare lower or equal, case ignored.
template <class CountFn, class TextFn>
int SortedPosition(const QString& text, CountFn count, TextFn textAt) {
  int n = count();
  for (int i = 0; i < n; ++i) {
    if (QString::compare(textAt(i), text, Qt::CaseInsensitive) > 0) return i;
  }
  return n;
}

// The index of the first item after `start` (wrapping) whose text begins with `text`, or equals it.
template <class CountFn, class TextFn>
int FindText(const QString& text, int start, bool exact, CountFn count, TextFn textAt) {
  int n = count();
  if (n == 0) return -1;
  int from = (start < 0 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    int i = (from + k) % n;
    QString t = textAt(i);
    if (exact ? QString::compare(t, text, Qt::CaseInsensitive) == 0 : t.startsWith(text, Qt::CaseInsensitive))
      return i;
  }
  return -1;
}

class ComboWidget : public QComboBox {
 public:
  ComboWidget(HWND hwnd, bool ownerDrawn, QWidget* parent) : QComboBox(parent), hwnd_(hwnd), ownerDrawn_(ownerDrawn) {
    if (ownerDrawn_) MakeComboOwnerDrawn(this, hwnd_, kDataRole);
  }
  void showPopup() override {
    Notify(hwnd_, CBN_DROPDOWN);
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    Notify(hwnd_, CBN_CLOSEUP);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (ownerDrawn_ && !isEditable()) PaintOwnerDrawnComboFace(this, hwnd_, kDataRole);
    else QComboBox::paintEvent(event);
  }

 private:
  HWND hwnd_;
  bool ownerDrawn_;
};

class ComboControl : public Control {
 public:
  ComboControl(Window* w, QWidget* parent) : hwnd_(w->hwnd), sorted_(w->style & CBS_SORT) {
    combo_ = new ComboWidget(hwnd_, (w->style & CBS_OWNERDRAWFIXED) != 0, parent);
    DWORD kind = w->style & 3;
    combo_->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setMaxVisibleItems(std::max(3, (w->rect.bottom - w->rect.top) / 16));
    HWND hwnd = hwnd_;
    auto* events = new ControlEvents(hwnd_, CBN_SETFOCUS, CBN_KILLFOCUS);
    events->setParent(combo_);
    combo_->installEventFilter(events);
    QObject::connect(combo_, qOverload<int>(&QComboBox::activated), combo_, [hwnd](int) {
      if (!Find(hwnd)) return;
      Notify(hwnd, CBN_SELCHANGE);
      if (Find(hwnd)) Notify(hwnd, CBN_SELENDOK);
    });
    if (combo_->lineEdit()) {
      QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, combo_, [hwnd](const QString&) {
        if (!Find(hwnd)) return;
        Notify(hwnd, CBN_EDITUPDATE);
        Notify(hwnd, CBN_EDITCHANGE);
      });
    }
  }

  QWidget* widget() override { return combo_; }

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto count = [this] { return combo_->count(); };
    auto textAt = [this](int i) { return combo_->itemText(i); };
    int n = combo_->count();
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
      case CB_ADDSTRING: {
        QString t = Q(lParam);
        int at = sorted_ ? SortedPosition(t, count, textAt) : n;
        QSignalBlocker block(combo_);
        combo_->insertItem(at, t);
        if (combo_->currentIndex() >= 0 && !combo_->isEditable() && selected_ < 0) combo_->setCurrentIndex(-1);
        *result = at;
        return true;
      }
      case CB_INSERTSTRING: {
        if (index < -1 || index > n) {
          *result = CB_ERR;
          return true;
        }
        int at = index == -1 ? n : index;
        QSignalBlocker block(combo_);
        combo_->insertItem(at, Q(lParam));
        if (selected_ < 0 && !combo_->isEditable()) combo_->setCurrentIndex(-1);
        else if (selected_ >= at) ++selected_;
        *result = at;
        return true;
      }
      case CB_DELETESTRING:
        if (index < 0 || index >= n) {
          *result = CB_ERR;
          return true;
        }
        {
          QSignalBlocker block(combo_);
          combo_->removeItem(index);
          if (selected_ == index) Select(-1);
          else if (selected_ > index) --selected_;
        }
        *result = combo_->count();
        return true;
      case CB_RESETCONTENT: {
        QSignalBlocker block(combo_);
        combo_->clear();
        selected_ = -1;
        *result = CB_OKAY;
        return true;
      }
      case CB_GETCOUNT: *result = n; return true;
      case CB_GETCURSEL: *result = combo_->currentIndex(); return true;
      case CB_SETCURSEL:
        if (index < 0 || index >= n) {
          Select(-1);
          *result = CB_ERR;
        } else {
          Select(index);
          *result = index;
        }
        return true;
      case CB_GETLBTEXT:
        if (index < 0 || index >= n || !lParam) {
          *result = CB_ERR;
          return true;
        }
        {
          // The caller sized the buffer with CB_GETLBTEXTLEN.
          std::string t = S(combo_->itemText(index));
          std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
          *result = static_cast<LRESULT>(t.size());
        }
        return true;
      case CB_GETLBTEXTLEN:
        *result = (index < 0 || index >= n) ? CB_ERR : static_cast<LRESULT>(S(combo_->itemText(index)).size());
        return true;
      case CB_FINDSTRING:
      case CB_FINDSTRINGEXACT:
        *result = FindText(Q(lParam), index, message == CB_FINDSTRINGEXACT, count, textAt);
        return true;
      case CB_SELECTSTRING: {
        int found = FindText(Q(lParam), index, false, count, textAt);
        if (found >= 0) Select(found);
        *result = found;
        return true;
      }
      case CB_SETITEMDATA:
        if (index < 0 || index >= n) {
          *result = CB_ERR;
          return true;
        }
        combo_->setItemData(index, QVariant::fromValue<qlonglong>(lParam), kDataRole);
        *result = CB_OKAY;
        return true;
      case CB_GETITEMDATA:
        *result = (index < 0 || index >= n) ? CB_ERR : static_cast<LRESULT>(combo_->itemData(index, kDataRole).toLongLong());
        return true;
      case CB_SETDROPPEDWIDTH:
        droppedWidth_ = static_cast<int>(wParam);
        combo_->view()->setMinimumWidth(droppedWidth_);
        *result = droppedWidth_;
        return true;
      case CB_GETDROPPEDWIDTH: *result = std::max(droppedWidth_, combo_->width()); return true;
      case CB_SHOWDROPDOWN:
        if (wParam) combo_->showPopup();
        else combo_->hidePopup();
        *result = TRUE;
        return true;
      case CB_GETDROPPEDSTATE: *result = combo_->view()->isVisible(); return true;
      case CB_LIMITTEXT:
        if (combo_->lineEdit()) combo_->lineEdit()->setMaxLength(wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE);
        *result = TRUE;
        return true;
      case CB_SETITEMHEIGHT: itemHeight_ = static_cast<int>(lParam); *result = 0; return true;
      case CB_GETITEMHEIGHT: *result = itemHeight_; return true;
      case WM_SETTEXT:
        if (combo_->lineEdit()) {
          QSignalBlocker block(combo_->lineEdit());
          combo_->lineEdit()->setText(Q(lParam));
          *result = TRUE;
        } else {
          int found = FindText(Q(lParam), -1, true, count, textAt);
          if (found >= 0) Select(found);
          *result = found >= 0 ? TRUE : CB_ERR;
        }
        return true;
      case WM_GETTEXT: *result = CopyText(S(combo_->currentText()), reinterpret_cast<char*>(lParam), static_cast<int>(wParam)); return true;
      case WM_GETTEXTLENGTH: *result = static_cast<LRESULT>(S(combo_->currentText()).size()); return true;
    }
    return false;
  }

 private:
  void Select(int index) {
    QSignalBlocker block(combo_);
    combo_->setCurrentIndex(index);
    selected_ = index;
    if (index < 0 && combo_->lineEdit()) combo_->lineEdit()->clear();
  }

  HWND hwnd_;
  bool sorted_;
  ComboWidget* combo_;
  int selected_ = -1;
  int droppedWidth_ = 0;
  int itemHeight_ = 16;
};

// --- List boxes ---

class ListBoxControl : public Control {
 public:
  ListBoxControl(Window* w, QWidget* parent) : hwnd_(w->hwnd), sorted_(w->style & LBS_SORT), notify_(w->style & LBS_NOTIFY) {
    list_ = new QListWidget(parent);
    if (w->style & LBS_EXTENDEDSEL) list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (w->style & LBS_MULTIPLESEL) list_->setSelectionMode(QAbstractItemView::MultiSelection);
    else list_->setSelectionMode(QAbstractItemView::SingleSelection);
    multi_ = w->style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL);
    HWND hwnd = hwnd_;
    QObject::connect(list_, &QListWidget::itemSelectionChanged, list_, [this, hwnd] {
      if (!Find(hwnd) || quiet_ || !notify_) return;
      Notify(hwnd, LBN_SELCHANGE);
    });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, list_, [this, hwnd](QListWidgetItem*) {
      if (Find(hwnd) && notify_) Notify(hwnd, LBN_DBLCLK);
    });
  }

  QWidget* widget() override { return list_; }

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto count = [this] { return list_->count(); };
    auto textAt = [this](int i) { return list_->item(i)->text(); };
    int n = list_->count();
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    struct Quiet {
      bool& q;
      explicit Quiet(bool& f) : q(f) { q = true; }
      ~Quiet() { q = false; }
    } quiet(quiet_);
    switch (message) {
      case LB_ADDSTRING: {
        QString t = Q(lParam);
        int at = sorted_ ? SortedPosition(t, count, textAt) : n;
        list_->insertItem(at, t);
        *result = at;
        return true;
      }
      case LB_INSERTSTRING: {
        if (index < -1 || index > n) {
          *result = LB_ERR;
          return true;
        }
        int at = index == -1 ? n : index;
        list_->insertItem(at, Q(lParam));
        *result = at;
        return true;
      }
      case LB_DELETESTRING:
        if (index < 0 || index >= n) {
          *result = LB_ERR;
          return true;
        }
        delete list_->takeItem(index);
        *result = list_->count();
        return true;
      case LB_RESETCONTENT: list_->clear(); *result = 0; return true;
      case LB_GETCOUNT: *result = n; return true;
      case LB_GETCURSEL:
        if (multi_) *result = list_->currentRow();
        else *result = list_->selectedItems().empty() ? LB_ERR : list_->row(list_->selectedItems().front());
        return true;
      case LB_SETCURSEL:
        if (multi_) {
          *result = LB_ERR;
          return true;
        }
        list_->clearSelection();
        if (index < 0 || index >= n) {
          *result = index == -1 ? LB_ERR : LB_ERR;
          return true;
        }
        list_->setCurrentRow(index);
        list_->item(index)->setSelected(true);
        *result = index;
        return true;
      case LB_SETSEL: {
        int item = static_cast<int>(lParam);
        if (!multi_ || item < -1 || item >= n) {
          *result = LB_ERR;
          return true;
        }
        for (int i = 0; i < n; ++i) {
          if (item == -1 || i == item) list_->item(i)->setSelected(wParam != 0);
        }
        *result = LB_OKAY;
        return true;
      }
      case LB_GETSEL: *result = (index < 0 || index >= n) ? LB_ERR : list_->item(index)->isSelected() ? 1 : 0; return true;
      case LB_GETSELCOUNT: *result = multi_ ? static_cast<LRESULT>(list_->selectedItems().size()) : LB_ERR; return true;
      case LB_GETSELITEMS: {
        if (!multi_) {
          *result = LB_ERR;
          return true;
        }
        int max = static_cast<int>(wParam), got = 0;
        auto* out = reinterpret_cast<int*>(lParam);
        for (int i = 0; i < n && got < max && out; ++i) {
          if (list_->item(i)->isSelected()) out[got++] = i;
        }
        *result = got;
        return true;
      }
      case LB_GETTEXT:
        if (index < 0 || index >= n || !lParam) {
          *result = LB_ERR;
          return true;
        }
        {
          std::string t = S(list_->item(index)->text());
          std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
          *result = static_cast<LRESULT>(t.size());
        }
        return true;
      case LB_GETTEXTLEN: *result = (index < 0 || index >= n) ? LB_ERR : static_cast<LRESULT>(S(list_->item(index)->text()).size()); return true;
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT: *result = FindText(Q(lParam), index, message == LB_FINDSTRINGEXACT, count, textAt); return true;
      case LB_SELECTSTRING: {
        int found = FindText(Q(lParam), index, false, count, textAt);
        if (found >= 0 && !multi_) {
          list_->clearSelection();
          list_->setCurrentRow(found);
          list_->item(found)->setSelected(true);
        }
        *result = found;
        return true;
      }
      case LB_SETITEMDATA:
        if (index < 0 || index >= n) {
          *result = LB_ERR;
          return true;
        }
        list_->item(index)->setData(kDataRole, QVariant::fromValue<qlonglong>(lParam));
        *result = LB_OKAY;
        return true;
      case LB_GETITEMDATA: *result = (index < 0 || index >= n) ? LB_ERR : static_cast<LRESULT>(list_->item(index)->data(kDataRole).toLongLong()); return true;
      case LB_GETTOPINDEX: *result = std::max(0, list_->indexAt(QPoint(1, 1)).row()); return true;
      case LB_SETTOPINDEX:
        if (index >= 0 && index < n) list_->scrollToItem(list_->item(index), QAbstractItemView::PositionAtTop);
        *result = LB_OKAY;
        return true;
    }
    return false;
  }

 private:
  HWND hwnd_;
  bool sorted_, notify_;
  bool multi_ = false;
  bool quiet_ = false;
  QListWidget* list_;
};

// --- Scroll bars ---

class ScrollBarControl : public Control {
 public:
  ScrollBarControl(Window* w, QWidget* parent) {
    state.bar = new QScrollBar((w->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    state.visible = true;
    ConnectScrollBar(state.bar, w->hwnd, SB_CTL);
    SyncScrollBar(state);
    hwnd_ = w->hwnd;
  }
  QWidget* widget() override { return state.bar; }
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case SBM_SETSCROLLINFO: *result = SetScrollInfo(hwnd_, SB_CTL, reinterpret_cast<const SCROLLINFO*>(lParam), static_cast<BOOL>(wParam)); return true;
      case SBM_GETSCROLLINFO: *result = GetScrollInfo(hwnd_, SB_CTL, reinterpret_cast<SCROLLINFO*>(lParam)); return true;
      case SBM_SETPOS: *result = SetScrollPos(hwnd_, SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam)); return true;
      case SBM_GETPOS: *result = state.info.nPos; return true;
      case SBM_SETRANGE: *result = SetScrollRange(hwnd_, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), FALSE); return true;
      case SBM_GETRANGE:
        if (wParam) *reinterpret_cast<int*>(wParam) = state.info.nMin;
        if (lParam) *reinterpret_cast<int*>(lParam) = state.info.nMax;
        *result = 0;
        return true;
    }
    return false;
  }
  ScrollBarState state;

 private:
  HWND hwnd_ = nullptr;
};

// --- Track bars ---

class TrackBarControl : public Control {
 public:
  TrackBarControl(Window* w, QWidget* parent) : hwnd_(w->hwnd), vertical_(w->style & TBS_VERT) {
    slider_ = new QSlider(vertical_ ? Qt::Vertical : Qt::Horizontal, parent);
    slider_->setRange(0, 100);
    slider_->setPageStep(20);
    slider_->setSingleStep(1);
    if (vertical_) slider_->setInvertedAppearance(true);  // the minimum is at the top, as on Windows
    if (w->style & TBS_NOTICKS) slider_->setTickPosition(QSlider::NoTicks);
    else if (w->style & TBS_BOTH) slider_->setTickPosition(QSlider::TicksBothSides);
    else if (w->style & TBS_TOP) slider_->setTickPosition(QSlider::TicksAbove);
    else if (w->style & TBS_AUTOTICKS) slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(1);
    HWND hwnd = hwnd_;
    QObject::connect(slider_, &QAbstractSlider::actionTriggered, slider_, [this, hwnd](int action) {
      UINT code;
      switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = TB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = TB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = TB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = TB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: code = TB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = TB_BOTTOM; break;
        case QAbstractSlider::SliderMove: code = TB_THUMBTRACK; break;
        default: return;
      }
      // The position is the new one when the owner hears of it.
      { QSignalBlocker block(slider_); slider_->setValue(slider_->sliderPosition()); }
      Scroll(hwnd, code, code == TB_THUMBTRACK ? slider_->value() : 0);
      if (code != TB_THUMBTRACK && Find(hwnd)) Scroll(hwnd, TB_ENDTRACK, 0);
    });
    QObject::connect(slider_, &QAbstractSlider::sliderReleased, slider_, [this, hwnd] {
      Scroll(hwnd, TB_THUMBPOSITION, slider_->value());
      if (Find(hwnd)) Scroll(hwnd, TB_ENDTRACK, 0);
      if (Find(hwnd)) NotifyHeader(hwnd, NM_RELEASEDCAPTURE);
    });
  }

  QWidget* widget() override { return slider_; }

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    QSignalBlocker block(slider_);
    switch (message) {
      case TBM_GETPOS: *result = slider_->value(); return true;
      case TBM_SETPOS: slider_->setValue(static_cast<int>(lParam)); *result = 0; return true;
      case TBM_SETRANGE:
        slider_->setRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        *result = 0;
        return true;
      case TBM_SETRANGEMIN: slider_->setMinimum(static_cast<int>(lParam)); *result = 0; return true;
      case TBM_SETRANGEMAX: slider_->setMaximum(static_cast<int>(lParam)); *result = 0; return true;
      case TBM_GETRANGEMIN: *result = slider_->minimum(); return true;
      case TBM_GETRANGEMAX: *result = slider_->maximum(); return true;
      case TBM_SETTICFREQ: slider_->setTickInterval(std::max<int>(static_cast<int>(wParam), 1)); *result = 0; return true;
      case TBM_SETTIC: *result = TRUE; return true;
      case TBM_SETPAGESIZE: *result = slider_->pageStep(); slider_->setPageStep(static_cast<int>(lParam)); return true;
      case TBM_GETPAGESIZE: *result = slider_->pageStep(); return true;
      case TBM_SETLINESIZE: *result = slider_->singleStep(); slider_->setSingleStep(static_cast<int>(lParam)); return true;
      case TBM_GETLINESIZE: *result = slider_->singleStep(); return true;
    }
    return false;
  }

 private:
  void Scroll(HWND hwnd, UINT code, int pos) {
    Window* w = Find(hwnd);
    if (!w || !w->parent) return;
    SendMessageA(w->parent->hwnd, vertical_ ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                 reinterpret_cast<LPARAM>(hwnd));
  }

  HWND hwnd_;
  bool vertical_;
  QSlider* slider_;
};

// --- Progress bars ---

class ProgressControl : public Control {
 public:
  ProgressControl(Window* w, QWidget* parent) {
    bar_ = new QProgressBar(parent);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    if (w->style & PBS_VERTICAL) bar_->setOrientation(Qt::Vertical);
  }
  QWidget* widget() override { return bar_; }
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case PBM_SETRANGE:
        *result = MAKELONG(static_cast<WORD>(min_), static_cast<WORD>(max_));
        SetRange(LOWORD(lParam), HIWORD(lParam));
        return true;
      case PBM_SETRANGE32:
        *result = MAKELONG(static_cast<WORD>(min_), static_cast<WORD>(max_));
        SetRange(static_cast<int>(wParam), static_cast<int>(lParam));
        return true;
      case PBM_GETRANGE:
        if (lParam) {
          auto* range = reinterpret_cast<int*>(lParam);
          range[0] = min_;
          range[1] = max_;
        }
        *result = wParam ? min_ : max_;
        return true;
      case PBM_SETPOS: *result = pos_; SetPos(static_cast<int>(wParam)); return true;
      case PBM_DELTAPOS: *result = pos_; SetPos(pos_ + static_cast<int>(wParam)); return true;
      case PBM_SETSTEP: *result = step_; step_ = static_cast<int>(wParam); return true;
      case PBM_STEPIT: {
        *result = pos_;
        int next = pos_ + step_;
        // Stepping past the end starts again from the beginning.
        if (next > max_) next = min_ + (next - max_);
        SetPos(next);
        return true;
      }
      case PBM_GETPOS: *result = pos_; return true;
    }
    return false;
  }

 private:
  void SetRange(int lo, int hi) {
    min_ = lo;
    max_ = std::max(lo, hi);
    bar_->setRange(min_, max_);
    SetPos(pos_);
  }
  void SetPos(int p) {
    pos_ = std::clamp(p, min_, max_);
    bar_->setValue(pos_);
  }
  QProgressBar* bar_;
  int min_ = 0, max_ = 100, pos_ = 0, step_ = 10;
};

}  // namespace

ScrollBarState* ControlScrollState(Window* w) {
  auto* c = dynamic_cast<ScrollBarControl*>(w->control.get());
  return c ? &c->state : nullptr;
}

LRESULT SendNotification(HWND control, UINT code, NMHDR* header) {
  Window* w = Find(control);
  if (!w || !w->parent) return 0;
  header->hwndFrom = control;
  header->idFrom = w->id;
  header->code = code;
  return SendMessageA(w->parent->hwnd, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(header));
}

std::unique_ptr<Control> CreateControl(Window* w, QWidget* parent) {
  std::unique_ptr<Control> c;
  switch (w->cls->kind) {
    case ClassKind::kButton: c = std::make_unique<ButtonControl>(w, parent); break;
    case ClassKind::kEdit: c = std::make_unique<EditControl>(w, parent); break;
    case ClassKind::kStatic: c = std::make_unique<StaticControl>(w, parent); break;
    case ClassKind::kComboBox: c = std::make_unique<ComboControl>(w, parent); break;
    case ClassKind::kListBox: c = std::make_unique<ListBoxControl>(w, parent); break;
    case ClassKind::kScrollBar: c = std::make_unique<ScrollBarControl>(w, parent); break;
    case ClassKind::kTrackBar: c = std::make_unique<TrackBarControl>(w, parent); break;
    case ClassKind::kListView: c = CreateListView(w, parent); break;
    case ClassKind::kTreeView: c = CreateTreeView(w, parent); break;
    case ClassKind::kProgress: c = std::make_unique<ProgressControl>(w, parent); break;
    default: break;
  }
  if (c && c->widget() && w->parent && w->parent->font) ApplyFontToWidget(c->widget(), w->parent->font);
  return c;
}

void ApplyFontToWidget(QWidget* widget, HFONT font) {
  LOGFONTA lf{};
  if (!font || GetObjectA(font, sizeof(lf), &lf) != sizeof(lf)) return;
  widget->setFont(QtFontOfLogFont(lf));
}

QFont QtFontOfLogFont(LOGFONTA lf) {
  lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  QFont f(QString::fromStdString(SubstituteFace(lf.lfFaceName)));
  // A negative height is the character height; a positive one the cell, which is a little larger.
  int height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight > 0 ? std::max(1, int(lf.lfHeight / 1.15 + 0.5)) : 11;
  f.setPixelSize(std::clamp(height, 1, 1000));
  if (lf.lfWeight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 100, 900)));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  return f;
}

}  // namespace lumen::ui::detail
