// What the pixel formats and the contexts share.
#pragma once

#include <string>

#include "gl/wgl.h"

namespace lumen::gl {

inline constexpr int kFormatCount = 2;
// Format 1 to kFormatCount.
const PIXELFORMATDESCRIPTOR& FormatDescription(int format);
// A live memory, window or screen DC.
bool ValidDc(HDC dc);
// Sets the thread's last error and the text LastOpenGLError gives.
void SetGlError(DWORD code, std::string text);

}  // namespace lumen::gl
