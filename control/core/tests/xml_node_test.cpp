#include "control/core/xml_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace lumen::control {
namespace {

TEST(XmlNodeTest, AttributesQuotedUnquotedAndBare) {
  XmlNode a;
  XmlParseInfo info;
  ASSERT_NE(a.Load("<a x='1' y=2 z >hi</a>", info), nullptr);
  EXPECT_EQ(a.name, "a");
  ASSERT_EQ(a.attributes.size(), 3u);
  EXPECT_STREQ(a.GetAttrValue("x"), "1");
  EXPECT_STREQ(a.GetAttrValue("y"), "2");
  EXPECT_STREQ(a.GetAttrValue("z"), "");
  EXPECT_EQ(a.GetAttrValue("X"), nullptr);
  EXPECT_EQ(a.value, "hi");
  EXPECT_FALSE(info.error_flag);

  // A bare name right before ">" is followed by neither a blank nor "=".
  XmlNode b;
  const char* text = "<a x='1' y=2 z>hi</a>";
  EXPECT_EQ(b.Load(text, info), nullptr);
  EXPECT_EQ(info.error_kind, kXmlErrorAttribute);
  EXPECT_EQ(info.error_text, "<a> attribute has error ");
  EXPECT_EQ(info.error_position, text + 13);
}

TEST(XmlNodeTest, ValueIsTheFirstTextThatIsNotBlank) {
  XmlNode a;
  ASSERT_NE(a.Load("<a>  <b/>  text  <c/>more</a>"), nullptr);
  EXPECT_EQ(a.value, "  text  ");
  ASSERT_EQ(a.GetChildCount(), 2);
  EXPECT_EQ(a.GetChild(0)->name, "b");
  EXPECT_EQ(a.GetChild(1)->name, "c");
  EXPECT_EQ(a.GetChild(0)->parent, &a);
  EXPECT_EQ(a.GetChild(-1), nullptr);
  EXPECT_EQ(a.GetChild(2), nullptr);
  EXPECT_EQ(a.FindChild("c"), a.GetChild(1));
  EXPECT_EQ(a.FindChild("C"), nullptr);
}

TEST(XmlNodeTest, CommentsAndCDataInsideBecomeNodesOutsideArePassedOver) {
  XmlNode root;
  const char* text =
      "<?xml version=\"1.0\"?>\n<!-- before -->\n<a><!--  a note  --><b/><![cdata[x<y]]></a>";
  ASSERT_NE(root.Load(text), nullptr);
  EXPECT_EQ(root.name, "a");
  ASSERT_EQ(root.GetChildCount(), 3);
  EXPECT_EQ(root.GetChild(0)->name, "#COMMENT");
  EXPECT_EQ(root.GetChild(0)->type, XmlNode::kComment);
  EXPECT_EQ(root.GetChild(0)->value, "  a note  ");
  EXPECT_EQ(root.GetChild(1)->name, "b");
  EXPECT_EQ(root.GetChild(2)->name, "#CDATA");
  EXPECT_EQ(root.GetChild(2)->type, XmlNode::kCData);
  EXPECT_EQ(root.GetChild(2)->value, "x<y");
}

TEST(XmlNodeTest, EscapesAndEntities) {
  struct Case {
    const char* text;
    const char* value;
  } cases[] = {
      {"<a>&amp;lt;</a>", "&lt;"},              // decoded once
      {"<a>x &amp y</a>", "x &amp y"},          // no semicolon: no reference
      {"<a>&quot;&apos;&lt;&gt;</a>", "\"'<>"},
      {"<a>&#65;</a>", "&#65;"},                // numeric references stay
      {"<a>C:\\\\a\\\\b.dgn</a>", "C:\\a\\b.dgn"},  // doubled escape gives one
      {"<a>C:\\a\\b</a>", "C:ab"},               // single escapes are dropped
      {"<a>1 \\< 2</a>", "1 < 2"},               // an escaped "<" does not end the text
  };
  for (const Case& c : cases) {
    XmlNode a;
    ASSERT_NE(a.Load(c.text), nullptr) << c.text;
    EXPECT_EQ(a.value, c.value) << c.text;
  }
  XmlNode q;
  ASSERT_NE(q.Load("<a p=\"say \\\"hi\\\" &amp; go\"/>"), nullptr);
  EXPECT_STREQ(q.GetAttrValue("p"), "say \"hi\" & go");

  EXPECT_EQ(XmlEntityTable::Default().Decode("&amp;amp;"), "&amp;");
}

TEST(XmlNodeTest, TrimOption) {
  XmlNode a;
  XmlParseInfo info;
  info.trim_value = true;
  ASSERT_NE(a.Load("<a k=' v '>  text\n</a>", info), nullptr);
  EXPECT_EQ(a.value, "text");
  EXPECT_STREQ(a.GetAttrValue("k"), "v");
}

TEST(XmlNodeTest, ErrorKinds) {
  struct Case {
    const char* text;
    int kind;
    const char* message;
  } cases[] = {
      {"<a/", kXmlErrorNotClosed, "Element must be closed."},
      {"<a x=1 / >", kXmlErrorNotClosed, "Element must be closed."},
      {"<a>text</a", kXmlErrorClosingTag, "it must be closed with </a>"},
      {"<a></b>", kXmlErrorMismatch, "'<a> ... </b>' is not wel-formed."},
      // b has no closing tag of its own, so the closing tag of a is compared with b.
      {"<a><b></a>", kXmlErrorMismatch, "'<b> ... </a>' is not wel-formed."},
      {"<a zzz>", kXmlErrorAttribute, "<a> attribute has error "},
  };
  for (const Case& c : cases) {
    XmlNode a;
    XmlParseInfo info;
    EXPECT_EQ(a.Load(c.text, info), nullptr) << c.text;
    EXPECT_TRUE(info.error_flag) << c.text;
    EXPECT_EQ(info.error_kind, c.kind) << c.text;
    EXPECT_EQ(info.error_text, c.message) << c.text;
  }
  // Failures without an error record.
  for (const char* text : {"", "no element", "<a", "<a x='1"}) {
    XmlNode a;
    XmlParseInfo info;
    EXPECT_EQ(a.Load(text, info), nullptr) << text;
    EXPECT_FALSE(info.error_flag) << text;
  }
}

TEST(XmlNodeTest, ForceParsePassesOverAWrongClosingTag) {
  const char* text = "<a></b>x";
  XmlNode a;
  XmlParseInfo info;
  info.force_parse = true;
  const char* end = a.Load(text, info);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(*end, '\0');
  EXPECT_FALSE(info.error_flag);
  // An element left open at the end of the text is accepted as it stands.
  XmlNode open;
  ASSERT_NE(open.Load("<a><b/>"), nullptr);
  EXPECT_EQ(open.GetChildCount(), 1);
}

TEST(XmlNodeTest, OneParsesErrorDoesNotLeakIntoTheNext) {
  XmlParseInfo info;
  XmlNode a;
  EXPECT_EQ(a.Load("<a></b>", info), nullptr);
  EXPECT_EQ(info.error_kind, kXmlErrorMismatch);
  XmlNode b;
  EXPECT_EQ(b.Load("<a/", info), nullptr);
  EXPECT_EQ(info.error_kind, kXmlErrorNotClosed);
  XmlNode c;
  EXPECT_NE(c.Load("<a/>", info), nullptr);
  EXPECT_FALSE(info.error_flag);
  EXPECT_EQ(info.error_kind, 0);
}

TEST(XmlNodeTest, NestingIsLimited) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<e>";
  XmlNode root;
  XmlParseInfo info;
  EXPECT_EQ(root.Load(deep.c_str(), info), nullptr);
  EXPECT_EQ(info.error_kind, kXmlErrorTooDeep);

