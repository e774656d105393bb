#include <gtest/gtest.h>
#include <chrono>
#include <unistd.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "net/testing/loopback_server.h"
#include "net/tests/net_test_support.h"
#include "net/urlmon.h"
#include "net/wininet.h"

namespace {

using lumen::net::test::ScopedEnv;
using lumen::net::test::TempDir;
using lumen::testing::LoopbackServer;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A loopback port that takes connections and never answers them.
struct SilentListener {
  SilentListener() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port = ntohs(address.sin_port);
  }
  ~SilentListener() {
    if (fd >= 0) close(fd);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  int fd = -1;
  int port = 0;
};

// Records what a download reports and answers E_ABORT at the call `abort_at` (0: never).
class ProgressRecorder : public lumen::ComObject<IBindStatusCallback> {
 public:
  struct Call {
    ULONG progress, progress_max, status;
  };
  // Cancels at the call numbered `abort_at` (from 1; 0: never), or at the first of status `abort_on`.
  explicit ProgressRecorder(size_t abort_at = 0, ULONG abort_on = 0) : abort_at_(abort_at), abort_on_(abort_on) {}
  HRESULT OnStartBinding(DWORD, IBinding*) override { return S_OK; }
  HRESULT GetPriority(LONG*) override { return E_NOTIMPL; }
  HRESULT OnLowResource(DWORD) override { return S_OK; }
  HRESULT OnProgress(ULONG progress, ULONG progress_max, ULONG status, LPCWSTR) override {
    calls.push_back({progress, progress_max, status});
    return calls.size() == abort_at_ || (abort_on_ != 0 && status == abort_on_) ? E_ABORT : S_OK;
  }
  HRESULT OnStopBinding(HRESULT, LPCWSTR) override { return S_OK; }
  HRESULT GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
  HRESULT OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return S_OK; }
  HRESULT OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }
  std::vector<Call> calls;

 private:
  size_t abort_at_;
  ULONG abort_on_;
};

class UrlCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.path().empty());
    ASSERT_TRUE(server_.Start(R"({"routes": [
        {"path": "/icons/tool.bmp", "body": "BM fake bitmap"},
        {"path": "/doc.txt", "body": "the document"},
        {"path": "/gone", "status": 404, "body": "no"}]})"))
        << server_.error();
  }
  std::string CacheFolder() const { return home_.path() + "/lumen/urlcache"; }
  std::vector<std::string> CopiesInCache() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(CacheFolder(), ignored)) {
      std::string name = entry.path().filename().string();
      if (name.rfind("index", 0) != 0) names.push_back(name);
    }
    return names;
  }

  TempDir home_;
  ScopedEnv cache_home_{"XDG_CACHE_HOME", home_.path().c_str()};
  LoopbackServer server_;
};

// A server that takes the connection and never answers: the download gives up after its timeout,
// not after the session's half minute.
TEST(UrlDownloadTest, AServerThatNeverAnswersFailsWithinTheTimeout) {
  SilentListener listener;
  ASSERT_GE(listener.fd, 0);
  const std::string url = listener.Url("/button.bmp");
  char path[MAX_PATH] = {};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(FAILED(URLDownloadToCacheFileA(nullptr, url.c_str(), path, MAX_PATH, 0, nullptr)));
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_LT(waited.count(), kUrlDownloadTimeoutMs + 3000);
}

