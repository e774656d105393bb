#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/qt_device.h"
#include "gl/opengl.h"
#include "gl/wgl.h"

namespace {

#define REQUIRE_OPENGL()                                                   \
  do {                                                                     \
    std::string why;                                                       \
    if (!lumen::gl::OpenGLAvailable(&why)) GTEST_SKIP() << "no OpenGL here: " << why; \
  } while (0)

// A DIB section selected into a memory DC, as the off-screen canvas makes it.
struct Canvas {
  Canvas(int width, int height, int bits_per_pixel = 24, bool top_down = false) : width(width), height(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = top_down ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bits_per_pixel);
    info.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, bitmap);
    stride = (static_cast<size_t>(width) * bits_per_pixel + 31) / 32 * 4;
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Blue, green, red of a 24-bit pixel by its row in memory (row 0 first).
  std::vector<int> At(int x, int memory_row, int bytes_per_pixel = 3) const {
    const auto* p = static_cast<const uint8_t*>(bits) + static_cast<size_t>(memory_row) * stride +
                    static_cast<size_t>(x) * bytes_per_pixel;
    return {p[0], p[1], p[2]};
  }

  int width;
  int height;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  void* bits = nullptr;
  size_t stride = 0;
};

const std::vector<int> kRed = {0, 0, 255};
const std::vector<int> kGreen = {0, 255, 0};
const std::vector<int> kBlue = {255, 0, 0};
const std::vector<int> kBlack = {0, 0, 0};