  std::string ok;
  for (int i = 0; i < 200; ++i) ok += "<e>";
  for (int i = 0; i < 200; ++i) ok += "</e>";
  XmlNode shallow;
  EXPECT_NE(shallow.Load(ok.c_str()), nullptr);
}

TEST(XmlNodeTest, WrittenTreeReadsBackAndXmllintAcceptsIt) {
  XmlNode root;
  root.name = "KelvantoMarkup";
  root.AddAttribute("path", "C:\\Drawings\\plan & \"section\".dgn");
  XmlNode* text = root.AddChild("Text");
  text->value = "a < b > c 'd'";
  text->AddAttribute("font", "Arial");
  root.AddChild("#COMMENT", XmlNode::kComment)->value = " note ";
  root.AddChild("Empty");
  std::string xml = root.GetXml();

  XmlNode back;
  ASSERT_NE(back.Load(xml.c_str()), nullptr) << xml;
  EXPECT_STREQ(back.GetAttrValue("path"), "C:\\Drawings\\plan & \"section\".dgn");
  ASSERT_EQ(back.GetChildCount(), 3);
  EXPECT_EQ(back.GetChild(0)->value, "a < b > c 'd'");
  EXPECT_STREQ(back.GetChild(0)->GetAttrValue("font"), "Arial");
  EXPECT_EQ(back.GetChild(1)->value, " note ");
  EXPECT_EQ(back.GetChild(2)->name, "Empty");

  // The text is well-formed XML to an independent parser too.
  std::string xmllint = lumen::testing::FindProgram("xmllint");
  if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
  lumen::testing::TempDir dir;
  lumen::testing::WriteText(dir / "out.xml", xml);
  auto result = lumen::testing::RunCommand({xmllint, "--noout", dir / "out.xml"});
  EXPECT_EQ(result.status, 0) << result.err << xml;
}

