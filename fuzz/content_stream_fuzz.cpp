// Content streams: the file opened as the control opens a local document, every page of every layout
// loaded and drawn, and its text searched.
#include <cstdint>
#include <string>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/content/tests/block_test_canvas.h"
#include "fuzz/fuzz_support.h"

namespace {
lumen::control::CControlState* g_state = nullptr;
lumen::control::testing::BlockCanvas* g_canvas = nullptr;
lumen::fuzz::ScratchFile* g_file = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumen::fuzz::UseScratchRegistry();
  g_state = new lumen::control::CControlState();
  g_canvas = new lumen::control::testing::BlockCanvas(64, 48);
  g_file = new lumen::fuzz::ScratchFile(".kvc");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CDocumentFile document;
  document.SetOwner(g_state);
  if (!document.OpenContentStream(nullptr, g_file->Write(data, size), nullptr, "key")) return 0;
  for (int layout = 0; layout < document.LayoutCount && layout < 8; ++layout) {
    if (!document.SetActiveLayout(layout)) continue;
    for (int page = 0; page < document.LayoutPageCount && page < 8; ++page) {
      document.LoadPageAndWait(page);
      lumen::fuzz::DrawKeepingState(g_canvas->dc(), [&] {
        document.DrawPage(g_canvas->dc(), RGB(255, 255, 255), 0, 0, 0, 0, 0, 0, 64, 48, 0, 0, 1, 1);
      });
      std::string text;
      document.GetPageText(page, &text);
    }
    int hit = 0, left = 0, top = 0, right = 0, bottom = 0;
    document.FindText("a*", 0, 0, -1, &hit, &left, &top, &right, &bottom);
  }
  return 0;
}
