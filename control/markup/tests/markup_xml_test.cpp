// Markup XML: the text written for a document (against a text worked out by hand, and read by
// xmllint), the way back from text to elements and to the same text again, and what the readers do
// with text that is not what it claims.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "control/markup/markup_context.h"
#include "control/markup/markup_entity.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_manager.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using lumen::testing::RunCommand;
using lumen::testing::TempDir;

// Builds a small markup document in memory, has the facade write it as text, and sends that text,
// or damaged and foreign text, back through the facade's readers. User and Element fill in fixed
// times and names, so the same document gives the same text on each run. The tests then look at
// the manager's user sets and elements directly, through pointers into the facade's own context. A
// read can replace sets and elements, so pointers taken before it have to be fetched again.
class MarkupXmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here keeps the test body from running, so no test goes on with a null
    // document_.
    ASSERT_EQ(facade_.CreateMarkupDocument("plan.dwg"), S_OK);
    document_ = context_->ActiveManager();
  }
  CMarkupUserSet* User(const char* name) {
    CMarkupUserSet* set = document_->AddUser(name);
    // The SYSTEMTIME fields run year, month, day of week, day, so 4 is Thursday and 17 the day of
    // the month; the hour is 10.
    set->Time = {2026, 12, 4, 17, 10, 0, 0, 0};
    return set;
  }
  CMarkupEntity* Element(CMarkupUserSet* set) {
    // The tests hand the new element to the set and never delete it themselves; they go on with
    // the pointer AddElement returns.
    CMarkupEntity* e = set->AddElement(new CMarkupEntity(set, context_));
    e->Created = {2026, 12, 4, 17, 11, 5, 9, 0};
    e->CreatedBy = set->Name;
    e->Font = DefaultMarkupFont();
    return e;
  }
  std::string Xml() {
    std::string xml;
    EXPECT_EQ(facade_.GetMarkupXml(&xml), S_OK);
    return xml;
  }
  // xmllint run on the text with `args`; its output, or nullopt when xmllint is not installed.
  std::optional<lumen::testing::CommandResult> Lint(const std::string& xml, std::vector<std::string> args) {
    if (lumen::testing::FindProgram("xmllint").empty()) return std::nullopt;
    const std::string path = dir_ / "markup.xml";
    lumen::testing::WriteText(path, xml);
    // The callers pass only the options: {"--noout"} becomes xmllint --noout followed by the path.
    // Each call overwrites the same markup.xml.
    args.insert(args.begin(), "xmllint");
    args.push_back(path);
    return RunCommand(args);
  }

  CMarkupFacade facade_{nullptr, nullptr};
  // Points into facade_, which therefore has to be declared before it.
  CMarkupContext* context_ = &facade_.Context;
  CMarkupManager* document_ = nullptr;
  TempDir dir_;
};

