// The range collector's accumulation, its cell bookkeeping and placement, bitmaps on DIB sections,
// the built-in colour table and the recording output every drawing test uses.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "dgn_owned.h"
#include "dgn_recording_output.h"
#include "geometry/dgn_bitmap.h"
#include "geometry/dgn_colors.h"
#include "geometry/dgn_range_collector.h"

namespace dgn {
namespace {

using testing::Owned;

// Counts the points that reach the collector's own point operations.
class CountingCollector : public DgnRangeCollector {
 public:
  // The override counts and then forwards, so the range still grows as it would in the plain
  // collector. The count works for larger shapes because the base class sends their points through
  // these virtual calls.
  void Point2D(const DgnPoint2* p) override {
    ++points;
    DgnRangeCollector::Point2D(p);
  }
  void Point3D(const DgnPoint3* p) override {
    ++points;
    DgnRangeCollector::Point3D(p);
  }
  int points = 0;
};

TEST(DgnRangeCollectorTest, FirstPointSetsBothCornersAndFlatGeometryKeepsZAtZero) {
  Owned<DgnRangeCollector> collector(dgn_new_range_collector());
  EXPECT_EQ(collector->GetOutputKind(), kOutputRangeCollector);
  EXPECT_EQ(collector->GetRange()->valid, 0);
  const DgnPoint2 p{3, 4};
  collector->Point2D(&p);
  // The block is read through this one pointer for the rest of the test, so GetRange must hand out
  // the live range and not a snapshot. Later additions and the reset show through it.
  const DgnRangeBlock* range = collector->GetRange();
  EXPECT_EQ(range->valid, 1);
  EXPECT_EQ(range->low[0], 3);
  EXPECT_EQ(range->high[0], 3);
  // The segment runs from (-1, 10) to (8, -2), so neither end is itself a corner of the range.
  // Each axis has to be compared separately to give low (-1, -2) and high (8, 10).
  const DgnSegment2 line{-1, 10, 8, -2};
  collector->Line2D(&line);
  EXPECT_EQ(range->low[0], -1);
  EXPECT_EQ(range->low[1], -2);
  EXPECT_EQ(range->high[0], 8);
  EXPECT_EQ(range->high[1], 10);
  EXPECT_EQ(range->low[2], 0);
  EXPECT_EQ(range->high[2], 0);
  // Without the reset the z of 0 left by the flat geometry would stay the low z. After it the next
  // point sets the corners afresh, giving 7.
  collector->ResetRange();
  const DgnPoint3 q{1, 2, 7};
  collector->Point3D(&q);
  EXPECT_EQ(range->low[2], 7);
  EXPECT_EQ(range->low[0], 1);
}

TEST(DgnRangeCollectorTest, EllipsesBitmapsAndRasterReferencesReduceToPoints) {
  CountingCollector collector;
  const DgnEllipseParams2D ellipse{2, 1, 0, 0, 0};
  collector.Ellipse2D(&ellipse);
  // The count alone would not show where the points lie. The two checks after it need a point at
  // each of two axis ends, x = 2 and y = -1, within rounding.
  EXPECT_EQ(collector.points, 65);
  EXPECT_NEAR(collector.GetRange()->high[0], 2, 1e-9);
  EXPECT_NEAR(collector.GetRange()->low[1], -1, 1e-9);
  // A fresh collector for each shape keeps the count and the range of the one before out of the
  // result.
  CountingCollector bitmap;
  const DgnPoint2 origin{10, 20};
  // The bitmap's extent runs right and down from its origin: x from 10 to 10 + 5 = 15, y from 20
  // down to 20 - 3 = 17. Two opposite corners are enough, and the size comes from the arguments,
  // so a null bitmap will do.
  bitmap.Bitmap2D(nullptr, &origin, 5, 3);
  EXPECT_EQ(bitmap.points, 2);
  EXPECT_EQ(bitmap.GetRange()->low[0], 10);
  EXPECT_EQ(bitmap.GetRange()->low[1], 17);
  EXPECT_EQ(bitmap.GetRange()->high[0], 15);
  EXPECT_EQ(bitmap.GetRange()->high[1], 20);
  CountingCollector raster;
  const DgnPoint3 corner{1, 1, 2};
  // A raster reference grows upward from its corner, unlike a bitmap: 1 + 4 = 5 in x and 1 + 3 = 4
  // in y.
  raster.RasterReference(nullptr, &corner, 4, 3, 0);
  EXPECT_EQ(raster.points, 2);
  EXPECT_EQ(raster.GetRange()->high[0], 5);
  EXPECT_EQ(raster.GetRange()->high[1], 4);
}

TEST(DgnRangeCollectorTest, CellsAndPlacements) {
  DgnRangeCollector collector;
  EXPECT_EQ(collector.CurrentCell(nullptr), nullptr);
  // EnterCell returns the nesting depth after the call; true goes one level in and false one level
  // out. Two entries and one exit leave depth 1, which still counts as inside a cell.
  EXPECT_EQ(collector.EnterCell(true), 1);
  EXPECT_EQ(collector.EnterCell(true), 2);
  EXPECT_EQ(collector.EnterCell(false), 1);
  EXPECT_TRUE(collector.IsInsideCell());
  auto* cell = reinterpret_cast<DgnElement*>(&collector);  // any address stands for a cell
  // A non-null argument stores the cell and returns it, while null just reads the stored one back.
  // Passing null therefore does not clear it. The address is compared here and must not be
  // followed, since no element lies behind it.
  EXPECT_EQ(collector.CurrentCell(cell), cell);
  EXPECT_EQ(collector.CurrentCell(nullptr), cell);
  // A point inside a placement pushed and multiplied in lands placed; at the bottom level, as given.
  DgnTransformStack* stack = collector.GetTransformStack();
  // The push comes before the multiplication so that the matching Pop removes the placement again.
  stack->Push();
  DgnMatrix placement;
  dgn_matrix_identity(&placement);
  // Element 12 holds the x translation, so the point at x = 1 lands at 101.
  placement.m[12] = 100;
  stack->MultiplyPre(&placement);
  const DgnPoint2 p{1, 1};
  collector.Point2D(&p);
  EXPECT_EQ(collector.GetRange()->low[0], 101);
  stack->Pop();
  collector.ResetRange();
  collector.Point2D(&p);
  EXPECT_EQ(collector.GetRange()->low[0], 1);
  // With the stack overflowed the points are left out rather than placed wrongly.
  for (int i = 0; i < 64; ++i) stack->Push();
  // The reset clears the valid flag, so finding it still 0 after the point shows that the point
  // was left out. The refusal counter then stands at 1, as the earlier points were all accepted.
  collector.ResetRange();
  collector.Point2D(&p);
  EXPECT_EQ(collector.GetRange()->valid, 0);
  EXPECT_EQ(collector.GetRefusedPoints(), 1u);
}

TEST(DgnBitmapTest, PixelsAreBottomUpBgrOnTheSection) {
  Owned<DgnBitmap> bitmap(dgn_new_bitmap(5, 3, 0));
  ASSERT_NE(bitmap->GetBits(), nullptr);
  // Five pixels of 3 bytes make 15 bytes, and DIB rows are padded to a multiple of 4, hence 16.
  // Three such rows give the image size of 48.
  EXPECT_EQ(bitmap->GetStride(), 16);
  EXPECT_EQ(bitmap->GetImageSize(), 48);
  EXPECT_EQ(bitmap->GetInfoHeader().biBitCount, 24);
  // Row 0 is the top row but lies last in memory, at (3 - 1 - 0) * 16 = 32 bytes. Row 2 starts the
  // buffer.
  EXPECT_EQ(bitmap->PixelAddress(0, 0), bitmap->GetBits() + 2 * 16);
  EXPECT_EQ(bitmap->PixelAddress(0, 2), bitmap->GetBits());
  // Valid columns are 0 to 4, so x = 5 is the first one outside. Both PixelAddress and SetPixel
  // answer null for positions off the bitmap.
  EXPECT_EQ(bitmap->PixelAddress(5, 0), nullptr);
  EXPECT_EQ(bitmap->PixelAddress(0, -1), nullptr);
  EXPECT_EQ(bitmap->SetPixel(9, 9, 0), nullptr);
  // SetPixel returns the address of the pixel's middle byte, the green one: column 1 starts at
  // byte 3 of the row, so green is byte 4. The colour is a COLORREF with red in its low byte, so
  // 0x11 is blue and goes first in memory.
  uint8_t* green = bitmap->SetPixel(1, 2, 0x00112233);
  ASSERT_EQ(green, bitmap->GetBits() + 4);
  EXPECT_EQ(green[-1], 0x11);
  EXPECT_EQ(green[0], 0x22);
  EXPECT_EQ(green[1], 0x33);
  // The device context sees the pixel where the bitmap put it: row 0 on top.
  EXPECT_EQ(GetPixel(bitmap->GetDC(), 1, 2), 0x00112233u);
  HDC target = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader = bitmap->GetInfoHeader();
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(target, section);
  bitmap->CopyTo(target, 0, 0);
  EXPECT_EQ(GetPixel(target, 1, 2), 0x00112233u);
  // GDI does not delete a bitmap while it is selected into a device context, so the old one goes
  // back in before the section is deleted.
  SelectObject(target, old);
  DeleteObject(section);
  DeleteDC(target);
  // This size would need 300,000 bytes a row and 30,000,000,000 in all, more than 32 bits can
  // hold. The object is still created, but it has no bits, and PixelAddress must then give null
  // even for (0, 0).
  Owned<DgnBitmap> huge(dgn_new_bitmap(100000, 100000, 0));
  EXPECT_EQ(huge->GetBits(), nullptr);
  EXPECT_EQ(huge->PixelAddress(0, 0), nullptr);
}

TEST(DgnColorTableTest, EveryEntryAgreesWithTheTable) {
  static const char* const kRows[16] = {
      "FFFFFF FF0000 00FF00 0000FF 00FFFF FF00FF 007FFF FFFF00 404040 C0C0C0 6000FE 00E0A0 A0FE00 A00080 B0B0B0 F0F000",
      "F0F0F0 F00000 00F000 0000F0 00F0F0 F000F0 007AF0 F0F000 F0F0F0 F00000 00F000 0000F0 00F0F0 F000F0 007AF0 E1E100",
      "E1E1E1 E10000 00E100 0000E1 00E1E1 E100E1 0075E1 E1E100 E1E1E1 E10000 00E100 0000E1 00E1E1 E100E1 0075E1 D2D200",
      "D2D2D2 D20000 00D200 0000D2 00D2D2 D200D2 0070D2 D2D200 D2D2D2 D20000 00D200 0000D2 00D2D2 D200D2 0070D2 C3C300",
      "C3C3C3 C30000 00C300 0000C3 00C3C3 C300C3 006BC3 C3C300 C3C3C3 C30000 00C300 0000C3 00C3C3 C300C3 006BC3 B4B400",
      "B4B4B4 B40000 00B400 0000B4 00B4B4 B400B4 0066B4 B4B400 B4B4B4 B40000 00B400 0000B4 00B4B4 B400B4 0066B4 A5A500",
      "A5A5A5 A50000 00A500 0000A5 00A5A5 A500A5 0061A5 A5A500 A5A5A5 A50000 00A500 0000A5 00A5A5 A500A5 0061A5 969600",
      "969696 960000 009600 000096 009696 960096 005C96 969600 969696 960000 009600 000096 009696 960096 005C96 878700",
      "878787 870000 008700 000087 008787 870087 005787 878700 878787 870000 008700 000087 008787 870087 005787 787800",
      "787878 780000 007800 000078 007878 780078 005278 787800 787878 780000 007800 000078 007878 780078 005278 696900",
      "696969 690000 006900 000069 006969 690069 004D69 696900 696969 690000 006900 000069 006969 690069 004D69 5A5A00",
      "5A5A5A 5A0000 005A00 00005A 005A5A 5A005A 00485A 5A5A00 5A5A5A 5A0000 005A00 00005A 005A5A 5A005A 00485A 4B4B00",
      "4B4B4B 4B0000 004B00 00004B 004B4B 4B004B 00434B 4B4B00 4B4B4B 4B0000 004B00 00004B 004B4B 4B004B 00434B 3C3C00",
      "3C3C3C 3C0000 003C00 00003C 003C3C 3C003C 003E3C 3C3C00 3C3C3C 3C0000 003C00 00003C 003C3C 3C003C 003E3C 2D2D00",
      "2D2D2D 2D0000 002D00 00002D 002D2D 2D002D 00392D 2D2D00 2D2D2D 2D0000 002D00 00002D 002D2D 2D002D 00392D 1E1E00",
      "1E1E1E 1E0000 001E00 00001E 001E1E 1E001E 00341E 1E1E00 1E1E1E 1E0000 001E00 00001E 001E1E 1E001E C0C0C0 000000"};
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 16; ++column) {
      // Each entry takes six hex digits and a space, so column 7 starts at character 49. The table
      // is written as 0xRRGGBB, with red in the high byte, the reverse of a COLORREF.
      const uint32_t want = std::stoul(std::string(kRows[row] + column * 7, 6), nullptr, 16);
      EXPECT_EQ(dgn_color_to_rgb(row * 16 + column), want) << row * 16 + column;
    }
  }
  EXPECT_EQ(dgn_color_to_rgb(1), 0xFF0000u);
  EXPECT_EQ(dgn_color_to_rgb(255), 0u);
  // An index past the table comes back into its 256 entries: 257 gives the same red as entry 1.
  EXPECT_EQ(dgn_color_to_rgb(256 + 1), 0xFF0000u);
  DgnSymbologyState drawing;
  // The negative indexes take their colour from the drawing state: -1 looks up color, here entry
  // 3, and -2 looks up cell_color, here entry 4.
  drawing.color = 3, drawing.cell_color = 4;
  EXPECT_EQ(dgn_color_to_rgb(-1, &drawing), 0x0000FFu);
  EXPECT_EQ(dgn_color_to_rgb(-2, &drawing), 0x00FFFFu);
}

