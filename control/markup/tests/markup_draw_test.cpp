// Markup elements drawn as a user sees them: every kind on a white page against reference pictures
// (LUMEN_REMAKE_DRAW_REFERENCES=1 writes them anew, see draw_references/remake.sh), the page and
// layout matching, hidden elements, the calls the export sink receives, exported pictures, the
// software turning of pictures, and clipboard pictures and metafile payloads that do not hold what
// they claim.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <algorithm>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "control/content/dib_canvas.h"
#include "control/content/document_file.h"
#include "control/content/testing/content_stream_writer.h"
#include "control/core/control_state.h"
#include "control/content/packed_dib.h"
#include "control/markup/markup_entity_draw.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_file_io.h"
#include "control/markup/markup_file_transport.h"
#include "control/markup/markup_manager.h"
#include "control/markup/markup_picture.h"
#include "engine/export_sink/recording_export_sink.h"
#include "interfaces/export_sink.h"
#include "gdi/clipboard.h"
#include "control/markup/tests/markup_kinds.h"
#include "control/markup/tests/markup_test_page.h"
#include "testing/test_support.h"
#include "testing/test_main.h"

namespace lumen::control {
namespace {

using namespace markup_kinds;

using engine::RecordingExportSink;
using Ops = std::vector<std::string>;

const std::string kReferences = std::string(LUMEN_SOURCE_DIR) + "/control/markup/tests/draw_references/";

QImage ImageOf(const CDibCanvas& canvas) {
  GdiFlush();
  QImage image(canvas.width(), canvas.height(), QImage::Format_RGB32);
  for (int y = 0; y < canvas.height(); ++y) {
    const uint8_t* row = canvas.bits() + size_t(canvas.height() - 1 - y) * size_t(canvas.bytesPerRow());
    for (int x = 0; x < canvas.width(); ++x) image.setPixel(x, y, qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
  }
  return image;
}

// The share of pixels whose channels differ by more than 48 in sum.
double Mismatch(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 1.0;
  int64_t off = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
      if (d > 48) ++off;
    }
  }
  return double(off) / (a.width() * a.height());
}

HBITMAP IconBitmap(int w, int h, COLORREF color) {
  CDibCanvas icon(w, h, 24);
  HBITMAP bitmap = CreateCompatibleBitmap(icon.dc(), w, h);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(color);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

// A facade with one markup document of a 120 x 90 page shown at one pixel per unit, not mirrored.
class MarkupDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(facade_.CreateMarkupDocument(key_), S_OK);
    document_ = facade_.Context.ActiveManager();
    document_->SizeX = 120;
    document_->SizeY = 90;
    set_ = document_->ActiveSet();
    if (!set_) set_ = document_->AddUser("tester");
    ASSERT_NE(set_, nullptr);
    context().SysColors = {RGB(192, 192, 192), 0, RGB(255, 255, 255), RGB(64, 64, 64)};
  }
  CMarkupContext& context() { return facade_.Context; }
  CMarkupEntity* Add(int16_t type, int16_t subtype, int16_t alternative, MarkupPoint a, MarkupPoint b) {
    auto* e = set_->AddElement(new CMarkupEntity(set_, &facade_.Context));
    e->Type = type, e->SubType = subtype, e->Alternative = alternative;
    e->Layer = 0;
    e->Color = RGB(200, 0, 0);
    e->Width = 2;
    e->Corner1 = a, e->Corner2 = b;
    e->Layout = "Default", e->View = "Default";
    return e;
  }

  lumen::testing::TempDir folder_;
  std::string key_ = folder_ / "plan.dwg";
  CMarkupFacade facade_{nullptr, nullptr};
  CMarkupManager* document_ = nullptr;
  CMarkupUserSet* set_ = nullptr;
};

// The pictures come from the engine's own resources: the edit frame's C, R and Z buttons on grey,
// the blue chain link and the yellow note with its red pin.
TEST_F(MarkupDrawTest, TheShippedPicturesAreTheFrameButtonsAndTheIcons) {
  struct Picture {
    int width, height;
    POINT sample;
    COLORREF colour;
  } const pictures[] = {{9, 11, {0, 0}, RGB(192, 192, 192)}, {9, 11, {2, 1}, RGB(0, 0, 0)},
                        {9, 11, {1, 1}, RGB(0, 0, 0)},       {16, 15, {9, 1}, RGB(0, 70, 200)},
                        {32, 32, {10, 26}, RGB(255, 236, 110)}};
  HDC dc = CreateCompatibleDC(nullptr);
  for (size_t i = 0; i < std::size(pictures); ++i) {
    HBITMAP bitmap = context().Bitmaps[i];
    ASSERT_NE(bitmap, nullptr) << i;
    BITMAP info{};
    ASSERT_EQ(GetObject(bitmap, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, pictures[i].width) << i;
    EXPECT_EQ(info.bmHeight, pictures[i].height) << i;
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, pictures[i].sample.x, pictures[i].sample.y), pictures[i].colour) << i;
    SelectObject(dc, old);
  }
  DeleteDC(dc);
}

