/*
 * Sends real HTTP requests to a scripted loopback server and checks both the replies that come
 * back and the requests the server recorded. Tests that need a session call Start first, which
 * launches the server with a JSON script, points the shared connection at its URL and opens the
 * session. Send then posts one command body over that session and returns the reply. The busy
 * query takes a plain URL instead, so its test starts servers of its own and opens no session.
 */
#include "control/core/server_protocol.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <string>

#include "net/testing/loopback_server.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using lumen::testing::LoopbackServer;

// The loopback server with the document server's commands.
LoopbackServer::Options DocumentServer() {
  LoopbackServer::Options options;
  options.program = LUMEN_DOCUMENT_SERVER;
  return options;
}

class ServerProtocolTest : public ::testing::Test {
 protected:
  void Start(const std::string& script) {
    ASSERT_TRUE(server_.Start(script, DocumentServer())) << server_.error();
    // The URL comes from the running server, and the session is opened from the URL, so these
    // steps cannot change places.
    connection_.IsapiUrl = server_.Url("/scripts/ext.dll");
    ASSERT_EQ(OpenServerSession(connection_), 1);
  }
  std::string Send(const std::string& body) {
    // The old text shows whether a failed request really clears the reply. Starting from an empty
    // string, a reply left untouched would look the same as one that was emptied.
    std::string reply = "stale";
    SendServerRequest(connection_, connection_.ServerSession, FormRequestObject(connection_), body, &reply);
    return reply;
  }

  LoopbackServer server_;
  ServerConnection connection_;
};

TEST_F(ServerProtocolTest, SessionSplitsTheServerUrl) {
  ServerConnection none;
  // Without a URL there is nothing to connect to, and the call reports 0.
  EXPECT_EQ(OpenServerSession(none), 0);

  ServerConnection secure;
  // The scheme is matched without regard to case, and with no port in the URL https falls back to
  // 443.
  secure.IsapiUrl = "HTTPS://docs.example.com/scripts/ext.dll";
  ASSERT_EQ(OpenServerSession(secure), 1);
  EXPECT_EQ(secure.ServerName, "docs.example.com");
  EXPECT_EQ(secure.ServerPath, "/scripts/ext.dll");
  EXPECT_EQ(secure.ServerSecure, 1);
  EXPECT_EQ(secure.ServerPort, 443);
  EXPECT_EQ(FormRequestObject(secure), "/scripts/ext.dll?FormRequest");
  HINTERNET first = secure.ServerSession;
  EXPECT_EQ(OpenServerSession(secure), 1);
  EXPECT_EQ(secure.ServerSession, first);  // opened once

  ServerConnection plain;
  plain.IsapiUrl = "http://host:8080/x.dll";
  ASSERT_EQ(OpenServerSession(plain), 1);
  EXPECT_EQ(plain.ServerPort, 8080);
  EXPECT_EQ(plain.ServerSecure, 0);
}