TEST(XmlNodeTest, EveryWhiteSpaceEndsATagName) {
  // A vertical tab or form feed ends a name as a blank does, so what is written of the tree reads
  // back the same: a closing tag skips them before its name.
  for (const char* text : {"<a\vx='1'>hi</a>", "<a\fx='1'>hi</a \f>", "<r><\va>t</\va></r>"}) {
    SCOPED_TRACE(text);
    XmlNode node;
    XmlParseInfo info;
    if (node.Load(text, info) == nullptr || info.error_flag) continue;
    const std::string written = node.GetXml();
    XmlNode back;
    XmlParseInfo back_info;
    ASSERT_NE(back.Load(written.c_str(), back_info), nullptr) << written;
    EXPECT_FALSE(back_info.error_flag) << written;
    EXPECT_EQ(back.GetXml(), written);
  }
  XmlNode tabbed;
  ASSERT_NE(tabbed.Load("<a\vx='1'>hi</a>"), nullptr);
  EXPECT_EQ(tabbed.name, "a");
  EXPECT_STREQ(tabbed.GetAttrValue("x"), "1");
}

TEST(XmlNodeTest, ReadsAWellFormedFileTheWayXmllintSeesIt) {
  // The common subset of both dialects (no backslashes): element and attribute counts agree.
  std::string xmllint = lumen::testing::FindProgram("xmllint");
  if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
  const char* text =
      "<?xml version=\"1.0\"?>\n<CONFIG_INFO>\n  <LAYER_INFO>\n"
      "    <LAYER number=\"1\" visible=\"TRUE\" color=\"#FF0000\" name=\"Red &amp; bold\"/>\n"
      "    <LAYER number=\"2\" visible=\"FALSE\" color=\"#00FF00\" name=\"Green\"/>\n"
      "  </LAYER_INFO>\n  <USER_SIGNATURE>someone</USER_SIGNATURE>\n</CONFIG_INFO>\n";
  lumen::testing::TempDir dir;
  lumen::testing::WriteText(dir / "in.xml", text);
  auto result = lumen::testing::RunCommand(
      {xmllint, "--xpath", "concat(count(//*),' ',count(//@*),' ',string(//LAYER[1]/@name))", dir / "in.xml"});
  ASSERT_EQ(result.status, 0) << result.err;

  XmlNode root;
  ASSERT_NE(root.Load(text), nullptr);
  int elements = 0;
  int attributes = 0;
  auto count = [&](auto&& self, const XmlNode& node) -> void {
    ++elements;
    attributes += static_cast<int>(node.attributes.size());
    for (const auto& c : node.children) self(self, *c);
  };
  count(count, root);
  std::string ours = std::to_string(elements) + " " + std::to_string(attributes) + " " +
                     root.FindChild("LAYER_INFO")->GetChild(0)->GetAttrValue("name");
  EXPECT_EQ(ours + "\n", result.out);
}

TEST(XmlNodeTest, ClosingTagsEndAtWhiteSpaceAndTheirBracket) {
  // White space of any kind may stand between a closing name and its ">", which is passed over with
  // the tag and never becomes text.
  for (const char* text : {"<r><a>t</a ></r>", "<r><a>t</a\t></r>", "<r><a>t</a\r\n\t ></r>", "<r><a>t</ a></r >"}) {
    SCOPED_TRACE(text);
    XmlNode r;
    XmlParseInfo info;
    const char* end = r.Load(text, info);
    ASSERT_NE(end, nullptr) << info.error_text;
    EXPECT_EQ(*end, '\0');
    EXPECT_EQ(r.value, "");
    ASSERT_EQ(r.GetChildCount(), 1);
    EXPECT_EQ(r.GetChild(0)->value, "t");
  }
  // Anything else after the closing name is refused as the wrong way to close the element.
  for (const char* text : {"<a>t</a b>", "<a>t</a\t"}) {
    SCOPED_TRACE(text);
    XmlNode a;
    XmlParseInfo info;
    EXPECT_EQ(a.Load(text, info), nullptr);
    EXPECT_EQ(info.error_kind, kXmlErrorClosingTag);
    EXPECT_EQ(info.error_text, "it must be closed with </a>");
  }
}