TEST_F(MarkupDrawTest, EveryKindMatchesItsReferencePicture) {
  const bool remake = std::getenv("LUMEN_REMAKE_DRAW_REFERENCES") != nullptr;
  set_->CanEditPoints = set_->CanRotate = set_->CanResize = 1;
  for (const Kind& k : AllKinds()) {
    const std::string name = NameOf(k);
    SCOPED_TRACE(name);
    CDibCanvas page(120, 90, 24);
    std::memset(page.bits(), 0xFF, size_t(page.bytesPerRow()) * 90);
    CMarkupEntity* e = Add(k.type, k.subtype, k.alternative, {20, 15, 0}, {100, 75, 0});
    Dress(e, k);
    if (k.type == markup_type::kSelectionFrame && k.mode == 2) e->Corner1 = {20, 20, 0}, e->Corner2 = {100, 70, 0};
    const int drawn = e->Draw(page.dc(), k.mode);
    EXPECT_EQ(drawn, 1);
    const QImage got = ImageOf(page);
    const std::string path = kReferences + name + ".png";
    if (remake) {
      got.save(QString::fromStdString(path));
      continue;
    }
    QImage want(QString::fromStdString(path));
    ASSERT_FALSE(want.isNull()) << "no reference " << path;
    EXPECT_LT(Mismatch(got, want.convertToFormat(QImage::Format_RGB32)), 0.01);
  }
}

// Every kind also draws in a 3D document (points in view pixels) and into the export sink, where
// each element starts with its colours, raster operation and width.
TEST_F(MarkupDrawTest, EveryKindDrawsInThreeDAndExports) {
  CDibCanvas page(120, 90, 24);
  for (bool three_d : {true, false}) {
    document_->Is3D = three_d ? 1 : 0;
    for (const Kind& k : AllKinds()) {
      SCOPED_TRACE(NameOf(k) + (three_d ? " in 3D" : " exported"));
      CMarkupEntity* e = Add(k.type, k.subtype, k.alternative, {20, 15, 0}, {100, 75, 0});
      Dress(e, k);
      e->Rotation = 30;
      if (three_d) {
        EXPECT_EQ(e->Draw(page.dc(), k.mode), 1);
        continue;
      }
      RecordingExportSink sink;
      EXPECT_EQ(e->DrawToSink(&sink), 1);
      const Ops ops = sink.Operations();
      ASSERT_GE(ops.size(), 4u);
      EXPECT_EQ(Ops(ops.begin(), ops.begin() + 4), (Ops{"SetColor1", "SetColor2", "SetRasterOp", "SetLineWidth"}));
    }
  }
}

TEST(MarkupPageMatch, LayoutsAndPagesAsNamed) {
  const struct {
    uint16_t version;
    const char *layout, *view, *layout_name, *page;
    bool match;
  } cases[] = {
      {20000, "Model", "Default", "Sheet A", "Page 7", true},   // old elements match by layout alone
      {20000, "Model", "Default", "Layout1", "Default", true},
      {20000, "Layout1", "Default", "Layout1", "Default", false},
      {30992, "Model", "Default", "Model", "Default", true},
      {30992, "Model", "Default", "Layout1", "Default", false},
      {30992, "Model", "Default", "Model", "Page 2", false},
      {30992, "", "Default", "Anything", "Default", true},      // an empty layout matches any
      {30992, "Model", "12", "Model", "Sheet 12", true},
      {30992, "Model", "12", "Model", "Sheet 1", false},
      {30992, "Model", "Contents", "Model", "Default", true},
      {30992, "Model", "Contents", "Layout2", "Default", false},
      {30992, "Page 3", "Page 3", "Default", "Page 3", true},   // layout named by the page
      {30992, "X", "3", "Y", "Page 3", true},                   // the number decides on its own
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MarkupElementMatchesPage(c.version, c.layout, c.view, c.layout_name, c.page), c.match)
        << c.version << " " << c.layout << "/" << c.view << " on " << c.layout_name << "/" << c.page;
  }
}

TEST_F(MarkupDrawTest, HiddenElementsAreNotDrawnWhateverTheirColour) {
  CDibCanvas page(120, 90, 24);
  for (COLORREF color : {COLORREF(0), COLORREF(RGB(255, 0, 0))}) {
    CMarkupEntity* e = Add(3, 0, 2, {10, 10, 0}, {50, 50, 0});
    e->Color = color;
    context().LayerVisible[0] = 0;
    EXPECT_EQ(e->Draw(page.dc(), 1), 0) << color;
    context().LayerVisible[0] = 1;
    set_->Visible = 0;
    EXPECT_EQ(e->Draw(page.dc(), 1), 0) << color;
    set_->Visible = 1;
    EXPECT_EQ(e->Draw(page.dc(), 1), 1);
  }
  CMarkupEntity* frame = Add(10, 0, 0, {10, 10, 0}, {50, 50, 0});
  set_->Visible = 0;
  EXPECT_EQ(frame->Draw(page.dc(), 1), 1) << "the selection frame stays while markup is shown";
  context().MarkupOff = 1;
  EXPECT_EQ(frame->Draw(page.dc(), 1), 0);
}

TEST_F(MarkupDrawTest, GeometryModeDrawsNothingAndRefreshesBounds) {
  CMarkupEntity* e = Add(3, 0, 2, {10, 20, 0}, {50, 60, 0});
  e->Width = 0;
  CDibCanvas page(120, 90, 24);
  std::memset(page.bits(), 0xFF, size_t(page.bytesPerRow()) * 90);
  EXPECT_EQ(e->Draw(nullptr, 0), 1);
  EXPECT_DOUBLE_EQ(e->Centre.x, 30);
  EXPECT_DOUBLE_EQ(e->Centre.y, 40);
  EXPECT_EQ(e->Draw(page.dc(), 0), 1);
  QImage white(120, 90, QImage::Format_RGB32);
  white.fill(Qt::white);
  EXPECT_EQ(Mismatch(ImageOf(page), white), 0.0);
  e->Text.clear();
  e->Type = markup_type::kText;
  EXPECT_EQ(e->Draw(nullptr, 0), 0) << "a text without text is not drawn";
}

