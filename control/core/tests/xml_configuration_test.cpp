// The XML start-up configuration: configuration files written here by hand, read from disk into a
// fresh control state; layer numbering, the colour and flag rules, the lists, and the failures that
// leave only the reset behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/core/control_state.h"
#include "control/core/xml_configuration.h"
#include "control/markup/markup_facade.h"

namespace {

using lumen::control::CControlState;
using lumen::control::CMarkupFacade;
using lumen::control::CMarkupLayerInfo;

// Records what the configuration hands to the markup facade.
class RecordingFacade : public CMarkupFacade {
 public:
  RecordingFacade() : CMarkupFacade(nullptr, nullptr) {}
  // Pairs are kept in call order, so a test checks the order of the calls as well as their values.
  HRESULT SetLayerVisible(int16_t layer, int32_t visible) override {
    visibility.emplace_back(layer, visible);
    return S_OK;
  }
  HRESULT SetUserName(std::string_view name) override {
    user_names.emplace_back(name);
    return S_OK;
  }
  std::vector<std::pair<int, int>> visibility;
  std::vector<std::string> user_names;
};

// GoogleTest builds a new fixture for each test. Within one test the state and the facade last
// across reads, which lets a second read show what the reset clears.
class XmlConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("lumen_xml_config_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    state_.Facade = facade_;
  }
  void TearDown() override {
    // The state is a member and outlives this function, so it lets go of the facade before the
    // facade is deleted.
    state_.Facade = nullptr;
    delete facade_;
    std::filesystem::remove_all(folder_);
  }