TEST_F(MarkupXmlTest, ADocumentIsWrittenLineByLine) {
  document_->OrigoX = -3.25, document_->MediaMaxX = 420, document_->MediaMaxY = 297;
  document_->DirectionX = 1, document_->DirectionY = -1;
  CMarkupEntity* e = Element(User("anna"));
  User("bert");
  // The colour is a COLORREF, red in the low byte, so 0x0000FF is written as #FF0000. The handle
  // is written in decimal: 0x10000005 is 268435461.
  e->Type = 2, e->SubType = 1, e->Width = 2.5, e->Color = 0x0000FF, e->Handle = 0x10000005;
  e->Corner1 = {1, 2, 0}, e->Corner2 = {30.5, 40, 0};
  e->Points = {{1, 2, 0}, {30.5, 40, 0}};
  // The space and the ampersand show how element text is encoded: as in a URL, giving a+b%26c, not
  // with XML entities.
  e->Text = "a b&c";
  // Ten bytes go out as plain base64 with no compressed attribute; the thousand zeros of a later
  // test do get one.
  e->Data = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<KelvantoMarkup>\r\n"
      "<Header>\r\n"
      "<FileVersion>0x7910</FileVersion>\r\n"
      "<Scale>1.0000</Scale>\r\n"
      "<OrigoX>-3.2500</OrigoX>\r\n"
      "<OrigoY>0.0000</OrigoY>\r\n"
      "<MediaMinX>0.0000</MediaMinX>\r\n"
      "<MediaMaxX>420.0000</MediaMaxX>\r\n"
      "<MediaMinY>0.0000</MediaMinY>\r\n"
      "<MediaMaxY>297.0000</MediaMaxY>\r\n"
      "<MediaMinZ>0.0000</MediaMinZ>\r\n"
      "<MediaMaxZ>0.0000</MediaMaxZ>\r\n"
      "<DirectionY>1</DirectionY>\r\n"
      "<DirectionX>-1</DirectionX>\r\n"
      "</Header>\r\n"
      "<Users count='2'>\r\n"
      "<User name='anna'>\r\n"
      "<Time year='2026' month='12' dayofweek='4' day='17' hour='10' minute='0' second='0'/>"
      "<Entities count='1'>\r\n"
      "<Entity>\r\n"
      "<Type>2</Type>\r\n"
      "<SubType>1</SubType>\r\n"
      "<Alternative>0</Alternative>\r\n"
      "<Layer>1</Layer>\r\n"
      "<Rotation>0</Rotation>\r\n"
      "<Width>2.5000</Width>\r\n"
      "<Layout>Default</Layout>\r\n"
      "<View>Default</View>\r\n"
      "<Version>30992</Version>\r\n"
      "<Handle>268435461</Handle>\r\n"
      "<Color>#FF0000</Color>\r\n"
      "<Marker>false</Marker>\r\n"
      "<On>true</On>\r\n"
      "<Font height='-16' width='0' escapement='0' orientation='0' weight='400' italic='0' underline='0' "
      "strikeout='0' charset='1' outprecision='3' clipprecision='2' quality='1' pitch='34' facename='Arial'/>\r\n"
      "<Rect x1='1.000000' y1='2.000000' x2='30.500000' y2='40.000000'/>\r\n"
      "<Created name='anna' year='2026' month='12' dayofweek='4' day='17' hour='11' minute='5' second='9'/>\r\n"
      "<Revision>1</Revision>\r\n"
      "<Text>a+b%26c</Text>\r\n"
      "<Points count='2'>\r\n"
      "<Point x='1.000000' y='2.000000'/>\r\n"
      "<Point x='30.500000' y='40.000000'/>\r\n"
      "</Points>\r\n"
      "<Data uncompressed='10' encoding='base64'>\r\n"
      "<![CDATA[AAECAwQFBgcICQ==]]></Data>\r\n"
      "</Entity>\r\n"
      "</Entities>\r\n"
      "</User>\r\n"
      "<User name='bert'>\r\n"
      "<Time year='2026' month='12' dayofweek='4' day='17' hour='10' minute='0' second='0'/>"
      "<Entities count='0'>\r\n"
      "</Entities>\r\n"
      "</User>\r\n"
      "</Users>\r\n"
      "</KelvantoMarkup>\r\n";
  // One comparison of the whole text pins the order of the tags, the number of decimals and the
  // CRLF line ends, so a change to any of them has to be made in the expected text too.
  EXPECT_EQ(Xml(), expected);

  std::string one;
  ASSERT_EQ(facade_.GetElementXml(0x10000005, &one), S_OK);
  // The first </Entities> closes anna's list, the only one holding an element, so the slice runs
  // from <Entity> through the line end after </Entity>. The text of a single element thus has
  // neither header nor users around it.
  const size_t entity = expected.find("<Entity>"), end = expected.find("</Entities>");
  EXPECT_EQ(one, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KelvantoMarkup>\r\n" +
                     expected.substr(entity, end - entity) + "</KelvantoMarkup>\r\n");
  // No element has the handle 42, and a handle that is not found is an error, not an empty text.
  EXPECT_EQ(facade_.GetElementXml(42, &one), E_FAIL);
}