// --- The export sink ---

class MarkupExportTest : public MarkupDrawTest {
 protected:
  RecordingExportSink sink_;
};

TEST_F(MarkupExportTest, TheFacadeExportsEveryElementOfTheActiveDocumentIntoTheTarget) {
  Add(3, 0, 1, {10, 20, 0}, {50, 60, 0});
  Add(3, 0, 1, {60, 20, 0}, {90, 60, 0});
  ASSERT_EQ(facade_.DrawToExport(ExportTargetOfSink(&sink_)), S_OK);
  const Ops ops = sink_.Operations();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "SetColor1"), 2);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "PutPolyline"), 2);
}

TEST_F(MarkupExportTest, EveryElementStartsWithItsColoursRasterOperationAndWidth) {
  CMarkupEntity* e = Add(3, 0, 1, {10, 20, 0}, {50, 60, 0});
  e->Marker = 1;
  e->Width = 0;
  EXPECT_EQ(e->DrawToSink(&sink_), 1);
  const auto& calls = sink_.Calls();
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ((Ops{calls[0].Operation, calls[1].Operation, calls[2].Operation, calls[3].Operation}),
            (Ops{"SetColor1", "SetColor2", "SetRasterOp", "SetLineWidth"}));
  EXPECT_EQ(calls[0].Values, (std::vector<int32_t>{200, 0, 0}));
  EXPECT_EQ(calls[2].Values, (std::vector<int32_t>{9}));
  EXPECT_EQ(calls[3].Values, (std::vector<int32_t>{1}));
  // The closed rectangle outline, y mirrored to 90 - y, closed by its first point again.
  EXPECT_EQ(calls[4].Operation, "PutPolyline");
  EXPECT_EQ(calls[4].Values.front(), 6);
  EXPECT_EQ(calls[4].Values[1], 10);
  EXPECT_EQ(calls[4].Values[2], 70);
  EXPECT_EQ(calls[4].Values.back(), 0);
}

TEST_F(MarkupExportTest, PolyPolygonFillStylesThreeToFiveSendTheirBackgroundsAndHatches) {
  const struct {
    int16_t alternative;
    Ops ops;
  } cases[] = {
      {3, {"SetBackground1", "SetBackground2", "PutPolyPolygon", "SetColor1", "SetColor2", "PutPolyPolygon"}},
      {4, {"SetLineWidth", "SetHatch", "PutPolyPolygon", "SetHatch", "SetLineWidth", "ResetFill", "PutPolyPolygon"}},
      {5, {"SetBackground1", "SetBackground2", "PutPolyPolygon", "SetColor1", "SetColor2"}},
  };
  for (const auto& c : cases) {
    sink_.Clear();
    CMarkupEntity* e = Add(2, 3, c.alternative, {}, {});
    e->Points = {{10, 10, 0}, {80, 10, 0}, {80, 70, 0}, {10, 70, 0}, {30, 30, 0}, {50, 30, 0}, {40, 50, 0}};
    e->HoleSizes = {3};
    e->Text = "area";
    e->Flags |= markup_flag::kMeasureTextNever;
    e->HatchStyle = 5;
    e->Width = 3;
    ASSERT_EQ(e->DrawToSink(&sink_), 1);
    Ops ops = sink_.Operations();
    ops.erase(ops.begin(), ops.begin() + 4);  // the element's own start
    EXPECT_EQ(ops, c.ops) << "fill style " << c.alternative;
    if (c.alternative == 4) {
      EXPECT_EQ(sink_.Calls()[5].Values, (std::vector<int32_t>{2, 5}));
      EXPECT_EQ(sink_.Calls()[8].Values, (std::vector<int32_t>{3}));
    }
    // Rings of 4 (closed to 5 for the sink) and 3 points, one more point appended at the end.
    const auto& put = sink_.Calls()[6];
    EXPECT_EQ(put.Values[0], 2);
    EXPECT_EQ(put.Values[1], 5);
    EXPECT_EQ(put.Values[2], 3);
    EXPECT_EQ(put.Values[3], 9);
  }
}

TEST_F(MarkupExportTest, FreehandNotesAndLinksAreNotExported) {
  for (int16_t type : {markup_type::kFreehand, markup_type::kLinkIcon}) {
    sink_.Clear();
    CMarkupEntity* e = Add(type, 0, 0, {10, 10, 0}, {40, 40, 0});
    e->Points = {{10, 10, 0}, {30, 30, 0}};
    e->Text = "x";
    EXPECT_EQ(e->DrawToSink(&sink_), 1);
    EXPECT_EQ(sink_.Operations().size(), 4u);
  }
}

TEST_F(MarkupExportTest, TextsGoOutAsTextsWithTheirTurnedFont) {
  CMarkupEntity* e = Add(5, 0, 0, {20, 30, 0}, {20, 30, 0});
  e->Text = "Line one\r\nLine two";
  e->Font.lfHeight = 10;
  e->Rotation = 30;
  ASSERT_EQ(e->DrawToSink(&sink_), 1);
  int fonts = 0, texts = 0;
  for (const auto& call : sink_.Calls()) {
    if (call.Operation == "SetFont") {
      ++fonts;
      EXPECT_EQ(call.Values[0], 60);
      EXPECT_EQ(call.Font.lfHeight, -10);
      EXPECT_EQ(call.Font.lfEscapement, -300);
    }
    if (call.Operation == "PutText") ++texts;
  }
  EXPECT_EQ(fonts, 1);
  EXPECT_EQ(texts, 2);
}

