// Markup elements as files and XML hand them in, then drawn: the first byte picks a binary markup
// file or markup XML; every element read is drawn on a page of 160 by 120 pixels, as shown and as
// selected, and must leave the page's device context as it found it.
#include <algorithm>
#include <cstdint>
#include <string>

#include "control/content/dib_canvas.h"
#include "control/markup/markup_context.h"
#include "control/markup/markup_entity.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_file_io.h"
#include "control/markup/markup_file_transport.h"
#include "control/markup/markup_manager.h"
#include "control/markup/markup_user_set.h"
#include "fuzz/fuzz_support.h"

using namespace lumen::control;

namespace {

CMarkupFacade* Facade() {
  static auto* facade = [] {
    auto* made = new CMarkupFacade(nullptr, nullptr);
    made->CreateMarkupDocument("/fuzz/plan.dwg");
    CMarkupManager* document = made->Context.ActiveManager();
    document->MediaMaxX = document->SizeX = 160.0;
    document->MediaMaxY = document->SizeY = 120.0;
    return made;
  }();
  return facade;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static lumen::fuzz::ScratchFile file(".XCM");
  static CDibCanvas* page = new CDibCanvas(160, 120, 24);
  CMarkupFacade* facade = Facade();
  CMarkupManager* document = facade->Context.ActiveManager();
  while (document->UserCount > 0) document->RemoveUser(document->UserCount - 1);
  facade->Context.LastError = kMarkupNoError;
  if (data[0] & 1) {
    facade->SetMarkupXml(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  } else {
    const std::string& path = file.Write(data + 1, size - 1);
    CMarkupFileTransport stream(&facade->Context);
    if (stream.OpenRead(path)) {
      ReadMarkupFile(*document, path, stream);
      stream.Close(0);
    }
  }
  int drawn = 0;
  for (int u = 0; u < document->UserCount; ++u) {
    CMarkupUserSet* set = document->Users[static_cast<size_t>(u)];
    if (!set) continue;
    for (int i = 0; i < set->Count && drawn < 200; ++i, ++drawn) {
      CMarkupEntity* element = set->GetElement(i);
      if (!element) continue;
      for (int mode : {1, 2}) lumen::fuzz::DrawKeepingState(page->dc(), [&] { element->Draw(page->dc(), mode); });
    }
  }
  return 0;
}
