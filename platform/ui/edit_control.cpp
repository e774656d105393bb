// Single- and multi-line edits (the "Edit" class) over Qt widgets, with the messages and notifications
// of their Win32 class.
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextCursor>

#include <algorithm>

#include "ui/commctrl.h"
#include "ui/control_support.h"
#include "ui/window_system.h"

namespace lumen::ui::detail {
namespace {

// Exactly one of text_ and line_ is created, chosen once by ES_MULTILINE; the other stays null, so
// code must branch on multi_ or test the pointer before using either. Messages come in through
// Handle and act on the widget; the widget's textChanged signal goes out through Changed as
// notifications.
class EditControl : public Control {
 public:
  EditControl(Window* w, QWidget* parent) : hwnd_(w->hwnd), multi_(w->style & ES_MULTILINE) {
    if (multi_) {
      text_ = new QPlainTextEdit(parent);
      text_->setPlainText(Q(FromCrLf(w->text)));
      text_->setReadOnly(w->style & ES_READONLY);
      // Tab moves the focus on instead of putting a tab character into the text.
      text_->setTabChangesFocus(true);
      text_->setLineWrapMode((w->style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
      if (!(w->style & WS_VSCROLL)) text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      if (!(w->style & WS_HSCROLL)) text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      limit_ = 0x7FFFFFFE;
    } else {
      line_ = new QLineEdit(Q(w->text), parent);
      line_->setReadOnly(w->style & ES_READONLY);
      if (w->style & ES_PASSWORD) line_->setEchoMode(QLineEdit::Password);
      // The star lets the field be empty. Qt applies a validator to typed and pasted input but not
      // to setText, so WM_SETTEXT can still put other characters in.
      if (w->style & ES_NUMBER) line_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), line_));
      if (w->style & ES_CENTER) line_->setAlignment(Qt::AlignHCenter);
      else if (w->style & ES_RIGHT) line_->setAlignment(Qt::AlignRight);
      line_->setFrame((w->style & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE));
      limit_ = 30000;
      line_->setMaxLength(limit_);
    }
    QWidget* wd = widget();
    auto* events = new ControlEvents(hwnd_, EN_SETFOCUS, EN_KILLFOCUS);
    // The widget owns the event filter, so the two go away together.
    events->setParent(wd);
    HWND hwnd = hwnd_;
    DWORD style = w->style;
    // Enter in a multi-line edit without ES_WANTRETURN presses the dialog's default button.
    events->extra = [hwnd, style](QObject*, QEvent* e) {
      if (e->type() != QEvent::KeyPress || !(style & ES_MULTILINE) || (style & ES_WANTRETURN)) return false;
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
      // Only a top-level ancestor of the dialog kind takes the key; under any other window the
      // lambda returns false and Enter stays with the edit.
      HWND dialog = GetAncestor(hwnd, GA_ROOT);
      Window* d = Find(dialog);
      if (!d || d->cls->kind != ClassKind::kDialog) return false;
      LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
      // The high word says whether the low word holds a default id. A dialog whose default is
      // IDYES gets WM_COMMAND with 6; one that reports none gets IDOK, 1.
      int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
      return true;
    };
    wd->installEventFilter(events);
    // The signals are connected after the initial text is set, so creating the control sends no
    // EN_CHANGE.
    if (multi_) {
      QObject::connect(text_, &QPlainTextEdit::textChanged, text_, [this, hwnd] {
        // The captured hwnd is looked up before any member is read, because the signal may arrive
        // when the window is no longer registered.
        if (!Find(hwnd) || quiet_) return;
        QString t = text_->toPlainText();
        // QPlainTextEdit has no length cap of its own, so the limit is enforced here after the
        // fact. With a limit of 5, "abcdefg" is cut to "abcde" and the cursor goes to the end.
        // Signals are blocked so that the replacement does not run this handler again.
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
            // setText moves the cursor to the end, so its position is saved first. Typing b
            // between A and C gives "AbC" with the cursor at 2; the text becomes "ABC" and the
            // cursor returns to 2, not 3.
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

  // Returns true with *result set for a message handled here, and false with *result untouched for
  // the others.
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case WM_SETTEXT: {
        std::string t = reinterpret_cast<const char*>(lParam) ? reinterpret_cast<const char*>(lParam) : "";
        // Stored before the widget is changed, since a QLineEdit given the text it already shows
        // emits no textChanged and Changed would not run.
        if (Window* w = Find(hwnd_)) w->text = t;
        if (multi_) text_->setPlainText(Q(FromCrLf(t)));
        else line_->setText(Q(t));
        // Text set by the program does not count as a user's edit, so EM_GETMODIFY answers 0
        // afterwards.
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
        // The style bit follows the widget, so that reading the window's style gives the current
        // state.
        if (Window* w = Find(hwnd_)) {
          if (wParam) w->style |= ES_READONLY;
          else w->style &= ~ES_READONLY;
        }
        *result = TRUE;
        return true;
      }
      case EM_LIMITTEXT: {
        int limit = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
        // Zero asks for the largest limit. A multi-line edit only stores the number; its
        // textChanged handler applies it at the next change.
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
          // A negative end means the end of the text: in "hello", 0 and -1 select 0 to 5, and 2
          // and 99 select 2 to 5.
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
        // Only zero or non-zero matters here; the mask character is Qt's choice.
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
  // Counted in QString units, the same units as the cursor positions that Select takes.
  int Length() const { return multi_ ? static_cast<int>(text_->toPlainText().size()) : static_cast<int>(line_->text().size()); }
  void Deselect() {
    if (multi_) {
      QTextCursor c = text_->textCursor();
      c.clearSelection();
      // textCursor returns a copy, so the change takes effect only once it is set back.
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
    // The stored text is refreshed first, so a parent that reads it while handling EN_UPDATE or
    // EN_CHANGE sees the new content.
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

}  // namespace

std::unique_ptr<Control> CreateEditControl(Window* w, QWidget* parent) { return std::make_unique<EditControl>(w, parent); }

}  // namespace lumen::ui::detail