TEST_F(MarkupExportTest, PicturesBecomeBitmapsOfAtMost1024PixelsAndReachTheSink) {
  const struct {
    double w, h;
    int32_t bw, bh;
  } cases[] = {{200, 100, 1024, 512}, {2000, 4000, 512, 1024}};
  HENHMETAFILE m = SampleMetafile(40, 20);
  const std::vector<uint8_t> bits = BitsOf(m);
  DeleteEnhMetaFile(m);
  document_->SizeY = 5000;
  for (const auto& c : cases) {
    sink_.Clear();
    CMarkupEntity* e = Add(7, 0, 0, {10, 20, 0}, {10 + c.w, 20 + c.h, 0});
    e->Data = bits;
    ASSERT_EQ(e->DrawToSink(&sink_), 1);
    const auto& put = sink_.Calls().back();
    ASSERT_EQ(put.Operation, "PutPicture");
    EXPECT_EQ(put.Values[0], 10);
    EXPECT_EQ(put.Values[1], int32_t(5000 - 20 - c.h));
    EXPECT_EQ(put.Values[3], 5000 - 20);
    EXPECT_EQ(put.Values[5], int32_t(SRCCOPY));
    const BITMAPINFOHEADER h = LoadInfoHeader(put.Picture.data());
    EXPECT_EQ(h.biWidth, c.bw);
    EXPECT_EQ(h.biHeight, c.bh);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_TRUE(CheckPackedDIB(put.Picture.data(), put.Picture.size()));
  }
  // A quarter-turned picture is handed over upright in the box round it, metafiles and bitmaps alike.
  for (int16_t subtype : {markup_subtype::kMetafile, markup_subtype::kBitmap}) {
    sink_.Clear();
    CMarkupEntity* turned = Add(7, subtype, 0, {100, 100, 0}, {300, 200, 0});
    turned->Data = subtype == markup_subtype::kBitmap ? SampleDib(20, 10, false) : bits;
    turned->Rotation = 90;
    ASSERT_EQ(turned->DrawToSink(&sink_), 1);
    const auto& put = sink_.Calls().back();
    ASSERT_EQ(put.Operation, "PutPicture") << subtype;
    EXPECT_EQ((std::vector<int32_t>(put.Values.begin(), put.Values.begin() + 4)),
              (std::vector<int32_t>{150, 5000 - 250, 250, 5000 - 50}));
    const BITMAPINFOHEADER h = LoadInfoHeader(put.Picture.data());
    EXPECT_EQ(h.biWidth, 512);
    EXPECT_EQ(h.biHeight, 1024);
  }
  // A picture without extent has nothing to hand over and does not divide by zero.
  sink_.Clear();
  CMarkupEntity* flat = Add(7, 0, 0, {10, 20, 0}, {10, 120, 0});
  flat->Data = bits;
  EXPECT_EQ(flat->DrawToSink(&sink_), 1);
  EXPECT_NE(sink_.Operations().back(), "PutPicture");
}

// The export bitmap in a BMP file, read by netpbm and Pillow.
TEST_F(MarkupExportTest, TheExportBitmapIsReadByOtherPrograms) {
  HENHMETAFILE m = SampleMetafile(40, 20);
  CMarkupEntity* e = Add(7, 0, 0, {0, 0, 0}, {200, 100, 0});
  e->Data = BitsOf(m);
  DeleteEnhMetaFile(m);
  ASSERT_EQ(e->DrawToSink(&sink_), 1);
  const std::vector<uint8_t>& dib = sink_.Calls().back().Picture;
  ASSERT_FALSE(dib.empty());
  std::vector<uint8_t> bmp(14);
  bmp[0] = 'B', bmp[1] = 'M';
  dib_bytes::Put32(&bmp[2], uint32_t(14 + dib.size()));
  dib_bytes::Put32(&bmp[10], 14 + 40);
  bmp.insert(bmp.end(), dib.begin(), dib.end());
  const std::string path = folder_ / "export.bmp";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(bmp.data(), 1, bmp.size(), f);
  std::fclose(f);
  int checked = 0;
  if (std::system("command -v bmptopnm >/dev/null 2>&1") == 0) {
    const std::string out = folder_ / "export.pnm";
    ASSERT_EQ(std::system(("bmptopnm " + path + " > " + out + " 2>/dev/null").c_str()), 0);
    std::FILE* p = std::fopen(out.c_str(), "rb");
    char magic[3] = {};
    int w = 0, h = 0;
    ASSERT_EQ(std::fscanf(p, "%2s %d %d", magic, &w, &h), 3);
    std::fclose(p);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 512);
    ++checked;
  }
  if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0) {
    const std::string script = "import sys; from PIL import Image; i = Image.open(sys.argv[1]); i.load(); "
                               "sys.exit(0 if i.size == (1024, 512) and i.getpixel((512, 256)) != (255, 255, 255) else 1)";
    EXPECT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\" " + path).c_str()), 0);
    ++checked;
  }
  if (!checked) GTEST_SKIP() << "neither bmptopnm nor Pillow";
}

