/*
 * Checks gradients described by a name or a small text file, the placement and comparison of image
 * maps, and the sky box built from several of them. A gradient starts from default values, and
 * parsing overwrites just the parts it can read, so many cases look at what stays unchanged.
 * Colours and angles are then computed from the parsed type, centre and colours. Comparisons allow
 * small differences in some fields, and the cases sit on both sides of those tolerances.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "gradient_map.h"
#include "image_map.h"
#include "skybox_map.h"
#include "kernel/unicode.h"
#include "testing/test_support.h"

namespace prism {
namespace {

void ExpectColour(const MapColour& c, float r, float g, float b, float a, const char* what) {
  EXPECT_NEAR(c.r, r, 1e-6) << what;
  EXPECT_NEAR(c.g, g, 1e-6) << what;
  EXPECT_NEAR(c.b, b, 1e-6) << what;
  EXPECT_NEAR(c.a, a, 1e-6) << what;
}

// The name is matched without regard to case and may follow a directory. Three hex digits make a
// colour, F00 being full red, and such colours carry alpha 0 where the starting colours have alpha
// 1.
TEST(GradientMapTest, NamesGiveTypeCentreAndColours) {
  GradientMap sides = GradientMap::FromPath(u"C:\\maps\\$$GRAD_N_F00_00F$$");
  EXPECT_EQ(sides.type, 1u);
  ExpectColour(sides.colour1, 1, 0, 0, 0, "colour 1");
  ExpectColour(sides.colour2, 0, 0, 1, 0, "colour 2");
  // At v = 0.25 the mix is three quarters of colour 1 and one quarter of colour 2.
  ExpectColour(sides.ColourAt(0.3, 0.25), 0.75f, 0, 0.25f, 0, "at v = 0.25");

  GradientMap square = GradientMap::FromPath(u"$$grad_sq8080_fff_000$$");
  EXPECT_EQ(square.type, 9u);
  EXPECT_EQ(square.centreX, 0);
  EXPECT_EQ(square.centreY, 0);
  ExpectColour(square.colour1, 1, 1, 1, 0, "square colour 1");
  // The centre 0, 0 is the middle of the unit square. The point lies 0.25 from it in v, half of
  // the 0.5 to the edge, hence an even mix.
  ExpectColour(square.ColourAt(0.5, 0.75), 0.5f, 0.5f, 0.5f, 0, "half way out");
  GradientMap corner = GradientMap::FromPath(u"$$grad_se_0f0_f0f$$");
  EXPECT_EQ(corner.type, 7u);
  ExpectColour(corner.colour1, 0, 1, 0, 0, "corner colour 1");

  // Names cut short keep the starting values where their characters are missing.
  for (const char16_t* shortName : {u"$$grad_$$", u"$$grad_sq80$$", u"$$grad_n_f0$$"}) {
    GradientMap g = GradientMap::FromPath(shortName);
    // Opaque red is the starting colour 2; none of these names gets as far as its second colour.
    ExpectColour(g.colour2, 1, 0, 0, 1, lumen::Utf16ToUtf8(shortName).c_str());
  }
  GradientMap other = GradientMap::FromPath(u"texture.bmp");
  EXPECT_EQ(other.type, 0u);
  ExpectColour(other.ColourAt(0.1, 0.9), 1, 0, 0, 1, "type 0 gives colour 2");
  // The closing $$ is required, and what stands between the markers does not matter to this check.
  EXPECT_FALSE(IsGradientName(u"$$grad_n_f00_00f"));
  EXPECT_TRUE(IsGradientName(u"dir\\$$Grad_x$$"));
}

TEST(GradientMapTest, GdfFilesSetTypeCentreAndColours) {
  lumen::testing::TempDir dir;
  // 51 of 255 is 0.2. Alpha is not given in the file and stays 1. A line without a key is passed
  // over, and the upper-case extension is accepted.
  lumen::testing::WriteText(dir / "a.GDF", "type=sp\ncenter=50,50\ncolor1=255, 0,51\ncolor2=1 2\nnoise\n");
  GradientMap g = GradientMap::FromPath(lumen::Utf8ToUtf16(dir / "a.GDF"));
  EXPECT_EQ(g.type, 10u);
  EXPECT_NEAR(g.centreX, 0, 1e-7);
  EXPECT_NEAR(g.centreY, 0, 1e-7);
  ExpectColour(g.colour1, 1, 0, 0.2f, 1, "colour 1");
  ExpectColour(g.colour2, 1, 0, 0, 1, "colour 2 keeps its start: two numbers");

  lumen::testing::WriteText(dir / "b.gdf", "center=200,0\n");
  // The two centre numbers are judged separately: x is rejected while y = 0 still moves the centre
  // to -0.5.
  GradientMap far = GradientMap::FromPath(lumen::Utf8ToUtf16(dir / "b.gdf"));
  EXPECT_EQ(far.centreX, 0);  // 278 is out of range: unchanged
  EXPECT_NEAR(far.centreY, -0.5, 1e-7);
  // A file that cannot be read leaves the starting values, without an error.
  GradientMap missing = GradientMap::FromPath(lumen::Utf8ToUtf16(dir / "none.gdf"));
  EXPECT_EQ(missing.type, 0u);
}

// Centres are offsets from the middle of the unit square, so (0, 1) stands at (0.5, 1.5). From
// there corner (0, 1) lies in direction (-0.5, -0.5), which is 5π/4, and corner (1, 1) in
// direction (0.5, -0.5), which is 7π/4.
TEST(GradientMapTest, AnglesTowardTheBoundingCorners) {
  struct Case {
    double x, y, start, end;
  } cases[] = {
      {0, 0, 0, 10},                             // inside
      {0, 1, M_PI * 5 / 4, M_PI * 7 / 4},        // above the middle: toward (0, 1) then (1, 1)
      {-1, 0, M_PI * 7 / 4, M_PI * 2 + M_PI / 4},  // left: toward (0, 0) then (0, 1)
      {1, -1, std::atan2(1.5, -0.5), std::atan2(0.5, -1.5)},  // below right: toward (1, 1) then (0, 0)
  };
  for (const auto& c : cases) {
    GradientMap g;
    g.centreX = c.x, g.centreY = c.y;
    g.ComputeAngles();
    EXPECT_EQ(g.aspect, 1.0f);
    // A centre inside sees the square all round; an end of 10 is beyond 2π and so covers a full
    // turn.
    if (c.start == 0) {
      EXPECT_EQ(g.startAngle, 0);
      EXPECT_EQ(g.endAngle, 10);
      continue;
    }
    double sx = c.x + 0.5, sy = c.y + 0.5;
    EXPECT_GE(g.endAngle, g.startAngle);
    // Cosines are compared because the start may differ by whole turns; the span below is compared
    // directly.
    EXPECT_NEAR(std::cos(g.startAngle), std::cos(c.start), 1e-9) << sx << "," << sy;
    EXPECT_NEAR(g.endAngle - g.startAngle, c.end - c.start, 1e-9) << sx << "," << sy;
  }
}

TEST(ImageMapTest, TextureTransformIdentityMirrorAndPlacement) {
  ImageMap plain;
  EXPECT_EQ(TextureTransform(plain), (std::array<double, 6>{1, 0, 0, 0, 1, 0}));
  ImageMap mirrored;
  mirrored.flags = image_map_flags::kMirrorY;
  auto m = TextureTransform(mirrored);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m[i], (std::array<double, 6>{1, 0, 0, 0, -1, 0})[i]) << i;
  ImageMap placed;
  placed.rotation = 90;
  placed.scaleX = 2;
  placed.scaleY = 4;
  placed.offsetX = 1;
  m = TextureTransform(placed);
  // A quarter turn leaves the sines: -1/4 from scaleY and 1/2 from scaleX, and the offset 1 over
  // scaleX gives 0.5. The cosine of 90 degrees is not exactly zero in floating point, hence the
  // tolerance.
  std::array<double, 6> expected{0, -0.25, 0.5, 0.5, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], expected[i], 1e-12) << i;
}

TEST(ImageMapTest, EqualityNamesAndMissingImages) {
  ImageMap a, b;
  ASSERT_TRUE(a.SetName(u"Wood.BMP"));
  ASSERT_TRUE(b.SetName(u"wood.bmp"));
  // Names differ in case, the scale by one float step and the colour by 1/512, and all of it still
  // counts as equal. A rotation of 1e-5 does not.
  b.scaleX = 1 + 1e-7f;
  b.colour.r = 1 - 1.0f / 512;
  EXPECT_TRUE(a == b);
  ImageMap c = b;
  c.rotation = 1e-5f;
  EXPECT_FALSE(a == c);
  c = b;
  c.limits[1] = 0;
  EXPECT_FALSE(a == c);
  c = b;
  c.SetName(u"");
  EXPECT_FALSE(a == c);
  // The longest name accepted is one unit shorter than kNameUnits.
  EXPECT_FALSE(c.SetName(std::u16string(ImageMap::kNameUnits, u'x')));
  EXPECT_TRUE(c.SetName(std::u16string(ImageMap::kNameUnits - 1, u'x')));

  struct Case {
    const char16_t* name;
    bool missing;
  } cases[] = {{u"nowhere_at_all.bmp", true}, {u"$$GRAD_n_f00_00f$$", false}, {u"a.bmp", false}};
  // A gradient name is computed rather than loaded, so it is not reported as missing.
  for (const auto& k : cases) {
    ImageMap map;
    map.SetName(k.name);
    EXPECT_EQ(bool(map.CopyChecked().flags & image_map_flags::kImageMissing), k.missing)
        << lumen::Utf16ToUtf8(k.name);
  }
}

TEST(SkyboxMapTest, OrientationDropsDerivedMapsAndEqualityComparesAll) {
  SkyboxMap sky;
  EXPECT_EQ(sky.direction.y, 1);
  EXPECT_EQ(sky.up.z, 1);
  EXPECT_EQ(sky.fieldOfView, 90);
  sky.derived[0] = std::make_unique<ImageMap>();
  // The derived maps sit in unique pointers, so the copy has to hold an image map of its own.
  // Dropping it further down leaves the one in sky alone.
  SkyboxMap copy = sky;
  EXPECT_TRUE(copy == sky);
  EXPECT_TRUE(copy.derived[0]);
  copy.SetOrientation(Triple{0, 1, 1e-12}, Triple{0, 0, 1}, 90);  // within 1e-10: kept
  EXPECT_TRUE(copy.derived[0]);
  // Derived maps belong to one orientation; the new field of view makes them stale, so they go.
  copy.SetOrientation(Triple{0, 1, 0}, Triple{0, 0, 1}, 60);
  EXPECT_FALSE(copy.derived[0]);
  EXPECT_FALSE(copy == sky);
  SkyboxMap face = sky;
  // The last face is changed, so a comparison that stopped early would miss it.
  face.faces[5].SetName(u"other.bmp");
  EXPECT_FALSE(face == sky);
}

}  // namespace
}  // namespace prism
