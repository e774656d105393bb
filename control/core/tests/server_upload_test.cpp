// Uploads to the test document server (which decodes every piece back to bytes), the identity
// name, and the reference search that only ever looks inside the document's and the search folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "control/core/server_upload.h"
#include "net/testing/loopback_server.h"
#include "kernel/paths.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using lumen::testing::LoopbackServer;

TEST(UploadIdentityName, FollowsTheNameRule) {
  struct Case {
    const char* path;
    DWORD size, high, low;
    const char* name;
  };
  // The name is the lower-cased file name up to its first dot, then size, high and low in
  // hexadecimal, then the extension. So 4660, 1 and 255 give "-1234-1-ff". The extension is taken
  // from the last dot of the whole path, so a dot in a folder name counts too.
  const Case cases[] = {
      {"C:\\Drawings\\Plan.A.dwg", 4660, 1, 255, "plan-1234-1-ff.dwg"},
      {"/home/u/README", 0, 0, 0, "readme-0-0-0"},
      {"C:\\old.set\\plan", 16, 0x1D2C3B4A, 0xFFFFFFFF, "plan-10-1d2c3b4a-ffffffff.set\\plan"},
      {".hidden", 1, 2, 3, ".hidden-1-2-3.hidden"},
  };
  for (const Case& c : cases) EXPECT_EQ(UploadIdentityName(c.path, c.size, c.high, c.low), c.name) << c.path;
}

// Each test has its own folder and server. Start has to run before any upload, since it sets the
// URL and opens the session that the upload functions use.
class ServerUploadTest : public ::testing::Test {
 protected:
  void Start(const std::string& document_server = "{}") {
    LoopbackServer::Options options;
    options.program = LUMEN_DOCUMENT_SERVER;
    // The argument is pasted into the script as JSON. The default of an empty object describes a
    // server that knows no files yet.
    ASSERT_TRUE(server_.Start(R"({"routes": [], "document_server": )" + document_server + "}", options))
        << server_.error();
    connection_.IsapiUrl = server_.Url("/scripts/ext.dll");
    ASSERT_EQ(OpenServerSession(connection_), 1);
  }
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ / name;
    lumen::testing::WriteText(path, bytes);
    return path;
  }
  // Picks the recorded bodies of one command in the order they arrived, so an index into the
  // result is also the number of the piece.
  std::vector<std::string> Bodies(const char* command) {
    std::vector<std::string> bodies;
    for (const auto& request : server_.Requests()) {
      if (request.body.find(std::string("&Command=") + command) != std::string::npos) bodies.push_back(request.body);
    }
    return bodies;
  }

  lumen::testing::TempDir dir_;
  LoopbackServer server_;
  ServerConnection connection_;
};

TEST_F(ServerUploadTest, TwoPiecesArriveWholeOneRawOneCompressed) {
  Start();
  // 16384 random bytes (they do not shrink) and then 16384 bytes that do.
  std::string data;
  // The fixed seed gives the same bytes on each run, so which piece gets compressed does not vary.
  std::mt19937 random(7);
  for (int i = 0; i < 16384; ++i) data.push_back(static_cast<char>(random()));
  for (int i = 0; i < 16384; ++i) data.push_back(static_cast<char>('a' + i % 5));
  const std::string path = WriteFile("plan.dwg", data);
  std::vector<int> percents;
  std::string server_name;
  // The file is 32768 bytes and a piece holds 16384, so the cut falls exactly between the random
  // half and the repeating half.
  EXPECT_EQ(UploadFile(connection_, path, "plan.dwg", &server_name, true, false,
                       [&](int percent) {
                         percents.push_back(percent);
                         return true;
                       }),
            UploadResult::kUploaded);
  EXPECT_EQ(server_name, "upload/plan.dwg");
  EXPECT_EQ(lumen::testing::ReadText(server_.folder() + "/uploads/upload_plan.dwg"), data);
  const auto pieces = Bodies("AddUploadData");
  ASSERT_EQ(pieces.size(), 2u);
  // A piece that compression does not shrink goes out raw and carries no size. The other one
  // states its original 16384 bytes, which tells the server to unpack it.
  EXPECT_EQ(pieces[0].find("UnCompressedSize"), std::string::npos);
  EXPECT_NE(pieces[1].find("&UnCompressedSize=16384"), std::string::npos);
  // Progress is reported once per piece: 16384 of 32768 bytes is 50, then 100.
  EXPECT_EQ(percents, (std::vector<int>{50, 100}));
  ASSERT_EQ(Bodies("CheckFile").size(), 1u);
  EXPECT_NE(Bodies("CheckFile")[0].find("&CheckCache=1&CheckUpload=1"), std::string::npos);
}