TEST_F(MarkupXmlTest, NamesOfAnyKindStayWellFormed) {
  // The writer puts attributes in single quotes, so the apostrophe would end the value early if it
  // were not escaped. The two bytes at the end are one UTF-8 letter and have to pass unchanged.
  const std::string name = "O'Neil <&> \"Zo\xC3\xAB\"";
  std::strcpy(Element(User(name.c_str()))->Font.lfFaceName, "Ta'h<o>ma");
  User("bert");
  const std::string xml = Xml();
  const auto lint = Lint(xml, {"--noout"});
  // Without xmllint the rest of the test is skipped as well, the reading back by our own reader
  // included.
  if (!lint) GTEST_SKIP() << "xmllint is not installed";
  EXPECT_EQ(lint->status, 0) << lint->err;
  const auto version = Lint(xml, {"--xpath", "string(/KelvantoMarkup/Header/FileVersion)"});
  // xmllint ends the string it prints with a newline, hence the "\n" in each expected value.
  EXPECT_EQ(version->out, "0x7910\n");
  const auto users = Lint(xml, {"--xpath", "string(/KelvantoMarkup/Users/@count)"});
  EXPECT_EQ(users->out, "2\n");
  const auto first = Lint(xml, {"--xpath", "string(/KelvantoMarkup/Users/User[1]/@name)"});
  EXPECT_EQ(first->out, name + "\n");
  const auto face = Lint(xml, {"--xpath", "string(//Font/@facename)"});
  EXPECT_EQ(face->out, "Ta'h<o>ma\n");

  // And our own reader takes the names back.
  ASSERT_EQ(facade_.SetMarkupXml(xml), S_OK);
  EXPECT_EQ(document_->Users[0]->Name, name);
  EXPECT_STREQ(document_->Users[0]->Elements[0]->Font.lfFaceName, "Ta'h<o>ma");
}

TEST_F(MarkupXmlTest, TextElementsTextAgainGiveTheSameText) {
  // In a 3D document the corners are written as a Box with z values, where the flat document above
  // has a Rect without them.
  document_->Is3D = 1;
  CMarkupUserSet* anna = User("anna");
  CMarkupEntity* area = Element(anna);
  area->Type = 2, area->SubType = 3, area->Alternative = 1, area->Handle = 0x10000100;
  // The outline and its hole share one list: of the six points the last three belong to the hole,
  // as HoleSizes says. After the reading back PointCount() is therefore 3, the outline alone.
  area->Points = {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {2, 2, 0}, {3, 2, 0}, {3, 3, 0}};
  area->HoleSizes = {3};
  area->Flags = markup_flag::kPerimeter | markup_flag::kFixedText;
  area->Corner1 = {0, 0, 1}, area->Corner2 = {10, 10, 5};
  area->AreaTextOffset = {1.5, -2, 0.25};
  // A long run of one value shrinks well, which brings out the compressed form of the data.
  area->Data.assign(1000, 0);
  area->Modified = {2026, 12, 4, 17, 12, 0, 0, 0}, area->ModifiedBy = "bert";
  area->Hyperlink = "http://host/a b", area->CustomData = "k=v&w", area->LineStyle = 2, area->HatchStyle = 5;
  CMarkupEntity* gone = Element(anna);
  gone->IsDeleted = 1;  // new and deleted: never written
  const std::string xml = Xml();
  // Two elements were added; once the text has been written only the one that is not deleted
  // counts. The test does not touch gone after this.
  EXPECT_EQ(anna->Count, 1);
  EXPECT_NE(xml.find("<Box x1='0.000000' y1='0.000000' z1='1.000000' x2='10.000000' y2='10.000000' z2='5.000000'/>"),
            std::string::npos);
  EXPECT_NE(xml.find("<Data uncompressed='1000' compressed='"), std::string::npos);

  // The compressed payload as zlib itself reads it.
  std::smatch data;
  // Base64 has no closing bracket, so the group takes the payload whole, up to the end of the
  // CDATA section.
  ASSERT_TRUE(std::regex_search(xml, data, std::regex("CDATA\\[([^\\]]*)\\]\\]")));
  const std::string encoded = dir_ / "data.b64";
  lumen::testing::WriteText(encoded, data[1].str());
  const auto inflated = RunCommand({"/usr/bin/python3", "-c",
                                    "import base64,zlib,sys; d=zlib.decompress(base64.b64decode(open(sys.argv[1]).read()));"
                                    "print(len(d), d.count(0))",
                                    encoded});
  // The script prints the length and the number of zero bytes. If it cannot run, this check is
  // passed over and the test goes on.
  if (inflated.status == 0) { EXPECT_EQ(inflated.out, "1000 1000\n"); }

  ASSERT_EQ(facade_.SetMarkupXml(xml), S_OK);
  ASSERT_EQ(document_->UserCount, 1);
  const CMarkupEntity& back = *document_->Users[0]->Elements[0];
  EXPECT_EQ(back.HoleCount(), 1);
  EXPECT_EQ(back.PointCount(), 3);
  EXPECT_EQ(back.Data, std::vector<uint8_t>(1000, 0));
  EXPECT_EQ(back.Corner2.z, 5);
  EXPECT_EQ(back.ModifiedBy, "bert");
  EXPECT_EQ(document_->Users[0]->Time.wHour, 10) << "the save time comes back";
  // Writing again compares everything the text carries, the handle and the fields not looked at
  // above included: a value that is written but not read back would show here.
  EXPECT_EQ(Xml(), xml);
}

