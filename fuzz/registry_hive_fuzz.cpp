// The registry's hive text: parsed, written back and parsed again. What the writer makes of a tree
// the parser accepted must parse again to the same text, or a hive would change on every save.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "registry/regedit_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumen::registry;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  KeyTree tree;
  ParseError error;
  if (!ParseRegedit4(text, "HKEY_CURRENT_USER", &tree, &error)) return 0;
  const std::string written = WriteRegedit4(tree, "HKEY_CURRENT_USER");
  KeyTree again;
  if (!ParseRegedit4(written, "HKEY_CURRENT_USER", &again, &error)) std::abort();
  if (WriteRegedit4(again, "HKEY_CURRENT_USER") != written) std::abort();
  return 0;
}