TEST(XmlNodeTest, DocumentTypeDeclarationsArePassedOver) {
  // Brackets, quotes, comments and instructions of the internal subset may hold ">" and quotes.
  const char* texts[] = {
      "<!DOCTYPE r><r><a/></r>",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"r>.dtd\">\n<!-- c -->\n<r><a/></r>",
      "<!DOCTYPE r [\n  <!ELEMENT r (a)*>\n  <!ENTITY gt2 \"a>b\">\n  <!-- don't ] > -->\n"
      "  <?pi > ?>\n  <!ATTLIST a x CDATA '>'>\n]>\n<r><a/></r>",
      "<!doctype r><r><a/></r>",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    XmlNode r;
    XmlParseInfo info;
    ASSERT_NE(r.Load(text, info), nullptr) << info.error_text;
    EXPECT_EQ(r.name, "r");
    ASSERT_EQ(r.GetChildCount(), 1);
    EXPECT_EQ(r.GetChild(0)->name, "a");
  }
  // A declaration that never ends leaves no element.
  XmlNode open;
  EXPECT_EQ(open.Load("<!DOCTYPE r [ <r/>"), nullptr);
}

TEST(XmlNodeTest, ALongBlankRunBeforeManyChildrenIsReadOnce) {
  // The largest configuration accepted: half blank text, half empty children after it.
  const size_t half = 2u << 20;
  std::string text = "<r>" + std::string(half, ' ');
  text.reserve(2 * half + 16);
  while (text.size() < 2 * half) text += "<a/>";
  text += "</r>";
  XmlNode r;
  XmlParseInfo info;
  ASSERT_NE(r.Load(text.c_str(), info), nullptr);
  EXPECT_EQ(r.value.size(), half);
  EXPECT_EQ(r.GetChildCount(), static_cast<int>((text.size() - half - 7) / 4));
}

// Element count of a tree, comments and CDATA sections left out, as XPath's count(//*) counts.
int CountElements(const XmlNode& node) {
  int count = node.type == XmlNode::kElement ? 1 : 0;
  for (const auto& child : node.children) count += CountElements(*child);
  return count;
}

// The XML files of the system, sorted; every file up to `max_bytes`.
std::vector<std::filesystem::path> SystemXmlFiles(uintmax_t max_bytes) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code error;
  const auto options = fs::directory_options::skip_permission_denied;
  for (fs::recursive_directory_iterator it("/usr/share", options, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    if (path.extension() != ".xml" && path.extension() != ".svg") continue;
    std::error_code ignored;
    if (!it->is_regular_file(ignored) || it->file_size(ignored) > max_bytes) continue;
    files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(XmlNodeTest, AgreesWithXmllintOnWellFormedSystemFiles) {
  // Root name and element count of every well-formed file of a fixed sample (every n-th of the sorted
  // list); files that xmllint refuses are no part of the common ground.
  const std::string xmllint = lumen::testing::FindProgram("xmllint");
  if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
  const std::vector<std::filesystem::path> files = SystemXmlFiles(2u << 20);
  const size_t step = std::max<size_t>(1, files.size() / 300);
  int compared = 0;
  for (size_t i = 0; i < files.size(); i += step) {
    const std::string path = files[i].string();
    auto expected = lumen::testing::RunCommand(
        {xmllint, "--nonet", "--xpath", "concat(name(/*),' ',count(//*))", path});
    if (expected.status != 0) continue;
    while (!expected.out.empty() && expected.out.back() == '\n') expected.out.pop_back();
    const std::string text = lumen::testing::ReadText(path);
    XmlNode root;
    XmlParseInfo info;
    const bool parsed = root.Load(text.c_str(), info) != nullptr && !info.error_flag;
    EXPECT_EQ((parsed ? root.name + " " + std::to_string(CountElements(root)) : "refused: " + info.error_text),
              expected.out)
        << path;
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no well-formed XML files in /usr/share";
}

}  // namespace
}  // namespace lumen::control
