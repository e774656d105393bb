// The markup file transport: local reads and the saves that keep the old file, exclusive and
// numbered per-user files, the folder scan, uploads to the loopback server (byte-exact PUT and
// POST, refused and broken uploads, private temporary files, credentials, certificates), URL reads
// and the text sink.
#include "control/markup/markup_file_transport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "control/markup/markup_context.h"
#include "control/markup/markup_file_header.h"
#include "net/http_transfer.h"
#include "net/testing/loopback_server.h"
#include "net/tests/net_test_support.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using lumen::testing::LoopbackServer;
using lumen::testing::ReadText;
using lumen::testing::ScopedEnv;
using lumen::testing::TempDir;
using lumen::testing::WriteText;

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The bytes of a file that starts like a current binary markup file.
std::string MarkupBytes(std::string_view tail = "") {
  std::string bytes(kMarkupHeaderBytes, '\0');
  std::copy_n(kMarkupFormatName, sizeof kMarkupFormatName, bytes.begin());
  bytes[32] = static_cast<char>(kMarkupFileVersion & 0xFF);
  bytes[33] = static_cast<char>(kMarkupFileVersion >> 8);
  return bytes + std::string(tail);
}

class MarkupFileTransportTest : public ::testing::Test {
 protected:
  CMarkupContext context_{nullptr, nullptr};
  TempDir dir_;
};

TEST_F(MarkupFileTransportTest, ReadsExactCountsAndStopsAtTheFirstShortRead) {
  WriteText(dir_ / "plan.XCM", "123456789");
  CMarkupFileTransport t(&context_);
  ASSERT_EQ(t.OpenRead(dir_ / "plan.XCM"), 1);
  EXPECT_EQ(t.Remaining(), 9u);
  char buffer[16] = {};
  ASSERT_EQ(t.Read(buffer, 4), 1);
  EXPECT_EQ(std::string(buffer, 4), "1234");
  EXPECT_EQ(t.Position(), 4u);
  EXPECT_EQ(t.Seek(0, FILE_BEGIN), 0u);
  // Ten bytes asked of nine: a failed read, and the stream stays failed.
  EXPECT_EQ(t.Read(buffer, 10), 0);
  EXPECT_EQ(context_.LastError, kMarkupReadFailed);
  EXPECT_EQ(t.Read(buffer, 1), 0);
  t.Close(0);

  // A new open starts afresh; what cannot be opened, or is no regular file, is an open failure.
  ASSERT_EQ(t.OpenRead(dir_ / "plan.XCM"), 1);
  EXPECT_EQ(context_.LastError, kMarkupNoError);
  t.Close(0);
  ASSERT_EQ(mkfifo((dir_ / "pipe.XCM").c_str(), 0600), 0);
  for (std::string name : {dir_ / "missing.XCM", dir_.path(), dir_ / "pipe.XCM"}) {
    CMarkupFileTransport other(&context_);
    EXPECT_EQ(other.OpenRead(name), 0) << name;
    EXPECT_EQ(context_.LastError, kMarkupOpenFailed) << name;
  }
}

