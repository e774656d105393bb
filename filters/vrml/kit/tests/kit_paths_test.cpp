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

// The host's side of the reference hook: what it was asked, and its answer.
struct HostAnswer {
  int32_t action = 3;
  std::string replacement;
  std::vector<std::string> asked;

  static void Answer(HookList*, void* self, void* argument) {
    auto* host = static_cast<HostAnswer*>(self);
    auto* request = static_cast<OxuReferenceRequest*>(argument);
    host->asked.push_back(request->path);
    EXPECT_EQ(request->action, 3);
    request->action = host->action;
    if (!host->replacement.empty()) request->replacement = oxu_strdup(host->replacement.c_str());
  }
};

class KitReferences : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "models/parts");
    std::filesystem::create_directories(dir_ / "secret");
    for (const char* f : {"models/car.wrl", "models/parts/wheel.wrl", "models/parts/sp ace.wrl", "secret/key.wrl"})
      lumen::testing::WriteText(dir_ / f, "x");
    base_ = dir_ / "models/car.wrl";
    ASSERT_EQ(oxu_hook_find_or_create(kOxuReferenceHook, &hooks_), OXU_OK);
  }
  void TearDown() override { oxu_hook_clear(hooks_); }
  std::string Reference(const std::string& url, const std::string& base = "") {
    char* path = oxu_reference_path((base.empty() ? base_ : base).c_str(), url.c_str());
    std::string out = path != nullptr ? path : "(none)";
    std::free(path);
    return out;
  }
  lumen::testing::TempDir dir_;
  std::string base_;
  HookList* hooks_ = nullptr;
};

TEST_F(KitReferences, ReferencesStayInsideTheModelTreeAndDecodeTheirEscapes) {
  EXPECT_EQ(Reference("parts/wheel.wrl"), dir_ / "models/parts/wheel.wrl");
  EXPECT_EQ(Reference("parts/sp%20ace.wrl"), dir_ / "models/parts/sp ace.wrl") << "a relative url's escapes";
  EXPECT_EQ(Reference("parts/sp ace.wrl"), dir_ / "models/parts/sp ace.wrl");
  EXPECT_EQ(Reference("parts/wheel.wrl#Wheel"), dir_ / "models/parts/wheel.wrl");
  EXPECT_EQ(Reference("file://" + dir_ / "models/parts/sp%20ace.wrl"), dir_ / "models/parts/sp ace.wrl");
  for (const std::string& url : {std::string("../secret/key.wrl"), dir_ / "secret/key.wrl",
                                 std::string("http://server/parts/wheel.wrl"), std::string("parts/missing.wrl"),
                                 "file://elsewhere" + dir_ / "models/parts/wheel.wrl", std::string("parts/sp%2520ace.wrl")})
    EXPECT_EQ(Reference(url), "(none)") << url;
  std::filesystem::create_symlink(dir_ / "secret", dir_ / "models/link");
  EXPECT_EQ(Reference("link/key.wrl"), "(none)") << "a link out of the tree is outside it";
  // The model's own path is a path, not a URL: "%41" in a folder name stays as it is.
  std::filesystem::create_directories(dir_ / "100%41#;");
  lumen::testing::WriteText(dir_ / "100%41#;/part.wrl", "x");
  EXPECT_EQ(Reference("part.wrl", dir_ / "100%41#;/model.wrl"), dir_ / "100%41#;/part.wrl");
}

TEST_F(KitReferences, TheHostIsAskedForWhatTheModelCannotOpenAndMayNameAnyFile) {
  HostAnswer host;
  ASSERT_EQ(oxu_hook_add(hooks_, HostAnswer::Answer, &host), OXU_OK);
  EXPECT_EQ(Reference("parts/wheel.wrl"), dir_ / "models/parts/wheel.wrl");
  EXPECT_TRUE(host.asked.empty()) << "a file found is not asked for";
  EXPECT_EQ(Reference("parts/mis%20sing.wrl"), "(none)") << "the host keeps the model's own path";
  EXPECT_EQ(Reference("http://server/x.wrl"), "(none)");
  EXPECT_EQ(host.asked, (std::vector<std::string>{dir_ / "models/parts/mis sing.wrl", "http://server/x.wrl"}));
  host.action = 4;
  host.replacement = dir_ / "secret/key.wrl";
  EXPECT_EQ(Reference("../secret/key.wrl"), dir_ / "secret/key.wrl") << "the host's file, outside the tree";
  host.replacement = "file://" + dir_ / "secret/key.wrl";
  EXPECT_EQ(Reference("parts/missing.wrl"), dir_ / "secret/key.wrl");
  for (const std::string& answer : {dir_ / "secret/none.wrl", std::string("http://server/key.wrl"), dir_ / "secret"}) {
    host.replacement = answer;
    EXPECT_EQ(Reference("parts/missing.wrl"), "(none)") << answer;
  }
  host.action = 2;
  host.replacement = dir_ / "secret/key.wrl";
  EXPECT_EQ(Reference("parts/missing.wrl"), "(none)") << "skipped";
}

}  // namespace
