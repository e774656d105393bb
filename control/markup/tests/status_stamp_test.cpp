// Status stamps: the words and second lines of the options, the records of the picture, and what an
// independent reader (emf2svg-conv) makes of it.
#include "control/markup/status_stamp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/locale_info.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

// Checks a status stamp on three levels: the words and lines the builder works out, the drawing
// records of the metafile it builds, and the SVG another program makes of that metafile. RecordsOf
// cuts the metafile's bytes into records, and the frame test replays them in order to know the
// colours and modes in force at each shape. Each picture that Build hands out is released by the
// test with DeleteEnhMetaFile.
struct Record {
  uint32_t type;
  std::vector<int32_t> params;  // the 32-bit words after type and size
};

std::vector<Record> RecordsOf(HENHMETAFILE metafile) {
  // The call without a buffer returns the size, the next one fills a buffer of that size.
  std::vector<uint8_t> bits(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bits.size()), bits.data());
  std::vector<Record> records;
  for (size_t at = 0; at + 8 <= bits.size();) {
    uint32_t head[2];
    std::memcpy(head, bits.data() + at, 8);
    // A size below 8 could leave the loop standing still, and one past the end would read beyond
    // the buffer; either ends the walk. A record of 24 bytes has (24 - 8) / 4 = 4 words.
    if (head[1] < 8 || at + head[1] > bits.size()) break;
    Record r{head[0], std::vector<int32_t>((head[1] - 8) / 4)};
    std::memcpy(r.params.data(), bits.data() + at + 8, r.params.size() * 4);
    records.push_back(std::move(r));
    at += head[1];
  }
  return records;
}

// These are the EMR_ type numbers of the Windows metafile format.
constexpr uint32_t kSetBkMode = 18, kSetRop2 = 20, kSetTextAlign = 22, kSetTextColor = 24, kCreatePen = 38,
                   kCreateBrush = 39, kRoundRect = 44, kTextOutW = 84;

TEST(StatusStampTest, WordsAndSecondLines) {
  const struct {
    int32_t code;
    const char* word;
  } words[] = {{0, "Approved"}, {1, "Approved"}, {2, "Rejected"}, {3, "Reviewed"}, {4, "Revised"},
               {5, "Draft"}, {6, "Received"}, {7, "Approved"}, {4096, "On hold"}};
  // Codes 0, 1 and 7 all give Approved; the text passed in is used for 4096 only, among the codes
  // tried here.
  for (const auto& w : words) EXPECT_EQ(CStatusStamp::Word(w.code, "On hold"), w.word) << w.code;

  const SYSTEMTIME when{2026, 12, 4, 17, 9, 5, 7, 0};
  char date[101], time[101];
  // The expected strings come from the same system calls with the same flags, so the test does not
  // depend on the machine's locale.
  GetDateFormatA(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &when, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &when, nullptr, time, sizeof time);
  // The options are bits: 1 names the user, 2 adds the date, 4 the time. 7 asks for all three,
  // with the time before the date.
  EXPECT_EQ(CStatusStamp::SecondLine("anna", 7, when), std::string("By anna, ") + time + ", " + date);
  EXPECT_EQ(CStatusStamp::SecondLine("anna", 2, when), date);
  // Upper case (8) and filling (16) change the look only and bring no second line.
  EXPECT_EQ(CStatusStamp::SecondLine("anna", 8 | 16, when), "");

  CStatusStamp builder;
  HENHMETAFILE picture = nullptr;
  ASSERT_EQ(builder.Build(&picture, "anna", 4096, 8, "on hold"), S_OK);
  EXPECT_EQ(builder.GetText(), "ON HOLD") << "upper case reaches a custom text too";
  DeleteEnhMetaFile(picture);
}

// The state each drawing record is drawn with, as the records before it set it.
struct DrawState {
  // The values of a fresh device context: copy pen (13), black text, opaque background (2), so a
  // mode that no record sets still reads correctly. A colour of -1 means that no pen or brush has
  // been made.
  int32_t rop = 13, text_color = 0, bk_mode = 2, align = 0;
  int32_t pen_width = 0, pen_color = -1, brush_color = -1;
};

