#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kit/oxu_kit.h"
#include "testing/test_support.h"

namespace {

std::string resolved(const char* base, const char* relative) {
  char* text = oxu_url_resolve(base, relative);
  std::string out = text != nullptr ? text : "(null)";
  std::free(text);
  return out;
}

TEST(KitPaths, PathSplit) {
  struct Case {
    const char* path;
    int32_t folder, extension;
  } cases[] = {{"C:\\models\\gear.rev.wrl", 10, 18}, {"gear.wrl", 0, 4}, {"a.b\\c", 4, 5}, {"\\", 1, 1}, {"", 0, 0}};
  for (const Case& c : cases) {
    int32_t folder = -1, extension = -1;
    EXPECT_EQ(oxu_path_split(c.path, &folder, &extension), OXU_OK);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(extension, c.extension) << c.path;
  }
}

TEST(KitPaths, ResolutionCasesOfTheKit) {
  EXPECT_EQ(resolved("http://host/a/b/c.wrl", "../d.wrl"), "http://host/a/d.wrl");
  EXPECT_EQ(resolved("/a/b/c.wrl", "../d.wrl"), "/a/d.wrl");
  EXPECT_EQ(resolved("http://host/a/b/c.wrl?q", "#view"), "http://host/a/b/c.wrl?q#view");
  EXPECT_EQ(resolved("http://host/a/c.wrl", "ftp://other/x/./y/../z.wrl"), "ftp://other/x/z.wrl");
  EXPECT_EQ(resolved("C:\\models\\car.wrl", "parts\\wheel.wrl"), "C:/models/parts/wheel.wrl");
  EXPECT_EQ(resolved("a/b.wrl", "../../c.wrl"), "../c.wrl");  // leading "../" is kept
  EXPECT_EQ(resolved("/a//b/c.wrl", "d.wrl"), "/a/b/d.wrl");  // empty segments go
  EXPECT_EQ(resolved("", "x.wrl"), "x.wrl");
  EXPECT_EQ(resolved("http://h/a.wrl", nullptr), "http://h/a.wrl");
}

// Python's urljoin as the reference for the common cases (RFC 3986 differs from the kit's RFC 1808
// manner for "../" above the root, ";params" and empty segments, which are left out).
TEST(KitPaths, ResolutionAgreesWithUrljoin) {
  const std::vector<std::string> bases = {"http://a/b/c/d.wrl", "http://a/b/c/", "file:///home/u/models/car.wrl",
                                          "http://a/b/c/d.wrl?q=1", "https://x.org/w/v/world.wrl#top"};
  const std::vector<std::string> references = {
      "g.wrl",  "./g.wrl",     "g/",      "/g.wrl",   "//h/g.wrl", "?y",   "g.wrl?y", "#s",  "g.wrl#s", "..",
      "../",    "../g.wrl",    "../..",   "../../g",  ".",         "./",   "g/./h",   "g/../h", "http://o/p/q.wrl",
      "textures/wood.png", "a/b/../../c.wrl", "../x/./y.wrl"};
  std::ostringstream input, ours;
  for (const std::string& base : bases) {
    for (const std::string& reference : references) {
      input << base << ' ' << reference << '\n';
      ours << resolved(base.c_str(), reference.c_str()) << '\n';
    }
  }
  lumen::testing::TempDir dir;
  lumen::testing::WriteText(dir / "cases.txt", input.str());
  const char* script =
      "import sys, urllib.parse\n"
      "for line in open(sys.argv[1]):\n"
      "    base, ref = line.split()\n"
      "    print(urllib.parse.urljoin(base, ref))\n";
  auto result = lumen::testing::RunCommand({LUMEN_SYSTEM_PYTHON, "-c", script, dir / "cases.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::istringstream want(result.out), got(ours.str()), cases(input.str());
  std::string w, g, c;
  while (std::getline(want, w) && std::getline(got, g) && std::getline(cases, c)) EXPECT_EQ(g, w) << c;
}

TEST(KitPaths, ReferencesStayInsideTheModelTreeUnlessTheHostAllows) {
  lumen::testing::TempDir dir;
  std::filesystem::create_directories(dir / "models/parts");
  std::filesystem::create_directories(dir / "secret");
  for (const char* f : {"models/car.wrl", "models/parts/wheel.wrl", "secret/key.wrl"}) lumen::testing::WriteText(dir / f, "x");
  std::string base = dir / "models/car.wrl";
  auto check = [&](const std::string& reference, OxuReferenceCheck allowed = nullptr) {
    char* url = oxu_url_resolve(base.c_str(), reference.c_str());
    char* path = oxu_reference_path(base.c_str(), url, allowed, nullptr);
    std::string out = path != nullptr ? path : "(refused)";
    std::free(url);
    std::free(path);
    return out;
  };
  EXPECT_EQ(check("parts/wheel.wrl"), dir / "models/parts/wheel.wrl");
  EXPECT_EQ(check("../secret/key.wrl"), "(refused)");
  EXPECT_EQ(check(dir / "secret/key.wrl"), "(refused)");
  EXPECT_EQ(check("http://server/parts/wheel.wrl"), "(refused)");
  EXPECT_EQ(check("file://" + dir / "models/parts/wheel.wrl"), dir / "models/parts/wheel.wrl");
  EXPECT_EQ(check("file://elsewhere" + dir / "models/parts/wheel.wrl"), "(refused)");
  EXPECT_EQ(check("../secret/key.wrl", [](const char*, void*) { return 1; }), dir / "secret/key.wrl");
  std::filesystem::create_symlink(dir / "secret", dir / "models/link");
  EXPECT_EQ(check("link/key.wrl"), "(refused)");  // a link out of the tree is outside it
}

}  // namespace
