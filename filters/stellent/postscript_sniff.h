// The one look the filter takes at a document itself: whether its first bytes are PostScript, and
// whether a printer-job (PJL) header stands in front of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lumen::stellent {

inline constexpr size_t kSniffBytes = 1024;

struct PostScriptSniff {
  bool postScript = false;  // "%!" and "PS-Adobe" both occur
  bool pjl = false;         // and "%-12345X@" too
  uint32_t offset = 0;      // with PJL: where the first "%!" is
};

// Looks at the bytes given (the caller reads at most kSniffBytes).
PostScriptSniff SniffPostScript(std::string_view head);

}  // namespace lumen::stellent
