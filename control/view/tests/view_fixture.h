// What the view tests share: a control state, a top-level window holding one CPanorelView, and
// documents opened from content streams the test writer made, driven by real Qt input.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "com/connection_point.h"
#include "control/content/document_file.h"
#include "control/content/document_services.h"
#include "control/content/testing/content_stream_writer.h"
#include "control/core/control_events.h"
#include "control/core/control_state.h"
#include "control/core/format_settings.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"
#include "testing/test_support.h"
#include "ui/test_driver.h"

namespace view_test {

namespace cs = lumen::testing::content;
using lumen::control::CControlState;
using lumen::control::CPanorelView;
using lumen::ui::testing::Button;
using lumen::ui::testing::TestDriver;

// The host's events, as the control's connection point fires them.
class EventSource : public lumen::ComObject<IConnectionPointContainer> {
 public:
  EventSource() : point_(this, lumen::control::DIID__DLumenEvents) { list_.Add(&point_); }
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override { return list_.EnumConnectionPoints(points); }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    return list_.FindConnectionPoint(iid, point);
  }
  IConnectionPoint* point() { return &point_; }

 private:
  lumen::ConnectionPoint point_;
  lumen::ConnectionPointList list_;
};

// A page of width x height drawing units (the page rectangle's corners are inclusive).
inline cs::Page SizedPage(int width, int height, const std::string& name = "page") {
  cs::Page page;
  page.name = name;
  page.first_rect = page.page_rect = {0, 0, width - 1, height - 1};
  return page;
}

struct DocumentSpec {
  int doc_type = 3;
  std::string filter = "Test Filter";
  std::vector<cs::Page> pages{SizedPage(100, 80)};
  std::string key = "key";  // the document's key, which markup files are named after
};

// Records what an update handler did to its item.
struct RecordingCmdUI : CCmdUI {
  int enabled = -1, checked = -1;
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetCheck(int check) override { checked = check; }
};

class ViewTest : public ::testing::Test {
 protected:
  static constexpr int kClientWidth = 300, kClientHeight = 200;

  void SetUp() override {
    ASSERT_TRUE(top_.CreateEx(0, nullptr, "view test", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                              nullptr));
    RECT client{};
    top_.GetClientRect(&client);
    view_ = new CPanorelView();
    ASSERT_TRUE(view_->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, kClientWidth, kClientHeight), &top_,
                              1, nullptr));
    view_->SetControlState(&state_);
    lumen::control::DocumentServices services;
    services.page_loaded = [this](CControlState*, CDocumentFile*, CWnd*, int page) { loaded_pages_.push_back(page); };
    lumen::control::SetDocumentServices(std::move(services));
  }
  void TearDown() override {
    // The view deletes itself with its window.
    if (view_ && view_->m_hWnd) view_->DestroyWindow();
    top_.DestroyWindow();
    lumen::control::SetDocumentServices({});
    lumen::control::SetViewServices({});
  }

  // Opens the document from a stream file and binds it to the view.
  CDocumentFile* Bind(const DocumentSpec& spec) {
    cs::Document d;
    d.doc_type = spec.doc_type;
    d.filter_name = spec.filter;
    d.layouts.push_back({"", spec.pages});
    const std::string path = folder_ / ("doc" + std::to_string(documents_.size()) + ".kvc");
    lumen::testing::WriteBytes(path, cs::WriteContentStream(d).bytes);
    auto document = std::make_unique<CDocumentFile>();
    document->SetOwner(&state_);
    EXPECT_EQ(document->OpenContentStream(nullptr, path, nullptr, spec.key), 1);
    EXPECT_EQ(document->SetActiveLayout(0), 1);
    document->LoadPage(0);
    view_->SetDocument(document.get());
    documents_.push_back(std::move(document));
    return documents_.back().get();
  }
  // Paints what is invalid now, as the window would on the next round of its event loop.
  void Paint() { view_->UpdateWindow(); }
  COLORREF Pixel(int x, int y) {
    Paint();
    return driver_.ClientPixel(view_->m_hWnd, x, y);
  }
  void Drag(int x1, int y1, int x2, int y2, Button button = Button::kLeft) {
    driver_.MouseDown(view_->m_hWnd, x1, y1, button);
    driver_.MouseMove(view_->m_hWnd, (x1 + x2) / 2, (y1 + y2) / 2);
    driver_.MouseMove(view_->m_hWnd, x2, y2);
    driver_.MouseUp(view_->m_hWnd, x2, y2, button);
  }
  // A command as a menu sends it, and what the item's update handler does.
  void Command(UINT id) { view_->SendMessage(WM_COMMAND, id, 0); }
  RecordingCmdUI Update(UINT id) {
    RecordingCmdUI cmd;
    cmd.m_nID = id;
    view_->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &cmd, nullptr);
    return cmd;
  }
  void Tick() { view_->SendMessage(WM_TIMER, CPanorelView::kPageLoadTimer, 0); }

  CControlState state_;
  TestDriver driver_;
  CWnd top_;
  CPanorelView* view_ = nullptr;
  std::vector<std::unique_ptr<CDocumentFile>> documents_;
  std::vector<int> loaded_pages_;
  lumen::testing::TempDir folder_;
};

}  // namespace view_test
