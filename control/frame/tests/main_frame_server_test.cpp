// The frame's upload over the state's own server session: the identity name of a file on disc,
// the upload itself, a cached file skipping it, and the status text of a refused upload.
#include <gtest/gtest.h>

#include <string>

#include "control/core/control_state.h"
#include "control/frame/main_frame.h"
#include "control/frame/zip_archive_dlg.h"
#include "net/testing/loopback_server.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using lumen::testing::LoopbackServer;

class MainFrameServerTest : public ::testing::Test {
 protected:
  void Start(const std::string& document_server) {
    LoopbackServer::Options options;
    options.program = LUMEN_DOCUMENT_SERVER;
    ASSERT_TRUE(server_.Start(R"({"routes": [], "document_server": )" + document_server + "}", options))
        << server_.error();
    state_.IsapiUrl = server_.Url("/scripts/ext.dll");
    frame_.State = &state_;
  }
  int Count(const char* command) {
    int count = 0;
    for (const auto& request : server_.Requests())
      count += request.body.find(std::string("&Command=") + command) != std::string::npos;
    return count;
  }

  lumen::testing::TempDir dir_;
  LoopbackServer server_;
  CControlState state_;
  CMainFrame frame_;
};

TEST_F(MainFrameServerTest, UploadsUnderTheIdentityNameAndKeepsTheSession) {
  Start(R"({"known": {"cached-1-2-3.dwg": "cache/x.dwg"}})");
  const std::string path = dir_ / "Plan.A.dwg";
  const std::string data(20000, 'p');
  lumen::testing::WriteText(path, data);
  std::string name;
  ASSERT_EQ(frame_.MakeUploadName(path, &name), 1);
  EXPECT_EQ(name.rfind("plan-4E20-", 0), std::string::npos);  // lower case throughout
  EXPECT_EQ(name.rfind("plan-4e20-", 0), 0u) << name;

  std::string server_name;
  ASSERT_EQ(frame_.UploadFile(path, name, &server_name, 1, 0), 1);
  EXPECT_EQ(lumen::testing::ReadText(server_.folder() + "/uploads/" + "upload_" + name), data);
  EXPECT_EQ(Count("AddUploadData"), 2);
  // The session is still the state's and still works.
  ASSERT_NE(state_.ServerSession, nullptr);
  EXPECT_EQ(frame_.UploadFile(path, "cached-1-2-3.dwg", &server_name, 1, 0), 1);
  EXPECT_EQ(server_name, "cache/x.dwg");
  EXPECT_EQ(Count("CreateUploadFile"), 1);
  EXPECT_EQ(frame_.CheckServerFile("cached-1-2-3.dwg", &server_name), 1);

  // The test server refuses an upload without a name.
  frame_.StatusText.clear();
  EXPECT_EQ(frame_.UploadFile(path, "", &server_name, 0, 1), 0);
  EXPECT_FALSE(frame_.StatusText.empty());
}

TEST(ServerZipListing, ReadsEntriesWithinTheReply) {
  std::vector<ZipEntryInfo> entries;
  const std::string long_name(300, 'n');
  ASSERT_TRUE(CMainFrame::ParseServerZipListing(
      "OK:3\nplans/a.dwg\n4660\n1700000000\n" + long_name + "\n99999999999\n-5\n", &entries));
  // The third entry the count promises is not in the reply.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_STREQ(entries[0].Name, "plans/a.dwg");
  EXPECT_EQ(entries[0].Size, 4660);
  EXPECT_EQ(entries[0].Time, 1700000000);
  EXPECT_EQ(std::string(entries[1].Name), long_name.substr(0, 255));
  EXPECT_EQ(entries[1].Size, INT32_MAX);
  EXPECT_EQ(entries[1].Time, -5);

  const std::pair<const char*, bool> cases[] = {
      {"OK\na\n1\n2\n", true},      // no count: no entries
      {"OK:-4\na\n1\n2\n", true},   // a negative count: none either
      {"ERROR: no such archive\n", false},
      {"", false},
      {"\nOK:1\na\n1\n2\n", false},  // "OK" must be on the first line
  };
  for (const auto& [reply, accepted] : cases) {
    EXPECT_EQ(CMainFrame::ParseServerZipListing(reply, &entries), accepted) << reply;
    EXPECT_TRUE(entries.empty()) << reply;
  }
}

}  // namespace
}  // namespace lumen::control