TEST_F(MarkupExportTest, SingleColourModeColoursEveryElementButFreehandStrokes) {
  context().SingleColorMode = 1;
  context().SingleColor = RGB(0, 0, 255);
  for (int16_t type : {markup_type::kShape, markup_type::kFreehand}) {
    sink_.Clear();
    CMarkupEntity* e = Add(type, 0, 1, {10, 10, 0}, {40, 40, 0});
    e->Points = {{10, 10, 0}, {30, 30, 0}};
    e->Draw(nullptr, 0);
    e->DrawToSink(&sink_);
    const bool blue = type == markup_type::kShape;
    EXPECT_EQ(sink_.Calls()[0].Values, (blue ? std::vector<int32_t>{0, 0, 255} : std::vector<int32_t>{255, 255, 255}))
        << type;
    CDibCanvas page(60, 60, 24);
    std::memset(page.bits(), 0xFF, size_t(page.bytesPerRow()) * 60);
    e->Draw(page.dc(), 1);
    const QImage got = ImageOf(page);
    EXPECT_EQ(got.pixel(10, 25) & 0xFFFFFF, blue ? 0x0000FFu : 0xFFFFFFu) << "freehand strokes take the page colour";
  }
}

TEST_F(MarkupExportTest, DimensionLinesFollowTheirOffsetAndLabelsReadLeftToRight) {
  // A horizontal dimension lies at the first point's height moved along (0, -1), whatever the second's.
  CMarkupEntity* e = Add(4, markup_subtype::kHorizontal, 0, {20, 60, 0}, {100, 40, 0});
  e->DimensionOffset = 12;
  e->Text = "80";
  e->Flags |= markup_flag::kMeasureTextNever;
  ASSERT_EQ(e->DrawToSink(&sink_), 1);
  const auto& line = sink_.Calls()[4];
  ASSERT_EQ(line.Operation, "PutLine");
  EXPECT_EQ(line.Values, (std::vector<int32_t>{20, 90 - 48, 100, 90 - 48}));
  // A label along the line turns the same way from whichever end the line was drawn.
  std::vector<int32_t> escapements;
  for (MarkupPoint a : {MarkupPoint{20, 20, 0}, MarkupPoint{80, 60, 0}}) {
    sink_.Clear();
    const MarkupPoint b = a.x < 50 ? MarkupPoint{80, 60, 0} : MarkupPoint{20, 20, 0};
    CMarkupEntity* d = Add(4, markup_subtype::kDistance, 0, a, b);
    d->Text = "72";
    d->Flags |= markup_flag::kLabelAlongLine | markup_flag::kMeasureTextAlways;
    ASSERT_EQ(d->DrawToSink(&sink_), 1);
    for (const auto& call : sink_.Calls())
      if (call.Operation == "SetFont") escapements.push_back(call.Font.lfEscapement);
    EXPECT_EQ(d->Rotation, 0) << "the label's turn is given back";
  }
  // Whole degrees truncated before the half turn is added: the two directions differ by a degree at most.
  ASSERT_EQ(escapements.size(), 2u);
  EXPECT_LE(std::abs(escapements[0] - escapements[1]), 10);
  EXPECT_LT(escapements[0], -300);
}

TEST_F(MarkupDrawTest, LabelsAboveTheLineMoveBy1Point1HalfBoxHeights) {
  CDibCanvas page(120, 90, 24);
  CMarkupEntity* on = Add(4, markup_subtype::kDistance, 0, {20, 50, 0}, {100, 50, 0});
  on->Text = "80";
  on->Font.lfHeight = 20;
  on->Draw(page.dc(), 1);
  const MarkupPoint middle = on->WorkPoints[10];
  CMarkupEntity* above = Add(4, markup_subtype::kDistance, 0, {20, 50, 0}, {100, 50, 0});
  above->Text = "80";
  above->Font.lfHeight = 20;
  above->Flags |= markup_flag::kLabelBefore;
  above->Draw(page.dc(), 1);
  const double moved = std::hypot(above->WorkPoints[10].x - middle.x, above->WorkPoints[10].y - middle.y);
  RECT box{};
  LOGFONT font = above->Font;
  CMarkupPrimitives(&context(), R2_MASKPEN).DrawPlainText(page.dc(), 0, 0, 0, {}, "80", font, &box);
  EXPECT_NEAR(moved, 1.1 * (box.bottom - box.top) / 2, 0.01);
}

TEST_F(MarkupDrawTest, NotesOfOldElementsKeepTheirIconSizeAndNewOnesFillTheirBox) {
  CMarkupEntity* old_note = Add(5, markup_subtype::kNote, 0, {10, 10, 0}, {80, 70, 0});
  old_note->Text = "n";
  old_note->Version = 25000;
  ASSERT_EQ(old_note->Draw(nullptr, 0), 1);
  EXPECT_DOUBLE_EQ(old_note->Bounds.max.x - old_note->Bounds.min.x, 32 + 4);
  CMarkupEntity* note = Add(5, markup_subtype::kNote, 0, {10, 10, 0}, {80, 70, 0});
  note->Text = "n";
  ASSERT_EQ(note->Draw(nullptr, 0), 1);
  EXPECT_DOUBLE_EQ(note->Bounds.max.x - note->Bounds.min.x, 70);
  note->Text.clear();
  EXPECT_EQ(note->Draw(nullptr, 0), 0);
  CMarkupEntity* legacy = Add(100, 0, 0, {0, 0, 0}, {30, 20, 0});
  legacy->Points = {{50, 50, 0}};
  EXPECT_EQ(legacy->Draw(nullptr, 0), 1);
  EXPECT_DOUBLE_EQ(legacy->Bounds.max.x, 80);
  EXPECT_DOUBLE_EQ(legacy->Bounds.max.y, 70);
}

