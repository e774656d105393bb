// The collaboration requests against the loopback document server, which keeps sessions as the
// service does, and the replies read back by the grammar the control knows.
#include "control/core/collaboration_protocol.h"

#include <gtest/gtest.h>

#include <string>

#include "control/core/server_protocol.h"
#include "net/testing/loopback_server.h"

namespace lumen::control {
namespace {

using lumen::testing::LoopbackServer;

// Gives each test a server and an open session of its own, so sessions made in one test cannot
// show up in another's list.
class CollaborationProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoopbackServer::Options options;
    options.program = LUMEN_DOCUMENT_SERVER;
    // A fatal failure in SetUp keeps the test body from running, so no request is sent without a
    // server.
    ASSERT_TRUE(server_.Start(R"({"routes": []})", options)) << server_.error();
    connection_.IsapiUrl = server_.Url("/scripts/ext.dll");
    // Must follow the assignment of IsapiUrl, because opening gives 0 while the URL is empty.
    ASSERT_EQ(OpenServerSession(connection_), 1);
  }
  std::string Send(const std::string& body) {
    std::string reply;
    SendServerRequest(connection_, connection_.ServerSession, FormRequestObject(connection_), body, &reply);
    return reply;
  }

  // Declared before connection_ and therefore destroyed after it, so the server outlives the
  // client's side.
  LoopbackServer server_;
  ServerConnection connection_;
};

// The steps build on each other: the ids returned by create and join are used in the later
// requests, and the user counts depend on who has joined by then.
TEST_F(CollaborationProtocolTest, ALeaderAndAListenerMeetInASession) {
  // Names travel percent-encoded whole: "%41" stays "%41", not "A".
  const std::string leader = "Zo\xC3\xAB %41 & co";
  int32_t session = 0, leader_id = 0;
  ASSERT_TRUE(ReadCreateSessionReply(Send(CreateSessionBody(leader, "Review 1", "plans/a b.dwg", "Secret")), &session,
                                     &leader_id));
  // Starts at a value no list would give, so a reader that left it alone would fail the check.
  int32_t count = -1;
  std::vector<SessionListing> listed;
  ASSERT_TRUE(ReadSessionList(Send(ListSessionsBody()), &count, &listed));
  ASSERT_EQ(count, 1);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].Id, session);
  EXPECT_EQ(listed[0].Document, "plans/a b.dwg");
  EXPECT_EQ(listed[0].Name, "Review 1");
  EXPECT_EQ(listed[0].Users, 1);
  EXPECT_EQ(listed[0].Password, "Secret") << "the service lists the password, as the real one does";

  int32_t listener_id = 0;
  std::string document;
  const std::string id = std::to_string(session);
  // Differs from the right password only in the case of one letter. The user list read further
  // down also shows that this attempt added nobody.
  EXPECT_FALSE(ReadSessionJoinReply(Send(SessionJoinBody("bert", id, "secret")), &listener_id, &document))
      << "passwords are compared exactly";
  ASSERT_TRUE(ReadSessionJoinReply(Send(SessionJoinBody("bert", id, "Secret")), &listener_id, &document));
  EXPECT_EQ(document, "plans/a b.dwg");
  std::vector<std::string> users;
  ASSERT_TRUE(ReadSessionUsers(Send(SessionQueryBody("ListSessionUsers", session)), &users));
  EXPECT_EQ(users, (std::vector<std::string>{leader, "bert"}));

  // The position and zoom are exact in binary, so the values read back can be compared with
  // EXPECT_EQ without a tolerance.
  Send(SetSessionStateBody(session, leader_id, 1, 0, 10.5, 20.25, 1.5));
  SessionState state;
  ASSERT_TRUE(ReadSessionState(Send(SessionQueryBody("GetSessionState", session)), &state));
  EXPECT_EQ(state.Participants.size(), 2u);
  EXPECT_EQ(state.Page, 1);
  EXPECT_EQ(state.Left, 10.5);
  EXPECT_EQ(state.Top, 20.25);
  EXPECT_EQ(state.Zoom, 1.5);

  // Holds "+", "&", "%", "=" and spaces, the characters form decoding would change or split at if
  // they were sent unescaped.
  const std::string xml = "<KelvantoMarkup a='1 + 2 &amp; 3%'/>";
  uint32_t stamp = 0;
  std::string markup;
  ASSERT_TRUE(ReadSessionMarkup(Send(SessionQueryBody("GetSessionMarkup", session)), &stamp, &markup));
  // The stamp is 0 before markup is set and 1 after the first change, which is how a reader can
  // tell that there is something new.
  EXPECT_EQ(stamp, 0u);
  Send(SetSessionMarkupBody(session, xml));
  ASSERT_TRUE(ReadSessionMarkup(Send(SessionQueryBody("GetSessionMarkup", session)), &stamp, &markup));
  EXPECT_EQ(stamp, 1u);
  EXPECT_EQ(markup, xml);

  Send(SessionLeaveBody("bert", listener_id, session));
  // Cleared so the count below rests on the new reply alone, whether the reader appends or
  // replaces.
  users.clear();
  ASSERT_TRUE(ReadSessionUsers(Send(SessionQueryBody("ListSessionUsers", session)), &users));
  EXPECT_EQ(users.size(), 1u);
}

