// The OpenGL API as the system's 3D code uses it (fixed-function GL with the compatibility
// profile), for code that draws into a context of gl/wgl.h. glFlush and glFinish are where the
// image of a single-buffered context lands in its bitmap, and the window buffer names of
// glDrawBuffer and glReadBuffer (GL_FRONT, GL_BACK) mean the context's off-screen frame buffer:
// these four calls therefore go through the context layer.
#pragma once

#include <GL/gl.h>

extern "C" {
void LumenGlFinish(void);
void LumenGlFlush(void);
void LumenGlDrawBuffer(GLenum mode);
void LumenGlReadBuffer(GLenum mode);
}

#define glFinish LumenGlFinish
#define glFlush LumenGlFlush
#define glDrawBuffer LumenGlDrawBuffer
#define glReadBuffer LumenGlReadBuffer
