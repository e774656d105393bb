// The export-format list a server answers "ListExportFormats" with.
#include <string_view>

#include "control/output/document_export.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto formats = lumen::control::ParseExportFormats(std::string_view(reinterpret_cast<const char*>(data), size));
  if (formats && formats->size() > 1000) std::abort();  // the bound of a count read
  return 0;
}
