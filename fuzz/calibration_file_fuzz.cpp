// The calibration file's content, added to a scale table.
#include <cstdint>
#include <string>

#include "control/core/scale_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumen::control::CScaleTable table;
  table.AddCalibrationText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (size_t i = 0; i < table.GetSize(); ++i) (void)table.GetAt(i).Factor;
  table.ContainsName("1:100");
  return 0;
}