// Markup set from outside (a collaboration session sends the whole document) replaces the other
// users' sets, but never the local user's set while it holds unsaved changes.
TEST_F(MarkupXmlTest, MarkupFromElsewhereKeepsTheLocalUsersUnsavedWork) {
  // The remote text is made with the same document, which is then emptied, so the text and the
  // local markup both have a bert, each with a different shape.
  CMarkupUserSet* bert = User("bert");
  Element(bert)->Type = 3;
  Element(User("carl"))->Type = 4;
  const std::string remote = Xml();  // bert with a shape, carl with an arrow
  while (document_->UserCount > 0) document_->RemoveUser(0);
  CMarkupUserSet* local = User("bert");
  CMarkupEntity* mine = Element(local);
  mine->Type = 5, mine->Text = "not saved yet";
  // dora is in the local document only. She has no part in the text and is not the active user, so
  // she has to go.
  Element(User("dora"));
  document_->ActiveUser = 0;

  // This flag alone makes the difference between the two reads of the same text: with 1 the active
  // user's set is kept, with 0 it is replaced.
  document_->Changed = 1;
  ASSERT_EQ(facade_.SetMarkupXml(remote), S_OK);
  // The two are the local bert and carl from the text; the text's own bert is passed over, not
  // merged, so the local set still has one element.
  ASSERT_EQ(document_->UserCount, 2);
  EXPECT_EQ(document_->Users[0], local) << "the local set stays, the first and active one";
  EXPECT_EQ(document_->ActiveUser, 0);
  ASSERT_EQ(local->Count, 1);
  EXPECT_EQ(local->Elements[0]->Text, "not saved yet");
  EXPECT_EQ(document_->Users[1]->Name, "carl");
  EXPECT_EQ(document_->Users[1]->Elements[0]->Type, 4);
  // Elements are looked up by handle, so one that is read in must not share the handle of the
  // element that stayed.
  EXPECT_NE(document_->Users[1]->Elements[0]->Handle, mine->Handle);

  // Without unsaved changes the text is the whole markup.
  document_->Changed = 0;
  ASSERT_EQ(facade_.SetMarkupXml(remote), S_OK);
  ASSERT_EQ(document_->UserCount, 2);
  EXPECT_EQ(document_->Users[0]->Name, "bert");
  EXPECT_EQ(document_->Users[0]->Elements[0]->Type, 3);
}

