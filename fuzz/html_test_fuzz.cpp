// The HTML filter's test of the start of a stream.
#include <cstring>

#include "filters/html/html_reader.h"
#include "fuzz/fuzz_support.h"

using lumen::ComPtr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ComPtr<IStream> stream = lumen::fuzz::OnGlobalMemory(data, size, CreateStreamOnHGlobal);
  if (!stream) return 0;
  lumen::html::IsHtml(stream.get(), size);
  lumen::html::TagCode(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