TEST_F(MarkupFileTransportTest, ASaveReplacesTheOldFileOnlyWhenEveryWriteWentThrough) {
  std::string target = dir_ / "plan.XCM";
  const std::string old_markup = MarkupBytes("old"), new_markup = MarkupBytes("new");
  WriteText(target, old_markup);
  {
    CMarkupFileTransport t(&context_);
    ASSERT_EQ(t.OpenWrite(target), 1);
    ASSERT_EQ(t.Write("new", 3), 1);
    EXPECT_EQ(ReadText(target), old_markup);
    // A writer further on fails (a record that cannot be completed): nothing of the new bytes stays.
    context_.LastError = kMarkupWriteFailed;
    EXPECT_EQ(t.Write("more", 4), 0);
    EXPECT_EQ(t.Close(0), 0);
  }
  EXPECT_EQ(ReadText(target), old_markup);
  EXPECT_EQ(Entries(dir_.path()), std::vector<std::string>{"plan.XCM"});
  {
    CMarkupFileTransport t(&context_);
    ASSERT_EQ(t.OpenWrite(target), 1);
    ASSERT_EQ(t.Write("half", 4), 1);
  }  // never closed
  EXPECT_EQ(ReadText(target), old_markup);
  EXPECT_EQ(Entries(dir_.path()), std::vector<std::string>{"plan.XCM"});

  CMarkupFileTransport t(&context_);
  ASSERT_EQ(t.OpenWrite(target), 1);
  ASSERT_EQ(t.Write(new_markup.data(), 100), 1);
  ASSERT_EQ(t.Write(new_markup.data() + 100, static_cast<uint32_t>(new_markup.size() - 100)), 1);
  EXPECT_EQ(t.Close(0), 1);
  EXPECT_EQ(ReadText(target), new_markup);
  EXPECT_EQ(Entries(dir_.path()), std::vector<std::string>{"plan.XCM"});

  EXPECT_EQ(t.OpenWrite(dir_ / "missing/plan.XCM"), 0);
  EXPECT_EQ(context_.LastError, kMarkupCreateFailed);
  EXPECT_EQ(t.Close(0), 0);
  EXPECT_EQ(t.OpenWrite(dir_.path()), 0);
  EXPECT_EQ(context_.LastError, kMarkupCreateFailed);

  // Opening again without a Close drops the unfinished write.
  ASSERT_EQ(t.OpenWrite(target), 1);
  ASSERT_EQ(t.Write("lost", 4), 1);
  ASSERT_EQ(t.OpenWrite(dir_ / "other.XCM"), 1);
  ASSERT_EQ(t.Write("kept", 4), 1);
  EXPECT_EQ(t.Close(0), 1);
  EXPECT_EQ(ReadText(target), new_markup);
  EXPECT_EQ(Entries(dir_.path()), (std::vector<std::string>{"other.XCM", "plan.XCM"}));
}

// A save never puts markup in place of a file of another kind: a drawing that happens to carry the
// markup extension, or any other file given as the target, stays as it was.
TEST_F(MarkupFileTransportTest, ASaveKeepsAFileThatIsNotOfTheKindItWrites) {
  const std::string drawing = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 a Visio drawing";
  const std::string xml = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- saved -->\r\n<KelvantoMarkup>\r\n</KelvantoMarkup>\r\n";
  struct Case {
    const char* name;
    std::string content;
    CMarkupFileTransport::Replaces replaces;
    bool replaced;
  } cases[] = {
      {"plan.vsd", drawing, CMarkupFileTransport::Replaces::kBinaryMarkup, false},
      {"plan.xml", xml, CMarkupFileTransport::Replaces::kBinaryMarkup, false},
      {"plan.xcm", MarkupBytes("old"), CMarkupFileTransport::Replaces::kBinaryMarkup, true},
      {"empty.xcm", "", CMarkupFileTransport::Replaces::kBinaryMarkup, true},
      {"notes.xml", "<notes/>", CMarkupFileTransport::Replaces::kMarkupXml, false},
      {"plan.xcm", MarkupBytes("old"), CMarkupFileTransport::Replaces::kMarkupXml, false},
      {"KelvantoMarkupX.xml", "<KelvantoMarkupX/>", CMarkupFileTransport::Replaces::kMarkupXml, false},
      {"markup.xml", xml, CMarkupFileTransport::Replaces::kMarkupXml, true},
  };
  for (const Case& c : cases) {
    const std::string target = dir_ / c.name;
    WriteText(target, c.content);
    CMarkupFileTransport t(&context_);
    const int opened = t.OpenWrite(target, c.replaces);
    EXPECT_EQ(opened, c.replaced ? 1 : 0) << c.name;
    if (opened) {
      t.Write("new", 3);
      EXPECT_EQ(t.Close(0), 1);
    } else {
      EXPECT_EQ(context_.LastError, kMarkupNotMarkupFile) << c.name;
    }
    EXPECT_EQ(ReadText(target), c.replaced ? "new" : c.content) << c.name;
  }
}

