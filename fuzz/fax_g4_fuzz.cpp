// The Group 4 decoder: the first eight bytes give width and row count (bounded, as the raster block
// bounds them), the rest is the coded data; both deliveries are decoded.
#include <cstring>

#include "control/content/fax_g4_decoder.h"

namespace {

class Decoder : public lumen::control::CFaxG4Decoder {
 public:
  Decoder(const uint8_t* data, size_t size) : data_(data), size_(size) {}

 protected:
  int32_t ReadSource(uint8_t* buffer, int32_t capacity) override {
    const size_t count = std::min(size_ - position_, size_t(capacity));
    std::memcpy(buffer, data_ + position_, count);
    position_ += count;
    return static_cast<int32_t>(count);
  }
  bool PutRow(const uint8_t*, int32_t) override { return true; }
  bool PutChanges(const int32_t*, int32_t) override { return true; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int32_t width = (data[0] | data[1] << 8) % 5000 + 1;
  const int32_t rows = (data[2] | data[3] << 8) % 3000 + 1;
  for (auto delivery : {lumen::control::CFaxG4Decoder::Delivery::PackedRows,
                        lumen::control::CFaxG4Decoder::Delivery::Changes}) {
    Decoder decoder(data + 4, size - 4);
    try {
      decoder.Decode(width, rows, delivery);
    } catch (const lumen::control::CFaxG4DecodeError&) {
    }
  }
  return 0;
}