TEST_F(UrlCacheTest, DownloadsFindsAndDeletesAnEntry) {
  const std::string url = server_.Url("/icons/tool.bmp");
  char path[MAX_PATH] = {};
  ASSERT_EQ(URLDownloadToCacheFileA(nullptr, url.c_str(), path, MAX_PATH, 0, nullptr), S_OK);
  EXPECT_EQ(ReadFile(path), "BM fake bitmap");
  EXPECT_EQ(std::filesystem::path(path).parent_path().string(), CacheFolder());
  EXPECT_EQ(std::filesystem::path(path).extension().string(), ".bmp");
  struct stat info {};
  ASSERT_EQ(stat(path, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(CacheFolder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  DWORD size = 0;
  EXPECT_FALSE(GetUrlCacheEntryInfoA(url.c_str(), nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_GT(size, sizeof(INTERNET_CACHE_ENTRY_INFOA));
  std::vector<uint64_t> storage(size / 8 + 1);
  auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(storage.data());
  ASSERT_TRUE(GetUrlCacheEntryInfoA(url.c_str(), entry, &size));
  EXPECT_STREQ(entry->lpszLocalFileName, path);
  EXPECT_EQ(std::string(entry->lpszSourceUrlName), url);
  EXPECT_STREQ(entry->lpszFileExtension, "bmp");
  EXPECT_EQ(entry->dwSizeLow, 14u);

  EXPECT_TRUE(UnlockUrlCacheEntryFileA(url.c_str(), 0));
  EXPECT_TRUE(DeleteUrlCacheEntryA(url.c_str()));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(GetUrlCacheEntryInfoA(url.c_str(), nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteUrlCacheEntryA(url.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(UnlockUrlCacheEntryFileA(url.c_str(), 0));
}

TEST_F(UrlCacheTest, TheRebuiltKeyFindsTheEntryAndNoPasswordIsKept) {
  // Downloaded with a name and a password and an upper-case scheme; found again by the address
  // rebuilt from the cracked host and path, as a document removes its downloaded copy.
  std::string port = std::to_string(server_.port());
  std::string downloaded = "HTTP://anna:topsecret@127.0.0.1:" + port + "/doc.txt?v=2";
  char path[MAX_PATH] = {};
  ASSERT_EQ(URLDownloadToCacheFileA(nullptr, downloaded.c_str(), path, MAX_PATH, 0, nullptr), S_OK);
  std::string rebuilt = "http://127.0.0.1:" + port + "/doc.txt?v=2";
  DWORD size = 0;
  GetUrlCacheEntryInfoA(rebuilt.c_str(), nullptr, &size);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(ReadFile(CacheFolder() + "/index").find("topsecret"), std::string::npos);
  EXPECT_EQ(ReadFile(CacheFolder() + "/index").find("anna"), std::string::npos);

  // A new download of the same address replaces the copy under a new name.
  char again[MAX_PATH] = {};
  ASSERT_EQ(URLDownloadToCacheFileA(nullptr, rebuilt.c_str(), again, MAX_PATH, 0, nullptr), S_OK);
  EXPECT_STRNE(again, path);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(CopiesInCache().size(), 1u);
  EXPECT_TRUE(DeleteUrlCacheEntryA(downloaded.c_str()));
  EXPECT_TRUE(CopiesInCache().empty());
}

TEST_F(UrlCacheTest, FailedDownloadsLeaveNothingBehind) {
  char path[MAX_PATH] = {};
  EXPECT_EQ(URLDownloadToCacheFileA(nullptr, server_.Url("/gone").c_str(), path, MAX_PATH, 0, nullptr),
            INET_E_OBJECT_NOT_FOUND);
  std::string closed = "http://127.0.0.1:" + std::to_string(lumen::net::test::ClosedPort()) + "/x.bmp";
  EXPECT_EQ(URLDownloadToCacheFileA(nullptr, closed.c_str(), path, MAX_PATH, 0, nullptr), INET_E_CANNOT_CONNECT);
  char tiny[8] = {};
  EXPECT_EQ(URLDownloadToCacheFileA(nullptr, server_.Url("/doc.txt").c_str(), tiny, sizeof tiny, 0, nullptr),
            E_OUTOFMEMORY);
  EXPECT_TRUE(CopiesInCache().empty());
  EXPECT_EQ(server_.Requests().size(), 1u);  // the short buffer was found before downloading
}

TEST_F(UrlCacheTest, ADamagedIndexNeverReachesOtherFiles) {
  char path[MAX_PATH] = {};
  ASSERT_EQ(URLDownloadToCacheFileA(nullptr, server_.Url("/doc.txt").c_str(), path, MAX_PATH, 0, nullptr), S_OK);
  std::string victim = home_ / "victim.txt";
  std::ofstream(victim) << "keep me";
  {
    std::ofstream index(CacheFolder() + "/index", std::ios::app);
    index << "http://evil.example/x ../../victim.txt 7 0\n";
    index << "http://evil.example/y 0123456789abcdef 12 not-a-number\n";
    index << "garbage\n";
  }
  EXPECT_FALSE(DeleteUrlCacheEntryA("http://evil.example/x"));
  EXPECT_EQ(ReadFile(victim), "keep me");
  // The good entry is still found.
  DWORD size = 0;
  GetUrlCacheEntryInfoA(server_.Url("/doc.txt").c_str(), nullptr, &size);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(UrlCacheTest, DownloadToFileReplacesTheTargetOnlyWhenComplete) {
  std::string target = home_ / "out.txt";
  std::ofstream(target) << "old content";
  EXPECT_EQ(URLDownloadToFileA(nullptr, server_.Url("/gone").c_str(), target.c_str(), 0, nullptr),
            INET_E_OBJECT_NOT_FOUND);
  EXPECT_EQ(ReadFile(target), "old content");
  ASSERT_EQ(URLDownloadToFileA(nullptr, server_.Url("/doc.txt").c_str(), target.c_str(), 0, nullptr), S_OK);
  EXPECT_EQ(ReadFile(target), "the document");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(home_.path())) ++files;
  EXPECT_EQ(files, 1u);  // no partial files left beside it

  // A local file gives its own path from the cache call, with nothing copied.
  char path[MAX_PATH] = {};
  std::string file_url = "file://" + target;
  ASSERT_EQ(URLDownloadToCacheFileA(nullptr, file_url.c_str(), path, MAX_PATH, 0, nullptr), S_OK);
  EXPECT_EQ(std::string(path), target);
}

// The callback is asked while the download waits on a server that says nothing, and its E_ABORT ends
// the wait then (the time-out would give INET_E_CONNECTION_TIMEOUT), leaving no copy behind.
TEST_F(UrlCacheTest, TheCallbackCancelsADownloadThatWaits) {
  SilentListener listener;
  ASSERT_NE(listener.port, 0);
  ProgressRecorder cancel_at_third(3);
  char path[MAX_PATH] = {};
  EXPECT_EQ(URLDownloadToCacheFileA(nullptr, listener.Url("/button.bmp").c_str(), path, MAX_PATH, 0, &cancel_at_third),
            E_ABORT);
  ASSERT_EQ(cancel_at_third.calls.size(), 3u);
  for (const ProgressRecorder::Call& call : cancel_at_third.calls) {
    EXPECT_EQ(call.status, static_cast<ULONG>(BINDSTATUS_CONNECTING));
    EXPECT_EQ(call.progress, 0u);
  }
  EXPECT_TRUE(CopiesInCache().empty());
}

// A whole download ends with the byte count; one cancelled as its data comes keeps the old file.
TEST_F(UrlCacheTest, TheCallbackHearsTheBytesAndCancelsAsTheyCome) {
  const std::string target = home_ / "out.txt";
  ProgressRecorder whole;
  ASSERT_EQ(URLDownloadToFileA(nullptr, server_.Url("/doc.txt").c_str(), target.c_str(), 0, &whole), S_OK);
  ASSERT_GE(whole.calls.size(), 2u);
  const ProgressRecorder::Call last = whole.calls.back();
  const ProgressRecorder::Call data = whole.calls[whole.calls.size() - 2];
  EXPECT_EQ(last.status, static_cast<ULONG>(BINDSTATUS_ENDDOWNLOADDATA));
  EXPECT_EQ(last.progress, 12u);
  EXPECT_EQ(data.status, static_cast<ULONG>(BINDSTATUS_DOWNLOADINGDATA));
  EXPECT_EQ(data.progress, 12u);
  EXPECT_EQ(data.progress_max, 12u);

  std::ofstream(target, std::ios::trunc) << "old content";
  // How often the wait for the first bytes is reported depends on timing; the data call is the one.
  ProgressRecorder cancel_at_data(0, BINDSTATUS_DOWNLOADINGDATA);
  EXPECT_EQ(URLDownloadToFileA(nullptr, server_.Url("/doc.txt").c_str(), target.c_str(), 0, &cancel_at_data), E_ABORT);
  EXPECT_EQ(ReadFile(target), "old content");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(home_.path())) ++files;
  EXPECT_EQ(files, 1u);
}

}  // namespace