PIXELFORMATDESCRIPTOR Request(DWORD flags) {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = flags;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 24;
  pfd.cDepthBits = 16;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

// As printing sets up its canvas: choose, describe, set.
bool SetBitmapPixelFormat(HDC dc) {
  PIXELFORMATDESCRIPTOR request = Request(PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL);
  int format = ChoosePixelFormat(dc, &request);
  PIXELFORMATDESCRIPTOR described{};
  return format != 0 && DescribePixelFormat(dc, format, sizeof described, &described) != 0 &&
         SetPixelFormat(dc, format, &described);
}

// A red triangle over the lower left half of a blue frame, in pixel coordinates.
void DrawTriangle(int width, int height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor3f(1, 0, 0);
  glBegin(GL_TRIANGLES);
  glVertex3f(0, 0, 0);
  glVertex3f(static_cast<float>(width), 0, 0);
  glVertex3f(0, static_cast<float>(height), 0);
  glEnd();
}

class WglContextTest : public ::testing::Test {
 protected:
  void TearDown() override {
    wglMakeCurrent(nullptr, nullptr);
    for (HGLRC context : contexts_) wglDeleteContext(context);
  }
  HGLRC Create(HDC dc) {
    HGLRC context = wglCreateContext(dc);
    if (context != nullptr) contexts_.push_back(context);
    return context;
  }
  std::vector<HGLRC> contexts_;
};

TEST_F(WglContextTest, TriangleLandsInTheDibBottomUpAtFinishAndAtRelease) {
  REQUIRE_OPENGL();
  Canvas canvas(63, 47);  // 189 bytes of pixels per row: 3 bytes of padding
  ASSERT_EQ(canvas.stride, 192u);
  ASSERT_TRUE(SetBitmapPixelFormat(canvas.dc));
  HGLRC context = Create(canvas.dc);
  ASSERT_NE(context, nullptr) << lumen::gl::LastOpenGLError();
  ASSERT_TRUE(wglMakeCurrent(canvas.dc, context));
  EXPECT_EQ(wglGetCurrentContext(), context);
  EXPECT_EQ(wglGetCurrentDC(), canvas.dc);

  DrawTriangle(63, 47);
  glFinish();
  // Memory row 0 is the bottom row, as in GL.
  EXPECT_EQ(canvas.At(2, 2), kRed);
  EXPECT_EQ(canvas.At(55, 2), kRed);
  EXPECT_EQ(canvas.At(2, 44), kRed);
  EXPECT_EQ(canvas.At(60, 44), kBlue);
  EXPECT_EQ(canvas.At(62, 46), kBlue);  // the last pixel before the padding of the top row
  // GDI reads the same pixels top-down.
  EXPECT_EQ(GetPixel(canvas.dc, 2, 46 - 2), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(canvas.dc, 60, 46 - 44), RGB(0, 0, 255));

  // Nothing lands until the next flush point: here, no longer being current.
  glClearColor(0, 1, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(canvas.At(2, 2), kRed);
  ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(canvas.At(2, 2), kGreen);
  EXPECT_EQ(canvas.At(60, 44), kGreen);
}

TEST_F(WglContextTest, UserClipPlaneCutsTheTriangle) {
  REQUIRE_OPENGL();
  Canvas canvas(64, 48);
  ASSERT_TRUE(SetBitmapPixelFormat(canvas.dc));
  HGLRC context = Create(canvas.dc);
  ASSERT_NE(context, nullptr) << lumen::gl::LastOpenGLError();
  ASSERT_TRUE(wglMakeCurrent(canvas.dc, context));
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // -x + 30 >= 0: only x <= 30 stays.
  const GLdouble plane[4] = {-1, 0, 0, 30};
  glClipPlane(GL_CLIP_PLANE0, plane);
  glEnable(GL_CLIP_PLANE0);
  DrawTriangle(64, 48);
  glFinish();
  EXPECT_EQ(canvas.At(10, 2), kRed);
  EXPECT_EQ(canvas.At(29, 2), kRed);
  EXPECT_EQ(canvas.At(31, 2), kBlue);
  EXPECT_EQ(canvas.At(40, 2), kBlue);
  glDisable(GL_CLIP_PLANE0);
  DrawTriangle(64, 48);
  glFinish();
  EXPECT_EQ(canvas.At(40, 2), kRed);
}

TEST_F(WglContextTest, FixedFunctionLightingShadesByTheNormal) {
  REQUIRE_OPENGL();
  Canvas canvas(32, 16);
  ASSERT_TRUE(SetBitmapPixelFormat(canvas.dc));
  HGLRC context = Create(canvas.dc);
  ASSERT_NE(context, nullptr) << lumen::gl::LastOpenGLError();
  ASSERT_TRUE(wglMakeCurrent(canvas.dc, context));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 32, 0, 16, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const GLfloat none[4] = {0, 0, 0, 1};
  const GLfloat white[4] = {1, 1, 1, 1};
  const GLfloat red[4] = {1, 0, 0, 1};
  const GLfloat toward_viewer[4] = {0, 0, 1, 0};
  glLightfv(GL_LIGHT0, GL_AMBIENT, none);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, none);
  glLightfv(GL_LIGHT0, GL_POSITION, toward_viewer);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, red);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glEnable(GL_NORMALIZE);
  glClearColor(0, 0, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glBegin(GL_QUADS);
  glNormal3f(0, 0, 5);  // facing the light, and made unit length by GL_NORMALIZE
  glVertex3f(0, 0, 0);
  glVertex3f(16, 0, 0);
  glVertex3f(16, 16, 0);
  glVertex3f(0, 16, 0);
  glNormal3f(1, 0, 0);  // at right angles to the light
  glVertex3f(16, 0, 0);
  glVertex3f(32, 0, 0);
  glVertex3f(32, 16, 0);
  glVertex3f(16, 16, 0);
  glEnd();
  glFinish();
  EXPECT_EQ(canvas.At(8, 8), kRed);
  EXPECT_EQ(canvas.At(24, 8), kBlack);
}

TEST_F(WglContextTest, DoubleBufferedWindowShowsItsImageAtSwapBuffers) {
  REQUIRE_OPENGL();
  // The window layer's back buffer: a top-down 32-bit DIB section behind a window DC.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 40;
  info.bmiHeader.biHeight = -30;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP backing = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(backing, nullptr);
  HDC window = lumen::gdi::CreateWindowSurfaceDC(backing);
  ASSERT_NE(window, nullptr);
  static HDC presented;
  static int presentations;
  presented = nullptr;
  presentations = 0;
  lumen::gl::SetImagePresenter([](HDC dc) {
    presented = dc;
    ++presentations;
  });
  auto pixel = [&](int x, int row_from_top) {
    const auto* p = static_cast<const uint8_t*>(bits) + static_cast<size_t>(row_from_top) * 160 + x * 4;
    return std::vector<int>{p[0], p[1], p[2]};
  };

  PIXELFORMATDESCRIPTOR request = Request(PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_GENERIC_FORMAT);
  ASSERT_TRUE(SetPixelFormat(window, ChoosePixelFormat(window, &request), &request));
  HGLRC context = Create(window);
  ASSERT_NE(context, nullptr) << lumen::gl::LastOpenGLError();
  ASSERT_TRUE(wglMakeCurrent(window, context));
  glClearColor(1, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 40, 5);  // the bottom five rows
  glClearColor(0, 1, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  glFlush();
  EXPECT_EQ(pixel(0, 0), kBlack);  // the back buffer is not shown yet
  EXPECT_EQ(presentations, 0);

  ASSERT_TRUE(SwapBuffers(window));
  EXPECT_EQ(pixel(0, 0), kRed);
  EXPECT_EQ(pixel(39, 24), kRed);
  EXPECT_EQ(pixel(0, 25), kGreen);
  EXPECT_EQ(pixel(39, 29), kGreen);
  EXPECT_EQ(presentations, 1);
  EXPECT_EQ(presented, window);

  // Drawing to the front buffer shows at once, as the print preview draws.
  glDrawBuffer(GL_FRONT);
  glClearColor(0, 0, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glFlush();
  EXPECT_EQ(pixel(20, 15), kBlue);
  EXPECT_EQ(presentations, 2);

  wglMakeCurrent(nullptr, nullptr);
  lumen::gl::SetImagePresenter(nullptr);
  DeleteDC(window);
  DeleteObject(backing);
}

TEST_F(WglContextTest, FrameBufferFollowsTheSelectedBitmap) {
  REQUIRE_OPENGL();
  Canvas canvas(16, 16);
  ASSERT_TRUE(SetBitmapPixelFormat(canvas.dc));
  HGLRC context = Create(canvas.dc);
  ASSERT_NE(context, nullptr) << lumen::gl::LastOpenGLError();
  ASSERT_TRUE(wglMakeCurrent(canvas.dc, context));
  ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));

  // A wider bitmap in the same DC: the next render covers all of it.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 50;
  info.bmiHeader.biHeight = 10;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP wide = CreateDIBSection(canvas.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ first = SelectObject(canvas.dc, wide);
  ASSERT_TRUE(wglMakeCurrent(canvas.dc, context));
  glClearColor(0, 1, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  const auto* p = static_cast<const uint8_t*>(bits);
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), kGreen);
  const uint8_t* last = p + 9 * 152 + 49 * 3;  // rows of 150 bytes padded to 152
  EXPECT_EQ((std::vector<int>{last[0], last[1], last[2]}), kGreen);
  wglMakeCurrent(nullptr, nullptr);
  SelectObject(canvas.dc, first);
  DeleteObject(wide);
}

TEST_F(WglContextTest, ADeviceBitmapGetsTheImageThroughGdi) {
  REQUIRE_OPENGL();
  HDC screen = GetDC(nullptr);
  HBITMAP device = CreateCompatibleBitmap(screen, 16, 8);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, device);
  ASSERT_TRUE(SetBitmapPixelFormat(dc));
  HGLRC context = Create(dc);
  ASSERT_NE(context, nullptr) << lumen::gl::LastOpenGLError();
  ASSERT_TRUE(wglMakeCurrent(dc, context));
  glViewport(0, 0, 16, 8);
  glClearColor(1, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 16, 1);
  glClearColor(0, 0, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 15, 6), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 15, 7), RGB(0, 0, 255));  // GL's bottom row is the bitmap's last
  wglMakeCurrent(nullptr, nullptr);
  SelectObject(dc, old);
  DeleteObject(device);
  DeleteDC(dc);
}

