// Content streams from the document server of control/core/testing: whole streams ("FileStream"),
// page replies requested one by one ("FileStreamPage") while the state's PageStreaming is set,
// archive members ("FileExtractStream"), replies of unknown length read in pieces, damaged replies,
// and the upload by HTTP PUT.
#include <gmock/gmock.h>

#include "control/content/tests/allocation_watch.h"
#include "control/content/tests/hostile_stream_fixture.h"
#include "control/content/vector_block.h"
#include "control/core/server_protocol.h"
#include "net/testing/loopback_server.h"

namespace content_test {
namespace {

using lumen::control::ServerConnection;
using lumen::testing::LoopbackServer;
using lumen::testing::RecordedRequest;
using ::testing::HasSubstr;

class StreamServerTest : public ContentStreamTest {
 protected:
  void Start(const std::string& document_server, const std::string& routes = "[]") {
    LoopbackServer::Options options;
    options.program = LUMEN_DOCUMENT_SERVER;
    ASSERT_TRUE(server_.Start(R"({"routes": )" + routes + R"(, "document_server": )" + document_server + "}", options))
        << server_.error();
    connection_.IsapiUrl = server_.Url("/scripts/ext.dll");
    ASSERT_EQ(lumen::control::OpenServerSession(connection_), 1);
    state_.ServerName = connection_.ServerName;
    state_.ServerPort = connection_.ServerPort;
    state_.ServerSecure = connection_.ServerSecure;
  }
  std::string Fixture(const std::vector<uint8_t>& bytes) {
    std::string path = folder_ / ("fixture" + std::to_string(fixtures_++) + ".kvc");
    lumen::testing::WriteBytes(path, bytes);
    return path;
  }
  // Opens the document the server knows by `name` with the given command body.
  std::unique_ptr<CDocumentFile> OpenFromServer(const std::string& name, const std::string& body, int* opened) {
    auto doc = NewDocument();
    doc->ServerFileName = name;
    *opened = doc->OpenContentStream(connection_.ServerSession, lumen::control::FormRequestObject(connection_),
                                     body.c_str(), name);
    return doc;
  }
  std::vector<std::string> FormBodies() const {
    std::vector<std::string> bodies;
    for (const RecordedRequest& r : server_.Requests())
      if (r.method == "POST") bodies.push_back(r.body);
    return bodies;
  }

