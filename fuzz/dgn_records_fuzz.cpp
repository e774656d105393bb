// The DGN toolkit's record readers: the first byte chooses the road (bit 0: records without the
// GRAPHICS flag are 3D; bit 1: V7 records; bit 2: the rest is an element stream of a header and
// zlib data), the rest are records back to back. Every element made is dumped and written back.
#include <cstdint>
#include <cstring>

#include "core/dgn_element_stream.h"
#include "core/dgn_file.h"
#include "core/dgn_stream.h"
#include "core/dgn_zstream.h"
#include "kernel/little_endian.h"

namespace {

void Exercise(dgn::DgnElement* element) {
  if (!element) return;
  element->Dump([](const char*) {});
  dgn::DgnByteBuffer out(256);
  dgn::DgnRecordWriter writer(out);
  element->WriteV8(writer);
  element->Prepare();
}

void ReadRecords(dgn::DgnFile& file, const uint8_t* data, size_t size, bool is_3d, bool v7) {
  size_t at = 0;
  while (at + 4 <= size) {
    const uint8_t* record = data + at;
    const uint32_t available = static_cast<uint32_t>(size - at);
    const uint64_t length = v7 ? uint64_t(lumen::little_endian::U16(record + 2)) * 2 + 4
                               : (available >= 12 ? uint64_t(lumen::little_endian::U32(record + 8)) * 2 + 4 : 4);
    Exercise(v7 ? file.NewElementV7(record, available) : file.NewElement(record, available, is_3d));
    at += static_cast<size_t>(length < available ? length : available);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  dgn::DgnFile file;
  file.SetV8(!(mode & 2));
  if (mode & 4) {
    dgn::DgnMemoryStream stream(const_cast<uint8_t*>(data + 1), static_cast<uint32_t>(size - 1), false);
    dgn::DgnZStream zstream(4096, 8192);
    dgn::dgn_read_element_stream(zstream, stream, [&](const uint8_t* record, uint32_t length) {
      Exercise(file.NewElement(record, length, mode & 1));
    });
    return 0;
  }
  ReadRecords(file, data + 1, size - 1, mode & 1, mode & 2);
  return 0;
}
