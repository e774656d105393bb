#include "control/content/metafile_block.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QImage>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "control/content/tests/block_test_canvas.h"
#include "control/core/drawing_routines.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using testing::BlockCanvas;
using testing::kBlack;
using testing::kWhite;
using testing::ParamsFor;

using testing::kRed;
using testing::kGreen;
using testing::kBlue;
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A picture recorded by platform/gdi: width x height of blue with its right half red, drawn with
// brushes and no pen, a green pixel (no pen, no brush) at (1, 1) and a black pen line along the
// bottom row. Its frame is what it draws.
std::vector<uint8_t> RecordPicture(int width, int height) {
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  HBRUSH blue = CreateSolidBrush(kBlue), red = CreateSolidBrush(kRed);
  HPEN line = CreatePen(PS_SOLID, 1, kBlack);
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, blue);
  Rectangle(dc, 0, 0, width + 1, height + 1);
  SelectObject(dc, red);
  Rectangle(dc, width / 2, 0, width + 1, height + 1);
  SetPixelV(dc, 1, 1, kGreen);
  SelectObject(dc, line);
  MoveToEx(dc, 0, height - 1, nullptr);
  LineTo(dc, width, height - 1);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(blue);
  DeleteObject(red);
  DeleteObject(line);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  std::vector<uint8_t> bits(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, UINT(bits.size()), bits.data());
  DeleteEnhMetaFile(metafile);
  return bits;
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, uint16_t(v));
  Put16(out, uint16_t(v >> 16));
}