  LoopbackServer server_;
  ServerConnection connection_;
  int fixtures_ = 0;
};

TEST_F(StreamServerTest, WholeStreamFromFileStreamLoadsEveryPage) {
  lumen::testing::TempDir dir;
  const cs::Document d = EveryPartDocument();
  std::string path = dir / "every.kvc";
  lumen::testing::WriteBytes(path, cs::WriteContentStream(d).bytes);
  Start(R"({"files": {"Plans/Every part.dwg": ")" + path + R"("}})");
  int opened = 0;
  auto doc = OpenFromServer("Plans/Every part.dwg", lumen::control::FileStreamBody("Plans/Every part.dwg", false), &opened);
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(doc->FormatName, "Every part");
  EXPECT_EQ(doc->Path, "/scripts/ext.dll?FormRequest");
  EXPECT_TRUE(doc->ByteStream.IsUrl());
  EXPECT_TRUE(doc->ByteStream.IsPosted());
  ASSERT_EQ(doc->SetActiveLayout(0), 1);
  EXPECT_EQ(doc->LoadPageAndWait(0), 0);
  EXPECT_EQ(doc->GetBlockCount(), 6);
  EXPECT_EQ(doc->LoadPageAndWait(1), 0);
  ASSERT_EQ(doc->SetActiveLayout(1), 1);
  EXPECT_EQ(doc->LoadPageAndWait(0), 0);
  EXPECT_EQ(doc->PageName, "third");
  // One request: the pages are read from positions in the one reply.
  ASSERT_EQ(FormBodies().size(), 1u);
  EXPECT_THAT(FormBodies()[0], HasSubstr("&Command=FileStream&FileName=Plans/Every%20part.dwg"));

  int missing = -1;
  OpenFromServer("Plans/missing.dwg", lumen::control::FileStreamBody("Plans/missing.dwg", false), &missing);
  EXPECT_EQ(missing, 0);  // the server answers 404
}

TEST_F(StreamServerTest, PageStreamingRequestsEachPageAndReadsOnWhereAPageWasLeft) {
  cs::Page big = VectorPage("big");
  for (int i = 0; i < 8; ++i) big.records.push_back(cs::Data(16, Pattern(6000, uint8_t(i))));
  cs::Document d = OneLayout({big, VectorPage("second")}, "Sheets");
  d.layouts.push_back({"Details", {VectorPage("detail")}});
  const std::string name = "Docs/A&B.dwg";
  Start(R"({"pages": {"Docs/A&B.dwg": {"0/0": ")" + Fixture(cs::WriteContentPage(d, 0, 0).bytes) + R"(", "0/1": ")" +
        Fixture(cs::WriteContentPage(d, 0, 1).bytes) + R"(", "1/0": ")" + Fixture(cs::WriteContentPage(d, 1, 0).bytes) +
        R"("}}})");
  state_.PageStreaming = 1;
  int opened = 0;
  auto doc = OpenFromServer(name, lumen::control::FileStreamPageBody(0, 0, name, false), &opened);
  ASSERT_EQ(opened, 1);
  ASSERT_EQ(doc->SetActiveLayout(0), 1);
  EXPECT_EQ(doc->PageName, "big");
  EXPECT_EQ(FormBodies().size(), 1u);  // page 0 of layout 0 came with the open
  EXPECT_EQ(doc->ContinueLoading(), 0);

  ASSERT_EQ(doc->LoadPage(1), 1);
  EXPECT_EQ(doc->PageName, "second");
  EXPECT_EQ(doc->ContinueLoading(), 1);
  ASSERT_EQ(doc->SetActiveLayout(1), 1);
  EXPECT_EQ(doc->PageName, "detail");
  ASSERT_EQ(doc->SetActiveLayout(0), 1);
  EXPECT_EQ(doc->CurrentPage, 1);
  ASSERT_EQ(doc->LoadPage(0), 1);
  EXPECT_EQ(doc->LoadPageAndWait(0), 0);
  const auto& vector = static_cast<const lumen::control::CVectorBlock&>(*doc->ContentPage(0, 0)->Blocks[0].second);
  ASSERT_EQ(vector.Chunks().size(), 9u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(vector.Chunks()[size_t(i) + 1], Pattern(6000, uint8_t(i)));

  const std::vector<std::string> bodies = FormBodies();
  ASSERT_EQ(bodies.size(), 4u);
  EXPECT_EQ(bodies[1], "MfcISAPICommand=FormRequest&Command=FileStreamPage&Layout=0&Page=1&FileName=Docs/A%26B.dwg");
  EXPECT_THAT(bodies[2], HasSubstr("&Layout=1&Page=0&"));
  EXPECT_THAT(bodies[3], HasSubstr("&Layout=0&Page=0&"));  // page 0 again, to read on from where it was left
}

TEST_F(StreamServerTest, ExtractedMemberIsAWholeStreamEvenWhilePagesStream) {
  const cs::Document d = OneLayout({VectorPage("member page 1"), VectorPage("member page 2")});
  Start(R"({"archives": {"set.zip": {"entries": [["d/e.dwg", 120, 1700000000]],
                                      "members": {"d/e.dwg": ")" + Fixture(cs::WriteContentStream(d).bytes) + R"("}}}})");
  state_.PageStreaming = 1;
  int opened = 0;
  auto doc = OpenFromServer("d/e.dwg", lumen::control::FileExtractStreamBody("d/e.dwg", "set.zip"), &opened);
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(doc->ExtractedStream, 1);
  ASSERT_EQ(doc->SetActiveLayout(0), 1);
  EXPECT_EQ(doc->LoadPageAndWait(1), 0);
  EXPECT_EQ(doc->PageName, "member page 2");
  EXPECT_EQ(FormBodies().size(), 1u);
}

