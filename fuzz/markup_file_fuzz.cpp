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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* facade = new CMarkupFacade(nullptr, nullptr);
  static lumen::fuzz::ScratchFile file(".XCM");
  const std::string& path = file.Write(data, size);
  facade->CreateMarkupDocument("/fuzz/plan.dwg");
  CMarkupManager* document = facade->Context.ActiveManager();
  document->MediaMaxX = document->SizeX = 420.0;
  document->MediaMaxY = document->SizeY = 297.0;
  document->Scale = 0.5;
  document->OrigoX = 3.0;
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
  facade->CloseMarkupDocument("/fuzz/plan.dwg");
  return 0;
}