TEST(DgnRecordingOutputTest, LogsEveryCallWithItsArguments) {
  testing::RecordingOutput output(kOutputRecording);
  EXPECT_EQ(output.GetOutputKind(), kOutputRecording);
  // AsFullOutput asks the output for its kind, which is why the expected log holds a second
  // GetOutputKind line. The collector implements just the common layer and gets null.
  EXPECT_NE(AsFullOutput(&output), nullptr);
  DgnRangeCollector collector;
  EXPECT_EQ(AsFullOutput(&collector), nullptr);
  output.SetColorIndex(3);
  // The tiny negative y checks the number format: it rounds to zero at four decimals and must
  // print without a minus sign.
  const DgnPoint3 points[] = {{0, 0, 0}, {1, -0.00001, 2}, {2.5, 3, 4}};
  output.LineString3D(3, points);
  EXPECT_EQ(output.GetFirstPoint()->x, 0);
  EXPECT_EQ(output.GetLastPoint()->x, 2.5);
  const DgnArcParams2D arc{0, 1.5, 2, 1, 0, 5, 5};
  output.Arc2D(&arc);
  output.EnterCell(true);
  output.SetScreenFlag(1);
  EXPECT_EQ(output.Text(),
            "GetOutputKind()\n"
            "GetOutputKind()\n"
            "SetColorIndex(3)\n"
            "LineString3D(3; 0.0000, 0.0000, 0.0000; 1.0000, 0.0000, 2.0000; 2.5000, 3.0000, 4.0000)\n"
            "GetFirstPoint()\n"
            "GetLastPoint()\n"
            "Arc2D(0.0000, 1.5000, 2.0000, 1.0000, 0.0000, 5.0000, 5.0000)\n"
            "EnterCell(true)\n"
            "SetScreenFlag(1)\n");
}

