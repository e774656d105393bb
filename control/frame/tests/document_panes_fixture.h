// The frame of a hosted control with content streams of the test writer on its file tabs, and the
// document panes shown as a user shows them, through the frame's View > Toolbars commands.
#pragma once

#include <string>

#include "control/core/tests/hosted_control.h"
#include "control/frame/main_frame.h"
#include "control/frame/tabbed_view.h"
#include "control/view/panorel_view.h"
#include "ui/image_list.h"

namespace lumen::control {

namespace cs = lumen::testing::content;

class DocumentPanesTest : public hosted::HostedControlTest {
 protected:
  void SetUp() override {
    hosted::HostedControlTest::SetUp();
    if (HasFatalFailure()) return;
    frame_ = control_->Frame();
    ASSERT_NE(frame_, nullptr);
    tabs_ = dynamic_cast<CTabbedView*>(frame_->GetActiveView());
    ASSERT_NE(tabs_, nullptr);
  }

  // The stream in a slot of its own on a tab, its first page complete, made the active document.
  CPanorelView* OpenOnTab(const cs::Document& document, const std::string& name) {
    const std::string path = dir_ / name;
    lumen::testing::WriteBytes(path, cs::WriteContentStream(document).bytes);
    control_->State.LocalMode = 0;
    CDocumentFile* opened = control_->State.AddDocument();
    if (!opened) return nullptr;
    opened->SetOwner(&control_->State);
    if (opened->OpenContentStream(nullptr, path, nullptr, name.c_str()) != 1) return nullptr;
    // As the frame's open leaves it.
    opened->SetActiveLayout(0);
    opened->LoadPageAndWait(0);
    CPanorelView* view = tabs_->AddView(name, 0);
    if (!view) return nullptr;
    view->SetControlState(&control_->State);
    view->SetDocument(opened);
    frame_->ActivateDocument(opened, view);
    return view;
  }

  // Pages of the given size, each named.
  static cs::Document Pages(int count, int width, int height) {
    cs::Document document;
    document.layouts.push_back({"Model", {}});
    for (int i = 0; i < count; ++i) {
      cs::Page page;
      page.page_rect = {0, 0, width - 1, height - 1};
      page.first_rect = page.page_rect;
      page.name = "Sheet " + std::to_string(i + 1);
      document.layouts[0].pages.push_back(page);
    }
    return document;
  }

  void ShowPane(UINT id) { frame_->SendMessage(WM_COMMAND, id, 0); }

  // The picture the list shows for image `index` of the list.
  static QImage Picture(const CImageList& list, int index) {
    QImage picture;
    lumen::ui::detail::ImageListPicture(list.GetSafeHandle(), index, &picture);
    return picture;
  }

  CMainFrame* frame_ = nullptr;
  CTabbedView* tabs_ = nullptr;
};

}  // namespace lumen::control