TEST_F(StreamServerTest, RepliesOfUnknownLengthAreReadInPieces) {
  const cs::Written written = cs::WriteContentStream(EveryPartDocument());
  // Every damaged copy is served chunked, so that the reader never knows how much is to come.
  std::string routes = R"([{"method": "GET", "path": "/whole.kvc", "chunked": true, "chunk_size": 333, "body_file": ")" +
                       Fixture(written.bytes) + R"("})";
  for (size_t i = 0; i < written.length_fields.size(); ++i) {
    std::vector<uint8_t> bytes = written.bytes;
    cs::Patch32(bytes, written.length_fields[i], 0xFFFFFFFFu);
    routes += R"(, {"method": "GET", "path": "/damaged)" + std::to_string(i) +
              R"(.kvc", "chunked": true, "chunk_size": 4096, "body_file": ")" + Fixture(bytes) + R"("})";
  }
  Start("{}", routes + "]");

  auto whole = NewDocument();
  EXPECT_EQ(OpenAndReadEverything(*whole, connection_.ServerSession, server_.Url("/whole.kvc")), 1);
  EXPECT_EQ(whole->ByteStream.Remaining(), -1);
  for (size_t i = 0; i < written.length_fields.size(); ++i) {
    auto doc = NewDocument();
    StartWatching();
    EXPECT_EQ(OpenAndReadEverything(*doc, connection_.ServerSession, server_.Url("/damaged" + std::to_string(i) + ".kvc")), 0)
        << "field at " << written.length_fields[i];
    EXPECT_LT(StopWatching(), size_t(16) << 20) << "field at " << written.length_fields[i];
  }
}

TEST_F(StreamServerTest, ReplyCutShortFailsThePageInsteadOfWaiting) {
  cs::Page page = VectorPage("p");
  for (int i = 0; i < 6; ++i) page.records.push_back(cs::Data(16, Pattern(5000)));
  const std::vector<uint8_t> bytes = cs::WriteContentStream(OneLayout({page})).bytes;
  Start("{}", R"([{"method": "GET", "path": "/cut.kvc", "cut_after": )" + std::to_string(bytes.size() - 3000) +
                  R"(, "body_file": ")" + Fixture(bytes) + R"("}])");
  auto doc = NewDocument();
  ASSERT_EQ(doc->OpenContentStream(connection_.ServerSession, server_.Url("/cut.kvc"), nullptr, "k"), 1);
  ASSERT_EQ(doc->SetActiveLayout(0), 1);
  EXPECT_EQ(doc->LoadPageAndWait(0), -1);
  EXPECT_EQ(doc->IsPageLoaded(0), -1);
}

TEST_F(StreamServerTest, PutFileToUrlSendsTheFileInWholeBlocks) {
  Start("{}", R"([{"method": "PUT", "path": "/up/a.bin", "status": 201},
                  {"method": "PUT", "path": "*", "status": 500}])");
  std::vector<uint8_t> data = Pattern(2048, 3);
  std::string path = WriteFile(data);
  EXPECT_EQ(lumen::control::PutFileToUrl(&state_, server_.Url("/up/a.bin"), path), 1);
  EXPECT_EQ(lumen::control::PutFileToUrl(&state_, server_.Url("/up/refused.bin"), path), 0);
  EXPECT_EQ(lumen::control::PutFileToUrl(&state_, server_.Url("/up/a.bin"), folder_ / "missing.bin"), 0);
  // Credentials are not sent over a plain connection.
  std::string with_user = "http://anna:secret@127.0.0.1:" + std::to_string(server_.port()) + "/up/a.bin";
  EXPECT_EQ(lumen::control::PutFileToUrl(&state_, with_user, path), 0);

  std::vector<RecordedRequest> puts;
  for (const RecordedRequest& r : server_.Requests())
    if (r.method == "PUT") puts.push_back(r);
  ASSERT_EQ(puts.size(), 2u);
  EXPECT_EQ(puts[0].path, "/up/a.bin");
  EXPECT_EQ(puts[0].Header("User-Agent"), "KvPublish");
  EXPECT_EQ(puts[0].body, std::string(data.begin(), data.end()));
}

}  // namespace
}  // namespace content_test
