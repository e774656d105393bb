#include "control/output/symbol_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "control/output/tests/kvsl_writer.h"
#include "kernel/global_memory.h"
#include "kernel/little_endian.h"
#include "net/http_transfer.h"
#include "net/testing/loopback_server.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using lumen::testing::LoopbackServer;
using lumen::testing::TempDir;

std::string Library(const std::string& name, int symbols, const std::string& extra = "") {
  std::string out = "{\"name\": \"" + name + "\"" + extra + ", \"symbols\": [";
  for (int i = 0; i < symbols; ++i) {
    if (i) out += ", ";
    out += "{\"name\": \"" + name + "-" + std::to_string(i) + "\", \"color\": [" + std::to_string(i * 10 % 256) +
           ", 20, 30], \"drawing_file\": \"DRAWING\"}";
  }
  return out + "]}";
}

// The symbol server of the tests, over HTTP and the socket, with a drawing of our GDI layer.
class SymbolServerTest : public ::testing::Test {
 protected:
  bool StartServer(const std::string& libraries, const std::string& settings = "", bool tls = false) {
    std::string script = "{\"symbol_server\": {\"socket\": true" + settings + ", \"libraries\": [" + libraries + "]}}";
    const std::string drawing = dir_ / "drawing.emf";
    lumen::testing::WriteText(drawing, TestDrawingEmf());
    for (size_t at; (at = script.find("DRAWING")) != std::string::npos;) script.replace(at, 7, drawing);
    LoopbackServer::Options options;
    options.program = LUMEN_SYMBOL_SERVER;
    options.tls = tls;
    if (!server_.Start(script, options)) {
      ADD_FAILURE() << server_.error();
      return false;
    }
    return true;
  }
  int SocketPort() const { return std::stoi(lumen::testing::ReadText(server_.folder() + "/socket_port")); }
  std::string SocketLog() const { return lumen::testing::ReadText(server_.folder() + "/socket_log"); }
  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const auto& r : server_.Requests()) {
      const size_t at = r.body.find("&Command=");
      out.push_back(at == std::string::npos ? r.body : r.body.substr(at + 9));
    }
    return out;
  }

  TempDir dir_;
  LoopbackServer server_;
};

// The first pixel of a packed 24-bit DIB as "r,g,b".
std::string FirstPixel(HGLOBAL block) {
  const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
  char text[32];
  std::snprintf(text, sizeof text, "%d,%d,%d", p[42], p[41], p[40]);
  GlobalUnlock(block);
  return text;
}