TEST_F(MarkupXmlTest, TheReadersTakeOnlyWhatTheTextHolds) {
  CMarkupEntity* kept = Element(User("anna"));
  const std::string before = Xml();
  for (const char* junk : {"", "not xml at all", "<Users><User"}) {
    // Text without usable markup is not reported as an error, so only the comparison that follows
    // shows that the document was left alone.
    EXPECT_EQ(facade_.SetMarkupXml(junk), S_OK);
    EXPECT_EQ(Xml(), before) << junk;
  }
  // Comments are neither users nor elements.
  ASSERT_EQ(facade_.SetMarkupXml("<KelvantoMarkup><Users><!-- none --><User name='x'><Entities><!-- e -->"
                                 "<Entity/></Entities></User></Users></KelvantoMarkup>"),
            S_OK);
  ASSERT_EQ(document_->UserCount, 1);
  EXPECT_EQ(document_->Users[0]->Count, 1);
  ASSERT_EQ(facade_.SetMarkupXml(before), S_OK);
  // The reads above replaced the elements, so the pointer from the start of the test no longer
  // serves.
  kept = document_->Users[0]->Elements[0];
  // Keys in any case; a handle already taken gets a fresh one; a free one is kept and reserved.
  int32_t handle = 0;
  const std::string entity = "<Entity><TYPE>3</TYPE><handle>" + std::to_string(kept->Handle) +
                             "</handle><color>#00FF80</color><WIDTH>2.5</WIDTH></Entity>";
  ASSERT_EQ(facade_.CreateElementFromXml(-1, entity, &handle), S_OK);
  EXPECT_NE(handle, kept->Handle);
  const CMarkupEntity* e = context_->FindElement(handle);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Type, 3);
  // #00FF80 is red 00, green FF, blue 80; as a COLORREF the blue comes first, 0x0080FF00.
  EXPECT_EQ(e->Color, 0x0080FF00u);
  EXPECT_EQ(e->Width, 2.5);
  ASSERT_EQ(facade_.CreateElementFromXml(-1, "<Entity><Handle>805306368</Handle></Entity>", &handle), S_OK);
  EXPECT_EQ(handle, 805306368);
  // A new element takes its handle from the context, so a larger number shows that the counter has
  // moved past the one read in.
  CMarkupEntity next(nullptr, context_);
  EXPECT_GT(next.Handle, 805306368);
  const int16_t count = document_->Users[0]->Count;
  // Well-formed text without an Entity fails here, unlike SetMarkupXml, which returns S_OK for
  // text it can make nothing of.
  EXPECT_EQ(facade_.CreateElementFromXml(-1, "<KelvantoMarkup><Other/></KelvantoMarkup>", &handle), E_FAIL);
  EXPECT_EQ(document_->Users[0]->Count, count) << "no empty element is left behind";

  // Sizes that the attributes claim count for nothing: the payload is what the text decodes to.
  const struct {
    const char* data;
    size_t size;
  } payloads[] = {
      {"<Data uncompressed='2'><![CDATA[AAECAwQFBgcICQ==]]></Data>", 10},
      {"<Data uncompressed='2000000000' compressed='5'><![CDATA[AAECAwQFBgcICQ==]]></Data>", 0},
      {"<Data uncompressed='3' compressed='11'><![CDATA[eJxjYGAAAAADAAE=]]></Data>", 3},  // zlib of 0 0 0
      {"<Data uncompressed='2' compressed='11'><![CDATA[eJxjYGAAAAADAAE=]]></Data>", 0},  // does not fit
  };
  for (const auto& p : payloads) {
    // A payload that cannot be unpacked costs only the data: the element is still made and the
    // call succeeds. For a compressed payload the claimed size is a limit, so three bytes against
    // a claim of 2 give no data at all, not the first two.
    ASSERT_EQ(facade_.CreateElementFromXml(-1, std::string("<Entity>") + p.data + "</Entity>", &handle), S_OK);
    EXPECT_EQ(context_->FindElement(handle)->Data.size(), p.size) << p.data;
  }
  ASSERT_EQ(facade_.CreateElementFromXml(
                -1, "<Entity><Points count='99999999'><Point x='1' y='2'/><Point x='3'/></Points></Entity>", &handle),
            S_OK);
  // The points come from the Point tags found, not from the count, and one without a y still
  // counts.
  EXPECT_EQ(context_->FindElement(handle)->Points.size(), 2u);
}

}  // namespace
}  // namespace lumen::control