// A Windows metafile written by hand from the format: a blue brush selected and a rectangle from
// (0, 0) to (100, 50) in its own units.
std::vector<uint8_t> WindowsPicture() {
  std::vector<uint8_t> records;
  auto record = [&](uint16_t function, std::vector<uint16_t> params) {
    Put32(records, uint32_t(3 + params.size()));
    Put16(records, function);
    for (uint16_t p : params) Put16(records, p);
  };
  record(0x02FC, {0 /* BS_SOLID */, 0x0000, 0x00FF /* blue */, 0});  // META_CREATEBRUSHINDIRECT
  record(0x012D, {0});                                               // META_SELECTOBJECT
  record(0x041B, {50, 100, 0, 0});                                   // META_RECTANGLE: bottom, right, top, left
  record(0x0000, {});                                                // META_EOF
  std::vector<uint8_t> out;
  Put16(out, 1);       // in memory
  Put16(out, 9);       // header words
  Put16(out, 0x0300);  // version
  Put32(out, uint32_t(9 + records.size() / 2));
  Put16(out, 1);  // objects
  Put32(out, 7);  // largest record, words
  Put16(out, 0);
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

CMetafileBlock::MetafileRecord PictureRecord(int32_t width, int32_t height, int32_t x, int32_t y, double scale = 1.0,
                                             int32_t flags = CMetafileBlock::kEnhanced, int32_t map_mode = MM_TEXT) {
  CMetafileBlock::MetafileRecord r;
  r.FrameLeft = 0, r.FrameTop = 0, r.FrameRight = width - 1, r.FrameBottom = height - 1;
  r.MapMode = map_mode;
  r.X = x, r.Y = y;
  r.XScale = r.YScale = scale;
  r.Flags = flags;
  return r;
}

std::unique_ptr<CMetafileBlock> Block(const CMetafileBlock::MetafileRecord& record, const std::vector<uint8_t>& bits) {
  auto block = std::make_unique<CMetafileBlock>();
  block->Record = record;
  EXPECT_EQ(block->SetBits(bits.data(), bits.size()), S_OK);
  EXPECT_TRUE(block->HasPicture());
  return block;
}

// The page: 200 x 100 units, one device pixel per unit on a canvas of that size.
BlockDrawParams Page(const BlockCanvas& canvas) {
  BlockDrawParams p = ParamsFor(canvas);
  p.PageMaxX = 199, p.PageMaxY = 99;
  return p;
}

// The same bits played straight into a rectangle.
void PlayInto(const BlockCanvas& canvas, const std::vector<uint8_t>& bits, RECT rect) {
  HENHMETAFILE metafile = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
  PlayEnhMetaFile(canvas.dc(), metafile, &rect);
  DeleteEnhMetaFile(metafile);
}

const std::map<COLORREF, char> kMetafileLegend{{kWhite, '.'}, {kBlack, 'k'}, {kRed, 'r'}, {kBlue, 'b'}, {kGreen, 'g'}};

TEST(MetafileBlockTest, APictureAtTheOriginFillsItsFrameTimesTheViewScaleShiftedByTheOffsets) {
  const std::vector<uint8_t> bits = RecordPicture(50, 25);
  auto block = Block(PictureRecord(50, 25, 0, 0), bits);
  BlockCanvas canvas(160, 100), reference(160, 100);
  BlockDrawParams p = Page(canvas);
  p.ScaleX = p.ScaleY = 2.0;
  p.OffsetX = -5.0, p.OffsetY = -3.0;
  p.X = 4, p.Y = 2;
  EXPECT_EQ(block->Draw(p), S_OK);
  canvas.Save("metafile_block_origin");
  // x: 4 + trunc(5 x 2) = 14, size 50 x 2; y: 2 + trunc(3 x 2) = 8, size 25 x 2.
  PlayInto(reference, bits, RECT{14, 8, 114, 58});
  EXPECT_EQ(canvas.Picture(kMetafileLegend), reference.Picture(kMetafileLegend));
  ASSERT_TRUE(canvas.PaintedBox());
  EXPECT_NEAR(canvas.PaintedBox()->left, 14, 2);
  EXPECT_NEAR(canvas.PaintedBox()->top, 8, 2);
  EXPECT_NEAR(canvas.PaintedBox()->right, 114, 2);
  EXPECT_NEAR(canvas.PaintedBox()->bottom, 58, 2);
}

TEST(MetafileBlockTest, APictureAwayFromTheOriginIsInsetByOnePixel) {
  const std::vector<uint8_t> bits = RecordPicture(50, 20);
  for (int toggle : {0, 1}) {
    auto block = Block(PictureRecord(50, 20, 10, 10), bits);
    BlockCanvas canvas(200, 100), full(200, 100);
    BlockDrawParams p = Page(canvas);
    p.YToggle = toggle;
    EXPECT_EQ(block->Draw(p), S_OK);
    canvas.Save(toggle ? "metafile_block_inset_ydown" : "metafile_block_inset_yup");
    // The picture's corner at (10, 10): with the y axis up it is the bottom left one, 99 - 10 = 89
    // from the top, so the picture spans 69 to 89 before the inset.
    const RECT whole = toggle ? RECT{10, 10, 60, 30} : RECT{10, 69, 60, 89};
    PlayInto(full, bits, whole);
    ASSERT_TRUE(canvas.PaintedBox() && full.PaintedBox());
    EXPECT_EQ(canvas.PaintedBox()->left, full.PaintedBox()->left + 1) << toggle;
    EXPECT_EQ(canvas.PaintedBox()->top, full.PaintedBox()->top + 1) << toggle;
    EXPECT_EQ(canvas.PaintedBox()->right, full.PaintedBox()->right - 1) << toggle;
    EXPECT_EQ(canvas.PaintedBox()->bottom, full.PaintedBox()->bottom - 1) << toggle;
  }
}

TEST(MetafileBlockTest, TheBlockScalesAndTheDestinationClipApply) {
  const std::vector<uint8_t> bits = RecordPicture(40, 20);
  auto block = Block(PictureRecord(40, 20, 0, 0, 3.0), bits);
  BlockCanvas canvas(200, 100);
  BlockDrawParams p = Page(canvas);
  p.X = 10, p.Y = 10, p.Width = 60, p.Height = 30;
  p.YToggle = 1;
  EXPECT_EQ(block->Draw(p), S_OK);
  canvas.Save("metafile_block_clipped");
  // 120 x 60 from (11, 11), kept inside the destination and its far edges.
  ASSERT_TRUE(canvas.PaintedBox());
  EXPECT_EQ(canvas.PaintedBox()->left, 11);
  EXPECT_EQ(canvas.PaintedBox()->top, 11);
  EXPECT_EQ(canvas.PaintedBox()->right, 70);
  EXPECT_EQ(canvas.PaintedBox()->bottom, 40);

  // A crop area in force is the page's clip; the block makes none of its own.
  BlockCanvas cropped(200, 100);
  p.Dc = cropped.dc();
  p.CropInForce = 1;
  EXPECT_EQ(block->Draw(p), S_OK);
  ASSERT_TRUE(cropped.PaintedBox());
  EXPECT_GT(cropped.PaintedBox()->right, 120);
}

TEST(MetafileBlockTest, ARotatedViewTurnsThePictureAsItTurnsThePage) {
  const std::vector<uint8_t> bits = RecordPicture(50, 20);
  auto block = Block(PictureRecord(50, 20, 40, 30), bits);
  BlockCanvas canvas(100, 200);
  BlockDrawParams p = Page(canvas);
  p.Rotation = 90;
  EXPECT_EQ(block->Draw(p), S_OK);
  canvas.Save("metafile_block_rotated");
  // The page's points turn a quarter against the clock: the picture's corner (40, 30) lands at
  // (70, 160) and its far corner (89, 49) at (51, 111), so it stands 20 wide and 50 high.
  std::optional<RECT> box = canvas.PaintedBox();
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->left, 51, 1);
  EXPECT_NEAR(box->right, 71, 1);
  EXPECT_NEAR(box->top, 111, 1);
  EXPECT_NEAR(box->bottom, 161, 1);
  // The picture's right half goes where the page's right goes: up.
  for (int y = box->top + 2; y < 130; ++y) EXPECT_EQ(canvas.At(61, y), kRed) << y;
  for (int y = 142; y < box->bottom - 2; ++y) EXPECT_EQ(canvas.At(61, y), kBlue) << y;

  // The block's own scale keeps applying: twice the size from the same corner, whose far corner
  // (138, 68) lands at (32, 62).
  auto doubled = Block(PictureRecord(50, 20, 40, 30, 2.0), bits);
  BlockCanvas large(100, 200);
  p.Dc = large.dc();
  EXPECT_EQ(doubled->Draw(p), S_OK);
  large.Save("metafile_block_rotated_scaled");
  box = large.PaintedBox();
  ASSERT_TRUE(box);
  // (The player stretches the picture's frame onto the rectangle: a pixel or three at its edges.)
  EXPECT_NEAR(box->left, 32, 3);
  EXPECT_NEAR(box->right, 71, 3);
  EXPECT_NEAR(box->top, 62, 3);
  EXPECT_NEAR(box->bottom, 161, 3);
}

