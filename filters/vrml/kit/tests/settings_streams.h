// What a settings writer writes, as text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string WrittenBy(int32_t (*writer)(FILE*)) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  writer(out);
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}
