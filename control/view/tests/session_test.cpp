// The view in a collaboration session against the loopback document server: the listener follows
// the leader's zoom and position and takes the leader's markup only on a new stamp, the leader's
// poll fills the participants list, and a stopped server is said and the view keeps working.
#include <string>
#include <vector>

#include "control/markup/markup_facade.h"
#include "control/view/session_link.h"
#include "control/view/tests/view_fixture.h"
#include "net/testing/loopback_server.h"

namespace view_test {
namespace {

using lumen::testing::LoopbackServer;

class SessionTest : public ViewTest {
 protected:
  void Serve(const std::string& replies) {
    LoopbackServer::Options options;
    options.program = LUMEN_DOCUMENT_SERVER;
    ASSERT_TRUE(server_.Start(R"({"routes": [], "document_server": {"replies": )" + replies + "}}", options))
        << server_.error();
    state_.IsapiUrl = server_.Url("/scripts/ext.dll");
    state_.SessionID = 7;
    lumen::control::ViewServices services;
    services.clear_participants = [this](CControlState*) { participants_.clear(); };
    services.add_participant = [this](CControlState*, const std::string& name, bool leader) {
      participants_.push_back(name + (leader ? " (leader)" : ""));
    };
    services.warn = [this](CControlState*, const std::string& text) { warnings_.push_back(text); };
    lumen::control::SetViewServices(services);
  }
  // One poll tick, and its answers taken as the window's timer would take them.
  bool Poll() {
    view_->SendMessage(WM_TIMER, CPanorelView::kSessionPollTimer, 0);
    return driver_.WaitFor([&] {
      view_->SendMessage(WM_TIMER, CPanorelView::kSessionAnswerTimer, 0);
      return !view_->Session || !view_->Session->Asking();
    }, 15000);
  }
  int Count(const std::string& type) {
    int count = 0;
    for (const auto& request : server_.Requests())
      count += request.body.find("&CommandType=" + type) != std::string::npos;
    return count;
  }

  LoopbackServer server_;
  std::vector<std::string> participants_, warnings_;
};

TEST_F(SessionTest, AListenerFollowsTheLeadersViewAndTakesNewMarkupOnly) {
  Serve(R"({"Collaboration/GetSessionState": "OK:2:anna:bert:x:0:0:10.5:20.25:1.5",
            "Collaboration/GetSessionMarkup": "OK00000001%3CKelvantoMarkup%3E%3CUsers%3E%3CUser+name%3D%27anna%27%3E%3CEntities%3E%3CEntity%3E%3CType%3E3%3C%2FType%3E%3C%2FEntity%3E%3C%2FEntities%3E%3C%2FUser%3E%3C%2FUsers%3E%3C%2FKelvantoMarkup%3E"})");
  DocumentSpec large;
  large.pages = {SizedPage(1000, 800)};
  Bind(large);
  lumen::control::CMarkupFacade facade(nullptr, nullptr);
  state_.Facade = &facade;
  ASSERT_EQ(facade.CreateMarkupDocument(documents_[0]->DocumentKey), S_OK);
  // Another document's markup is the active one when the leader's markup comes.
  ASSERT_EQ(facade.CreateMarkupDocument("/d/other.dwg"), S_OK);
  view_->SetZoom(1.0);
  view_->EnableSessionPolling(true);
  ASSERT_TRUE(Poll());
  EXPECT_EQ(view_->ZoomFactor, 1.5);
  EXPECT_EQ(view_->Left, 10.5);
  EXPECT_EQ(view_->Top, 20.25);
  EXPECT_EQ(view_->GetScrollPos(SB_HORZ), 15);
  EXPECT_EQ(view_->GetScrollPos(SB_VERT), 30);
  EXPECT_EQ(participants_, (std::vector<std::string>{"anna", "bert"}));
  EXPECT_EQ(view_->MarkupStamp, 1u);
  EXPECT_EQ(Count("GetSessionMarkup"), 1);
  int16_t users = -1;
  ASSERT_EQ(facade.SelectMarkupDocumentByName("/d/other.dwg"), S_OK);
  facade.GetUserCount(&users);
  EXPECT_EQ(users, 0) << "the other document's markup is untouched";
  ASSERT_EQ(facade.SelectMarkupDocumentByName(documents_[0]->DocumentKey), S_OK);
  facade.GetUserCount(&users);
  EXPECT_EQ(users, 1) << "the session's document has the leader's markup";

  // The same reply again changes nothing; the same stamp leaves the markup alone.
  driver_.ProcessEvents(50);
  Paint();
  const int renders = view_->RenderCount;
  ASSERT_TRUE(Poll());
  driver_.ProcessEvents(50);
  Paint();
  EXPECT_EQ(view_->RenderCount, renders);
  EXPECT_EQ(view_->MarkupStamp, 1u);
  EXPECT_TRUE(warnings_.empty());

  view_->EnableSessionPolling(false);
  EXPECT_EQ(view_->SessionActive, 0);
  state_.Facade = nullptr;
}

TEST_F(SessionTest, AStateReplyNotStartingWithOkEndsTheTickAndAStoppedServerIsSaid) {
  Serve(R"({"Collaboration/GetSessionState": "NO:OK:0",
            "Collaboration/GetSessionMarkup": "OK00000002x"})");
  Bind({});
  view_->EnableSessionPolling(true);
  ASSERT_TRUE(Poll());
  EXPECT_EQ(Count("GetSessionState"), 1);
  EXPECT_EQ(Count("GetSessionMarkup"), 0) << "no markup request after a state reply that is not OK";

  server_.Stop();
  ASSERT_TRUE(Poll());
  EXPECT_TRUE(warnings_.empty()) << "one silent poll is no outage yet";
  ASSERT_TRUE(Poll());
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("does not answer"), std::string::npos);
  ASSERT_TRUE(Poll());
  EXPECT_EQ(warnings_.size(), 1u) << "said once per outage";
  // The window still answers: a zoom works as ever.
  view_->OnZoomIn();
  EXPECT_GT(view_->ZoomFactor, 1.0);
}

TEST_F(SessionTest, TheLeadersPollListsTheParticipantsAndItsRenderingsSendItsView) {
  Serve(R"({"Collaboration/ListSessionUsers": "OK:3:anna:bert:carl"})");
  Bind({});
  view_->EnableSessionPolling(true);
  view_->SessionLeader = 1;
  ASSERT_TRUE(Poll());
  EXPECT_EQ(participants_, (std::vector<std::string>{"anna", "bert", "carl"}));
  view_->RedrawAll();
  Paint();
  EXPECT_TRUE(driver_.WaitFor([&] { return Count("SetSessionState") >= 1; }, 10000));
  const auto requests = server_.Requests();
  bool found = false;
  for (const auto& r : requests)
    found |= r.body.find("&CommandType=SetSessionState&SessionID=7&UserID=0&ActivePage=0&ActiveLayout=0") !=
             std::string::npos;
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace view_test
