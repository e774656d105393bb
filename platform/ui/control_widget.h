// A Qt widget that embeds a control: a program written on Qt Widgets places it in its layout like
// any widget, and the control's window fills it and follows its size. The control is made, loaded
// and activated by a ControlHost inside a window of our window manager that lives in the widget.
#pragma once

#include <QWidget>

#include <string_view>

#include "ui/control_host.h"

namespace lumen::ui {

class ControlWidget : public QWidget {
 public:
  explicit ControlWidget(QWidget* parent = nullptr);
  ~ControlWidget() override;

  // Makes the control ("Module.Class.1" or "{clsid}") with the persisted properties of `bag` (none:
  // a new state) and, when given, `sink` connected to its events; fails when there is one already.
  HRESULT Create(std::string_view progIdOrClsid, IPropertyBag* bag = nullptr, IUnknown* sink = nullptr);
  // Closes the control; the widget stays, empty.
  void Close();

  ControlHost& Host() { return host_; }
  IDispatch* Dispatch() const { return host_.Dispatch(); }
  // The window the control is activated in, and the control's own window.
  HWND SiteWindow() const { return site_; }
  HWND ControlWindow() const { return host_.Window(); }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  HWND site_ = nullptr;
  ControlHost host_;
};

}  // namespace lumen::ui
