#include <gtest/gtest.h>

#include "kernel/unicode.h"
#include "link_resolver.h"
#include "testing/test_support.h"

namespace prism {
namespace {

using lumen::ComPtr;

std::u16string W(const std::string& s) { return lumen::Utf8ToUtf16(s); }

struct Resolved {
  HRESULT hr;
  std::u16string path;
  int method;
};

Resolved Resolve(const std::u16string& link_path, const char16_t* document) {
  ComPtr<IMoniker> link;
  EXPECT_EQ(JCreateFileOrCompositeMoniker(link_path.c_str(), link.put()), S_OK);
  LPOLESTR path = nullptr;
  int method = -1;
  HRESULT hr = JResolveLink(link.get(), document, &path, &method, true, false);
  Resolved r{hr, path ? std::u16string(path) : std::u16string(), method};
  CoTaskMemFree(path);
  return r;
}

TEST(LinkResolverTest, StoredAbsolutePathAnswersWithMethodFour) {
  std::u16string part = W(lumen::testing::CorpusDir() + "/solidedge/se_try_street_el.par");
  Resolved found = Resolve(part, nullptr);
  EXPECT_EQ(found.hr, S_OK);
  EXPECT_EQ(found.method, 4);
  EXPECT_EQ(found.path, part);
  // A missing target still answers its stored name.
  Resolved missing = Resolve(u"/nowhere/gone.par", nullptr);
  EXPECT_EQ(missing.hr, S_OK);
  EXPECT_EQ(missing.method, 4);
  EXPECT_EQ(missing.path, u"/nowhere/gone.par");
}

TEST(LinkResolverTest, NameInTheDocumentFolderComesFirst) {
  lumen::testing::TempDir dir;
  lumen::testing::WriteText(dir / "linked.par", "not a compound file, but there");
  std::u16string document = W(dir / "assembly.asm");
  Resolved r = Resolve(u"/elsewhere/sub/linked.par", document.c_str());
  EXPECT_EQ(r.hr, S_OK);
  EXPECT_EQ(r.method, 1);
  EXPECT_EQ(r.path, W(dir.path()) + u"\\linked.par");
}

TEST(LinkResolverTest, MonikerPartsAndBadArguments) {
  ComPtr<IMoniker> link;
  ASSERT_EQ(JCreateFileOrCompositeMoniker(u"/d/a.par!Display", link.put()), S_OK);
  std::u16string file, item;
  ASSERT_EQ(JGetFileAndItemNamesFromMoniker(link.get(), &file, &item, nullptr), S_OK);
  EXPECT_EQ(file, u"/d/a.par");
  EXPECT_EQ(item, u"Display");
  LPOLESTR path = nullptr;
  EXPECT_EQ(JResolveLink(nullptr, nullptr, &path, nullptr, false, false), E_INVALIDARG);
  EXPECT_EQ(JResolveLink(link.get(), nullptr, nullptr, nullptr, false, false), E_INVALIDARG);
  BOOL valid = TRUE;
  EXPECT_EQ(JRFMS_IsValidLocalWorkingFolderFile(u"/x", &valid), E_UNEXPECTED);
  EXPECT_FALSE(valid);
}

}  // namespace
}  // namespace prism