TEST_F(MarkupFileTransportTest, NewFilesAreCreatedExclusivelyAndRemovedWhenTheirWriteFails) {
  std::string name = dir_ / "plan.000";
  CMarkupFileTransport t(&context_);
  ASSERT_EQ(t.OpenWriteNew(name), 1);
  ASSERT_EQ(t.Write("mine", 4), 1);
  bool exists = false;
  CMarkupFileTransport second(&context_);
  EXPECT_EQ(second.OpenWriteNew(name, &exists), 0);
  EXPECT_TRUE(exists);
  EXPECT_EQ(context_.LastError, kMarkupCreateFailed);
  context_.LastError = kMarkupNoError;
  EXPECT_EQ(t.Close(0), 1);
  EXPECT_EQ(ReadText(name), "mine");

  ASSERT_EQ(t.OpenWriteNew(dir_ / "plan.001"), 1);
  context_.LastError = kMarkupWriteFailed;
  EXPECT_EQ(t.Close(0), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "plan.001"));
}

TEST_F(MarkupFileTransportTest, PerUserFilesTakeTheFirstFreeNumber) {
  WriteText(dir_ / "plan.dwg", "drawing");
  WriteText(dir_ / "plan.000", "a");
  WriteText(dir_ / "plan.001", "b");
  std::string path = dir_ / "plan.XCM";
  CMarkupFileTransport t(&context_);
  ASSERT_EQ(t.OpenWriteNumbered(&path, 1), 1);
  EXPECT_EQ(path, dir_ / "plan.002");
  t.Close(0);
  std::filesystem::remove(dir_ / "plan.001");
  path = dir_ / "plan.XCM";
  EXPECT_EQ(CMarkupFileTransport::MakeNumberedName(&path, 1), 1);
  EXPECT_EQ(path, dir_ / "plan.001");

  // Every lettered name in use: no name and no error code.
  std::vector<std::string> names;
  for (int i = 0; i < 360; ++i) {
    std::string taken = dir_ / "full.XCM";
    ASSERT_EQ(CMarkupFileTransport::MakeNumberedName(&taken, 2), 1);
    WriteText(taken, "");
    names.push_back(taken);
  }
  EXPECT_EQ(names[36], dir_ / "full.X10");
  EXPECT_EQ(names[359], dir_ / "full.X9Z");
  path = dir_ / "full.XCM";
  EXPECT_EQ(t.OpenWriteNumbered(&path, 2), 0);
  EXPECT_EQ(context_.LastError, kMarkupNoError);
}

TEST_F(MarkupFileTransportTest, TheScanFindsEveryFileOfTheBaseNameInEitherSeparatorStyle) {
  for (const char* name : {"plan.dwg", "plan.000", "plan.X10", "other.000", "planner.000"}) WriteText(dir_ / name, "");
  std::filesystem::create_directory(dir_ / "plan.d");
  std::string windows_folder = dir_.path();
  std::replace(windows_folder.begin(), windows_folder.end(), '/', '\\');
  for (const std::string& folder : {dir_.path() + "/", windows_folder + "\\"}) {
    CMarkupFileTransport t(&context_);
    std::vector<std::string> found;
    std::string path = folder + "plan.*";
    for (int first = 1; t.FindNextMarkupFile(first, &path); first = 0) found.push_back(path);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{folder + "plan.000", folder + "plan.X10", folder + "plan.dwg"}));
  }
}

