#include "control/core/collaboration_protocol.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "control/core/server_protocol.h"

namespace lumen::control {

namespace {

constexpr std::string_view kColonOrComma = ":,";
constexpr std::string_view kComma = ",";
// A reply can announce any count; the tokens there are bound what is read.
constexpr int32_t kMaxListed = 100000;

bool IntToken(const std::string& token, int32_t* value) {
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), *value);
  return error == std::errc() && end == token.data() + token.size();
}

bool RealToken(const std::string& token, double* value) {
  char* end = nullptr;
  *value = std::strtod(token.c_str(), &end);
  return end != token.c_str();
}

std::string Fixed4(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%3.4f", value);
  return text;
}

FormRequest Collaboration(std::string_view command_type) {
  FormRequest form("Collaboration");
  form.Field("CommandType", command_type);
  return form;
}

// The tokens of an accepted reply (first token "OK"), or nothing.
std::vector<std::string> Accepted(std::string_view reply, std::string_view separators) {
  std::vector<std::string> tokens = ReplyTokens(reply, separators);
  if (tokens.empty() || tokens[0] != "OK") tokens.clear();
  return tokens;
}

// Names from tokens[first] on, `count` of them as far as there are; false when the reply ran short.
bool TakeNames(const std::vector<std::string>& tokens, size_t first, int32_t count, std::vector<std::string>* names) {
  for (int32_t i = 0; i < count; ++i) {
    if (first + i >= tokens.size()) return false;
    names->push_back(tokens[first + i]);
  }
  return true;
}

}  // namespace

std::vector<std::string> ReplyTokens(std::string_view reply, std::string_view separators) {
  std::vector<std::string> tokens;
  size_t start = 0;
  for (size_t i = 0; i <= reply.size(); ++i) {
    if (i < reply.size() && separators.find(reply[i]) == std::string_view::npos) continue;
    if (i > start) tokens.emplace_back(reply.substr(start, i - start));
    start = i + 1;
  }
  return tokens;
}

bool IsAcceptedReply(std::string_view reply, std::string_view separators) {
  const std::vector<std::string> tokens = ReplyTokens(reply, separators);
  return !tokens.empty() && tokens[0] == "OK";
}

// --- Requests ---

std::string CreateSessionBody(std::string_view creator, std::string_view name, std::string_view document,
                              std::string_view password) {
  FormRequest form = Collaboration("CreateSession");
  form.UrlEncodedField("Creator", creator).UrlEncodedField("Name", name).UrlEncodedField("Document", document);
  if (!password.empty()) form.UrlEncodedField("Password", password);
  return form.body();
}

std::string ListSessionsBody() { return Collaboration("ListSessions").body(); }

std::string SessionJoinBody(std::string_view name, std::string_view session_id, std::string_view password) {
  FormRequest form = Collaboration("SessionJoin");
  form.UrlEncodedField("Name", name).UrlEncodedField("SessionID", session_id);
  if (!password.empty()) form.UrlEncodedField("Password", password);
  return form.body();
}

std::string SessionLeaveBody(std::string_view name, int32_t user_id, int32_t session_id) {
  FormRequest form = Collaboration("SessionLeave");
  form.UrlEncodedField("Name", name).Number("UserID", user_id).Number("SessionID", session_id);
  return form.body();
}

std::string SetSessionStateBody(int32_t session_id, int32_t user_id, int32_t page, int32_t layout, double left,
                                double top, double zoom) {
  FormRequest form = Collaboration("SetSessionState");
  form.Number("SessionID", session_id).Number("UserID", user_id).Number("ActivePage", page);
  form.Number("ActiveLayout", layout).Field("ActiveLeft", Fixed4(left)).Field("ActiveTop", Fixed4(top));
  form.Field("ActiveScale", Fixed4(zoom));
  return form.body();
}

std::string SetSessionMarkupBody(int32_t session_id, std::string_view xml) {
  FormRequest form = Collaboration("SetSessionMarkup");
  form.Number("SessionID", session_id).UrlEncodedField("XML", xml);
  return form.body();
}

std::string SessionQueryBody(std::string_view command_type, int32_t session_id) {
  FormRequest form = Collaboration(command_type);
  form.Number("SessionID", session_id);
  return form.body();
}

// --- Replies ---

bool ReadCreateSessionReply(std::string_view reply, int32_t* session_id, int32_t* user_id) {
  if (reply.find("OK") == std::string_view::npos) return false;
  const std::vector<std::string> t = Accepted(reply, kColonOrComma);
  return t.size() >= 4 && IntToken(t[2], session_id) && IntToken(t[3], user_id);
}

bool ReadSessionList(std::string_view reply, int32_t* count, std::vector<SessionListing>* sessions) {
  *count = 0;
  const std::vector<std::string> t = Accepted(reply, kComma);
  if (t.size() < 2 || !IntToken(t[1], count) || *count < 0) return *count = 0, false;
  for (int32_t i = 0; i < std::min(*count, kMaxListed); ++i) {
    const size_t at = 2 + 5 * static_cast<size_t>(i);
    if (at + 5 > t.size()) break;
    SessionListing s;
    if (!IntToken(t[at], &s.Id)) break;
    UrlDecode(t[at + 1], &s.Document);
    s.Name = t[at + 2];
    IntToken(t[at + 3], &s.Users);
    s.Password = t[at + 4];
    sessions->push_back(std::move(s));
  }
  return true;
}

bool ReadSessionJoinReply(std::string_view reply, int32_t* user_id, std::string* document) {
  const std::vector<std::string> t = Accepted(reply, kComma);
  if (t.size() < 4 || !IntToken(t[2], user_id)) return false;
  document->clear();
  UrlDecode(t[3], document);
  return true;
}

bool ReadSessionUsers(std::string_view reply, std::vector<std::string>* names) {
  if (reply.find("OK") == std::string_view::npos) return false;
  const std::vector<std::string> t = Accepted(reply, kColonOrComma);
  int32_t count = 0;
  if (t.size() < 2 || !IntToken(t[1], &count)) return false;
  return TakeNames(t, 2, std::clamp(count, 0, kMaxListed), names);
}

bool ReadSessionState(std::string_view reply, SessionState* state) {
  if (reply.find("OK") == std::string_view::npos) return false;
  const std::vector<std::string> t = Accepted(reply, kColonOrComma);
  int32_t count = 0;
  if (t.size() < 2 || !IntToken(t[1], &count)) return false;
  count = std::clamp(count, 0, kMaxListed);
  if (!TakeNames(t, 2, count, &state->Participants)) return false;
  const size_t at = 2 + static_cast<size_t>(count) + 1;  // one token of the service's own is passed over
  if (at + 5 > t.size()) return false;
  return IntToken(t[at], &state->Page) && IntToken(t[at + 1], &state->Layout) && RealToken(t[at + 2], &state->Left) &&
         RealToken(t[at + 3], &state->Top) && RealToken(t[at + 4], &state->Zoom);
}

bool ReadSessionMarkup(std::string_view reply, uint32_t* stamp, std::string* xml) {
  if (reply.size() < 10 || reply.substr(0, 2) != "OK") return false;
  const std::string_view digits = reply.substr(2, 8);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *stamp, 16);
  if (error != std::errc() || end == digits.data()) return false;
  xml->clear();
  UrlDecode(reply.substr(10), xml);
  return true;
}

bool IsServerDocumentName(std::string_view name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.find(':') != std::string_view::npos) return false;  // a scheme or a drive
  for (const std::string& part : ReplyTokens(name, "/\\"))
    if (part == "..") return false;
  return true;
}

}  // namespace lumen::control