TEST_F(MarkupDrawTest, TheRubberBandDrawnTwiceIsGoneAndSingleColourRecoloursPictures) {
  CDibCanvas page(120, 90, 24);
  std::memset(page.bits(), 0xFF, size_t(page.bytesPerRow()) * 90);
  CMarkupEntity* band = Add(10, 0, 0, {15, 15, 0}, {90, 70, 0});
  band->Draw(page.dc(), 2);
  QImage white(120, 90, QImage::Format_RGB32);
  white.fill(Qt::white);
  EXPECT_GT(Mismatch(ImageOf(page), white), 0.0);
  band->Draw(page.dc(), 2);
  EXPECT_EQ(Mismatch(ImageOf(page), white), 0.0);

  context().SingleColorMode = 1;
  context().SingleColor = RGB(0, 0, 255);
  CMarkupEntity* picture = Add(7, 0, 0, {20, 15, 0}, {100, 75, 0});
  HENHMETAFILE m = SampleMetafile(40, 30);
  picture->Data = BitsOf(m);
  DeleteEnhMetaFile(m);
  picture->Draw(page.dc(), 1);
  const QImage got = ImageOf(page);
  int green = 0, blue = 0;
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 120; ++x) {
      const QRgb p = got.pixel(x, y) & 0xFFFFFF;
      green += p == 0x00A000u;
      blue += p == 0x0000FFu;
    }
  }
  EXPECT_EQ(green, 0);
  EXPECT_GT(blue, 1000);
}

// --- Pictures through the canvas ---

TEST_F(MarkupDrawTest, SoftwareTurningAtZeroCopiesPixelsAndLeavesKeyPixelsOut) {
  CMarkupCanvas canvas(64, 64, 24);
  CDibCanvas target(40, 30, 24);
  std::memset(target.bits(), 0x40, size_t(target.bytesPerRow()) * 30);  // dark grey page
  const std::vector<uint8_t> dib = SampleDib(16, 10, true);
  // A rotation of 360 takes the software path at angle 0 (a whole turn).
  canvas.DrawRotatedBitmap(target.dc(), dib.data(), dib.size(), 360, {10, 8, 26, 18});
  const QImage got = ImageOf(target);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 16; ++x) {
      const QRgb p = got.pixel(10 + x, 8 + y);
      if (x == 0 && y == 0) {
        EXPECT_EQ(p & 0xFFFFFF, 0x404040u) << "the key pixel shows the page";
      } else {
        EXPECT_EQ(p & 0xFFFFFF, x < 8 ? 0x0000FFu : 0xFFDC00u) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(got.pixel(9, 8) & 0xFFFFFF, 0x404040u);
  EXPECT_EQ(got.pixel(26, 8) & 0xFFFFFF, 0x404040u);
}

TEST(MarkupCanvas, RotatedExtentsOfQuarterAndHalfTurns) {
  const struct {
    int rotation, w, h, ew, eh;
  } cases[] = {{0, 100, 50, 100, 50}, {90, 100, 50, 50, 100}, {180, 100, 50, 100, 50}, {45, 100, 100, 140, 140}};
  for (const auto& c : cases) {
    int w = c.w, h = c.h;
    CMarkupCanvas::RotatedExtent(c.rotation, &w, &h);
    EXPECT_NEAR(w, c.ew, 2) << c.rotation;
    EXPECT_NEAR(h, c.eh, 2) << c.rotation;
  }
}

TEST(MarkupCanvas, PalettesOfTheSmallDepths) {
  CMarkupCanvas one(8, 8, 1), four(8, 8, 4), eight(8, 8, 8);
  EXPECT_EQ(one.colorTable()[1], 0xFFFFFFu);
  EXPECT_EQ(four.colorTable()[1], 0x800000u);
  EXPECT_EQ(four.colorTable()[7], 0xC0C0C0u);
  EXPECT_EQ(eight.colorTable()[32], 0x080808u);
  EXPECT_EQ(eight.colorTable()[63], 0xFFFFFFu);
  EXPECT_EQ(eight.colorTable()[255], 0xFFFFFFu);
}

TEST_F(MarkupDrawTest, SymbolsFitTheirSquareAndFlatMetafilesFillIt) {
  HENHMETAFILE tall = SampleMetafile(50, 100);
  CMarkupEntity* e = Add(0, 0, 0, {}, {});
  ASSERT_EQ(e->SetSymbolPicture(10, 20, 200, tall), 1);
  EXPECT_EQ(e->Type, markup_type::kPicture);
  EXPECT_EQ(e->SubType, markup_subtype::kSymbol);
  EXPECT_DOUBLE_EQ(e->Corner2.y - e->Corner1.y, 200);
  EXPECT_LT(e->Corner2.x - e->Corner1.x, 200);
  DeleteEnhMetaFile(tall);
  // A metafile of a vertical line at x 0 has no width: it gets the square.
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 0, 40);
  HENHMETAFILE flat = CloseEnhMetaFile(dc);
  ASSERT_EQ(e->SetStampPicture(10, 20, 64, flat), 1);
  EXPECT_EQ(e->SubType, markup_subtype::kStamp);
  EXPECT_TRUE(std::isfinite(e->Corner2.x));
  EXPECT_LE(e->Corner2.x - e->Corner1.x, 64);
  DeleteEnhMetaFile(flat);
  EXPECT_EQ(e->SetSymbolPicture(0, 0, 10, nullptr), 0);
}