TEST_F(MarkupFileTransportTest, DeletesOnlyFilesThatAreMarkup) {
  WriteText(dir_ / "plan.000", MarkupBytes());
  WriteText(dir_ / "notes.000", "not markup at all, but long enough to hold a header name");
  CMarkupFileTransport t(&context_);
  t.DeleteFile(dir_ / "plan.000");
  t.DeleteFile(dir_ / "notes.000");
  t.DeleteFile(dir_ / "missing.000");
  EXPECT_EQ(Entries(dir_.path()), std::vector<std::string>{"notes.000"});
}

TEST_F(MarkupFileTransportTest, SavesOfSharedFilesInOneFolderTakeTurns) {
  std::string windows_name = dir_ / "plan.XCM";
  std::replace(windows_name.begin(), windows_name.end(), '/', '\\');
  lumen::FolderLock first, second;
  ASSERT_TRUE(LockMarkupFolder(windows_name, &first));
  EXPECT_FALSE(LockMarkupFolder(dir_ / "other.XCM", &second, std::chrono::milliseconds(20)));
  first.Release();
  EXPECT_TRUE(LockMarkupFolder(dir_ / "other.XCM", &second, std::chrono::milliseconds(20)));
  lumen::FolderLock none;
  EXPECT_FALSE(LockMarkupFolder(dir_ / "missing/plan.XCM", &none, std::chrono::milliseconds(20)));
  EXPECT_FALSE(LockMarkupFolder("http://host/plan.XCM", &none, std::chrono::milliseconds(20)));
}

TEST(MarkupUrlTest, OnlyTheHttpSchemesAreUrls) {
  struct Case {
    const char* name;
    bool url;
  } cases[] = {{"http://host/a.XCM", true},  {"HTTP://HOST/A.XCM", true}, {"https://host/a.XCM", true},
               {"Https:x", true},            {"httpx/plan.XCM", false},   {"http", false},
               {"httpsfile.XCM", false},     {"C:\\http\\a.XCM", false},  {"ftp://host/a.XCM", false}};
  for (const Case& c : cases) EXPECT_EQ(IsMarkupUrl(c.name), c.url) << c.name;
}

TEST(MarkupStringSinkTest, AppendsEachText) {
  CMarkupContext context(nullptr, nullptr);
  CMarkupStringSink sink(&context);
  EXPECT_EQ(sink.Write("a", 0), 1);
  EXPECT_EQ(sink.Write("b", 99), 1);
  EXPECT_EQ(sink.Text(), "ab");
}

// --- Over HTTP ---

class MarkupUploadTest : public ::testing::Test {
 protected:
  void Serve(const std::string& routes, bool tls = false) {
    LoopbackServer::Options options;
    options.tls = tls;
    ASSERT_TRUE(server_.Start(R"({"routes": [)" + routes + "]}", options)) << server_.error();
  }
  // Writes `body` to the URL and closes; Close's result.
  int Upload(const std::string& url, const std::string& body, int use_post) {
    CMarkupFileTransport t(&context_);
    if (!t.OpenWrite(url)) return -1;
    // Pieces of odd sizes, as the file writers hand them over.
    for (size_t at = 0; at < body.size(); at += 777) {
      size_t n = std::min<size_t>(777, body.size() - at);
      if (!t.Write(body.data() + at, static_cast<uint32_t>(n))) return -2;
    }
    return t.Close(use_post);
  }

  // The folders the uploads made in the temporary folder (the test server may keep its own there).
  std::vector<std::string> UploadFolders() const {
    std::vector<std::string> folders;
    for (const std::string& name : Entries(temp_.path()))
      if (name.rfind("lumen-upload-", 0) == 0) folders.push_back(name);
    return folders;
  }

  TempDir temp_;
  ScopedEnv tmpdir_{"TMPDIR", temp_.path().c_str()};
  CMarkupContext context_{nullptr, nullptr};
  LoopbackServer server_;
};

