// The translation file's content, loaded into a table and looked up.
#include <cstdint>
#include <string>

#include "control/core/translation_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumen::control::CTranslationTable table;
  table.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string text;
  table.GetText(1, 1, &text);
  table.GetText(39, 20, &text);
  return 0;
}