TEST_F(MarkupDrawTest, PayloadsThatAreNotWhatTheyClaimDrawNothing) {
  CDibCanvas page(120, 90, 24);
  std::memset(page.bits(), 0xFF, size_t(page.bytesPerRow()) * 90);
  HENHMETAFILE m = SampleMetafile(40, 30);
  std::vector<uint8_t> emf = BitsOf(m);
  DeleteEnhMetaFile(m);
  std::vector<std::vector<uint8_t>> bad;
  bad.push_back({1, 2, 3, 4, 5, 6, 7, 8});
  std::vector<uint8_t> cut(emf.begin(), emf.begin() + long(emf.size() / 2));
  bad.push_back(cut);
  std::vector<uint8_t> huge_record = emf;
  dib_bytes::Put32(&huge_record[108 + 4], 0x7FFFFFF0);  // the first record after the header claims far too much
  bad.push_back(huge_record);
  for (const auto& payload : bad) {
    CMarkupEntity* e = Add(7, 0, 0, {10, 10, 0}, {60, 60, 0});
    e->Data = payload;
    EXPECT_EQ(e->Draw(page.dc(), 1), 1);
  }
  // A bitmap picture whose header claims more rows than the payload holds.
  std::vector<uint8_t> dib = SampleDib(8, 6, false);
  dib_bytes::Put32(&dib[8], 4000);
  CMarkupEntity* e = Add(7, 1, 0, {10, 10, 0}, {60, 60, 0});
  e->Data = dib;
  EXPECT_EQ(e->Draw(page.dc(), 1), 1);
  QImage white(120, 90, QImage::Format_RGB32);
  white.fill(Qt::white);
  EXPECT_LT(Mismatch(ImageOf(page), white), 0.3) << "the damaged payloads left the page about as it was";
  EXPECT_FALSE(CMarkupCanvas::StretchDibInto(page.dc(), dib.data(), dib.size(), {0, 0, 10, 10}));
}

// A metafile with its left half red and its right half blue.
HENHMETAFILE HalvesMetafile() {
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  for (int half = 0; half < 2; ++half) {
    HBRUSH brush = CreateSolidBrush(half ? RGB(0, 0, 255) : RGB(255, 0, 0));
    HPEN pen = CreatePen(PS_SOLID, 1, half ? RGB(0, 0, 255) : RGB(255, 0, 0));
    HGDIOBJ old_brush = SelectObject(dc, brush), old_pen = SelectObject(dc, pen);
    Rectangle(dc, half * 40, 0, half * 40 + 40, 40);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(brush);
    DeleteObject(pen);
  }
  return CloseEnhMetaFile(dc);
}

// Whether the picture's red and blue halves lie side by side (true) or one above the other.
bool HalvesSideBySide(const QImage& image) {
  double red_x = 0, blue_x = 0, red_y = 0, blue_y = 0;
  int reds = 0, blues = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y) & 0xFFFFFF;
      if (p == 0xFF0000u) red_x += x, red_y += y, ++reds;
      if (p == 0x0000FFu) blue_x += x, blue_y += y, ++blues;
    }
  }
  if (!reds || !blues) return false;
  return std::fabs(red_x / reds - blue_x / blues) > std::fabs(red_y / reds - blue_y / blues);
}

TEST_F(MarkupDrawTest, InAQuarterTurnedViewMetafilesTurnWithThePageAndBitmapsDoNot) {
  namespace cs = lumen::testing::content;
  cs::Page page;
  page.name = "Sheet 1";
  page.page_rect = {0, 0, 199, 99};
  CControlState state;
  CDocumentFile file;
  test::OpenOnePageDocument(page, folder_ / "plan.kvc", &state, &file);
  if (HasFatalFailure()) return;
  file.DrawRotation = 90;
  ASSERT_EQ(facade_.LoadMarkup(key_, "Model", &file, 0), S_OK);
  CMarkupUserSet* set = document_->ActiveSet();
  ASSERT_NE(set, nullptr);
  HENHMETAFILE halves = HalvesMetafile();
  for (int16_t subtype : {markup_subtype::kMetafile, markup_subtype::kBitmap}) {
    SCOPED_TRACE(subtype);
    auto* e = set->AddElement(new CMarkupEntity(set, &facade_.Context));
    e->Type = markup_type::kPicture, e->SubType = subtype, e->Layer = 0;
    e->Layout = document_->LayoutName, e->View = document_->ViewName;
    EXPECT_EQ(e->IsViewTurned(), 1);
    e->Corner1 = {40, 20, 0}, e->Corner2 = {120, 60, 0};
    if (subtype == markup_subtype::kBitmap) {
      // The same halves as a bitmap.
      std::vector<uint8_t> dib = SampleDib(8, 4, false);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
          uint8_t* p = dib.data() + 40 + size_t(y) * DibStride(8, 24) + size_t(x) * 3;
          p[0] = x < 4 ? 0 : 255, p[1] = 0, p[2] = x < 4 ? 255 : 0;
        }
      e->Data = dib;
    } else {
      e->Data = BitsOf(halves);
    }
    CDibCanvas canvas(300, 300, 24);
    std::memset(canvas.bits(), 0xFF, size_t(canvas.bytesPerRow()) * 300);
    ASSERT_EQ(e->Draw(canvas.dc(), 1), 1);
    EXPECT_EQ(HalvesSideBySide(ImageOf(canvas)), subtype == markup_subtype::kBitmap);
  }
  DeleteEnhMetaFile(halves);
  facade_.CloseMarkupDocument(key_);
}