TEST_F(MarkupUploadTest, PutAndPostArriveByteForByteWithTheirLength) {
  Serve(R"({"method": "PUT", "path": "/markup/plan.000", "status": 201},
           {"method": "POST", "path": "/upload.asp", "status": 200})");
  std::string body;
  for (int i = 0; i < 5000; ++i) body += static_cast<char>((i * 7 + i / 256) & 0xFF);
  EXPECT_EQ(Upload(server_.Url("/markup/plan.000"), body, 0), 1);
  EXPECT_EQ(Upload(server_.Url("/upload.asp?user=anna"), body, 1), 1);
  EXPECT_EQ(context_.LastError, kMarkupNoError);
  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].path, "/upload.asp");
  EXPECT_EQ(requests[1].query, "user=anna");
  for (const auto& request : requests) {
    EXPECT_EQ(request.body, body);
    EXPECT_EQ(request.Header("Content-Length"), "5000");
    EXPECT_EQ(request.Header("User-Agent"), "KvRedlines");
  }
  // The temporary files are gone with their private folder.
  EXPECT_TRUE(UploadFolders().empty());
}

TEST_F(MarkupUploadTest, TheUploadWaitsInAPrivateFile) {
  Serve(R"({"method": "PUT", "path": "*", "status": 200})");
  CMarkupFileTransport t(&context_);
  ASSERT_EQ(t.OpenWrite(server_.Url("/plan.000")), 1);
  ASSERT_EQ(t.Write("x", 1), 1);
  auto folders = UploadFolders();
  ASSERT_EQ(folders.size(), 1u);
  std::string folder = temp_ / folders[0];
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  auto files = Entries(folder);
  ASSERT_EQ(files.size(), 1u);
  ASSERT_EQ(stat((folder + "/" + files[0]).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(t.Close(0), 1);
  EXPECT_TRUE(UploadFolders().empty());

  // No private folder to be had: the open fails rather than losing the bytes later.
  ScopedEnv nowhere("TMPDIR", (temp_ / "missing").c_str());
  EXPECT_EQ(t.OpenWrite(server_.Url("/plan.000")), 0);
  EXPECT_EQ(context_.LastError, kMarkupCreateFailed);
}

TEST_F(MarkupUploadTest, ARefusedOrBrokenUploadIsAWriteFailure) {
  Serve(R"({"path": "/refused", "status": 500, "body": "no"},
           {"path": "/dropped", "drop": true},
           {"path": "/empty", "status": 204})");
  struct Case {
    const char* path;
    int attempts;
  } cases[] = {{"/refused", 2}, {"/dropped", 2}};
  size_t seen = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(Upload(server_.Url(c.path), "markup bytes", 0), 0) << c.path;
    EXPECT_EQ(context_.LastError, kMarkupWriteFailed) << c.path;
    // One more attempt before giving up.
    auto requests = server_.Requests();
    EXPECT_EQ(requests.size() - seen, size_t(c.attempts)) << c.path;
    seen = requests.size();
  }
  // Nothing reaches the server from a stream that failed before its close.
  CMarkupFileTransport t(&context_);
  ASSERT_EQ(t.OpenWrite(server_.Url("/empty")), 1);
  context_.LastError = kMarkupWriteFailed;
  EXPECT_EQ(t.Close(0), 0);
  EXPECT_EQ(server_.Requests().size(), seen);
  // An empty upload announces its zero length.
  EXPECT_EQ(Upload(server_.Url("/empty"), "", 0), 1);
  ASSERT_EQ(server_.Requests().size(), seen + 1);
  EXPECT_EQ(server_.Requests().back().Header("Content-Length"), "0");
  EXPECT_TRUE(UploadFolders().empty());
  // No server at all: the open works (connections are made when needed), the upload fails.
  std::string closed = "http://127.0.0.1:" + std::to_string(lumen::net::test::ClosedPort()) + "/plan.000";
  EXPECT_EQ(Upload(closed, "x", 1), 0);
  EXPECT_EQ(context_.LastError, kMarkupWriteFailed);
}

TEST_F(MarkupUploadTest, CredentialsNeverTravelOverPlainHttp) {
  Serve(R"({"path": "*", "status": 200})");
  std::string url = "http://anna:secret@127.0.0.1:" + std::to_string(server_.port()) + "/plan.000";
  CMarkupFileTransport t(&context_);
  EXPECT_EQ(t.OpenWrite(url), 0);
  EXPECT_EQ(context_.LastError, kMarkupCreateFailed);
  EXPECT_EQ(t.OpenRead(url), 0);
  EXPECT_EQ(context_.LastError, kMarkupOpenFailed);
  EXPECT_TRUE(server_.Requests().empty());
  // Over-long object paths do not fit the upload's field.
  EXPECT_EQ(t.OpenWrite(server_.Url("/" + std::string(600, 'a'))), 0);
  EXPECT_EQ(context_.LastError, kMarkupCreateFailed);
}

TEST_F(MarkupUploadTest, HttpsChecksTheCertificateAndItsHostName) {
  if (!LoopbackServer::TlsAvailable()) GTEST_SKIP() << "no openssl program to make a test certificate";
  Serve(R"({"method": "PUT", "path": "/plan.000", "status": 200, "require_basic": "anna:s3cret"})", true);
  std::string port = std::to_string(server_.port());
  std::string with_credentials = "https://anna:s3cret@127.0.0.1:" + port + "/plan.000";
  EXPECT_EQ(Upload(with_credentials, "sealed", 0), 0);
  EXPECT_EQ(context_.LastError, kMarkupWriteFailed);
  EXPECT_TRUE(server_.Requests().empty());

  lumen::net::SetTrustedCertificatesForTesting(server_.certificate_file());
  EXPECT_EQ(Upload(with_credentials, "sealed", 0), 1);
  // The certificate names 127.0.0.1, not localhost.
  EXPECT_EQ(Upload("https://anna:s3cret@localhost:" + port + "/plan.000", "sealed", 0), 0);
  lumen::net::SetTrustedCertificatesForTesting("");
  auto requests = server_.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().body, "sealed");
  EXPECT_TRUE(requests.front().HasHeader("Authorization"));
}

