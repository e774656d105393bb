// OpenGL rendering contexts for device contexts, with the WGL names: pixel formats, contexts made
// current on a DC, and buffer swaps. A context renders off-screen (EGL on Mesa, no display or GPU
// needed) into a frame buffer of the size of the bitmap selected into its DC, and its image lands
// in that bitmap, laid out as the bitmap is (a bottom-up 24-bit DIB section gets bottom-up BGR
// rows with their padding):
//   - double-buffered formats: at SwapBuffers;
//   - single-buffered formats, or drawing to the front buffer: at glFlush and glFinish (through
//     gl/opengl.h) and when the context stops being current.
// A window DC (the window layer's back buffer) is told through SetImagePresenter when an image has
// landed in it. Where no OpenGL can be had, wglCreateContext fails (ERROR_NOT_SUPPORTED) and
// lumen::gl::LastOpenGLError says why.
#pragma once

#include <string>

#include "gdi/gdi.h"
#include "kernel/wintypes.h"

struct HGLRC__;
using HGLRC = HGLRC__*;
using PROC = void (*)();

inline constexpr DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;
inline constexpr DWORD ERROR_BUSY = 170;

inline constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
inline constexpr DWORD PFD_STEREO = 0x00000002;
inline constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
inline constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
inline constexpr DWORD PFD_SUPPORT_GDI = 0x00000010;
inline constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
inline constexpr DWORD PFD_GENERIC_FORMAT = 0x00000040;
inline constexpr DWORD PFD_NEED_PALETTE = 0x00000080;
inline constexpr DWORD PFD_NEED_SYSTEM_PALETTE = 0x00000100;
inline constexpr DWORD PFD_SWAP_EXCHANGE = 0x00000200;
inline constexpr DWORD PFD_SWAP_COPY = 0x00000400;
inline constexpr DWORD PFD_SWAP_LAYER_BUFFERS = 0x00000800;
inline constexpr DWORD PFD_GENERIC_ACCELERATED = 0x00001000;
inline constexpr DWORD PFD_DEPTH_DONTCARE = 0x20000000;
inline constexpr DWORD PFD_DOUBLEBUFFER_DONTCARE = 0x40000000;
inline constexpr DWORD PFD_STEREO_DONTCARE = 0x80000000;
inline constexpr BYTE PFD_TYPE_RGBA = 0;
inline constexpr BYTE PFD_TYPE_COLORINDEX = 1;
inline constexpr BYTE PFD_MAIN_PLANE = 0;

struct PIXELFORMATDESCRIPTOR {
  WORD nSize;  // 40
  WORD nVersion;  // 1
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
};
using LPPIXELFORMATDESCRIPTOR = PIXELFORMATDESCRIPTOR*;
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

// The formats are the same for every DC: 1 is double-buffered for windows, 2 single-buffered for
// windows and bitmaps (with GDI drawing allowed). Both have 8-bit red, green, blue and alpha, a
// 24-bit depth buffer and an 8-bit stencil buffer; there are no accumulation or auxiliary buffers.
// The best match for the request's buffer and drawing flags; 0 when none has them.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request);
// A DC keeps the format it was given first; another one is refused (ERROR_INVALID_PIXEL_FORMAT).
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* request);
int GetPixelFormat(HDC dc);
// The number of formats; fills `out` (up to `bytes` bytes) for format `format` when it is given.
int DescribePixelFormat(HDC dc, int format, UINT bytes, LPPIXELFORMATDESCRIPTOR out);
BOOL SwapBuffers(HDC dc);

// The DC needs a pixel format. The context is current on no thread until wglMakeCurrent.
HGLRC wglCreateContext(HDC dc);
// Stops the context being current first when it is current on the calling thread; refused
// (ERROR_BUSY) while it is current on another.
BOOL wglDeleteContext(HGLRC context);
// A null context makes the calling thread's context not current (the DC is not looked at).
BOOL wglMakeCurrent(HDC dc, HGLRC context);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
PROC wglGetProcAddress(LPCSTR name);

namespace lumen::gl {

// Whether contexts can be made here; *reason says why not.
bool OpenGLAvailable(std::string* reason = nullptr);
// What went wrong in the calling thread's last failed call of this layer.
std::string LastOpenGLError();

// Called after an image has landed in the bitmap of a window DC (not a memory DC), on the thread
// that drew it, so that the window layer can show it.
using ImagePresenter = void (*)(HDC dc);
void SetImagePresenter(ImagePresenter presenter);

}  // namespace lumen::gl