TEST_F(ServerProtocolTest, EachPostVariantSendsItsBodyPathAndHeaders) {
  Start(R"({"routes": [], "document_server": {"version": "Server 4.2"}})");
  // The blank and the ampersand have a meaning in form data, so the name must be encoded for the
  // body to keep its fields apart.
  std::string body = CheckFileBody("a b&c.dwg", true, false);
  EXPECT_EQ(Send(GetVersionBody()), "Server 4.2");

  std::string reply;
  PostFormRequest(connection_, FormRequestObject(connection_), body, &reply);
  // The script knows no files, so the check is answered by a status inside the reply text.
  EXPECT_EQ(reply, "404 not here");

  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  // This variant hands back open handles in place of a reply. The caller reads the data itself and
  // then closes the request before the connection it belongs to.
  OpenServerRequest(connection_, connection_.ServerSession, FormRequestObject(connection_), GetVersionBody(),
                    &connection, &request);
  ASSERT_NE(request, nullptr);
  char buffer[64] = {};
  DWORD read = 0;
  EXPECT_TRUE(InternetReadFile(request, buffer, sizeof buffer, &read));
  EXPECT_EQ(std::string(buffer, read), "Server 4.2");
  InternetCloseHandle(request);
  InternetCloseHandle(connection);

  auto requests = server_.Requests();
  // One request from each of the three variants, in the order they were sent. The indexes below
  // depend on that order.
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/scripts/ext.dll");
    EXPECT_EQ(r.query, "FormRequest");
    EXPECT_EQ(r.version, "HTTP/1.0");
    EXPECT_EQ(r.Header("User-Agent"), "Lumener");
    EXPECT_FALSE(r.HasHeader("Referer"));
  }
  EXPECT_EQ(requests[0].body, GetVersionBody());
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[1].body, body);
  // Only the first variant labels its body as form data. The other two send the same kind of body
  // without that content type.
  EXPECT_NE(requests[1].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[2].body, GetVersionBody());
  EXPECT_NE(requests[2].Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(ServerProtocolTest, RepliesArriveWholeAsBytes) {
  std::string binary = "4f4b0a00ff00";  // "OK\n", a zero byte, 0xFF, a zero byte
  Start(R"({"routes": [
      {"command": "GetCalibrationValues", "body_pattern": {"text": "1:100;", "size": 5000}},
      {"command": "GetVersion", "body_hex": ")" + binary + R"("},
      {"command": "FileListZIP", "status": 500, "body": "OK: an error page"},
      {"command": "FileStream", "cut_after": 10, "body_pattern": {"text": "x", "size": 3000}}]})");
  // The pattern is 6 bytes long, so the loop stops at 5004 and the resize cuts the last repeat
  // short, just as the server does to reach 5000.
  std::string expected;
  while (expected.size() < 5000) expected += "1:100;";
  expected.resize(5000);
  EXPECT_EQ(Send(GetCalibrationValuesBody()), expected);
  // The length is given because the literal holds zero bytes, at which a plain C string would end.
  EXPECT_EQ(Send(GetVersionBody()), std::string("OK\n\0\xFF\0", 6));
  // Error pages and replies cut short are failures, not replies.
  EXPECT_EQ(Send(FileListZipBody("a.zip")), "");
  // The server promises 3000 bytes and drops the connection after 10. The part that did arrive
  // must not be returned.
  EXPECT_EQ(Send(FileStreamBody("a.dwg", false)), "");

  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  OpenServerRequest(connection_, connection_.ServerSession, FormRequestObject(connection_), FileListZipBody("a.zip"),
                    &connection, &request);
  EXPECT_EQ(request, nullptr);
  // The request is refused because of the status 500, but the connection may have been opened by
  // then and is still the caller's to close.
  if (connection != nullptr) InternetCloseHandle(connection);
}

TEST_F(ServerProtocolTest, RequestsTimeOut) {
  Start(R"({"routes": [{"command": "GetVersion", "hang_ms": 5000}]})");
  // The shared connection already has an open session with the default timeouts, so a second one
  // gets its short timeouts before its session is opened.
  ServerConnection quick;
  quick.IsapiUrl = connection_.IsapiUrl;
  quick.Timeouts.receive_ms = 300;
  quick.Timeouts.connect_ms = 300;
  ASSERT_EQ(OpenServerSession(quick), 1);
  auto start = std::chrono::steady_clock::now();
  std::string reply = "stale";
  SendServerRequest(quick, quick.ServerSession, FormRequestObject(quick), GetVersionBody(), &reply);
  EXPECT_EQ(reply, "");
  // The server stays silent for 5000 ms and the client gives up after 300. The limit of 3000
  // leaves room for a slow machine and still fails if the client waits for the server.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
}

TEST_F(ServerProtocolTest, DocumentServerCommandsAnswerFromFixtures) {
  lumen::testing::TempDir dir;
  // The marker is 15 bytes, then come a zero byte and 4 bytes of body. The explicit length of 20
  // carries the content past the zero.
  lumen::testing::WriteText(dir / "plan.kvc", std::string("KVCONTENTSTREAM\0body", 20));
  Start(R"({"routes": [], "document_server": {
      "files": {"Plans/A B.dwg": ")" + (dir / "plan.kvc") + R"("},
      "xrefs": {"upload/A B.dwg": ["ref1.dwg", "ref 2.dwg"]},
      "archives": {"set.zip": {"entries": [["d/e.dwg", 120, 1700000000]],
                               "members": {"d/e.dwg": ")" + (dir / "plan.kvc") + R"("}}},
      "known": {"old.dwg": "upload/old.dwg"},
      "replies": {"Collaboration/ListSessions": "OK\n1;Review;Ann\n"}}})");
  EXPECT_EQ(Send(FileStreamBody("Plans/A B.dwg", false)), std::string("KVCONTENTSTREAM\0body", 20));
  EXPECT_EQ(Send(FileStreamBody("Plans/missing.dwg", false)), "");
  EXPECT_EQ(Send(FileListXrefsBody("upload/A B.dwg")), "OK\nref1.dwg\nref 2.dwg\n");
  // The count follows "OK:" on the first line, and each entry then takes three lines: name, size
  // and time.
  EXPECT_EQ(Send(FileListZipBody("set.zip")), "OK:1\nd/e.dwg\n120\n1700000000\n");
  EXPECT_EQ(Send(FileExtractStreamBody("d/e.dwg", "set.zip")), std::string("KVCONTENTSTREAM\0body", 20));
  EXPECT_EQ(Send(CheckFileBody("old.dwg", true, false)), "200 upload/old.dwg");
  EXPECT_EQ(Send(CollaborationBody("ListSessions", {})), "OK\n1;Review;Ann\n");
}

