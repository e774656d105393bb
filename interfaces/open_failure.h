// Why the engine could not open a file, in the words the user is shown: from the control's LastError
// (the engine's open code plus 1000), whether the file came from a server, and the filter's own
// reason when it gave one.
#pragma once

#include <cstdint>
#include <string>

namespace lumen {

inline std::string OpenFailureReason(int32_t last_error, bool from_server, const std::string& filter_says) {
  constexpr int32_t kEngineNoFilter = 1002, kEngineHtml = 1006, kEngineUnreadable = 1007;
  if (last_error == kEngineHtml) return "an HTML document, which only a web browser shows";
  if (last_error == kEngineUnreadable) return filter_says.empty() ? "its drawing could not be read" : filter_says;
  if (from_server) return "the server did not deliver it";
  return last_error == kEngineNoFilter ? "not a format this viewer reads" : "it could not be opened";
}

}  // namespace lumen