TEST_F(ServerUploadTest, EmptyFileCreatesTheUploadAndSendsNoPiece) {
  Start();
  std::string server_name;
  // With no bytes there is nothing to cut into pieces, yet the file must exist on the server, so
  // the create command is still sent and the result is a normal upload.
  EXPECT_EQ(UploadFile(connection_, WriteFile("empty.txt", ""), "empty.txt", &server_name, false, false),
            UploadResult::kUploaded);
  EXPECT_EQ(Bodies("CreateUploadFile").size(), 1u);
  EXPECT_TRUE(Bodies("AddUploadData").empty());
}

TEST_F(ServerUploadTest, CachedFileIsNotSentAgain) {
  Start(R"({"known": {"plan-1234-1-ff.dwg": "cache/plan.dwg"}})");
  std::string server_name;
  // The local file is a single byte, while its upload name speaks of 0x1234. The server matches by
  // name alone, so the content plays no part in the answer.
  EXPECT_EQ(UploadFile(connection_, WriteFile("p.dwg", "x"), "plan-1234-1-ff.dwg", &server_name, true, false),
            UploadResult::kCached);
  // The caller gets the server's own name for the cached file, which differs from the name it
  // asked for.
  EXPECT_EQ(server_name, "cache/plan.dwg");
  EXPECT_TRUE(Bodies("CreateUploadFile").empty());
  std::string checked;
  EXPECT_EQ(CheckServerFile(connection_, "plan-1234-1-ff.dwg", &checked), 1);
  EXPECT_EQ(checked, "cache/plan.dwg");
  EXPECT_EQ(CheckServerFile(connection_, "other.dwg", &checked), 0);
}

TEST_F(ServerUploadTest, AbortedUploadIsAFailureAndStopsSending) {
  Start();
  // Three full pieces, so stopping at the first one leaves two unsent.
  const std::string data(3 * 16384, 'q');
  std::string server_name;
  EXPECT_EQ(UploadFile(connection_, WriteFile("big.bin", data), "big.bin", &server_name, true, true,
                       [](int) { return false; }),
            UploadResult::kAborted);
  EXPECT_FALSE(UploadSucceeded(UploadResult::kAborted));
  EXPECT_TRUE(Bodies("CheckFile").empty());  // skip-check
  // The callback runs after a piece has been sent. Its false therefore comes too late for the
  // first piece and stops the second, leaving 16384 bytes on the server.
  EXPECT_EQ(Bodies("AddUploadData").size(), 1u);
  EXPECT_EQ(lumen::testing::ReadText(server_.folder() + "/uploads/upload_big.bin").size(), 16384u);
  // The server does not offer the half upload as the file.
  std::string cached;
  EXPECT_EQ(CheckServerFile(connection_, "big.bin", &cached), 0);
  // A whole one it does.
  ASSERT_EQ(UploadFile(connection_, WriteFile("small.bin", "abc"), "small.bin", &server_name, true, true),
            UploadResult::kUploaded);
  EXPECT_EQ(CheckServerFile(connection_, "small.bin", &cached), 1);
}