// Every operation of both layers lands in the log under its own name, once per call.
TEST(DgnRecordingOutputTest, LogsAllSeventyOneOperations) {
  testing::RecordingOutput o;
  // The calls through this reference are the 43 operations of the common layer. The 28 made on o
  // itself belong to the full output, which adds up to 71.
  DgnGeometryOutput& common = o;
  DgnPoint2 p2{1, 2};
  DgnPoint3 p3{1, 2, 3};
  const DgnSegment2 s2{0, 0, 1, 1};
  const DgnSegment3 s3{0, 0, 0, 1, 1, 1};
  const DgnEllipseParams2D e2{1, 1, 0, 0, 0};
  const DgnArcParams2D a2{0, 1, 1, 1, 0, 0, 0};
  const DgnEllipseParams3D e3{1, 1, {1, 0, 0, 0}, 0, 0, 0};
  const DgnArcParams3D a3{0, 1, 1, 1, {1, 0, 0, 0}, 0, 0, 0};
  const DgnTextParams2D t2;
  const DgnTextParams3D t3;
  int32_t device[2];
  // The output is a local variable and is called many more times below, so Destroy(0) must neither
  // free it nor make it unusable.
  common.Destroy(0);
  common.GetOutputKind();
  common.SetColorIndex(1);
  common.SetWeight(1);
  common.SetLineStyle(1);
  common.SetSymbologyValue(1);
  common.SetSecondSymbologyValue(1);
  common.GetTransformStack();
  common.SetFile(nullptr);
  common.ViewToModelDirection(&p3);
  common.ModelToViewDirection(&p3);
  common.ReservedHook(nullptr);
  common.ModelToViewPoint(&p3);
  common.BeginComplex(nullptr);
  common.EndComplex(nullptr);
  common.Reset();
  common.AddOutlineVertex(&p3);
  common.Fill(1, 0);
  common.ReservedPairHook(1, 2);
  common.FlushPoints();
  common.EndPoints();
  common.Point2D(&p2);
  common.Line2D(&s2);
  common.LineString2D(1, &p2);
  common.Shape2D(1, &p2);
  common.Ellipse2D(&e2);
  common.Arc2D(&a2);
  common.Text2D(&t2, nullptr, 0);
  common.Bitmap3D(nullptr, &p3, 1, 1);
  common.Bitmap2D(nullptr, &p2, 1, 1);
  common.Point3D(&p3);
  common.Line3D(&s3);
  common.LineString3D(1, &p3);
  common.Shape3D(1, &p3);
  common.Ellipse3D(&e3);
  common.Arc3D(&a3);
  common.Text3D(&t3, nullptr, 1);
  common.Mesh(nullptr, 0);
  common.RasterReference(nullptr, &p3, 1, 1, 0);
  common.IsInsideCell();
  common.EnterCell(true);
  common.CurrentCell(nullptr);
  common.SetViewFlag(0);
  o.ReservedQuery1();
  o.ReservedValue2(1);
  o.ReservedPair3(1, 2);
  o.ReservedCall4();
  o.ReservedValue5(1);
  o.ReservedValue6(1);
  o.ReservedValue7(1);
  o.ReservedValue8(1);
  o.ReservedValue9(1);
  o.GetWord();
  o.SetWord(1);
  o.ReservedFive12(1, 2, 3, 4, 5);
  o.ReservedThree13(1, 2, 3);
  o.ReservedValue14(1);
  o.ReservedValue15(1);
  o.ReservedTest16(1);
  o.ReservedTest17(1);
  EXPECT_EQ(o.PaletteColor(1), 0xFF0000u);
  o.MapPoint2D(&p2, device);
  o.Line(&s2);
  o.MapPoint3D(&p3, device);
  o.GetScale();
  o.StrokedPoints(1, &p2);
  o.ReservedValue24(1);
  o.SetScreenFlag(1);
  o.GetFirstPoint();
  o.GetLastPoint();
  o.GetDeviceContext();
  std::set<std::string> names;
  // The name is whatever stands before the opening bracket, so the arguments do not matter and the
  // set merges repeated names.
  for (const std::string& line : o.Log()) names.insert(line.substr(0, line.find('(')));
  // The two sizes catch different mistakes. A call logged twice or left out changes the number of
  // lines, while Line2D logging itself as Line3D would keep 71 lines but leave 70 names. A new
  // operation needs a call above and both numbers raised.
  EXPECT_EQ(o.Log().size(), 71u);
  EXPECT_EQ(names.size(), 71u);
}

}  // namespace
}  // namespace dgn