TEST_F(SymbolServerTest, HttpModeListsSelectsAndFetches) {
  ASSERT_TRUE(StartServer(Library("Pipes", 3) + ", " + Library("Valves", 2)));
  CSymbolSource source;
  ASSERT_EQ(source.ConnectSymbolServer(server_.Url("/SymbolServer.dll")), S_OK);
  EXPECT_EQ(source.mode(), CSymbolSource::Mode::Http);
  auto requests = server_.Requests();
  ASSERT_GE(requests.size(), 6u);
  EXPECT_EQ(requests[0].path, "/SymbolServer.dll");
  EXPECT_EQ(requests[0].query, "FormRequest");
  EXPECT_EQ(requests[0].version, "HTTP/1.0");
  EXPECT_EQ(requests[0].body, "MfcISAPICommand=FormRequest&Command=IsRunning");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].Header("User-Agent"), "DeZuvavaDED");
  EXPECT_EQ(Commands(), (std::vector<std::string>{"IsRunning", "Numlibs", "Selectlib&Libnumber=0",
                                                  "Libname&Libnumber=0", "Numsymbols&Libnumber=0",
                                                  "Symbolname&Libnumber=0&Symbolnumber=-1"}));
  int count = 0;
  ASSERT_EQ(source.GetLibraryCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(source.SelectLibrary(1), S_OK);
  std::string name;
  ASSERT_EQ(source.GetLibraryName(&name), S_OK);
  EXPECT_EQ(name, "Valves");
  ASSERT_EQ(source.GetSymbolCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(source.SetSymbolIndex(1), S_OK);
  ASSERT_EQ(source.GetSymbolName(&name), S_OK);
  EXPECT_EQ(name, "Valves-1");

  const size_t before = server_.Requests().size();
  HGLOBAL preview = nullptr;
  ASSERT_EQ(source.GetSymbolPreview(&preview), S_OK);
  EXPECT_EQ(FirstPixel(preview), "10,20,30");
  GlobalFree(preview);
  requests = server_.Requests();
  ASSERT_EQ(requests.size(), before + 1);
  EXPECT_EQ(requests.back().body, "MfcISAPICommand=FormRequest&Command=Symbolpreview&Libnumber=1&Symbolnumber=1");
  EXPECT_FALSE(requests.back().HasHeader("Content-Type"));
  // The second time the cached copy answers.
  ASSERT_EQ(source.GetSymbolPreview(&preview), S_OK);
  GlobalFree(preview);
  EXPECT_EQ(server_.Requests().size(), before + 1);

  HENHMETAFILE drawing = nullptr;
  ASSERT_EQ(source.GetSymbolDrawing(&drawing), S_OK);
  EXPECT_EQ(GetEnhMetaFileBits(drawing, 0, nullptr), TestDrawingEmf().size());
  DeleteEnhMetaFile(drawing);

  // Selecting the selected library sends nothing; an index out of range is refused.
  const size_t now = server_.Requests().size();
  EXPECT_EQ(source.SelectLibrary(1), S_OK);
  EXPECT_EQ(source.SelectLibrary(2), E_INVALIDARG);
  EXPECT_EQ(source.SelectLibrary(-1), E_INVALIDARG);
  EXPECT_EQ(server_.Requests().size(), now);
  ASSERT_EQ(source.SetSymbolIndex(7), S_OK);
  EXPECT_EQ(source.GetSymbolName(&name), E_INVALIDARG);
  EXPECT_EQ(source.GetSymbolPreview(&preview), E_INVALIDARG);
  EXPECT_EQ(source.Disconnect(), S_OK);
  EXPECT_EQ(source.mode(), CSymbolSource::Mode::None);
  EXPECT_EQ(source.GetSymbolCount(&count), E_FAIL);
}

TEST_F(SymbolServerTest, IsRunningIsComparedWithoutCaseButExactly) {
  struct Case {
    const char* reply;
    HRESULT result;
  } cases[] = {{"ok! server running", S_OK}, {"OK! Server Running\r\n", E_FAIL}, {"Busy", E_FAIL}};
  for (const Case& c : cases) {
    LoopbackServer server;
    std::string script = std::string("{\"routes\": [{\"command\": \"IsRunning\", \"body\": \"") +
                         (std::string(c.reply) == "OK! Server Running\r\n" ? "OK! Server Running\\r\\n" : c.reply) +
                         "\"}, {\"command\": \"Numlibs\", \"body\": \"0\"}]}";
    ASSERT_TRUE(server.Start(script)) << server.error();
    CSymbolSource source;
    EXPECT_EQ(source.ConnectSymbolServer(server.Url("/s.dll")), c.result) << c.reply;
  }
}

TEST_F(SymbolServerTest, ViewerServerSkipsIsRunningAndKeepsTheAnnouncedNumberOfNames) {
  ASSERT_TRUE(StartServer(Library("Pipes", 4, ", \"numsymbols\": 2")));
  CSymbolSource source;
  ASSERT_EQ(source.ConnectViewerServer(server_.Url("/Server.dll")), S_OK);
  EXPECT_EQ(Commands().front(), "Numlibs");
  EXPECT_EQ(server_.Requests().front().Header("User-Agent"), "PanorelServer");
  int count = 0;
  ASSERT_EQ(source.GetSymbolCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  std::string name;
  source.SetSymbolIndex(1);
  ASSERT_EQ(source.GetSymbolName(&name), S_OK);
  EXPECT_EQ(name, "Pipes-1");
  source.SetSymbolIndex(2);
  EXPECT_EQ(source.GetSymbolName(&name), E_INVALIDARG);
}

TEST_F(SymbolServerTest, HttpsUrlsAreSpokenToOverTls) {
  if (!LoopbackServer::TlsAvailable()) GTEST_SKIP() << "no openssl";
  ASSERT_TRUE(StartServer(Library("Pipes", 1), "", true));
  lumen::net::SetTrustedCertificatesForTesting(server_.certificate_file());
  CSymbolSource source;
  const std::string url = server_.Url("/SymbolServer.dll");
  ASSERT_EQ(url.rfind("https:", 0), 0u);
  ASSERT_EQ(source.ConnectSymbolServer(url), S_OK);
  HGLOBAL preview = nullptr;
  EXPECT_EQ(source.GetSymbolPreview(&preview), S_OK);
  GlobalFree(preview);
  lumen::net::SetTrustedCertificatesForTesting("");
}

TEST_F(SymbolServerTest, BinaryRepliesThatLieAreRefused) {
  const std::string good = PackForTest(TestPreviewDib(1, 2, 3));
  auto reply = [&](uint32_t size, uint32_t packed, const std::string& bytes) {
    std::string out(8, '\0');
    lumen::little_endian::PutU32(reinterpret_cast<uint8_t*>(&out[0]), size);
    lumen::little_endian::PutU32(reinterpret_cast<uint8_t*>(&out[4]), packed);
    out += bytes;
    std::string hex;
    for (unsigned char c : out) {
      char h[3];
      std::snprintf(h, sizeof h, "%02x", c);
      hex += h;
    }
    return hex;
  };
  const uint32_t dib = static_cast<uint32_t>(TestPreviewDib(1, 2, 3).size());
  const uint32_t n = static_cast<uint32_t>(good.size());
  struct Case {
    const char* what;
    std::string hex;
    HRESULT result;
  } cases[] = {
      {"whole", reply(dib, n, good), S_OK},
      {"packed size beyond the reply", reply(dib, n + 100, good), E_FAIL},
      {"unpacked size too small", reply(dib - 1, n, good), E_FAIL},
      {"unpacked size of 4 GiB", reply(0xFFFFFFFFu, n, good), E_FAIL},
      {"not zlib", reply(dib, 4, "abcd"), E_FAIL},
      {"shorter than its sizes", "0100", E_FAIL},
  };
  for (const Case& c : cases) {
    LoopbackServer server;
    const std::string script = "{\"routes\": [{\"command\": \"Numlibs\", \"body\": \"1\"},"
                               "{\"command\": \"Numsymbols\", \"body\": \"1\"},"
                               "{\"command\": \"Symbolname\", \"body\": \"one\"},"
                               "{\"command\": \"Symbolpreview\", \"body_hex\": \"" + c.hex + "\"},"
                               "{\"path\": \"*\", \"body\": \"x\"}]}";
    ASSERT_TRUE(server.Start(script)) << server.error();
    CSymbolSource source;
    ASSERT_EQ(source.ConnectViewerServer(server.Url("/v.dll")), S_OK);
    HGLOBAL preview = nullptr;
    EXPECT_EQ(source.GetSymbolPreview(&preview), c.result) << c.what;
    if (preview) GlobalFree(preview);
  }
}

TEST_F(SymbolServerTest, SocketModeSpeaksTheBareCommands) {
  ASSERT_TRUE(StartServer(Library("Pipes", 3) + ", " + Library("Valves", 2)));
  CSymbolSource source;
  ASSERT_EQ(source.ConnectSocketServer("127.0.0.1", SocketPort()), S_OK);
  EXPECT_EQ(source.mode(), CSymbolSource::Mode::Socket);
  EXPECT_EQ(SocketLog(), "Numlibs\nSelectlib 0\nlibname\nNumsymbols\nsymbolname -1\n");
  std::string name;
  source.SetSymbolIndex(2);
  ASSERT_EQ(source.GetSymbolName(&name), S_OK);
  EXPECT_EQ(name, "Pipes-2");
  HGLOBAL preview = nullptr;
  ASSERT_EQ(source.GetSymbolPreview(&preview), S_OK);
  EXPECT_EQ(FirstPixel(preview), "20,20,30");
  GlobalFree(preview);
  HENHMETAFILE drawing = nullptr;
  ASSERT_EQ(source.GetSymbolDrawing(&drawing), S_OK);
  DeleteEnhMetaFile(drawing);
  // Back to a library whose names are there: only the selection and its name are asked; the
  // cached preview sends nothing.
  ASSERT_EQ(source.SelectLibrary(1), S_OK);
  ASSERT_EQ(source.SelectLibrary(0), S_OK);
  source.SetSymbolIndex(2);
  ASSERT_EQ(source.GetSymbolPreview(&preview), S_OK);
  GlobalFree(preview);
  EXPECT_EQ(SocketLog(),
            "Numlibs\nSelectlib 0\nlibname\nNumsymbols\nsymbolname -1\nSymbolpreview 2\nSymboldata 2\n"
            "Selectlib 1\nlibname\nNumsymbols\nsymbolname -1\nSelectlib 0\nlibname\n");
}

TEST_F(SymbolServerTest, SocketConnectNeedsTheGreeting) {
  ASSERT_TRUE(StartServer(Library("Pipes", 1), ", \"greeting\": \"Go away\""));
  CSymbolSource source;
  EXPECT_EQ(source.ConnectSocketServer("127.0.0.1", SocketPort()), E_FAIL);
  EXPECT_EQ(source.mode(), CSymbolSource::Mode::None);
  EXPECT_EQ(source.ConnectSocketServer("127.0.0.1", 0), E_FAIL);
  EXPECT_EQ(source.ConnectSocketServer("no-such-host.invalid", 80), E_FAIL);
}

TEST(SymbolSourceTest, LocalFolderModeKeepsPreviewsAcrossSelections) {
  TempDir dir;
  ASSERT_TRUE(WriteKvsl(dir / "a.kvsl", {"Alpha", {TestSymbol("one", 10, 20, 30), TestSymbol("two", 40, 50, 60)}}));
  ASSERT_TRUE(WriteKvsl(dir / "b.kvsl", {"Beta", {TestSymbol("three", 70, 80, 90)}}));
  CSymbolSource source;
  EXPECT_EQ(source.OpenLocalFolder(dir / "missing"), E_FAIL);
  ASSERT_EQ(source.OpenLocalFolder(dir.path()), S_OK);
  EXPECT_EQ(source.mode(), CSymbolSource::Mode::Local);
  int count = 0, library = -1;
  ASSERT_EQ(source.GetLibraryCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(source.GetLibraryIndex(&library), S_OK);
  EXPECT_EQ(library, 0);
  std::string name;
  ASSERT_EQ(source.GetLibraryName(&name), S_OK);
  const int alpha = name == "Alpha" ? 0 : 1;
  source.SelectLibrary(alpha);
  ASSERT_EQ(source.GetSymbolCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  HGLOBAL preview = nullptr;
  ASSERT_EQ(source.GetSymbolPreview(&preview), S_OK);
  GlobalFree(preview);
  HENHMETAFILE drawing = nullptr;
  ASSERT_EQ(source.GetSymbolDrawing(&drawing), S_OK);
  DeleteEnhMetaFile(drawing);
  // With the files gone, only the cached preview is left.
  source.SelectLibrary(1 - alpha);
  source.SelectLibrary(alpha);
  std::filesystem::remove(dir / "a.kvsl");
  ASSERT_EQ(source.GetSymbolPreview(&preview), S_OK);
  GlobalFree(preview);
  source.SetSymbolIndex(1);
  ASSERT_EQ(source.GetSymbolPreview(&preview), S_OK);  // the preview was read with the symbols
  GlobalFree(preview);
  EXPECT_EQ(source.GetSymbolDrawing(&drawing), E_FAIL);
}

TEST(SymbolSourceTest, NamesAndNumbersOfReplies) {
  EXPECT_EQ(SplitSymbolNames("a\r\nb\r\nc", 2, 80), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitSymbolNames("a\r\n\r\nc\r\n", 9, 80), (std::vector<std::string>{"a", "", "c"}));
  EXPECT_EQ(SplitSymbolNames(std::string(100, 'n'), 1, 80).front().size(), 79u);
  EXPECT_EQ(LeadingNumber("12 libraries"), 12);
  EXPECT_EQ(LeadingNumber("none"), 0);
  EXPECT_EQ(LeadingNumber("-3"), -3);
  EXPECT_EQ(LeadingNumber("99999999999"), INT32_MAX);
}

}  // namespace
}  // namespace lumen::control