TEST(MetafileBlockTest, AWindowsMetafileIgnoresTheViewRotation) {
  const std::vector<uint8_t> bits = WindowsPicture();
  auto upright = std::make_unique<CMetafileBlock>();
  upright->Record = PictureRecord(100, 50, 20, 10, 1.0, 0, MM_ANISOTROPIC);
  ASSERT_EQ(upright->SetBits(bits.data(), bits.size()), S_OK);
  ASSERT_NE(upright->WindowsMetafile(), nullptr);
  BlockCanvas plain(200, 100), rotated(200, 100);
  BlockDrawParams p = Page(plain);
  p.ScaleX = p.ScaleY = 0.5;
  EXPECT_EQ(upright->Draw(p), S_OK);
  p.Dc = rotated.dc();
  p.Rotation = 90;
  EXPECT_EQ(upright->Draw(p), S_OK);
  rotated.Save("metafile_block_wmf_rotated");
  EXPECT_EQ(plain.Picture(kMetafileLegend), rotated.Picture(kMetafileLegend));
  // (20, 10) at half size: from (10, 5), 50 x 25.
  ASSERT_TRUE(plain.PaintedBox());
  EXPECT_EQ(plain.PaintedBox()->left, 10);
  EXPECT_EQ(plain.PaintedBox()->top, 5);
  EXPECT_NEAR(plain.PaintedBox()->right, 60, 1);
  EXPECT_NEAR(plain.PaintedBox()->bottom, 30, 1);
  EXPECT_EQ(plain.At(30, 15), kBlue);
}

