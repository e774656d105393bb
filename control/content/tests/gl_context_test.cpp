/*
 * Checks how OpenGL contexts are set up on device contexts and how the background is drawn into
 * them. A modal hook catches the message boxes that a failed setup raises, so their text can be
 * compared and the run does not wait for a user. The drawing tests make a context current on a
 * test canvas, draw, and then read back pixels or GL state. Drawing has to be finished or swapped
 * before a pixel is read, and y counts upwards from the bottom row.
 */
#include "control/content/gl_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/content/tests/gl_test_canvas.h"
#include "gl/opengl.h"
#include "ui/modal.h"

namespace lumen::control {
namespace {

using testing::GLTestCanvas;
using testing::Rgb;

// Records the message boxes shown while it lives and answers them with OK.
class MessageBoxes {
 public:
  // The hook captures this, so the object must stay where it was built while the hook is set; the
  // tests hold it as a local variable.
  MessageBoxes() {
    previous_ = ui::SetModalHook([this](const ui::ModalRequest& request) {
      shown.push_back(request);
      ui::ModalAnswer answer;
      answer.answered = true;
      answer.result = IDOK;
      return answer;
    });
  }
  // Runs before the members are destroyed, so the hook that writes to shown is replaced while
  // shown still exists.
  ~MessageBoxes() { ui::SetModalHook(previous_); }
  std::vector<ui::ModalRequest> shown;