// Feeds fixed replies to the readers without a server, including cut and refused ones that a
// healthy service would not send.
TEST(CollaborationReplies, AreReadByTheirGrammar) {
  int32_t user = 0;
  std::string document;
  // The fields are the verdict, 5, the user id 12 and the document name, whose "%2F" and "+"
  // decode to a slash and a space.
  ASSERT_TRUE(ReadSessionJoinReply("OK,5,12,plans%2Fa+b.dwg", &user, &document));
  EXPECT_EQ(user, 12);
  EXPECT_EQ(document, "plans/a b.dwg");
  EXPECT_FALSE(ReadSessionJoinReply("ERROR,5,12,x", &user, &document));
  EXPECT_FALSE(ReadSessionJoinReply("OK,5", &user, &document));

  SessionState state;
  // The 2 says how many names follow; the last three fields are left, top and zoom.
  ASSERT_TRUE(ReadSessionState("OK:2:anna:bert:x:0:0:10.5:20.25:1.5", &state));
  EXPECT_EQ(state.Participants, (std::vector<std::string>{"anna", "bert"}));
  EXPECT_EQ(state.Zoom, 1.5);
  // A fresh object, so the two names found in it can only come from the reply that promises three.
  SessionState short_state;
  EXPECT_FALSE(ReadSessionState("OK:3:anna:bert", &short_state));
  EXPECT_EQ(short_state.Participants.size(), 2u) << "the names read so far stay";

  int32_t count = 0;
  std::vector<SessionListing> listed;
  // The count stays at the announced 2 although only session 7 has all five of its fields; session
  // 8 stops after its document name.
  ASSERT_TRUE(ReadSessionList("OK,2,7,a.dwg,One,3,*,8,b.dwg", &count, &listed));
  EXPECT_EQ(count, 2);
  ASSERT_EQ(listed.size(), 1u) << "the second session is cut short";
  EXPECT_EQ(listed[0].Password, "*");
  // An empty reply, as a failed request leaves it, must also reset the count left at 2 by the
  // previous read.
  EXPECT_FALSE(ReadSessionList("", &count, &listed));
  EXPECT_EQ(count, 0);

  uint32_t stamp = 0;
  std::string xml;
  EXPECT_FALSE(ReadSessionMarkup("OK0000000", &stamp, &xml)) << "shorter than ten characters";
  // After "OK" come eight hex digits, 0000001f for 31, and then the encoded markup. The reply
  // refused above has only seven digits.
  ASSERT_TRUE(ReadSessionMarkup("OK0000001f%3Cx%2F%3E", &stamp, &xml));
  EXPECT_EQ(stamp, 0x1Fu);
  EXPECT_EQ(xml, "<x/>");
  int32_t session = 0;
  // The session id is the third field and the user id the fourth.
  ASSERT_TRUE(ReadCreateSessionReply("OK:0:5:9", &session, &user));
  EXPECT_EQ(session, 5);
  EXPECT_EQ(user, 9);
  EXPECT_FALSE(ReadCreateSessionReply("NO:0:5:9", &session, &user));
}

// Relative names with folders and spaces pass; rooted, share, drive and URL forms, a path that
// climbs with ".." and the empty name do not.
TEST(CollaborationReplies, OnlyServerDocumentNamesAreOpened) {
  struct Case {
    const char* name;
    bool allowed;
  } cases[] = {
      {"plans/a b.dwg", true}, {"a.dwg", true},         {"/etc/passwd", false},  {"\\\\host\\share\\a.dwg", false},
      {"C:\\a.dwg", false},    {"file:///a.dwg", false}, {"http://x/a.dwg", false}, {"plans/../../a.dwg", false},
      {"", false},
  };
  // The name is added to the message because the failing line is the same for every row.
  for (const Case& c : cases) EXPECT_EQ(IsServerDocumentName(c.name), c.allowed) << c.name;
}

}  // namespace
}  // namespace lumen::control
