// Opening web addresses: which addresses are refused, and that an accepted one reaches the opener
// program as exactly one argument, with no shell between.
#include "control/core/web_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testing/test_support.h"

namespace lumen::control {
namespace {

TEST(WebLauncher, OnlyHttpAndHttpsAddressesWithAHost) {
  struct Case {
    const char* address;
    bool accepted;
  } cases[] = {
      {"http://www.kelvanto.com/", true},
      {"HTTPS://example.com/a?b=c&d=e", true},
      {"https://example.com/$(id);ls`id`", true},  // odd, but only ever one argument
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/", false},
      {"/usr/bin/xterm", false},
      {"--help", false},
      {"http:///etc/passwd", false},
      {"http://", false},
      {"http://exa mple.com/", false},
      {"http://example.com/\nfile:///x", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.accepted) << c.address;
}

TEST(WebLauncher, TheAddressIsOneArgumentOfTheOpener) {
  lumen::testing::TempDir dir;
  const std::string opener = lumen::testing::WriteArgumentRecorder(dir);
  lumen::testing::ScopedEnv env("LUMEN_URL_OPENER", opener.c_str());
  const std::string address = "https://example.com/a b;$(touch " + dir.path() + "/hacked)";
  // A blank is no part of an address: refused before anything starts.
  EXPECT_FALSE(OpenWebAddress(address));
  // Through a shell, ";touch${IFS}<file>" would make the file.
  const std::string tricky = "https://example.com/a;touch${IFS}" + dir.path() + "/hacked;&q=`id`";
  ASSERT_TRUE(OpenWebAddress(tricky));
  EXPECT_EQ(lumen::testing::WaitForArgumentRecords(opener), "1\n" + tricky + "\n");
  struct stat info;
  EXPECT_NE(stat((dir / "hacked").c_str(), &info), 0) << "no shell ran the address";

  EXPECT_FALSE(OpenWebAddress("file:///etc/passwd"));
  lumen::testing::ScopedEnv missing("LUMEN_URL_OPENER", (dir / "no-such-opener").c_str());
  EXPECT_FALSE(OpenWebAddress("http://example.com/"));
}

}  // namespace
}  // namespace lumen::control