TEST(StatusStampTest, TheFrameAndTextRecords) {
  for (int32_t options : {0, 16 | 1}) {
    const bool filled = options & 16;
    CStatusStamp builder;
    HENHMETAFILE picture = nullptr;
    ASSERT_EQ(builder.Build(&picture, "anna", 2, options, ""), S_OK);
    DrawState state, at_frame;
    std::vector<Record> frames, texts;
    std::vector<DrawState> at_texts;
    for (const Record& r : RecordsOf(picture)) {
      switch (r.type) {
        case kSetRop2: state.rop = r.params[0]; break;
        case kSetTextColor: state.text_color = r.params[0]; break;
        case kSetBkMode: state.bk_mode = r.params[0]; break;
        case kSetTextAlign: state.align = r.params[0]; break;
        // The words of a pen are its index, style, width x, width y and colour. The replay follows
        // the making of pens and brushes, not their selection, so the last one made counts as the
        // one in use.
        case kCreatePen: state.pen_width = r.params[2], state.pen_color = r.params[4]; break;
        case kCreateBrush: state.brush_color = r.params[2]; break;
        case kRoundRect: frames.push_back(r), at_frame = state; break;
        case kTextOutW: texts.push_back(r), at_texts.push_back(state); break;
        default: break;
      }
    }
    DeleteEnhMetaFile(picture);
    ASSERT_EQ(frames.size(), 1u) << "options " << options;
    EXPECT_EQ(at_frame.rop, filled ? 9 : 13) << "a filled frame masks what lies under it";
    EXPECT_EQ(at_frame.pen_width, 3);
    EXPECT_EQ(at_frame.pen_color, 255);
    // Blue, green, red from the high byte down: 0xD0D0FF is the #FFD0D0 that the SVG test looks
    // for.
    EXPECT_EQ(at_frame.brush_color, filled ? 0xD0D0FF : -1) << "light red, or no brush made";
    const std::vector<int32_t>& box = frames[0].params;  // bounds, then corner sizes
    ASSERT_EQ(box.size(), 6u);
    // The right and bottom edges, box[2] and box[3], depend on the size of the text and are left
    // out here.
    EXPECT_EQ(std::vector<int32_t>({box[0], box[1], box[4], box[5]}), std::vector<int32_t>({0, 0, 20, 20}));
    ASSERT_EQ(texts.size(), filled ? 2u : 1u) << "the word, and the line naming the user";
    for (const DrawState& t : at_texts) {
      // The text needs the copy mode 13 again after a filled frame drawn with 9, and a transparent
      // background (1), or it would cover the fill.
      EXPECT_EQ(std::vector<int32_t>({t.rop, t.text_color, t.bk_mode, t.align}), std::vector<int32_t>({13, 255, 1, 0}));
    }
    // The text sits centred in a frame 1.3 times its size (EMRTEXT's reference point).
    const int32_t x = texts[0].params[7], y = texts[0].params[8];
    EXPECT_GT(x, 0);
    EXPECT_GT(y, 0);
    // The text starts x from the left and leaves as much on the right: in a frame 130 wide the
    // text takes 100 and x is 15. The tolerance of 2 allows for rounding to whole units.
    EXPECT_NEAR(box[2] - 2 * x, box[2] / 1.3, 2.0) << "the frame's width";
    if (filled) {
      EXPECT_GT(texts[1].params[8], y) << "the second line under the word";
    }
  }
}

TEST(StatusStampTest, AnotherReaderShowsTheStampWord) {
  if (lumen::testing::FindProgram("emf2svg-conv").empty()) GTEST_SKIP() << "emf2svg-conv is not installed";
  CStatusStamp builder;
  HENHMETAFILE picture = nullptr;
  ASSERT_EQ(builder.Build(&picture, "anna", 5, 16 | 8, ""), S_OK);
  std::vector<uint8_t> bits(GetEnhMetaFileBits(picture, 0, nullptr));
  GetEnhMetaFileBits(picture, static_cast<UINT>(bits.size()), bits.data());
  DeleteEnhMetaFile(picture);
  lumen::testing::TempDir dir;
  lumen::testing::WriteBytes(dir / "stamp.emf", bits);
  const auto run = lumen::testing::RunCommand({"emf2svg-conv", "-i", dir / "stamp.emf", "-o", dir / "stamp.svg"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string svg = lumen::testing::ReadText(dir / "stamp.svg");
  // Code 5 is Draft; the option 8 turns it into capitals before it is drawn.
  EXPECT_NE(svg.find("DRAFT"), std::string::npos) << svg;
  EXPECT_NE(svg.find("fill=\"#FFD0D0\" stroke=\"#FF0000\""), std::string::npos) << "the filled frame: " << svg;
  // The drawing to PNG is an extra step: without rsvg-convert the test ends here, with the checks
  // above done.
  if (lumen::testing::FindProgram("rsvg-convert").empty()) return;
  const auto png = lumen::testing::RunCommand({"rsvg-convert", "-o", dir / "stamp.png", dir / "stamp.svg"});
  EXPECT_EQ(png.status, 0) << png.err;
}

}  // namespace
}  // namespace lumen::control