  // Writing to the same name again replaces the file. The temporary stream closes at the end of
  // its statement, so the text is out of its buffer before the path is returned.
  std::string Write(const std::string& text, const std::string& name = "start.xml") {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // The control's MarkupLayers setter as far as the configuration relies on it.
  void SetLayerCount(int count) {
    // The count is recorded as asked for, before the cut to kLayerRecords, so tests see the
    // configuration's own number.
    layer_counts_.push_back(count);
    if (count > CControlState::kLayerRecords) count = CControlState::kLayerRecords;
    // Only the records that the growth adds are reset; those below the old count keep their
    // values. Growing from 3 to 5 resets indexes 3 and 4 and names them "Markup Layer 4" and
    // "Markup Layer 5". A smaller count resets nothing.
    for (int i = state_.MarkupLayerCount; i < count; ++i) {
      state_.LayerInfo[i] = CMarkupLayerInfo{};
      state_.LayerInfo[i].Name = "Markup Layer " + std::to_string(i + 1);
    }
    state_.MarkupLayerCount = count;
  }

  void Read(const std::string& text) { ReadFile(Write(text)); }
  void ReadFile(const std::string& location) {
    lumen::control::ReadXmlConfiguration(state_, location, [this](int count) { SetLayerCount(count); });
  }

  std::filesystem::path folder_;
  CControlState state_;
  RecordingFacade* facade_ = new RecordingFacade;
  std::vector<int> layer_counts_;
};

// The expected count is the larger of the number of child nodes and the highest usable number plus
// one, and at least 1. Numbers 3 and 7 give 8; in the last row four nodes outweigh the one usable
// number 2, so the count is 4. A missing or empty number falls back to the node's position,
// counted from 0.
TEST_F(XmlConfigurationTest, LayerNumberingSetsTheLayerCount) {
  struct Case {
    const char* layers;
    int count;
    std::vector<std::pair<int, int>> visible;  // what the facade is told, in order
  };
  const Case cases[] = {
      {"", 1, {}},
      {"<L number=\"3\"/><L number=\"7\"/>", 8, {{3, 1}, {7, 1}}},
      {"<L/><L visible=\"FALSE\"/><L number=\"\"/>", 3, {{0, 1}, {1, 0}, {2, 1}}},
      // A comment between two layers is a layer of its own, at its position.
      {"<L visible=\"false\"/><!-- note --><L number=\"5\"/>", 6, {{0, 0}, {1, 1}, {5, 1}}},
      // Numbers the records cannot hold are skipped, yet the elements still count.
      {"<L number=\"-1\"/><L number=\"1000\"/><L number=\"99999999999999999999\"/><L number=\"2\"/>", 4, {{2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layers);
    facade_->visibility.clear();
    layer_counts_.clear();
    Read(std::string("<cfg><LAYER_INFO>") + c.layers + "</LAYER_INFO></cfg>");
    // Comparing with a one-element list also demands that the count is set exactly once per read,
    // not layer by layer.
    ASSERT_EQ(layer_counts_, std::vector<int>{c.count});
    EXPECT_EQ(facade_->visibility, c.visible);
  }
}

TEST_F(XmlConfigurationTest, LayerAttributesFillTheRecords) {
  // Layer 1 gets values of its own first, so that keeping them can be told from writing defaults;
  // State starts at 0 because 1 is the expected result.
  state_.LayerInfo[1].Name = "Before";
  state_.LayerInfo[1].Color = 0x123456;
  state_.LayerInfo[1].State = 0;
  Read("<any><LAYER_INFO>"
       "<L number=\"0\" name=\"Red\" color=\"#FF0000\" editable=\"False\"/>"
       "<L number=\"1\" name=\"\" color=\"\"/>"
       "<!-- between -->"
       "<L number=\"600\" name=\"Far\" color=\"00FF00\"/>"
       "</LAYER_INFO></any>");
  EXPECT_EQ(state_.LayerInfo[0].Name, "Red");
  EXPECT_EQ(state_.LayerInfo[0].Color, 0x0000FFu);
  EXPECT_EQ(state_.LayerInfo[0].State, 0);
  // Empty attributes keep what was there; a missing "editable" is 1.
  EXPECT_EQ(state_.LayerInfo[1].Name, "Before");
  EXPECT_EQ(state_.LayerInfo[1].Color, 0x123456u);
  EXPECT_EQ(state_.LayerInfo[1].State, 1);
  EXPECT_EQ(state_.LayerInfo[2].State, 1);  // the comment's layer
  // A layer above the count in force keeps its configured values after the count has grown.
  EXPECT_EQ(state_.MarkupLayerCount, 601);
  // SetLayerCount overwrites the records it adds, so these values last only if they are written,
  // or put back, after the count has grown.
  EXPECT_EQ(state_.LayerInfo[600].Name, "Far");
  EXPECT_EQ(state_.LayerInfo[600].Color, 0x00FF00u);
  EXPECT_EQ(state_.LayerInfo[599].Name, "Markup Layer 600");
}

// A leading "#" means red, green, blue order, swapped for COLORREF, which holds red in its low
// byte: "#00ff80" gives 0x80FF00. Without "#" the hexadecimal number is taken as it stands, so
// "FF0000" is blue. Reading stops at the first character that is no digit, as "12zz" gives 0x12;
// text without digits gives 0, and a number too large ends at 0x7FFFFFFF.
TEST_F(XmlConfigurationTest, ColourRule) {
  const std::pair<const char*, COLORREF> cases[] = {
      {"#FF0000", 0x0000FF}, {"FF0000", 0xFF0000},  {"#00ff80", 0x80FF00}, {"0x00FF00", 0x00FF00},
      {"12zz", 0x12},        {"zz", 0},              {"#", 0},             {"FFFFFFFFFF", 0x7FFFFFFF},
  };
  for (const auto& [text, colour] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(lumen::control::ParseConfigColor(text), colour);
    Read(std::string("<c><CONFIG_INFO><USER_COLOR>") + text + "</USER_COLOR></CONFIG_INFO></c>");
    EXPECT_EQ(state_.MarkupColor, colour);
  }
}

// The word "false", in upper or lower case, gives 0. The other texts here give 1, among them "0",
// "no", the empty element and "false " with its trailing blank.
TEST_F(XmlConfigurationTest, FlagRule) {
  const std::pair<const char*, int> cases[] = {
      {"0", 1}, {"no", 1}, {"", 1}, {"False", 0}, {"FALSE", 0}, {"false ", 1}, {"true", 1},
  };
  for (const auto& [text, flag] : cases) {
    SCOPED_TRACE(text);
    // Both fields start at the opposite of the expected value, so a read that leaves them alone
    // fails.
    state_.MarkupColorChange = 1 - flag;
    state_.AdministratorMode = 1 - flag;
    Read(std::string("<c><CONFIG_INFO><user_changecolor>") + text + "</user_changecolor><ADMINISTRATOR>" +
         text + "</ADMINISTRATOR></CONFIG_INFO></c>");
    EXPECT_EQ(state_.MarkupColorChange, flag);
    EXPECT_EQ(state_.AdministratorMode, flag);
  }
}

TEST_F(XmlConfigurationTest, ConfigInfoSettings) {
  // Both texts are longer than the lengths kept: the name is cut from 300 characters to 99, the
  // address from 411 to 259.
  const std::string long_name(300, 'n');
  const std::string long_url = "http://srv/" + std::string(400, 'u');
  Read("<c><CONFIG_INFO>"
       "<USER_LAYER>12</USER_LAYER><User_Layer>4x</User_Layer>"
       "<USER_SIGNATURE>" + long_name + "</USER_SIGNATURE>"
       "<USER_EDITOLDCOMMENTS>false</USER_EDITOLDCOMMENTS>"
       "<USER_CHANGELAYER>FALSE</USER_CHANGELAYER>"
       "<USER_DELETE>yes</USER_DELETE>"
       "<USER_MARKUPSETTINGS>False</USER_MARKUPSETTINGS>"
       "<USER_MARKUPFILE>" + long_url + "</USER_MARKUPFILE>"
       "<USER_MARKUPPOSTURL>http://srv/post?a=1&amp;Amp;b=2&amp;amp;c=3</USER_MARKUPPOSTURL>"
       "<UNKNOWN>x</UNKNOWN>"
       "</CONFIG_INFO></c>");
  EXPECT_EQ(state_.MarkupLayer, 4);  // the later element wins, read as atoi reads
  EXPECT_EQ(state_.UserName, std::string(99, 'n'));
  EXPECT_EQ(state_.MarkupOptionB, 0);
  EXPECT_EQ(state_.MarkupLayerChange, 0);
  EXPECT_EQ(state_.MarkupUserDelete, 1);
  EXPECT_EQ(state_.PreferencesEnabled, 0);
  EXPECT_EQ(state_.MarkupFileUrl, long_url.substr(0, 259));
  // The parser decodes "&amp;" once; the configuration then turns the "&Amp;" and "&amp;" left into "&".
  EXPECT_EQ(state_.MarkupPostUrl, "http://srv/post?a=1&b=2&c=3");
}

// The results fit one pass for "&amp;" followed by one for "&Amp;", neither rereading its own
// output. "&amp;Amp;" first becomes "&Amp;" and then "&", while "&amp;amp;" stops at "&amp;". With
// the passes swapped, the fourth row would end as "&Amp;".
TEST(ReplaceAmpEntities, ReplacesBothFormsOnce) {
  const std::pair<const char*, const char*> cases[] = {
      {"a&amp;b&Amp;c", "a&b&c"}, {"&amp;amp;", "&amp;"}, {"&AMP;&amp", "&AMP;&amp"}, {"&amp;Amp;", "&"}, {"", ""},
  };
  for (const auto& [in, out] : cases) {
    std::string text = in;
    lumen::control::ReplaceAmpEntities(&text);
    EXPECT_EQ(text, out) << in;
  }
}

TEST_F(XmlConfigurationTest, LoadInfoListsActivateTheConfiguration) {
  const std::string images =
      "<IMAGE_INFO><URL>A</URL><compare>0</compare><URL>B</URL><url>C</url></IMAGE_INFO>";
  Read("<c><LOAD_INFO>" + images +
       "<MARKUP_INFO><MARKUP_URL>M1</MARKUP_URL><!-- x --><markup_url>M2</markup_url></MARKUP_INFO>"
       "</LOAD_INFO><CONFIG_INFO><USER_SIGNATURE>Ann</USER_SIGNATURE></CONFIG_INFO></c>");
  // The first URL is the document; the later ones become overlays, each followed by ";", so B and
  // C give "B;C;" and a count of 2.
  EXPECT_EQ(state_.XmlDocumentUrl, "A");
  EXPECT_EQ(state_.XmlOverlayUrls, "B;C;");
  EXPECT_EQ(state_.OverlayCount, 2);
  EXPECT_EQ(state_.CompareMode, 1);
  EXPECT_EQ(state_.XmlMarkupUrls, "M1;M2;");
  EXPECT_EQ(state_.XmlConfigActive, 1);
  // The markup preferences went to the facade, with the configured user.
  EXPECT_EQ(facade_->user_names, std::vector<std::string>{"Ann"});

  // A second configuration starts from the reset; without MARKUP_INFO it is not active.
  Read("<c><LOAD_INFO>" + images + "</LOAD_INFO></c>");
  EXPECT_EQ(state_.XmlDocumentUrl, "A");
  EXPECT_EQ(state_.XmlOverlayUrls, "B;C;");
  EXPECT_EQ(state_.OverlayCount, 2);
  EXPECT_EQ(state_.XmlMarkupUrls, "");
  EXPECT_EQ(state_.XmlConfigActive, 0);
  // The list is not cleared between the reads, so a size still at 1 means the inactive
  // configuration sent no name.
  EXPECT_EQ(facade_->user_names.size(), 1u);
}

TEST_F(XmlConfigurationTest, ValuesAreNotTrimmedAndLongFilesAreReadWhole) {
  // Padding beyond the reader's 2048-byte buffer, so the values come from a later buffer fill.
  const std::string padding = "<!--" + std::string(5000, '-') + "-->";
  Read("<c>" + padding +
       "<LOAD_INFO><IMAGE_INFO><URL>\n  http://srv/a.dwg\n</URL></IMAGE_INFO>"
       "<MARKUP_INFO><MARKUP_URL>C:\\\\m\\\\a.xcm</MARKUP_URL></MARKUP_INFO></LOAD_INFO></c>");
  EXPECT_EQ(state_.XmlDocumentUrl, "\n  http://srv/a.dwg\n");
  EXPECT_EQ(state_.XmlMarkupUrls, "C:\\m\\a.xcm;");
  EXPECT_EQ(state_.XmlConfigActive, 1);
}

TEST_F(XmlConfigurationTest, UnreadableConfigurationsLeaveOnlyTheReset) {
  const std::string active =
      "<c><CONFIG_INFO><USER_MARKUPFILE>f</USER_MARKUPFILE></CONFIG_INFO><LOAD_INFO><IMAGE_INFO>"
      "<URL>A</URL><URL>B</URL></IMAGE_INFO><MARKUP_INFO><MARKUP_URL>M</MARKUP_URL></MARKUP_INFO></LOAD_INFO></c>";
  const std::string bad_files[] = {
      "",
      "no element here",
      // One mismatched closing tag voids everything.
      "<c><LAYER_INFO><L number=\"4\"/></LAYER_INFO><LOAD_INFO><IMAGE_INFO><URL>A</URL></IMAGE_INFO>"
      "<MARKUP_INFO><MARKUP_URL>M</MARKUP_URL></MARKUP_INFO></LOAD_INFO></d>",
  };
  std::vector<std::string> locations;
  // Each bad file has its own name because Read(active) rewrites start.xml inside the loop.
  for (size_t i = 0; i < std::size(bad_files); ++i) locations.push_back(Write(bad_files[i], "bad" + std::to_string(i) + ".xml"));
  locations.push_back((folder_ / "missing.xml").string());
  locations.push_back("http://127.0.0.1:1/start.xml");  // nothing listens there
  for (const std::string& location : locations) {
    SCOPED_TRACE(location);
    // A good configuration is read first, so that a value left over from it shows up below.
    Read(active);
    ASSERT_EQ(state_.XmlConfigActive, 1);
    layer_counts_.clear();
    ReadFile(location);
    EXPECT_EQ(state_.XmlConfigActive, 0);
    EXPECT_EQ(state_.XmlDocumentUrl, "");
    EXPECT_EQ(state_.XmlOverlayUrls, "");
    EXPECT_EQ(state_.OverlayCount, 0);
    EXPECT_EQ(state_.XmlMarkupUrls, "");
    EXPECT_EQ(state_.MarkupFileUrl, "");
    // The mismatched file does hold a LAYER_INFO with number 4, so an empty list shows that
    // nothing is applied before the whole text has parsed.
    EXPECT_TRUE(layer_counts_.empty());
  }
}

TEST_F(XmlConfigurationTest, ADocumentTypeDeclarationDoesNotHideTheConfiguration) {
  // The declaration holds several ">" before its own end at "]>", so stopping at the first one
  // would leave the rest to be read as content.
  Read("<?xml version=\"1.0\"?>\n<!DOCTYPE KvConfig [\n  <!ELEMENT KvConfig ANY>\n  <!-- the <sections> -->\n]>\n"
       "<KvConfig><CONFIG_INFO><USER_LAYER>7</USER_LAYER></CONFIG_INFO><LOAD_INFO><IMAGE_INFO><URL>A</URL>"
       "</IMAGE_INFO><MARKUP_INFO><MARKUP_URL>M</MARKUP_URL></MARKUP_INFO></LOAD_INFO></KvConfig>\n");
  EXPECT_EQ(state_.MarkupLayer, 7);
  EXPECT_EQ(state_.XmlDocumentUrl, "A");
  EXPECT_EQ(state_.XmlMarkupUrls, "M;");
  EXPECT_EQ(state_.XmlConfigActive, 1);
}

// Section names are compared with their case, unlike the setting names inside a section, so these
// three sections are passed over.
TEST_F(XmlConfigurationTest, SectionNamesMatchExactly) {
  Read("<c><layer_info><L number=\"9\"/></layer_info><config_info><USER_LAYER>5</USER_LAYER></config_info>"
       "<Load_Info><IMAGE_INFO><URL>A</URL></IMAGE_INFO></Load_Info></c>");
  EXPECT_TRUE(layer_counts_.empty());
  EXPECT_EQ(state_.MarkupLayer, 0);
  EXPECT_EQ(state_.XmlDocumentUrl, "");
}

}  // namespace