 private:
  ui::ModalHook previous_;
};

TEST(GLContextTest, PixelFormatFailuresAreShownAndAnswerZero) {
  struct Case {
    const char* name;
    int (*set)(HDC);
    int existing_format;  // given to the DC first; 0: none; -1: no DC at all
    // Null means the call must succeed without a box; a text means it must return 0 and show
    // exactly one box with that text.
    const char* message;
  };
  const Case cases[] = {
      {"bitmap", SetBitmapPixelFormat, 0, nullptr},
      {"window", SetWindowPixelFormat, 0, nullptr},
      {"preview", SetPreviewPixelFormat, 0, nullptr},
      {"bitmap without DC", SetBitmapPixelFormat, -1, "ChoosePixelFormat failed"},
      {"window without DC", SetWindowPixelFormat, -1, "ChoosePixelFormat failed"},
      {"preview without DC", SetPreviewPixelFormat, -1, "ChoosePixelFormat failed"},
      // A DC keeps its first format: the bitmap format (single-buffered) cannot replace the window's.
      {"bitmap over window format", SetBitmapPixelFormat, 1, "SetPixelFormat failed"},
      {"window over bitmap format", SetWindowPixelFormat, 2, "SetPixelFormat failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLTestCanvas canvas(8, 8, false);
    HDC dc = c.existing_format < 0 ? nullptr : canvas.dc();
    // Windows lets a window's pixel format be set only once, so the later attempt to set a
    // different one has to fail. The assertion makes sure the case really starts with a format in
    // place.
    if (c.existing_format > 0) {
      PIXELFORMATDESCRIPTOR described{};
      DescribePixelFormat(dc, c.existing_format, sizeof described, &described);
      ASSERT_TRUE(SetPixelFormat(dc, c.existing_format, &described));
    }
    // Built after the preparation, so only boxes raised by the call under test are recorded.
    MessageBoxes boxes;
    EXPECT_EQ(c.set(dc), c.message == nullptr ? 1 : 0);
    if (c.message == nullptr) {
      EXPECT_TRUE(boxes.shown.empty());
      EXPECT_NE(GetPixelFormat(dc), 0);
      continue;
    }
    // Must stop the test on a wrong count, because shown[0] would be out of range in an empty
    // list.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, ui::ModalKind::kMessageBox);
    EXPECT_EQ(boxes.shown[0].text, c.message);
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_EQ(boxes.shown[0].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(boxes.shown[0].window, nullptr);
  }
}

TEST(GLContextTest, FailedPrintContextLeavesNothingCurrent) {
  MessageBoxes boxes;
  EXPECT_EQ(CreatePrintGLContext(nullptr, 10, 10), nullptr);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  // One failure gives one box: the steps that depend on the pixel format must not report it again.
  EXPECT_EQ(boxes.shown.size(), 1u);
}

// The view's and the preview's contexts keep their state for later drawing; the view's picture lands
// at the buffer swap, the preview's (front buffer) when drawing is finished.
TEST(GLContextTest, ViewAndPreviewContextsKeepTheirStateAndLand) {
  REQUIRE_OPENGL();
  for (bool preview : {false, true}) {
    SCOPED_TRACE(preview ? "preview" : "view");
    GLTestCanvas canvas(16, 12, false);
    HGLRC context = preview ? CreatePreviewGLContext(canvas.dc(), 16, 12) : CreateViewGLContext(canvas.dc(), 16, 12);
    ASSERT_NE(context, nullptr) << lumen::gl::LastOpenGLError();
    // Creating a context must leave none current, so the test makes it current itself before the
    // GL queries below.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    ASSERT_TRUE(wglMakeCurrent(canvas.dc(), context));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 12);
    DrawGLBackground(0, RGB(0, 255, 0), 16, 12);
    glFinish();
    // The view's green is still in the back buffer here, so the canvas reads black until
    // SwapBuffers; the preview's is visible already.
    EXPECT_EQ(canvas.At(3, 3), preview ? (Rgb{0, 255, 0}) : (Rgb{0, 0, 0}));
    SwapBuffers(canvas.dc());
    EXPECT_EQ(canvas.At(3, 3), (Rgb{0, 255, 0}));
    // The context goes while the canvas and its DC still exist; the canvas is destroyed at the end
    // of each round.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
  }
}

TEST(GLContextTest, PlainBackgroundIsTheColour) {
  REQUIRE_OPENGL();
  GLTestCanvas canvas(20, 10);
  ASSERT_NE(canvas.context(), nullptr) << lumen::gl::LastOpenGLError();
  DrawGLBackground(0, RGB(10, 20, 200), 20, 10);
  canvas.Finish();
  EXPECT_EQ(canvas.At(0, 0), (Rgb{10, 20, 200}));
  // Together with (0, 0) this checks opposite corners, so a fill that stops short of the given
  // width or height is noticed.
  EXPECT_EQ(canvas.At(19, 9), (Rgb{10, 20, 200}));
}

TEST(GLContextTest, GradientRunsFromTwiceTheColourToHalfOfIt) {
  REQUIRE_OPENGL();
  GLTestCanvas canvas(32, 64);
  ASSERT_NE(canvas.context(), nullptr) << lumen::gl::LastOpenGLError();
  DrawGLBackground(1, RGB(100, 50, 200), 32, 64);
  canvas.Finish();
  auto expect_near = [](const Rgb& actual, const Rgb& expected) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 3) << "channel " << i;
  };
  // Pixels are sampled at their centres, so row 63 lies at 63.5/64 of the height: red is 50 + 150
  // * 63.5/64, about 199 and not the full 200.
  expect_near(canvas.At(16, 63), {199, 99, 254});  // top: 2 x (100, 50, 200), blue at most 255
  // Blue shows that the limit applies to the end colour, before blending: 100 to 255 gives about
  // 179 here, while 100 to 400 limited afterwards would give about 252.
  expect_near(canvas.At(16, 32), {126, 63, 179});  // halfway
  expect_near(canvas.At(16, 0), {51, 26, 101});    // bottom: half the colour
  EXPECT_EQ(canvas.At(0, 63), canvas.At(31, 63));  // the shade runs from top to bottom only
}

TEST(GLContextTest, GradientPutsBackTheStateItChanged) {
  REQUIRE_OPENGL();
  struct Case {
    bool lighting;
    bool depth_test;
    GLenum polygon_mode;
    GLenum matrix_mode;
    GLenum shade_model;
  };
  // The second case reverses every setting of the first, so code that leaves fixed values behind
  // instead of the earlier ones fails in one of them.
  const Case cases[] = {{true, true, GL_FILL, GL_MODELVIEW, GL_SMOOTH}, {false, false, GL_LINE, GL_PROJECTION, GL_FLAT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lighting ? "on before" : "off before");
    GLTestCanvas canvas(16, 16);
    ASSERT_NE(canvas.context(), nullptr) << lumen::gl::LastOpenGLError();
    canvas.PixelProjection({0, 0, 0});
    // Something at depth 0.5, which the gradient's final depth clear must remove.
    glEnable(GL_DEPTH_TEST);
    // Depth is written only while the depth test is on, and GL_LINE would leave the middle of the
    // square empty. The square is therefore drawn before the case's own state is set.
    glBegin(GL_QUADS);
    glVertex3f(0, 0, 0);
    glVertex3f(16, 0, 0);
    glVertex3f(16, 16, 0);
    glVertex3f(0, 16, 0);
    glEnd();
    c.lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
    c.depth_test ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, c.polygon_mode);
    glShadeModel(c.shade_model);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(1, 2, 3);
    // Set last, because the translation above must go to the modelview matrix even when the case
    // starts in GL_PROJECTION.
    glMatrixMode(c.matrix_mode);

    DrawGLBackground(1, RGB(40, 40, 40), 16, 16);

    EXPECT_EQ(static_cast<bool>(glIsEnabled(GL_LIGHTING)), c.lighting);
    EXPECT_EQ(static_cast<bool>(glIsEnabled(GL_DEPTH_TEST)), c.depth_test);
    GLint modes[2] = {};
    // OpenGL returns two values for this query, the front and the back mode, hence the array.
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], static_cast<GLint>(c.polygon_mode));
    EXPECT_EQ(modes[1], static_cast<GLint>(c.polygon_mode));
    GLint value = 0;
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, static_cast<GLint>(c.matrix_mode));
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, static_cast<GLint>(c.shade_model));
    GLdouble modelview[16] = {};
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    // OpenGL stores matrices by columns, so the translation (1, 2, 3) sits in elements 12 to 14; a
    // matrix left as the identity would give 0 here.
    EXPECT_EQ(modelview[12], 1);
    EXPECT_EQ(modelview[14], 3);
    GLfloat depth = 0;
    // Reads the middle of the square drawn earlier: 0.5 would mean its depth survived, 1 is the
    // cleared value. Starting from 0 keeps a failed read from passing.
    glReadPixels(8, 8, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(depth, 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

}  // namespace
}  // namespace lumen::control
