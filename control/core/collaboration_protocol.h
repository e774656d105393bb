// The collaboration service's side of the server protocol: the request bodies of its nine command
// types and the replies read back. Replies are cut into tokens at the separators a command uses;
// runs of separators count as one, and the first token must be "OK".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumen::control {

struct ServerConnection;

// A session as the service lists it.
struct SessionListing {
  int32_t Id = 0;
  std::string Document;  // the server's document name, decoded
  std::string Name;
  int32_t Users = 0;
  std::string Password;  // what the service lists: "*" (or empty) for none
};

// The leader's view as the service keeps it.
struct SessionState {
  std::vector<std::string> Participants;
  int32_t Page = 0, Layout = 0;
  double Left = 0.0, Top = 0.0, Zoom = 0.0;
};

// The tokens of a reply cut at any of `separators`; no token is empty.
std::vector<std::string> ReplyTokens(std::string_view reply, std::string_view separators);
// Whether the reply's first token (cut at `separators`) is exactly "OK".
bool IsAcceptedReply(std::string_view reply, std::string_view separators);

// --- Requests: the form bodies, free-text values percent-encoded ---
std::string CreateSessionBody(std::string_view creator, std::string_view name, std::string_view document,
                              std::string_view password);
std::string ListSessionsBody();
std::string SessionJoinBody(std::string_view name, std::string_view session_id, std::string_view password);
std::string SessionLeaveBody(std::string_view name, int32_t user_id, int32_t session_id);
std::string SetSessionStateBody(int32_t session_id, int32_t user_id, int32_t page, int32_t layout, double left,
                                double top, double zoom);
std::string SetSessionMarkupBody(int32_t session_id, std::string_view xml);
// "ListSessionUsers", "GetSessionState" or "GetSessionMarkup" of a session.
std::string SessionQueryBody(std::string_view command_type, int32_t session_id);

// --- Replies; false when the reply is not accepted ---
bool ReadCreateSessionReply(std::string_view reply, int32_t* session_id, int32_t* user_id);
// The count (the `CollabSessions` value) and the sessions listed, as far as the reply holds them.
bool ReadSessionList(std::string_view reply, int32_t* count, std::vector<SessionListing>* sessions);
bool ReadSessionJoinReply(std::string_view reply, int32_t* user_id, std::string* document);
bool ReadSessionUsers(std::string_view reply, std::vector<std::string>* names);
// Names read before the reply ran short stay in `state` even when false is returned.
bool ReadSessionState(std::string_view reply, SessionState* state);
// "OK", eight hex digits of the stamp and the markup XML, URL-encoded.
bool ReadSessionMarkup(std::string_view reply, uint32_t* stamp, std::string* xml);

// Whether the document a join reply names is a server document name that may be opened through the
// server: no URL or file scheme, no absolute, UNC or drive path, no step up out of the folder.
bool IsServerDocumentName(std::string_view name);

}  // namespace lumen::control
