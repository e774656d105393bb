// A binary markup file as the markup documents read it: loaded into a markup document of another
// scale (so that every element is fitted) and imported into a user set, whole, elements included.
#include <cstdint>
#include <memory>

#include "control/markup/markup_context.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_file_io.h"
#include "control/markup/markup_file_transport.h"
#include "control/markup/markup_manager.h"
#include "fuzz/fuzz_support.h"

using namespace lumen::control;

namespace {

// One markup document for every input: making one (with its screen-sized background) is slow.
CMarkupManager* Document(CMarkupFacade* facade) {
  static CMarkupManager* document = [facade] {
    facade->CreateMarkupDocument("/fuzz/plan.dwg");
    CMarkupManager* made = facade->Context.ActiveManager();
    made->MediaMaxX = made->SizeX = 420.0;
    made->MediaMaxY = made->SizeY = 297.0;
    made->Scale = 0.5;
    made->OrigoX = 3.0;
    return made;
  }();
  while (document->UserCount > 0) document->RemoveUser(document->UserCount - 1);
  return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* facade = new CMarkupFacade(nullptr, nullptr);
  static lumen::fuzz::ScratchFile file(".XCM");
  const std::string& path = file.Write(data, size);
  CMarkupManager* document = Document(facade);
  document->FilterName = size > 0 && (data[0] & 1) ? "KvFilterCadkey" : "KvFilterDWF";
  {
    CMarkupFileTransport stream(&facade->Context);
    if (stream.OpenRead(path)) {
      ReadMarkupFile(*document, path, stream);
      stream.Close(0);
    }
  }
  facade->Context.LastError = kMarkupNoError;
  if (CMarkupUserSet* set = document->AddUser("fuzz")) ImportMarkupFile(*set, path);
  Document(facade);
  return 0;
}
