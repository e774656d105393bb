// The pixel formats and the format each DC has been given.
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "gl/wgl_internal.h"

namespace lumen::gl {
namespace {

PIXELFORMATDESCRIPTOR Describe(DWORD flags) {
  PIXELFORMATDESCRIPTOR d{};
  d.nSize = sizeof d;
  d.nVersion = 1;
  d.dwFlags = flags;
  d.iPixelType = PFD_TYPE_RGBA;
  d.cColorBits = 24;
  d.cRedBits = 8;
  d.cRedShift = 16;
  d.cGreenBits = 8;
  d.cGreenShift = 8;
  d.cBlueBits = 8;
  d.cBlueShift = 0;
  d.cAlphaBits = 8;
  d.cAlphaShift = 24;
  d.cDepthBits = 24;
  d.cStencilBits = 8;
  d.iLayerType = PFD_MAIN_PLANE;
  return d;
}

const PIXELFORMATDESCRIPTOR kFormats[kFormatCount] = {
    Describe(PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_GENERIC_FORMAT | PFD_SWAP_COPY),
    Describe(PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL | PFD_GENERIC_FORMAT),
};

// The capabilities a format must have when they are asked for.
constexpr DWORD kRequired = PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;

struct DcFormats {
  std::mutex mutex;
  std::unordered_map<HDC, int> formats;
};

DcFormats& Formats() {
  static DcFormats* formats = new DcFormats;
  return *formats;
}

bool ValidRequest(const PIXELFORMATDESCRIPTOR* request) {
  if (request == nullptr || request->nSize != sizeof(PIXELFORMATDESCRIPTOR) || request->nVersion != 1) {
    SetGlError(ERROR_INVALID_PARAMETER, "the pixel format request is not a PIXELFORMATDESCRIPTOR of version 1");
    return false;
  }
  return true;
}

}  // namespace

const PIXELFORMATDESCRIPTOR& FormatDescription(int format) { return kFormats[format - 1]; }

bool ValidDc(HDC dc) {
  DWORD type = dc != nullptr ? GetObjectType(dc) : 0;
  return type == OBJ_DC || type == OBJ_MEMDC;
}

}  // namespace lumen::gl

using namespace lumen::gl;

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request) {
  if (!ValidDc(dc)) {
    SetGlError(ERROR_INVALID_HANDLE, "not a device context");
    return 0;
  }
  if (!ValidRequest(request)) return 0;
  if (request->iPixelType != PFD_TYPE_RGBA) {
    SetGlError(ERROR_INVALID_PIXEL_FORMAT, "only RGBA pixel formats exist");
    return 0;
  }
  DWORD required = request->dwFlags & kRequired;
  int best = 0;
  for (int format = 1; format <= kFormatCount; ++format) {
    DWORD flags = FormatDescription(format).dwFlags;
    if ((flags & required) != required) continue;
    bool double_buffered = (flags & PFD_DOUBLEBUFFER) != 0;
    bool wanted = (request->dwFlags & PFD_DOUBLEBUFFER) != 0;
    bool matches = (request->dwFlags & PFD_DOUBLEBUFFER_DONTCARE) || double_buffered == wanted;
    if (matches) return format;
    if (best == 0) best = format;
  }
  if (best == 0) SetGlError(ERROR_INVALID_PIXEL_FORMAT, "no pixel format has the capabilities asked for");
  return best;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* request) {
  if (!ValidDc(dc)) {
    SetGlError(ERROR_INVALID_HANDLE, "not a device context");
    return FALSE;
  }
  if (format < 1 || format > kFormatCount) {
    SetGlError(ERROR_INVALID_PIXEL_FORMAT, "no pixel format " + std::to_string(format));
    return FALSE;
  }
  DcFormats& table = Formats();
  std::lock_guard lock(table.mutex);
  for (auto it = table.formats.begin(); it != table.formats.end();) {
    it = ValidDc(it->first) ? std::next(it) : table.formats.erase(it);
  }
  auto [it, added] = table.formats.emplace(dc, format);
  if (!added && it->second != format) {
    SetGlError(ERROR_INVALID_PIXEL_FORMAT, "the DC already has pixel format " + std::to_string(it->second));
    return FALSE;
  }
  return TRUE;
}

int GetPixelFormat(HDC dc) {
  if (!ValidDc(dc)) {
    SetGlError(ERROR_INVALID_HANDLE, "not a device context");
    return 0;
  }
  DcFormats& table = Formats();
  std::lock_guard lock(table.mutex);
  auto it = table.formats.find(dc);
  return it == table.formats.end() ? 0 : it->second;
}

int DescribePixelFormat(HDC dc, int format, UINT bytes, LPPIXELFORMATDESCRIPTOR out) {
  if (!ValidDc(dc)) {
    SetGlError(ERROR_INVALID_HANDLE, "not a device context");
    return 0;
  }
  if (out == nullptr) return kFormatCount;
  if (format < 1 || format > kFormatCount) {
    SetGlError(ERROR_INVALID_PARAMETER, "no pixel format " + std::to_string(format));
    return 0;
  }
  std::memcpy(out, &FormatDescription(format), std::min<size_t>(bytes, sizeof(PIXELFORMATDESCRIPTOR)));
  return kFormatCount;
}
