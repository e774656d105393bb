// The control in a Qt widget.
#include "ui/control_widget.h"

#include <QResizeEvent>

#include "ui/window_system.h"

namespace lumen::ui {
namespace {

constexpr const char* kSiteClass = "LumenControlSite";

bool RegisterSiteClass() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = kSiteClass;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    return RegisterClassA(&wc) != 0;
  }();
  return registered;
}

// A window of the window manager that is top-level to it (the control's frame looks for no parent
// of ours above it) and shown inside `container`.
HWND CreateEmbeddedWindow(QWidget* container) {
  if (!RegisterSiteClass()) return nullptr;
  HWND hwnd = CreateWindowExA(0, kSiteClass, "", WS_POPUP | WS_CLIPCHILDREN, 0, 0, std::max(container->width(), 1),
                              std::max(container->height(), 1), nullptr, nullptr, nullptr, nullptr);
  detail::Window* w = detail::Find(hwnd);
  if (!w || !w->widget) return nullptr;
  w->embedded = true;
  w->widget->setParent(container, Qt::Widget);
  w->widget->move(0, 0);
  ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

}  // namespace

ControlWidget::ControlWidget(QWidget* parent) : QWidget(parent) {
  detail::EnsureApplication();
  setMinimumSize(1, 1);
}

ControlWidget::~ControlWidget() {
  // The window manager's record goes before Qt deletes the widget it points to.
  Close();
  if (site_) DestroyWindow(site_);
}

HRESULT ControlWidget::Create(std::string_view name, IPropertyBag* bag, IUnknown* sink) {
  if (host_.Object()) return E_UNEXPECTED;
  if (!site_) site_ = CreateEmbeddedWindow(this);
  if (!site_) return E_FAIL;
  RECT client{};
  GetClientRect(site_, &client);
  return host_.Create(name, site_, client, bag, sink);
}

void ControlWidget::Close() { host_.Close(); }

void ControlWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!site_) return;
  const int width = std::max(e->size().width(), 1), height = std::max(e->size().height(), 1);
  SetWindowPos(site_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  if (host_.Object()) host_.Move(RECT{0, 0, width, height});
}

}  // namespace lumen::ui
