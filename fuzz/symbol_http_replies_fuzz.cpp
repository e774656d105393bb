// The replies of a symbol server over HTTP: a loopback server of this process answers each request
// with the next piece of the input (split at "\xff\xfe") as the body of a reply, while the symbol
// source connects, lists, selects and fetches previews and drawings.
#include <string>

#include "control/output/symbol_source.h"
#include "fuzz/loopback_reply_server.h"
#include "kernel/global_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumen::fuzz::LoopbackReplyServer server(lumen::fuzz::Pieces(data, size), true);
  {
    lumen::control::CSymbolSource source;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/symbols/server.dll";
    if (SUCCEEDED(source.ConnectSymbolServer(url))) {
      int count = 0;
      source.GetLibraryCount(&count);
      source.SelectLibrary(1);
      std::string name;
      source.GetLibraryName(&name);
      for (int i = 0; i < 2; ++i) {
        source.SetSymbolIndex(i);
        source.GetSymbolName(&name);
        HGLOBAL preview = nullptr;
        if (SUCCEEDED(source.GetSymbolPreview(&preview))) GlobalFree(preview);
        HENHMETAFILE drawing = nullptr;
        if (SUCCEEDED(source.GetSymbolDrawing(&drawing))) DeleteEnhMetaFile(drawing);
      }
    }
  }
  server.Stop();
  return 0;
}
