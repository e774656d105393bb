// The Qt widget of a generic window or dialog: turns Qt's events into window messages and shows the
// window's back buffer. Not a public header.
#pragma once

#include <QWidget>

#include "ui/window_system.h"

namespace lumen::ui::detail {

class WndWidget : public QWidget {
 public:
  WndWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);
  HWND hwnd() const { return hwnd_; }
  void Detach() { hwnd_ = nullptr; }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Mouse(QMouseEvent* e, UINT message);
  // A button event as the message of its button; the event is ignored for other buttons.
  void MouseButton(QMouseEvent* e, UINT left, UINT right, UINT middle);
  bool DialogKey(QKeyEvent* e);
  HWND hwnd_;
};

}  // namespace lumen::ui::detail
