// What the kit takes from its filter: the empty stubs where reports and settings keywords go, the
// message catalogue (empty in this system) and the kit root beside the filter module.
#include <cstring>
#include <string>

#include "kernel/module.h"
#include "oxu_kit_private.h"

int32_t oxu_stub_zero(...) { return 0; }

void oxu_stub_void(FILE*, const void*) {}

const char* oxu_message_text(int32_t) {
  static char ring[8][300];
  static int32_t next = 0;
  next = (next + 1) % 8;
  ring[next][0] = '\0';
  return ring[next];
}

void oxu_root_folder(const void*, const void*, const void*, char* path, size_t size) {
  if (path == nullptr || size == 0) return;
  std::string root = lumen::ModuleFolderOf(reinterpret_cast<const void*>(&oxu_root_folder)) + "\\Vezuvov";
  std::strncpy(path, root.c_str(), size - 1);
  path[size - 1] = '\0';
}
