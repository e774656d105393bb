#include <gtest/gtest.h>

#include <cstring>

#include "gdi/gdi.h"
#include "gl/wgl.h"

namespace {

PIXELFORMATDESCRIPTOR Request(DWORD flags, BYTE alpha, BYTE accum, BYTE depth, BYTE stencil, BYTE aux) {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = flags;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 24;
  pfd.cAlphaBits = alpha;
  pfd.cAccumBits = accum;
  pfd.cDepthBits = depth;
  pfd.cStencilBits = stencil;
  pfd.cAuxBuffers = aux;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

class PixelFormatTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(dc_, nullptr); }
  void TearDown() override { DeleteDC(dc_); }
  HDC dc_ = CreateCompatibleDC(nullptr);
};

// The three requests of the document view, the print preview and printing into a canvas.
TEST_F(PixelFormatTest, EveryRequestOfTheViewerGetsAFormatWithItsCapabilities) {
  const struct {
    DWORD flags;
    PIXELFORMATDESCRIPTOR request;
    bool double_buffered;
  } cases[] = {
      {0x65, Request(0x65, 8, 8, 16, 8, 8), true},
      {0x34, Request(0x34, 8, 8, 16, 8, 8), false},
      {0x28, Request(0x28, 0, 0, 16, 0, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    ASSERT_EQ(c.request.dwFlags, c.flags);
    int format = ChoosePixelFormat(dc_, &c.request);
    ASSERT_GT(format, 0);
    PIXELFORMATDESCRIPTOR got{};
    ASSERT_EQ(DescribePixelFormat(dc_, format, sizeof got, &got), 2);
    EXPECT_EQ(got.nSize, 40);
    EXPECT_EQ(got.nVersion, 1);
    DWORD wanted = c.flags & (PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL);
    EXPECT_EQ(got.dwFlags & wanted, wanted);
    EXPECT_EQ((got.dwFlags & PFD_DOUBLEBUFFER) != 0, c.double_buffered);
    EXPECT_EQ(got.iPixelType, PFD_TYPE_RGBA);
    EXPECT_EQ(got.cColorBits, 24);
    EXPECT_EQ(got.cRedShift, 16);
    EXPECT_EQ(got.cBlueShift, 0);
    EXPECT_GE(got.cDepthBits, 16);
    EXPECT_GE(got.cStencilBits, c.request.cStencilBits);
  }
}

TEST_F(PixelFormatTest, ADcKeepsItsFirstFormat) {
  PIXELFORMATDESCRIPTOR request = Request(0x28, 0, 0, 16, 0, 0);
  int format = ChoosePixelFormat(dc_, &request);
  EXPECT_EQ(GetPixelFormat(dc_), 0);
  PIXELFORMATDESCRIPTOR described{};
  ASSERT_EQ(DescribePixelFormat(dc_, format, sizeof described, &described), 2);
  ASSERT_TRUE(SetPixelFormat(dc_, format, &described));
  EXPECT_EQ(GetPixelFormat(dc_), format);
  EXPECT_TRUE(SetPixelFormat(dc_, format, &described));
  EXPECT_FALSE(SetPixelFormat(dc_, format == 1 ? 2 : 1, &described));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
  EXPECT_EQ(GetPixelFormat(dc_), format);
}

TEST_F(PixelFormatTest, DescribeCountsAndCopiesOnlyWhatFits) {
  EXPECT_EQ(DescribePixelFormat(dc_, 0, 0, nullptr), 2);
  PIXELFORMATDESCRIPTOR got;
  std::memset(&got, 0xAB, sizeof got);
  ASSERT_EQ(DescribePixelFormat(dc_, 1, 4, &got), 2);
  EXPECT_EQ(got.nSize, 40);
  EXPECT_EQ(got.dwFlags, 0xABABABABu);
  EXPECT_EQ(DescribePixelFormat(dc_, 3, sizeof got, &got), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(PixelFormatTest, BadArgumentsAreRefused) {
  PIXELFORMATDESCRIPTOR request = Request(0x65, 8, 8, 16, 8, 8);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  EXPECT_EQ(ChoosePixelFormat(reinterpret_cast<HDC>(pen), &request), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  DeleteObject(pen);
  EXPECT_EQ(ChoosePixelFormat(nullptr, &request), 0);
  EXPECT_EQ(ChoosePixelFormat(dc_, nullptr), 0);
  PIXELFORMATDESCRIPTOR wrong = request;
  wrong.nSize = 12;
  EXPECT_EQ(ChoosePixelFormat(dc_, &wrong), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  PIXELFORMATDESCRIPTOR indexed = request;
  indexed.iPixelType = PFD_TYPE_COLORINDEX;
  EXPECT_EQ(ChoosePixelFormat(dc_, &indexed), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
  EXPECT_FALSE(SetPixelFormat(dc_, 0, &request));
  EXPECT_FALSE(SetPixelFormat(dc_, 3, &request));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
  EXPECT_EQ(GetPixelFormat(dc_), 0);
}

}  // namespace
