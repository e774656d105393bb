#include "control/content/section_face.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "control/content/tests/gl_test_canvas.h"

namespace lumen::control {
namespace {

using testing::GLTestCanvas;
using testing::Rgb;

TEST(SectionFaceTest, ShadeStandsOutFromTheSectionColour) {
  struct Case {
    COLORREF colour;
    double emission;
    double alpha;
  };
  const Case cases[] = {
      {RGB(255, 255, 255), 1 - (31.0 / 255) / 0.25, 0.25},  // about 0.514: a darker gray
      {RGB(128, 128, 128), 128.0 / 255 - (31.0 / 255) / 0.25, 0.25},
      {RGB(0, 0, 0), (62.0 / 255) / 0.4375, 0.4375},  // about 0.556: no darker gray exists, the lighter one
      {RGB(40, 40, 40), 0.0, 0.4375},                  // too dark for a darker gray, too close for a lighter
      {RGB(255, 0, 0), 0.0, 0.4375},                   // the same by its brightness of 1/3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.colour));
    SectionFaceShade shade = SectionFaceShadeFor(c.colour);
    EXPECT_NEAR(shade.Emission, c.emission, 1e-12);
    EXPECT_DOUBLE_EQ(shade.Alpha, c.alpha);
  }
  EXPECT_NEAR(SectionFaceShadeFor(RGB(255, 255, 255)).Emission, 0.514, 0.001);
  EXPECT_NEAR(SectionFaceShadeFor(RGB(0, 0, 0)).Emission, 0.556, 0.001);
}

bool OnPlane(const SectionVertex& v, double a, double b, double c, double d) {
  return std::fabs(a * v[0] + b * v[1] + c * v[2] + d) <= std::fabs(a) + std::fabs(b) + std::fabs(c);
}

TEST(SectionFaceTest, PolygonWhereThePlaneCutsTheBox) {
  const GLBox cube = {0, 100, 0, 100, 0, 100};
  struct Case {
    const char* name;
    double a, b, c, d;
    std::vector<SectionVertex> expected;  // empty with a count: only the count is checked
    size_t count;
  };
  const Case cases[] = {
      {"misses the box", 1, 1, 1, 400, {}, 0},
      // Parallel to both x faces: found from the y minimum face, the rectangle of the y and z extent.
      {"x = 50", 1, 0, 0, -50, {{50, 0, 0}, {50, 100, 0}, {50, 100, 100}, {50, 0, 100}}, 4},
      {"y = 25", 0, 2, 0, -50, {{0, 25, 0}, {100, 25, 0}, {100, 25, 100}, {0, 25, 100}}, 4},
      {"z = 75", 0, 0, 1, -75, {{0, 0, 75}, {100, 0, 75}, {100, 100, 75}, {0, 100, 75}}, 4},
      {"corner", 1, 1, 1, -30, {{0, 0, 30}, {30, 0, 0}, {0, 30, 0}}, 3},
      {"hexagon", 1, 1, 1, -150, {}, 6},
      {"truncated toward zero", 0, 0, 1, -33.7, {{0, 0, 33}, {100, 0, 33}, {100, 100, 33}, {0, 100, 33}}, 4},
      {"degenerate plane", 0, 0, 0, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SectionVertex> polygon = SectionPolygon(cube, c.a, c.b, c.c, c.d);
    ASSERT_EQ(polygon.size(), c.count);
    if (!c.expected.empty()) {
      EXPECT_EQ(polygon, c.expected);
    }
    for (const SectionVertex& v : polygon) {
      EXPECT_TRUE(OnPlane(v, c.a, c.b, c.c, c.d));
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(v[i] >= 0 && v[i] <= 100);
    }
    // Convex and closed: no vertex repeats.
    for (size_t i = 0; i < polygon.size(); ++i)
      for (size_t j = i + 1; j < polygon.size(); ++j) EXPECT_NE(polygon[i], polygon[j]);
  }
  // A negative box coordinate truncates toward zero too, and huge ones stop at the integer range.
  EXPECT_EQ(SectionPolygon({-10.5, 10, -1, 1, -1, 1}, 0, 1, 0, -0.5).front(), (SectionVertex{-10, 0, -1}));
  std::vector<SectionVertex> far = SectionPolygon({0, 1e12, 0, 1, 0, 1}, 0, 0, 1, -0.5);
  ASSERT_EQ(far.size(), 4u);
  EXPECT_EQ(far[1][0], INT32_MAX);
}

// The faces over a white (black) background in the section colour white (black): the face's gray
// mixed with the background by its alpha, as the page's 3D drawing shows it.
TEST(SectionFaceTest, ShownFaceIsItsGrayMixedWithTheBackground) {
  REQUIRE_OPENGL();
  struct Case {
    Rgb background;
    COLORREF colour;
    int expected;  // v x alpha + background x (1 - alpha), in bytes
  };
  const Case cases[] = {
      {{255, 255, 255}, RGB(255, 255, 255), 224},  // 131/255 x 0.25 + 0.75
      {{0, 0, 0}, RGB(0, 0, 0), 62},                // 0.556 x 0.4375
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    GLTestCanvas canvas(64, 32);
    ASSERT_NE(canvas.context(), nullptr) << lumen::gl::LastOpenGLError();
    canvas.PixelProjection(c.background);
    SectionPlanes planes{};
    // Plane 0: z = 0.5, whose face lies at z = 0 once truncated and would be cut by the plane itself
    // if it were not switched off for its face. Plane 1, not shown, keeps x <= 40 only.
    planes[0] = {.Enabled = 1, .Shown = 1, .C = 1, .D = -0.5};
    planes[1] = {.Enabled = 1, .A = -1, .D = 40};
    ApplyClipPlanes(planes);
    const GLBox box = {0, 64, 0, 32, -10, 10};
    DrawSectionFaces(planes, box, c.colour);
    canvas.Finish();
    for (int x : {2, 20, 38}) {
      Rgb p = canvas.At(x, 16);
      for (int channel : p) EXPECT_NEAR(channel, c.expected, 1) << "x " << x;
    }
    EXPECT_EQ(canvas.At(50, 16), c.background);
    // What the faces changed is back as it was.
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_TRUE(depth_writes);
    DisableClipPlanes();
    for (int i = 0; i < kSectionPlaneCount; ++i) EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0 + i));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST(SectionFaceTest, NothingHappensWithoutAContextOrWithAnotherPlane) {
  const GLBox box = {0, 10, 0, 10, 0, 10};
  SectionPlanes planes{};
  planes[0] = {.Enabled = 1, .Shown = 1, .C = 1, .D = -5};
  // No context is current here: the calls must not reach OpenGL.
  ApplyClipPlanes(planes);
  DrawSectionFaces(planes, box, 0);
  DisableClipPlanes();
  DrawSectionFace(GL_CLIP_PLANE0, box, 0, 0, 0, 1, -5);
  REQUIRE_OPENGL();
  GLTestCanvas canvas(8, 8);
  ASSERT_NE(canvas.context(), nullptr);
  DrawSectionFace(GL_CLIP_PLANE0 + 6, box, 0, 0, 0, 1, -5);
  DrawSectionFace(GL_LIGHT0, box, 0, 0, 0, 1, -5);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace lumen::control
