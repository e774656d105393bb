// The collaboration service's replies: the first byte picks the command whose reply the rest is.
#include <string>
#include <vector>

#include "control/core/collaboration_protocol.h"

using namespace lumen::control;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view reply(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 7) {
    case 0: {
      int32_t session = 0, user = 0;
      ReadCreateSessionReply(reply, &session, &user);
      break;
    }
    case 1: {
      int32_t count = 0;
      std::vector<SessionListing> sessions;
      ReadSessionList(reply, &count, &sessions);
      break;
    }
    case 2: {
      int32_t user = 0;
      std::string document;
      if (ReadSessionJoinReply(reply, &user, &document)) IsServerDocumentName(document);
      break;
    }
    case 3: {
      std::vector<std::string> names;
      ReadSessionUsers(reply, &names);
      break;
    }
    case 4: {
      SessionState state;
      ReadSessionState(reply, &state);
      break;
    }
    case 5: {
      uint32_t stamp = 0;
      std::string xml;
      ReadSessionMarkup(reply, &stamp, &xml);
      break;
    }
    default:
      IsServerDocumentName(reply);
      break;
  }
  return 0;
}
