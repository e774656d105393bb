// Opening content streams from the disc: the header and its magic, the description and its flag
// sections, the password check, and the layouts.
#include <gmock/gmock.h>

#include <deque>

#include "control/content/tests/content_stream_fixture.h"
#include "interfaces/engine_types.h"

namespace content_test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Adds a scripted password dialog to the fixture. The callback holds this, and the base destructor
// clears the services, so it does not stay registered for the next test.
class OpenStreamTest : public ContentStreamTest {
 protected:
  // The password dialog answers with these texts, then with Cancel.
  void AnswerPasswords(std::deque<std::string> answers) {
    answers_ = std::move(answers);
    prompts_ = 0;
    lumen::control::DocumentServices services;
    services.ask_password = [this](lumen::control::CControlState*, std::string* text) {
      // Counted before the script is consulted, so the call that ends in Cancel is included: two
      // answers can give three prompts.
      ++prompts_;
      EXPECT_TRUE(text->empty());
      if (answers_.empty()) return false;
      *text = answers_.front();
      answers_.pop_front();
      return true;
    };
    lumen::control::SetDocumentServices(services);
  }
  std::deque<std::string> answers_;
  int prompts_ = 0;
};

TEST_F(OpenStreamTest, DescriptionAndLayoutsBecomeTheDocumentsMembers) {
  cs::Document d;
  d.version = 0x01000012;
  d.doc_type = lumen::kv::Raster;
  d.size_low = 0x89ABCDEF;
  d.size_high = 2;
  d.filter_name = "TIFF Filter";
  d.extra_flags = 0x40 | 0x200;  // switches without sections
  d.data_block = Pattern(300);
  d.source_path = "C:\\drawings\\plan \xc3\xa9.tif";  // an e acute, one byte in the stream
  // Key 7 comes twice and out of order with 3: the later text replaces the earlier one, and the
  // result is expected sorted by key.
  d.entity_texts = {{7, "first"}, {3, "three"}, {7, "second"}};
  d.layouts = {{"", {VectorPage("a")}}, {"Sheet 2", {VectorPage("b"), VectorPage("c")}}};
  int opened = 0;
  auto doc = OpenBytes(cs::WriteContentStream(d).bytes, &opened);
  ASSERT_EQ(opened, 1);

  EXPECT_EQ(doc->StreamVersion, 0x01000012);
  EXPECT_EQ(doc->DocType, lumen::kv::Raster);
  EXPECT_EQ(doc->FileSizeLow, 0x89ABCDEFu);
  EXPECT_EQ(doc->FileSizeHigh, 2u);
  EXPECT_EQ(doc->FormatName, "Kelvanto Content Format");
  EXPECT_EQ(doc->FilterName, "TIFF Filter");
  EXPECT_EQ(doc->SourcePath, "C:\\drawings\\plan \xc3\xa9.tif");
  EXPECT_EQ(doc->PasswordProtected, 0);
  EXPECT_THAT(doc->EntityTexts, ElementsAre(Pair(3, "three"), Pair(7, "second")));
  ASSERT_EQ(doc->LayoutCount, 2);
  // The first layout was written with an empty name and shows up under this one.
  EXPECT_EQ(doc->LayoutName, "Default");
  EXPECT_EQ(doc->Layouts[1].Name, "Sheet 2");
  EXPECT_EQ(doc->Layouts[1].PageCount, 2);
  ASSERT_NE(doc->FormatSettings, nullptr);
  EXPECT_EQ(doc->DocumentKey, "");  // no markup facade: no markup document
  EXPECT_EQ(doc->Is3DModel, 0);
}

// The magic is 15 letters and a zero, so the terminator sits in byte 15. The last case differs
// from the right text only in its final letter, which shows that the comparison runs to the end.
TEST_F(OpenStreamTest, MagicIsComparedWithoutCaseAndMustEndInItsZero) {
  struct Case {
    const char* magic;
    int opens;
  } cases[] = {
      {"KVCONTENTSTREAM", 1},
      {"kvcontentstream", 1},
      {"KvContentStream", 1},
      {"KVCONTENTSTREAMX", 0},  // byte 15 is not the terminator
      {"KVCONTENTPAGE", 0},     // a page reply where a whole stream is expected
      {"KVCONTENTSTREAN", 0},
  };
  for (const Case& c : cases) {
    cs::Document d = OneLayout({VectorPage("p")});
    d.magic = c.magic;
    // Neither of the answers the cases expect, so an open that left it alone would be noticed.
    int opened = -1;
    OpenBytes(cs::WriteContentStream(d).bytes, &opened);
    EXPECT_EQ(opened, c.opens) << c.magic;
  }
}

