#include "com/task_memory.h"

#include <algorithm>
#include <cstdlib>

LPVOID CoTaskMemAlloc(SIZE_T size) { return std::malloc(size ? size : 1); }

LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size) { return std::realloc(block, size ? size : 1); }

void CoTaskMemFree(LPVOID block) { std::free(block); }

namespace lumen {

LPOLESTR TaskMemCopy(std::u16string_view text) {
  if (text.size() >= SIZE_MAX / sizeof(OLECHAR)) return nullptr;
  auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
  if (!out) return nullptr;
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
  return out;
}

}  // namespace lumen
