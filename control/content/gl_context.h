// OpenGL rendering contexts for the three places that draw 3D models (the document view, the print
// preview window and printing into an off-screen canvas): their pixel formats, the lighting and
// material state every context starts with, and the background of a 3D picture. The view's and the
// preview window's CreateGLContext members and the view's CreatePrintGLContext are thin wrappers over
// the Create*GLContext routines here, which hold what those members share.
#pragma once

#include "gdi/gdi.h"
#include "gl/wgl.h"

namespace lumen::control {

// Choose and set the pixel format a document view window, a print preview window or a bitmap (the
// memory DC of a canvas) draws with. 1 on success; on failure a message box tells which step failed
// ("ChoosePixelFormat failed" or "SetPixelFormat failed") and the result is 0.
int SetWindowPixelFormat(HDC dc);
int SetPreviewPixelFormat(HDC dc);
int SetBitmapPixelFormat(HDC dc);

// The state every new context gets, applied to the current context: smooth shading, depth testing,
// filled polygons, the identity projection, the viewport, one white directional light with two-sided
// lighting, and colour material tracking ambient and diffuse. `front_buffer` makes drawing go to the
// front buffer (preview windows and printing, which never swap). Does nothing without a current
// context.
void ApplyCommonGLState(int x, int y, int width, int height, bool front_buffer);

// A context for a document view's DC, with the common state and the viewport 0, 0, width, height
// of the view's client area; no context is current afterwards. Null when the context cannot be made
// (a pixel-format failure has been shown by then).
HGLRC CreateViewGLContext(HDC dc, int width, int height);
// The same for a print preview window, drawing to the front buffer.
HGLRC CreatePreviewGLContext(HDC dc, int width, int height);
// A context for the memory DC of a canvas of width x height pixels, drawing to the front buffer and
// left current for the caller, who draws and deletes it. Null when it cannot be made; then nothing
// else has happened.
HGLRC CreatePrintGLContext(HDC dc, int width, int height);

// Sets the viewport 0, 0, width, height of the current context and clears it to `colour`
// (0x00BBGGRR) or, with `gradient`, shades it from twice the colour at the top to half of it at the
// bottom. The gradient leaves lighting, depth testing, polygon modes, shade model, matrix mode and
// both matrices as it found them, and the depth buffer cleared.
void DrawGLBackground(int gradient, COLORREF colour, int width, int height);

}  // namespace lumen::control