TEST(MetafileBlockTest, TheHandMadeWindowsMetafileIsOneForLibwmf) {
  const std::string wmf2svg = lumen::testing::FindProgram("wmf2svg");
  if (wmf2svg.empty()) GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
  lumen::testing::TempDir dir;
  lumen::testing::WriteBytes(dir / "picture.wmf", WindowsPicture());
  lumen::testing::CommandResult result = lumen::testing::RunCommand({wmf2svg, "-o", dir / "picture.svg", dir / "picture.wmf"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(lumen::testing::ReadText(dir / "picture.svg").find("rect"), std::string::npos);
}

TEST(MetafileBlockTest, FlippedDocumentsMirrorThePictureAboutThePageMiddle) {
  const std::vector<uint8_t> bits = RecordPicture(50, 20);
  auto block = Block(PictureRecord(50, 20, 20, 30), bits);
  struct Case {
    int flip_x, flip_y;
    RECT rect;  // where the picture plays, mirrored edges first
  } cases[] = {
      // Unflipped: x 21 to 69, y up: 99 - 30 = 69 is its bottom, 50 its top.
      {0, 0, {21, 50, 69, 68}},
      // Mirrored about x = 100 (202 in device units twice over, the inset included).
      {1, 0, {181, 50, 133, 68}},
      // Mirrored about y = 50: the picture's corner is at the top now.
      {0, 1, {21, 50, 69, 32}},
      {1, 1, {181, 50, 133, 32}},
  };
  for (const Case& c : cases) {
    BlockCanvas canvas(200, 100), reference(200, 100);
    BlockDrawParams p = Page(canvas);
    p.FlipX = c.flip_x, p.FlipY = c.flip_y;
    EXPECT_EQ(block->Draw(p), S_OK);
    canvas.Save("metafile_block_flip_" + std::to_string(c.flip_x) + std::to_string(c.flip_y));
    PlayInto(reference, bits, c.rect);
    EXPECT_EQ(canvas.Picture(kMetafileLegend), reference.Picture(kMetafileLegend)) << c.flip_x << c.flip_y;
    // The red half follows the mirror.
    const int mid = (c.rect.left + c.rect.right) / 2, row = (c.rect.top + c.rect.bottom) / 2;
    EXPECT_EQ(canvas.At(mid + (c.flip_x ? -5 : 5), row), kRed) << c.flip_x << c.flip_y;
  }
}

// A page that fills its paper white, drawn in one colour over another drawing (an overlay): the
// paper paints nothing, the outline takes the colour.
TEST(MetafileBlockTest, MonochromeDrawingLeavesThePaperOut) {
  HDC recorder = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  HBRUSH paper = CreateSolidBrush(kWhite);
  HPEN outline = CreatePen(PS_SOLID, 1, kBlack);
  // The paper filled as a drawing viewer paints its window: a pattern blit of the brush.
  const RECT sheet{0, 0, 40, 20};
  FillRect(recorder, &sheet, paper);
  SelectObject(recorder, paper);
  SelectObject(recorder, outline);
  Rectangle(recorder, 0, 0, 40, 20);
  SelectObject(recorder, GetStockObject(BLACK_PEN));
  SelectObject(recorder, GetStockObject(WHITE_BRUSH));
  DeleteObject(paper);
  DeleteObject(outline);
  HENHMETAFILE metafile = CloseEnhMetaFile(recorder);
  std::vector<uint8_t> bits(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, UINT(bits.size()), bits.data());
  DeleteEnhMetaFile(metafile);
  auto block = Block(PictureRecord(40, 20, 0, 0), bits);
  BlockCanvas canvas(60, 40, kBlue);
  BlockDrawParams p = Page(canvas);
  p.Monochrome = 1;
  p.MonochromeColor = kRed;
  p.BackgroundColor = kWhite;
  EXPECT_EQ(block->Draw(p), S_OK);
  EXPECT_EQ(canvas.Count(kWhite), 0);
  EXPECT_EQ(canvas.At(20, 10), kBlue) << "inside the outline the drawing under it shows";
  EXPECT_GT(canvas.Count(kRed), 80);

  // Compared with the drawing under it: where both have lines the mask leaves them dark.
  BlockCanvas compared(60, 40, kBlue);
  p = Page(compared);
  p.Monochrome = 1, p.MonochromeColor = kRed, p.BackgroundColor = kWhite, p.Overlay = 1;
  EXPECT_EQ(block->Draw(p), S_OK);
  EXPECT_EQ(compared.Count(kRed), 0);
  EXPECT_GT(compared.Count(kBlack), 80);
  EXPECT_EQ(compared.At(20, 10), kBlue);
}

TEST(MetafileBlockTest, MonochromeDrawingRecoloursOnlyPensAndBrushes) {
  const std::vector<uint8_t> bits = RecordPicture(40, 20);
  auto block = Block(PictureRecord(40, 20, 0, 0), bits);
  BlockCanvas canvas(60, 40);
  BlockDrawParams p = Page(canvas);
  p.Monochrome = 1;
  p.MonochromeColor = kMagenta;
  EXPECT_EQ(block->Draw(p), S_OK);
  canvas.Save("metafile_block_monochrome");
  EXPECT_EQ(canvas.Count(kRed), 0);
  EXPECT_EQ(canvas.Count(kBlue), 0);
  EXPECT_EQ(canvas.Count(kBlack), 0);
  EXPECT_GT(canvas.Count(kMagenta), 700);
  EXPECT_EQ(canvas.Count(kGreen), 1);  // a pixel has no pen and no brush

  // The routine itself, with the colour it is given, keeps the text colour.
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  SetTextColor(dc, kGreen);
  HPEN pen = CreatePen(PS_DASH, 1, kRed);
  SelectObject(dc, pen);
  LineTo(dc, 10, 10);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  HENHMETAFILE source = CloseEnhMetaFile(dc);
  COLORREF single = kMagenta;
  HDC copy = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  RECT rect{0, 0, 10, 10};
  EXPECT_TRUE(EnumEnhMetaFile(copy, source, RecolorMetafileRecordToColor, &single, &rect));
  HENHMETAFILE recoloured = CloseEnhMetaFile(copy);
  bool saw_pen = false, saw_text_color = false;
  for (const testing::EmfRecord& r : testing::ReadEmfRecords(recoloured)) {
    if (r.type == EMR_CREATEPEN) {
      saw_pen = true;
      EXPECT_EQ(COLORREF(r.I32(24)), kMagenta);
      EXPECT_EQ(r.I32(12), PS_DASH);
    }
    if (r.type == EMR_SETTEXTCOLOR) saw_text_color = COLORREF(r.I32(8)) == kGreen;
  }
  EXPECT_TRUE(saw_pen);
  EXPECT_TRUE(saw_text_color);
  DeleteEnhMetaFile(source);
  DeleteEnhMetaFile(recoloured);
}

// The clip-art picture written by another program, played into a block's rectangle.
std::vector<uint8_t> CorpusPicture() {
  return lumen::testing::ReadBytes(lumen::testing::CorpusDir() + "/emf/e2s_test-007_metafile_companion.emf");
}

TEST(MetafileBlockTest, APictureFromAnotherProgramPlaysInsideItsRectangle) {
  const std::vector<uint8_t> bits = CorpusPicture();
  // Its frame is 0.01 mm; the block's frame is the picture's own 54 x 53 units.
  auto block = Block(PictureRecord(108, 106, 30, 20, 1.0), bits);
  BlockCanvas canvas(200, 200);
  BlockDrawParams p = Page(canvas);
  p.PageMaxX = p.PageMaxY = 199;
  p.YToggle = 1;
  EXPECT_EQ(block->Draw(p), S_OK);
  canvas.Save("metafile_block_corpus");
  std::optional<RECT> box = canvas.PaintedBox();
  ASSERT_TRUE(box);
  EXPECT_GE(box->left, 31);
  EXPECT_GE(box->top, 21);
  EXPECT_LE(box->right, 31 + 106);
  EXPECT_LE(box->bottom, 21 + 104);
  std::set<COLORREF> colours;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) colours.insert(canvas.At(x, y));
  EXPECT_GE(colours.size(), 3u);

  const COLORREF own = 0xBF868B;  // the colour of its first brush
  EXPECT_GT(canvas.Count(own), 1000);

  // Monochrome: every pen and brush it makes is in the one colour; the stock black brush it selects
  // for its outlines is no brush of its own and stays black.
  BlockCanvas mono(200, 200);
  p.Dc = mono.dc();
  p.Monochrome = 1;
  p.MonochromeColor = kMagenta;
  EXPECT_EQ(block->Draw(p), S_OK);
  mono.Save("metafile_block_corpus_monochrome");
  EXPECT_EQ(mono.Count(own), 0);
  EXPECT_GT(mono.Count(kMagenta), 1000);
  EXPECT_EQ(mono.Count(kMagenta) + mono.Count(kWhite) + mono.Count(kBlack), 200 * 200);
  EXPECT_EQ(mono.PaintedBox()->left, box->left);
}

TEST(MetafileBlockTest, APictureFromAnotherProgramLooksAsAnIndependentRendererDrawsIt) {
  const std::string emf2svg = lumen::testing::FindProgram("emf2svg-conv");
  const std::string rsvg = lumen::testing::FindProgram("rsvg-convert");
  if (emf2svg.empty() || rsvg.empty()) GTEST_SKIP() << "emf2svg-conv or rsvg-convert is not installed";
  lumen::testing::TempDir dir;
  const std::string source = lumen::testing::CorpusDir() + "/emf/e2s_test-007_metafile_companion.emf";
  ASSERT_EQ(lumen::testing::RunCommand({emf2svg, "-i", source, "-o", dir / "picture.svg"}).status, 0);
  // The drawing shows the picture's bounds, device pixels 1 to 54 of the program's screen, at twice
  // their size.
  ASSERT_EQ(lumen::testing::RunCommand({rsvg, "-w", "106", "-h", "104", "-b", "white", "-o", dir / "picture.png",
                                        dir / "picture.svg"})
                .status,
            0);
  QImage reference(QString::fromStdString(dir / "picture.png"));
  ASSERT_FALSE(reference.isNull());

  const std::vector<uint8_t> bits = CorpusPicture();
  // The frame, 54.8 x 54.1 of those pixels, at twice its size from (-2, -2), so that pixel 1 lands at 0.
  auto block = Block(PictureRecord(110, 108, 0, 0), bits);
  BlockCanvas canvas(reference.width(), reference.height());
  BlockDrawParams p = ParamsFor(canvas);
  p.X = p.Y = -2;
  p.Width += 2, p.Height += 2;
  EXPECT_EQ(block->Draw(p), S_OK);
  canvas.Save("metafile_block_corpus_against_emf2svg");
  // Painted against white, in cells of 6 x 6: the two renderers agree on nearly every cell.
  auto painted = [](COLORREF c) { return c != kWhite; };
  int cells = 0, agree = 0;
  for (int cy = 0; cy + 6 <= reference.height(); cy += 6)
    for (int cx = 0; cx + 6 <= reference.width(); cx += 6) {
      int ours = 0, theirs = 0;
      for (int y = cy; y < cy + 6; ++y)
        for (int x = cx; x < cx + 6; ++x) {
          ours += painted(canvas.At(x, y));
          const QRgb q = reference.pixel(x, y);
          theirs += qRed(q) < 250 || qGreen(q) < 250 || qBlue(q) < 250;
        }
      ++cells;
      agree += (ours > 18) == (theirs > 18);
    }
  EXPECT_GT(agree, cells * 9 / 10) << agree << " of " << cells;
}

TEST(MetafileBlockTest, TheRecordAndItsDataArriveAsThePageHandsThem) {
  const std::vector<uint8_t> bits = RecordPicture(30, 20);
  // The record with flag 2 and its extra value, then the zlib-compressed bits of a data record.
  std::vector<uint8_t> header;
  for (int32_t v : {0, 0, 29, 19, MM_TEXT, 0, 0, 0, 0}) Put32(header, uint32_t(v));
  auto put_double = [&](double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    Put32(header, uint32_t(u));
    Put32(header, uint32_t(u >> 32));
  };
  put_double(1.0);
  put_double(1.0);
  Put32(header, CMetafileBlock::kEnhanced | CMetafileBlock::kHasExtraValue);
  Put32(header, 0x12345678);
  ASSERT_EQ(header.size(), 60u);
  CMetafileBlock block;
  MemoryRecordSource source(header.data(), header.size());
  EXPECT_EQ(block.ReadHeader(source), S_OK);
  EXPECT_EQ(source.Position(), 60u);
  EXPECT_EQ(block.ExtraValue, 0x12345678);
  EXPECT_EQ(block.Record.FrameRight, 29);
  EXPECT_EQ(block.Record.XScale, 1.0);
  MemoryRecordSource cut(header.data(), 58);
  CMetafileBlock cut_block;
  EXPECT_EQ(cut_block.ReadHeader(cut), E_FAIL);

  uLongf packed_size = compressBound(uLong(bits.size()));
  std::vector<uint8_t> packed(packed_size);
  ASSERT_EQ(compress(packed.data(), &packed_size, bits.data(), uLong(bits.size())), Z_OK);
  std::vector<uint8_t> data;
  Put32(data, uint32_t(packed_size));
  Put32(data, uint32_t(bits.size()));
  data.insert(data.end(), packed.begin(), packed.begin() + long(packed_size));
  EXPECT_EQ(block.AddDataRecord(CMetafileBlock::kDataRecordCode, data.data(), data.size()), S_OK);
  ASSERT_TRUE(block.HasPicture());

  // It draws as the same picture without the extra value does.
  auto plain = Block(PictureRecord(30, 20, 0, 0), bits);
  BlockCanvas a(60, 40), b(60, 40);
  EXPECT_EQ(block.Draw(ParamsFor(a)), S_OK);
  EXPECT_EQ(plain->Draw(ParamsFor(b)), S_OK);
  EXPECT_EQ(a.Picture(kMetafileLegend), b.Picture(kMetafileLegend));
  EXPECT_TRUE(a.PaintedBox());
}

TEST(MetafileBlockTest, BadBitsAndBadDcsDrawNothing) {
  CMetafileBlock block;
  block.Record = PictureRecord(30, 20, 0, 0);
  EXPECT_EQ(block.SetBits(nullptr, 10), E_POINTER);
  const std::vector<uint8_t> junk(200, 0x5A);
  EXPECT_EQ(block.SetBits(junk.data(), junk.size()), S_OK);
  EXPECT_FALSE(block.HasPicture());
  std::vector<uint8_t> cut = RecordPicture(30, 20);
  cut.resize(cut.size() / 2);
  EXPECT_EQ(block.SetBits(cut.data(), cut.size()), S_OK);
  EXPECT_FALSE(block.HasPicture());
  BlockCanvas canvas(60, 40);
  EXPECT_EQ(block.Draw(ParamsFor(canvas)), S_OK);
  EXPECT_FALSE(canvas.PaintedBox());
  std::vector<uint8_t> data = {8, 0, 0, 0, 9, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};  // zlib data that is none
  EXPECT_EQ(block.AddDataRecord(CMetafileBlock::kDataRecordCode, data.data(), data.size()), E_FAIL);
  EXPECT_EQ(block.AddDataRecord(18, data.data(), data.size()), E_INVALIDARG);

  // A picture that is disabled draws nothing; a DC whose state cannot be saved fails.
  const std::vector<uint8_t> bits = RecordPicture(30, 20);
  auto good = Block(PictureRecord(30, 20, 0, 0), bits);
  good->Enabled = 0;
  EXPECT_EQ(good->Draw(ParamsFor(canvas)), S_OK);
  EXPECT_FALSE(canvas.PaintedBox());
  good->Enabled = 1;
  BlockDrawParams p = ParamsFor(canvas);
  HDC gone = CreateCompatibleDC(nullptr);
  DeleteDC(gone);
  p.Dc = gone;
  EXPECT_EQ(good->Draw(p), E_FAIL);
}

TEST(RotatePointAboutTest, TurnsAboutTheCentreAndTruncates) {
  POINT p{10, 0};
  RotatePointAbout(0.0, POINT{5, 5}, &p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 0);
  p = {10, 0};
  RotatePointAbout(M_PI / 2, POINT{0, 0}, &p);  // x' = -y sin = 0, y' = x sin = 10
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 10);
  p = {7, 3};
  RotatePointAbout(M_PI, POINT{5, 5}, &p);  // (2, -2) from the centre turned half way: (-2, 2)
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 7);
}

}  // namespace
}  // namespace lumen::control