// --- The clipboard ---

void PutOnClipboard(UINT format, HANDLE data) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_NE(SetClipboardData(format, data), nullptr);
  ASSERT_TRUE(CloseClipboard());
}

HGLOBAL Global(const std::vector<uint8_t>& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

TEST_F(MarkupDrawTest, PastedPicturesComeFromTheClipboardAndBadDibsAreRefused) {
  PutOnClipboard(CF_DIB, Global(SampleDib(30, 20, false)));
  CMarkupEntity* e = Add(0, 0, 0, {}, {});
  ASSERT_EQ(e->PasteFromClipboard(), 1);
  EXPECT_EQ(e->Type, markup_type::kPicture);
  EXPECT_EQ(e->SubType, markup_subtype::kBitmap);
  EXPECT_DOUBLE_EQ(e->Corner1.x, 10);
  EXPECT_DOUBLE_EQ(e->Corner2.x, 40);
  EXPECT_DOUBLE_EQ(e->Corner2.y, 30);

  HENHMETAFILE m = SampleMetafile(40, 30);
  PutOnClipboard(CF_ENHMETAFILE, m);
  ASSERT_EQ(e->PasteFromClipboard(), 1);
  EXPECT_EQ(e->SubType, markup_subtype::kMetafile);

  const struct {
    const char* what;
    size_t offset;
    uint32_t value;
  } damages[] = {{"header size", 0, 200}, {"colour count", 32, 100000}, {"height", 8, 5000}, {"width", 4, 0}};
  for (const auto& d : damages) {
    std::vector<uint8_t> dib = SampleDib(30, 20, false);
    dib_bytes::Put32(&dib[d.offset], d.value);
    ClipboardPicture picture;
    if (d.offset == 32) dib[14] = 8;  // an 8-bit picture whose table would lie past the block
    PutOnClipboard(CF_DIB, Global(dib));
    EXPECT_FALSE(ReadClipboardPicture(&picture)) << d.what;
    EXPECT_EQ(e->PasteFromClipboard(), 0) << d.what;
  }
}

TEST_F(MarkupDrawTest, DibsFromBitmapsAreReadByOtherPrograms) {
  HBITMAP bitmap = IconBitmap(13, 7, RGB(10, 200, 30));
  HGLOBAL block = DibFromBitmap(bitmap, nullptr);
  DeleteObject(bitmap);
  ASSERT_NE(block, nullptr);
  std::vector<uint8_t> dib(GlobalSize(block));
  std::memcpy(dib.data(), GlobalLock(block), dib.size());
  GlobalUnlock(block);
  GlobalFree(block);
  ASSERT_TRUE(CheckPackedDIB(dib.data(), dib.size()));
  EXPECT_EQ(LoadInfoHeader(dib.data()).biWidth, 13);
  EXPECT_EQ(DibFromBitmap(nullptr, nullptr), nullptr);
  if (std::system("command -v bmptopnm >/dev/null 2>&1") != 0) GTEST_SKIP() << "no bmptopnm";
  PackedDibLayout layout;
  ASSERT_TRUE(ReadDibLayout(dib.data(), &layout));
  std::vector<uint8_t> bmp(14);
  bmp[0] = 'B', bmp[1] = 'M';
  dib_bytes::Put32(&bmp[2], uint32_t(14 + dib.size()));
  dib_bytes::Put32(&bmp[10], uint32_t(14 + layout.bitsOffset));
  bmp.insert(bmp.end(), dib.begin(), dib.end());
  const std::string path = folder_ / "bitmap.bmp";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bmp.data(), 1, bmp.size(), f);
  std::fclose(f);
  EXPECT_EQ(std::system(("bmptopnm " + path + " > /dev/null 2>&1").c_str()), 0);
}

// Inputs that once broke the drawing of what was read: a first byte 1 for markup XML, else a binary
// markup file follows. Every element read is drawn, as shown and as selected.
TEST_F(MarkupDrawTest, ElementsOfFilesThatOnceBrokeTheDrawingAreDrawn) {
  const std::string folder = std::string(LUMEN_SOURCE_DIR) + "/control/markup/tests/fuzz_fixtures/drawn";
  CDibCanvas page(160, 120, 24);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<uint8_t> bytes = lumen::testing::ReadBytes(entry.path().string());
    ASSERT_FALSE(bytes.empty());
    while (document_->UserCount > 0) document_->RemoveUser(document_->UserCount - 1);
    const std::string rest(bytes.begin() + 1, bytes.end());
    if (bytes[0] & 1) {
      facade_.SetMarkupXml(rest);
    } else {
      const std::string path = folder_ / "fixture.XCM";
      lumen::testing::WriteBytes(path, std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
      CMarkupFileTransport stream(&facade_.Context);
      ASSERT_TRUE(stream.OpenRead(path));
      ReadMarkupFile(*document_, path, stream);
      stream.Close(0);
    }
    int drawn = 0;
    for (int u = 0; u < document_->UserCount; ++u)
      for (int i = 0; i < document_->Users[size_t(u)]->Count; ++i, ++drawn)
        for (int mode : {1, 2}) document_->Users[size_t(u)]->GetElement(i)->Draw(page.dc(), mode);
    EXPECT_GT(drawn, 0);
  }
}

}  // namespace
}  // namespace lumen::control

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return lumen::testing::RunAllTests();
}
