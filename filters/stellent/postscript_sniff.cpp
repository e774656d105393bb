#include "postscript_sniff.h"

namespace lumen::stellent {

PostScriptSniff SniffPostScript(std::string_view head) {
  PostScriptSniff sniff;
  const size_t start = head.find("%!");
  if (start == std::string_view::npos || head.find("PS-Adobe") == std::string_view::npos) return sniff;
  sniff.postScript = true;
  if (head.find("%-12345X@") != std::string_view::npos) {
    sniff.pjl = true;
    sniff.offset = static_cast<uint32_t>(start);
  }
  return sniff;
}

}  // namespace lumen::stellent
