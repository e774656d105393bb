// What the kit takes from its filter: the empty stubs where reports and settings keywords go, the
// message catalogue (empty in this system) and its formatter, and the kit root beside the filter
// module.
#include <limits.h>
#include <stdlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/module.h"
#include "oxu_kit_private.h"

int32_t oxu_stub_zero(...) { return 0; }

int32_t oxu_stub_one(...) { return 1; }

void oxu_stub_void(FILE*, const void*) {}

const char* oxu_message_text(int32_t) {
  static char ring[8][300];
  static int32_t next = 0;
  next = (next + 1) % 8;
  oxu_stub_zero(ring[next], 299);  // the catalogue's lookup, which writes nothing
  return ring[next];
}

void oxu_message_format(char* out, size_t size, int32_t number, ...) {
  if (out == nullptr || size == 0) return;
  va_list arguments;
  va_start(arguments, number);
  std::vsnprintf(out, size, oxu_message_text(number), arguments);
  va_end(arguments);
}

std::string oxu_kit_root_in(const std::string& folder) {
  char resolved[PATH_MAX];
  std::string root = folder + "/Vezuvov";
  return realpath(root.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

void oxu_root_folder(const void*, const void*, const void*, char* path, size_t size) {
  if (path == nullptr || size == 0) return;
  std::string root = oxu_kit_root_in(lumen::ModuleFolderOf(reinterpret_cast<const void*>(&oxu_root_folder)));
  if (root.size() >= size) root.clear();  // a folder the buffer cannot hold is no folder
  std::memcpy(path, root.c_str(), root.size() + 1);
}
