// A cross-section plane file as the section page loads it, and the planes written back and read again.
#include <vector>

#include "control/view/cross_section_sheet.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lumen::fuzz::ScratchFile file(".kvc");
  std::vector<lumen::control::CrossSectionPlane> planes;
  if (!lumen::control::ReadCrossSectionFile(file.Write(data, size), 64, &planes)) return 0;
  if (planes.size() > 64) std::abort();
  std::vector<lumen::control::CrossSectionPlane> again;
  if (lumen::control::WriteCrossSectionFile(file.Write(nullptr, 0), planes))
    lumen::control::ReadCrossSectionFile(file.Write(nullptr, 0), 64, &again);
  return 0;
}