TEST_F(MarkupUploadTest, UrlsAreReadAndMissingOnesReadAsNothing) {
  Serve(R"({"method": "GET", "path": "/plan.XCM", "body": "0123456789"},
           {"method": "GET", "path": "*", "status": 404, "body": "<html>not here</html>"})");
  CMarkupFileTransport t(&context_);
  ASSERT_EQ(t.OpenRead(server_.Url("/plan.XCM")), 1);
  EXPECT_TRUE(t.IsUrlMode());
  EXPECT_EQ(t.Remaining(), 10u);
  char buffer[16] = {};
  ASSERT_EQ(t.Read(buffer, 6), 1);
  EXPECT_EQ(std::string(buffer, 6), "012345");
  EXPECT_EQ(t.Read(buffer, 5), 0);
  EXPECT_EQ(context_.LastError, kMarkupReadFailed);
  t.Close(0);
  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Header("Pragma"), "no-cache");
  EXPECT_EQ(requests[0].Header("User-Agent"), "KvRedlines");

  // A page the server does not have, and a server that is not there: open, and nothing to read.
  std::string closed = "http://127.0.0.1:" + std::to_string(lumen::net::test::ClosedPort()) + "/plan.XCM";
  for (const std::string& url : {server_.Url("/other.XCM"), closed}) {
    CMarkupFileTransport missing(&context_);
    ASSERT_EQ(missing.OpenRead(url), 1) << url;
    EXPECT_EQ(missing.Read(buffer, 1), 0) << url;
    EXPECT_EQ(context_.LastError, kMarkupNoError) << url;
  }
}

}  // namespace
}  // namespace lumen::control