TEST_F(ServerProtocolTest, UploadedPiecesSurviveTheFormEncoding) {
  Start(R"({"routes": []})");
  std::string reply = Send(CreateUploadFileBody("a+b c.bin"));
  ASSERT_EQ(ReplyStatus(reply), 201) << reply;
  std::string server_name(ReplyStatusValue(reply));
  EXPECT_EQ(server_name, "upload/a+b c.bin");

  // Bytes whose Base64 text is full of "+" and "/"; one piece raw, one compressed by zlib.
  std::string data;
  // The bytes run from 0xF8 to 0xFF, so their top six bits are 62 or 63, which Base64 writes as
  // "+" and "/". A form decoder turns a bare "+" into a blank, so a missing escape would damage
  // the data.
  for (int i = 0; i < 3000; ++i) data.push_back(static_cast<char>(0xFB ^ (i % 7)));
  std::string base64_raw;
  {
    // Python builds the same 3000 bytes and encodes them in lines ending in "\r\n", so line breaks
    // inside the Base64 text are covered as well.
    auto result = lumen::testing::RunCommand({LUMEN_PYTHON3, "-c",
                                              "import base64,sys\n"
                                              "d=bytes((0xFB ^ (i % 7)) for i in range(3000))\n"
                                              "sys.stdout.write(base64.encodebytes(d).decode().replace('\\n','\\r\\n'))"});
    ASSERT_EQ(result.status, 0) << result.err;
    base64_raw = result.out;
  }
  ASSERT_NE(base64_raw.find('+'), std::string::npos);
  // No uncompressed size is given, which marks the piece as raw.
  EXPECT_EQ(Send(AddUploadDataBody(server_name, base64_raw, std::nullopt)), "100");

  // compressBound gives the largest size the result can have. compress then stores the real length
  // in packed_size, and the string is cut to it.
  uLongf packed_size = compressBound(static_cast<uLong>(data.size()));
  std::string packed(packed_size, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                     reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size())),
            Z_OK);
  packed.resize(packed_size);
  lumen::testing::TempDir dir;
  lumen::testing::WriteText(dir / "packed", packed);
  auto encoded = lumen::testing::RunCommand({"base64", "-w", "76", dir / "packed"});
  ASSERT_EQ(encoded.status, 0);
  EXPECT_EQ(Send(AddUploadDataBody(server_name, encoded.out, static_cast<int64_t>(data.size()))), "100");

  // Both pieces decode to the same data and are added to one file, so it holds the data twice. The
  // slash of the server name becomes an underscore in the file name.
  EXPECT_EQ(lumen::testing::ReadText(server_.folder() + "/uploads/upload_a+b c.bin"), data + data);
  EXPECT_EQ(Send(CheckFileBody("a+b c.bin", true, true)), "200 upload/a+b c.bin");
}

TEST_F(ServerProtocolTest, BusyQuery) {
  struct Case {
    const char* reply;
    int busy;
  } cases[] = {{"0", 0}, {"", 0}, {"1", 1}, {"12", 1}, {"no", 0}};
  for (const Case& c : cases) {
    // A new server for each case keeps its record down to the single request checked below.
    LoopbackServer server;
    ASSERT_TRUE(server.Start(std::string(R"({"routes": [{"method": "GET", "query": "IsBusy", "body": ")") + c.reply +
                                 R"("}]})",
                             DocumentServer()))
        << server.error();
    // Both "1" and "12" count as busy, while "0", an empty reply and a word do not.
    EXPECT_EQ(IsServerBusy(server.Url("/scripts/ext.dll")), c.busy) << c.reply;
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/scripts/ext.dll");
    EXPECT_EQ(requests[0].query, "IsBusy");
  }
  // A server that cannot be reached is not busy; an error page says nothing either.
  EXPECT_EQ(IsServerBusy("http://127.0.0.1:1/x.dll"), 0);
  LoopbackServer failing;
  ASSERT_TRUE(failing.Start(R"({"routes": [{"status": 500, "body": "1"}]})", DocumentServer()));
  EXPECT_EQ(IsServerBusy(failing.Url("/x.dll")), 0);
}

}  // namespace
}  // namespace lumen::control