TEST_F(WglContextTest, ContextsFollowTheirRules) {
  REQUIRE_OPENGL();
  Canvas canvas(8, 8);
  Canvas no_format(8, 8);
  EXPECT_EQ(wglCreateContext(no_format.dc), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
  ASSERT_TRUE(SetBitmapPixelFormat(canvas.dc));
  HGLRC context = Create(canvas.dc);
  ASSERT_NE(context, nullptr) << lumen::gl::LastOpenGLError();

  EXPECT_FALSE(wglMakeCurrent(no_format.dc, context));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_FALSE(SwapBuffers(no_format.dc));

  ASSERT_TRUE(wglMakeCurrent(canvas.dc, context));
  DWORD other_make = 0;
  DWORD other_delete = 0;
  BOOL made = TRUE;
  BOOL deleted = TRUE;
  std::thread other([&] {
    made = wglMakeCurrent(canvas.dc, context);
    other_make = GetLastError();
    deleted = wglDeleteContext(context);
    other_delete = GetLastError();
  });
  other.join();
  EXPECT_FALSE(made);
  EXPECT_EQ(other_make, ERROR_BUSY);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(other_delete, ERROR_BUSY);

  // Deleting the current context leaves none current.
  ASSERT_TRUE(wglDeleteContext(context));
  contexts_.clear();
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(wglGetCurrentDC(), nullptr);
  EXPECT_FALSE(wglDeleteContext(context));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(wglMakeCurrent(canvas.dc, context));
  EXPECT_NE(wglGetProcAddress("glGenFramebuffers"), nullptr);
}

TEST(WglWithoutOpenGL, CreationFailsWithAClearError) {
  const char* old = std::getenv("LUMEN_GL_DISABLE");
  std::string saved = old != nullptr ? old : "";
  setenv("LUMEN_GL_DISABLE", "1", 1);
  Canvas canvas(8, 8);
  ASSERT_TRUE(SetBitmapPixelFormat(canvas.dc));
  EXPECT_EQ(wglCreateContext(canvas.dc), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_NE(lumen::gl::LastOpenGLError().find("LUMEN_GL_DISABLE"), std::string::npos);
  std::string why;
  EXPECT_FALSE(lumen::gl::OpenGLAvailable(&why));
  if (old != nullptr) {
    setenv("LUMEN_GL_DISABLE", saved.c_str(), 1);
  } else {
    unsetenv("LUMEN_GL_DISABLE");
  }
}

}  // namespace
