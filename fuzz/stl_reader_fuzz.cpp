// The STL filter's reader: recognition from the start of the stream, then the whole read.
#include <cstring>

#include "filters/stl/stl_reader.h"
#include "fuzz/fuzz_support.h"

using lumen::ComPtr;

namespace {
class Sink : public lumen::stl::StlSink {
 public:
  HRESULT Triangle(const float[9], const float[3]) override { return S_OK; }
  bool Progress(LONG) override { return false; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ComPtr<IStream> stream = lumen::fuzz::OnGlobalMemory(data, size, CreateStreamOnHGlobal);
  if (!stream) return 0;
  lumen::stl::StlFormat format;
  if (FAILED(lumen::stl::RecogniseStl(stream.get(), &format))) return 0;
  Sink sink;
  lumen::stl::StlReader(stream.get(), format, sink).Read();
  return 0;
}