TEST_F(ServerUploadTest, RefusedAndMissingFiles) {
  Start();
  std::string server_name;
  // The test server refuses an empty name.
  EXPECT_EQ(UploadFile(connection_, WriteFile("a", "a"), "", &server_name, false, true), UploadResult::kRefused);
  EXPECT_EQ(UploadFile(connection_, dir_ / "missing", "missing", &server_name, false, true), UploadResult::kFailed);
  std::string name;
  EXPECT_EQ(MakeUploadName(dir_ / "missing", &name), 0);
  ASSERT_EQ(MakeUploadName(WriteFile("Plan.A.dwg", std::string(4660, 'z')), &name), 1);
  // The size of 4660 bytes appears as 1234 in hexadecimal. The two numbers after it are not known
  // beforehand, so only the start and the end of the name are compared.
  EXPECT_EQ(name.rfind("plan-1234-", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".dwg");
  // The name is cut at its first dot, so the ".A" in the middle is gone.
  EXPECT_EQ(name.find(".a"), std::string::npos) << name;
}

TEST(ServerBusy, AnswersOfTheTestServer) {
  const std::pair<const char*, int> cases[] = {{"0", 0}, {"", 0}, {"1", 1}, {"12", 1}};
  for (const auto& [reply, busy] : cases) {
    LoopbackServer server;
    LoopbackServer::Options options;
    options.program = LUMEN_DOCUMENT_SERVER;
    ASSERT_TRUE(server.Start(std::string(R"({"routes": [], "document_server": {"busy": ")") + reply + "\"}}", options))
        << server.error();
    // The answer comes from the document server's own busy setting here, not from a scripted
    // route.
    EXPECT_EQ(IsServerBusy(server.Url("/scripts/ext.dll")), busy) << reply;
  }
}

TEST(FindXrefFile, SearchesOnlyTheDocumentAndSearchFolders) {
  lumen::testing::TempDir dir;
  std::filesystem::create_directories(dir / "doc/sub");
  std::filesystem::create_directories(dir / "lib");
  lumen::testing::WriteText(dir / "doc/sub/a.dwg", "a");
  lumen::testing::WriteText(dir / "doc/b.dwg", "b");
  lumen::testing::WriteText(dir / "lib/c.dwg", "c");
  lumen::testing::WriteText(dir / "outside.dwg", "o");
  const std::string doc = dir / "doc/";
  // The first folder does not exist, and the search has to pass over it and go on to the second.
  const std::string folders = "nowhere;" + (dir / "lib");
  struct Case {
    const char* name;
    std::string found;  // empty: not found
  };
  // The relative path is tried under the document folder first. If that fails, the bare file name
  // is tried, which finds "x/y/b.dwg" as b.dwg, and then the search folders. The file outside does
  // exist, so the names with ".." fail because of their form and not for want of a file.
  const Case cases[] = {
      {"sub/a.dwg", doc + "\\sub/a.dwg"},
      {"x/y/b.dwg", doc + "\\b.dwg"},
      {"c.dwg", dir / "lib" + "\\c.dwg"},
      {"../outside.dwg", ""},
      {"sub/../../outside.dwg", ""},
      {"missing.dwg", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string found;
    EXPECT_EQ(FindXrefFile(folders, doc, c.name, &found), c.found.empty() ? 0 : 1) << c.name;
    if (!c.found.empty()) {
      // Compares the files on disk and not the path text, so mixed or doubled separators make no
      // difference.
      EXPECT_TRUE(std::filesystem::equivalent(lumen::NativePath(found), lumen::NativePath(c.found))) << c.name;
    }
  }
  // Absolute names, drives and URLs are never looked for, even when the file exists.
  std::string found;
  EXPECT_EQ(FindXrefFile(folders, doc, dir / "outside.dwg", &found), 0);
  for (const char* name : {"C:\\outside.dwg", "\\\\server\\share\\x.dwg", "http://x/y.dwg"})
    EXPECT_FALSE(IsSafeReferenceName(name)) << name;
  // Two dots inside a longer name do not lead to the parent folder, so only a whole ".." part
  // counts.
  EXPECT_TRUE(IsSafeReferenceName("sub\\a..b.dwg"));
}

}  // namespace
}  // namespace lumen::control
