/*
 * Runs the URL reader against a scripted loopback server and files in a temporary folder, and
 * checks the error kind, HTTP status, data and message it answers. The first test gives each kind
 * of HTTP failure a route or address of its own, the second covers local paths and file URLs, and
 * the third covers reading into a file. Each test sets up its own server or folder, so none
 * depends on another having run.
 */
#include "net/url_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "net/testing/loopback_server.h"
#include "net/tests/net_test_support.h"
#include "net/wininet.h"

namespace {

using lumen::net::ReadUrlToFile;
using lumen::net::ReadUrlToMemory;
using lumen::net::UrlReadError;
using lumen::net::UrlReadOptions;
using lumen::net::UrlReadResult;
using lumen::net::test::ClosedPort;
using lumen::net::test::Pattern;
using lumen::net::test::TempDir;
using lumen::testing::LoopbackServer;

TEST(UrlReader, HttpOutcomesAreDistinct) {
  LoopbackServer server;
  ASSERT_TRUE(server.Start(R"({"routes": [
      {"path": "/ok", "body": "whole text"},
      {"path": "/error", "status": 500, "reason": "Internal Server Error", "body": "oops"},
      {"path": "/short", "cut_after": 100, "body_pattern": {"text": "z", "size": 1000}},
      {"path": "/drop", "drop": true},
      {"path": "/hang", "hang_ms": 5000},
      {"path": "/big", "body_pattern": {"text": "b", "size": 5000}},
      {"path": "/bigchunks", "chunked": true, "chunk_size": 500, "body_pattern": {"text": "c", "size": 5000}}]})"))
      << server.error();
  UrlReadOptions options;
  // /short announces exactly 1000 bytes, which this limit still admits, so it fails for being cut
  // and not for its size. /bigchunks is sent in chunks of 500 with no length up front, so its
  // excess shows only while the body arrives.
  options.size_limit = 1000;
  // Well below the 5000 ms that /hang waits, so that case ends in a timeout.
  options.receive_timeout = 300;
  const struct {
    std::string location;
    UrlReadError error;
    // 0 where no status line came back: dropped, timed out, never connected or refused before
    // connecting.
    int status;
  } cases[] = {
      {server.Url("/ok"), UrlReadError::kNone, 200},
      {server.Url("/error"), UrlReadError::kHttpStatus, 500},
      {server.Url("/short"), UrlReadError::kShortReply, 200},
      {server.Url("/drop"), UrlReadError::kConnectionLost, 0},
      {server.Url("/hang"), UrlReadError::kTimeout, 0},
      {server.Url("/big"), UrlReadError::kTooLarge, 200},
      {server.Url("/bigchunks"), UrlReadError::kTooLarge, 200},
      {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", UrlReadError::kCannotConnect, 0},
      {"http://bad host/", UrlReadError::kInvalidUrl, 0},
      {"ftp://files.example/a.dgn", UrlReadError::kUnsupportedScheme, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    // Old content shows that a failed read empties the output and does not just leave it alone.
    std::string data = "stale";
    UrlReadResult result = ReadUrlToMemory(c.location, &data, options);
    EXPECT_EQ(result.error, c.error) << result.message;
    EXPECT_EQ(result.http_status, c.status);
    EXPECT_EQ(data, c.error == UrlReadError::kNone ? "whole text" : "");
    EXPECT_EQ(result.message.empty(), result.ok());
  }
  std::string ignored;
  UrlReadResult error = ReadUrlToMemory(server.Url("/error"), &ignored, options);
  EXPECT_NE(error.message.find("500 Internal Server Error"), std::string::npos) << error.message;
}

TEST(UrlReader, ReadsLocalFilesByPathAndFileUrl) {
  TempDir dir;
  std::string name = dir / "my file.txt";
  std::ofstream(name, std::ios::binary) << Pattern("local ", 600);
  std::string data;
  UrlReadOptions options;
  // The limit is inclusive: 600 bytes pass at 600 and fail at 599 below.
  options.size_limit = 600;
  for (const std::string& location : {name, "file://" + dir.path() + "/my%20file.txt", "file://localhost" + name}) {
    SCOPED_TRACE(location);
    UrlReadResult result = ReadUrlToMemory(location, &data, options);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(data, Pattern("local ", 600));
  }
  options.size_limit = 599;
  EXPECT_EQ(ReadUrlToMemory(name, &data, options).error, UrlReadError::kTooLarge);
  EXPECT_EQ(ReadUrlToMemory(dir / "missing.txt", &data).error, UrlReadError::kNotFound);
  EXPECT_EQ(ReadUrlToMemory(dir.path(), &data).error, UrlReadError::kNotFound);
  EXPECT_EQ(ReadUrlToMemory("mailto:someone@example.com", &data).error, UrlReadError::kUnsupportedScheme);
}

TEST(UrlReader, FileTargetIsRemovedWhenTheReadFails) {
  LoopbackServer server;
  ASSERT_TRUE(server.Start(R"({"routes": [{"path": "/t.txt", "body": "translation"},
                                          {"path": "/cut", "cut_after": 5, "body": "0123456789"}]})"))
      << server.error();
  TempDir dir;
  std::string target = dir / "copy.txt";
  ASSERT_TRUE(ReadUrlToFile(server.Url("/t.txt"), target).ok());
  std::ifstream in(target);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "translation");
  // The target still holds the first download here, so a failed read must leave no file at all,
  // neither old nor partial.
  EXPECT_EQ(ReadUrlToFile(server.Url("/cut"), target).error, UrlReadError::kShortReply);
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
