// The exchange kit's readers of outside text and bytes: URL resolution against a model's location,
// fixed-width numbers, big-endian values and counted strings, and Japanese line splitting.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "filters/vrml/kit/oxu_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t cut = text.find('\n');
  std::string base = text.substr(0, cut), relative = cut == std::string::npos ? "" : text.substr(cut + 1);
  base = base.c_str();  // up to the first NUL, as the kit receives C strings
  relative = relative.c_str();
  std::free(oxu_url_resolve(base.c_str(), relative.c_str()));
  int32_t value = 0;
  double real = 0;
  oxu_parse_integer(text.data(), static_cast<int32_t>(size), &value);
  oxu_parse_real_counted(text.data(), static_cast<int32_t>(size), &real);
  oxu_text_split_lines([](int32_t, OxuTextLine*, void*) { return 1; }, relative.c_str(), nullptr);
  std::string bytes = text;
  FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
  if (stream == nullptr) return 0;
  char* counted = nullptr;
  while (oxu_read_string(stream, &counted) == 0) {
    std::free(counted);
    counted = nullptr;
  }
  std::fclose(stream);
  return 0;
}