TEST_F(OpenStreamTest, EmptyShortAndMissingStreamsAreRefused) {
  int opened = -1;
  OpenBytes({}, &opened);
  EXPECT_EQ(opened, 0);
  std::vector<uint8_t> head = cs::WriteContentStream(OneLayout({VectorPage("p")})).bytes;
  // Keeps the whole 16-byte magic but cuts the stream soon after it, so a right magic alone must
  // not be enough.
  head.resize(40);
  OpenBytes(head, &opened);
  EXPECT_EQ(opened, 0);
  auto doc = NewDocument();
  EXPECT_EQ(doc->OpenContentStream(nullptr, folder_ / "missing.kvc", nullptr, "k"), 0);
}

TEST_F(OpenStreamTest, ALayoutWithoutPagesFailsTheOpen) {
  cs::Document d = OneLayout({VectorPage("p")});
  // The first layout is valid; one empty layout after it is enough to refuse the document.
  d.layouts.push_back({"empty", {}});
  int opened = -1;
  OpenBytes(cs::WriteContentStream(d).bytes, &opened);
  EXPECT_EQ(opened, 0);
}

// The limits count the terminating zero: 127 characters fill a buffer of 128, 259 one of 260 and
// 99 one of 100. One character more has to fail the open rather than be cut off. The filter name
// and the name section are tried only on the refused side.
TEST_F(OpenStreamTest, NamesBeyondTheReadersBuffersAreRefused) {
  struct Case {
    const char* what;
    void (*change)(cs::Document&);
    int opens;
  } cases[] = {
      {"format name of 127", [](cs::Document& d) { d.format_name = std::string(127, 'f'); }, 1},
      {"format name of 128", [](cs::Document& d) { d.format_name = std::string(128, 'f'); }, 0},
      {"filter name of 128", [](cs::Document& d) { d.filter_name = std::string(128, 'f'); }, 0},
      {"source path of 259", [](cs::Document& d) { d.source_path = std::string(259, 's'); }, 1},
      {"source path of 260", [](cs::Document& d) { d.source_path = std::string(260, 's'); }, 0},
      {"name section of 260", [](cs::Document& d) { d.name_section = std::string(260, 'n'); }, 0},
      {"entity text of 99", [](cs::Document& d) { d.entity_texts = {{1, std::string(99, 'e')}}; }, 1},
      {"entity text of 100", [](cs::Document& d) { d.entity_texts = {{1, std::string(100, 'e')}}; }, 0},
  };
  for (const Case& c : cases) {
    cs::Document d = OneLayout({VectorPage("p")});
    c.change(d);
    int opened = -1;
    OpenBytes(cs::WriteContentStream(d).bytes, &opened);
    EXPECT_EQ(opened, c.opens) << c.what;
  }
}

TEST_F(OpenStreamTest, PasswordLoopAcceptsTheTextWhoseCrcMatches) {
  // 0x2C17398C is the CRC of "abc" for this polynomial, no reflection and no final inversion (by hand).
  cs::Document d = OneLayout({VectorPage("p")});
  d.password_crc = 0x2C17398Cu;
  d.name_section = "read past";
  d.entity_texts = {{1, "after the password"}};
  const std::vector<uint8_t> bytes = cs::WriteContentStream(d).bytes;

  // These differ from the right text only by case or a trailing blank, so the typed text must go
  // into the CRC unchanged.
  AnswerPasswords({"ABC", "abc "});
  int opened = -1;
  auto refused = OpenBytes(bytes, &opened);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(prompts_, 3);  // two wrong texts, then Cancel
  EXPECT_FALSE(refused->ByteStream.IsOpen());

  AnswerPasswords({"wrong", "abc"});
  auto accepted = OpenBytes(bytes, &opened);
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(prompts_, 2);
  EXPECT_EQ(accepted->PasswordProtected, 1);
  EXPECT_EQ(accepted->PasswordCrc, 0x2C17398Cu);
  // This text and the name section come behind the password check, so reading it right shows that
  // the reader went on at the proper place after the loop.
  EXPECT_THAT(accepted->EntityTexts, ElementsAre(Pair(1, "after the password")));
  EXPECT_EQ(accepted->SetActiveLayout(0), 1);
  EXPECT_EQ(accepted->LoadPageAndWait(0), 0);

  // Without a dialog to ask there is no password.
  lumen::control::SetDocumentServices({});
  // The variable is still 1 from the accepted open, so the 0 below comes from this call.
  OpenBytes(bytes, &opened);
  EXPECT_EQ(opened, 0);
}

TEST_F(OpenStreamTest, ThreeDimensionalDocumentsStartFromTheIdentity) {
  cs::Document d = OneLayout({VectorPage("model")});
  d.doc_type = lumen::kv::Vector_3D;
  int opened = 0;
  auto doc = OpenBytes(cs::WriteContentStream(d).bytes, &opened);
  ASSERT_EQ(opened, 1);
  // Set by the document type: the page here is an ordinary vector page, and the raster document
  // above gives 0.
  EXPECT_EQ(doc->Is3DModel, 1);
  // The matrix is read before a layout is selected, so the open itself has to set it.
  EXPECT_THAT(doc->ViewMatrix, ElementsAre(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
}

}  // namespace
}  // namespace content_test
