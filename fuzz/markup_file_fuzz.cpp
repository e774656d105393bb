// A binary markup file as the markup documents read it: the header in either form (as loading and
// as an import take it), then the user blocks as far as they go without element records.
#include <cstdint>
#include <memory>

#include "control/markup/markup_context.h"
#include "control/markup/markup_file_header.h"
#include "control/markup/markup_file_transport.h"
#include "fuzz/fuzz_support.h"

using namespace lumen::control;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* context = new CMarkupContext(nullptr, nullptr);
  static lumen::fuzz::ScratchFile file(".XCM");
  const std::string& path = file.Write(data, size);
  MarkupDocumentGeometry document;
  document.MediaMaxX = 420.0;
  document.MediaMaxY = 297.0;
  for (bool forgive : {true, false}) {
    CMarkupFileTransport stream(context);
    if (!stream.OpenRead(path)) return 0;
    MarkupHeaderOptions options;
    options.forgive_short_comments = forgive;
    MarkupFileHeader header;
    if (ReadMarkupFileHeader(stream, document, &header, options) != MarkupHeaderRead::kRead) continue;
    ApplyLegacyOriginRule(&header, "KvFilterCadkey");
    for (int32_t user = 0; user < header.UserCount && user < 1000; ++user) {
      MarkupUserBlock block;
      if (!ReadMarkupUserBlock(stream, header, &block) || block.ElementCount > 0) break;
    }
    stream.Close(0);
  }
  return 0;
}
