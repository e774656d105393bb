// Rendering contexts: EGL contexts that draw into a frame buffer object of their DC's bitmap size,
// and the copy of that frame buffer into the bitmap.
#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "gl/egl_platform.h"
#include "gl/wgl_internal.h"

namespace lumen::gl {
namespace {

// Entered in the table by wglCreateContext with no GL objects yet. The frame buffer and its two
// renderbuffers are made by EnsureFrameBuffer once the context is current; until then fbo, width
// and height are 0.
struct Context {
  EGLContext egl = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  int format = 0;
  bool double_buffered = false;
  GLuint fbo = 0;
  GLuint color = 0;
  GLuint depth = 0;
  int width = 0;
  int height = 0;
  // Set once and never cleared, so a later change of DC or bitmap size leaves the program's own
  // viewport alone.
  bool viewport_set = false;
  bool front = false;  // drawing goes to the front buffer
  // Kept after the context is released, because SwapBuffers finds a context that is current
  // nowhere by this DC.
  HDC dc = nullptr;
  // Guarded by the table's mutex.
  bool current = false;
  // Has a meaning only while `current` is true.
  std::thread::id thread;
};

// Handles are keys, not addresses: a deleted or invented handle is simply not found instead of
// being dereferenced. They run 0x100, 0x104, 0x108 and so on.
struct Table {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::unique_ptr<Context>> contexts;
  uintptr_t next = 0x100;
};

// The table is never destroyed, so a thread that still calls in while the process exits finds it
// intact.
Table& Contexts() {
  static Table* table = new Table;
  return *table;
}

std::atomic<ImagePresenter> g_presenter{nullptr};
thread_local std::string t_error;
// The thread keeps the handle rather than a Context pointer and looks it up at each use.
thread_local HGLRC t_context = nullptr;
thread_local HDC t_dc = nullptr;

uintptr_t Key(HGLRC handle) { return reinterpret_cast<uintptr_t>(handle); }

// The caller holds the table's mutex. The pointer outlives the lock only as long as the entry
// does; wglDeleteContext refuses a context that is current on another thread, which keeps a
// thread's own current context in place.
Context* Lookup(Table& table, HGLRC handle) {
  auto it = table.contexts.find(Key(handle));
  return it == table.contexts.end() ? nullptr : it->second.get();
}

Context* CurrentContext() {
  if (t_context == nullptr) return nullptr;
  Table& table = Contexts();
  std::lock_guard lock(table.mutex);
  return Lookup(table, t_context);
}

// Unset, empty and "0" leave OpenGL on; any other value, even "false", switches it off.
bool Disabled() {
  const char* value = std::getenv("LUMEN_GL_DISABLE");
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

// The bitmap selected into the DC and what GetObject tells of it.
struct Target {
  HGDIOBJ bitmap = nullptr;
  DIBSECTION dib{};
  bool is_dib = false;
  int width = 1;
  int height = 1;
};

// Without a usable bitmap the result has a null `bitmap` and a size of 1 x 1, so EnsureFrameBuffer
// can still build a frame buffer while Land copies nothing.
Target TargetOf(HDC dc) {
  Target t;
  t.bitmap = ValidDc(dc) ? GetCurrentObject(dc, OBJ_BITMAP) : nullptr;
  if (t.bitmap == nullptr) return t;
  int got = GetObjectA(t.bitmap, sizeof t.dib, &t.dib);
  if (got < static_cast<int>(sizeof(BITMAP))) {
    t.bitmap = nullptr;
    return t;
  }
  // GetObject fills a whole DIBSECTION only for a DIB section and just the BITMAP part for other
  // bitmaps, so the returned size tells the two apart.
  t.is_dib = got == static_cast<int>(sizeof(DIBSECTION)) && t.dib.dsBm.bmBits != nullptr;
  t.width = std::max<int>(1, t.dib.dsBm.bmWidth);
  t.height = std::max<int>(1, std::abs(t.dib.dsBm.bmHeight));
  return t;
}

// Gives the context's frame buffer the size of its DC's bitmap and binds it.
bool EnsureFrameBuffer(Context& c) {
  const GlFunctions& f = Egl().gl;
  Target target = TargetOf(c.dc);
  GLint limit = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limit);
  // A larger bitmap gets a frame buffer cut to the limit, and Land copies the part that exists.
  if (limit <= 0) limit = 4096;
  int width = std::min<int>(target.width, limit);
  int height = std::min<int>(target.height, limit);
  if (c.fbo == 0) {
    f.GenFramebuffers(1, &c.fbo);
    f.GenRenderbuffers(1, &c.color);
    f.GenRenderbuffers(1, &c.depth);
  }
  // New storage loses the picture, so it is made only when the size changes. c.width and c.height
  // are stored after the completeness check, so a failed size is tried again at the next call.
  if (width != c.width || height != c.height) {
    f.BindRenderbuffer(GL_RENDERBUFFER, c.color);
    f.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    f.BindRenderbuffer(GL_RENDERBUFFER, c.depth);
    f.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    f.BindRenderbuffer(GL_RENDERBUFFER, 0);
    f.BindFramebuffer(GL_FRAMEBUFFER, c.fbo);
    f.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c.color);
    // One packed renderbuffer holds depth and stencil, hence the same name at both attachment
    // points.
    f.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, c.depth);
    f.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, c.depth);
    if (f.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      SetGlError(ERROR_NOT_SUPPORTED, "the off-screen frame buffer of " + std::to_string(width) + " x " +
                                          std::to_string(height) + " pixels cannot be made");
      return false;
    }
    c.width = width;
    c.height = height;
    // New storage starts out undefined; a window's buffer starts out black.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_SCISSOR_BIT);
    // glClear obeys the scissor box and the write masks, so both are opened for it; glPopAttrib
    // then brings back the program's masks, clear values and scissor state.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(~0u);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glPopAttrib();
  }
  f.BindFramebuffer(GL_FRAMEBUFFER, c.fbo);
  if (!c.viewport_set) {
    // As for a window: the first DC a context is made current on sets its viewport.
    glViewport(0, 0, width, height);
    glScissor(0, 0, width, height);
    c.viewport_set = true;
  }
  return true;
}

// Copies the frame buffer into the DC's bitmap: its top rows and left columns when the sizes
// differ. Runs with the context current.
void Land(Context& c) {
  // The bitmap is asked for again because another may have been selected since the frame buffer
  // was sized. With a 100 x 50 bitmap and an 80 x 60 frame buffer, cw is 80 and ch is 50; reading
  // starts at GL row 60 - 50 = 10, which gives the top 50 rows.
  Target target = TargetOf(c.dc);
  if (target.bitmap == nullptr || c.fbo == 0) return;
  const GlFunctions& f = Egl().gl;
  const int w = target.width;
  const int h = target.height;
  const int cw = std::min(w, c.width);
  const int ch = std::min(h, c.height);

  // The program may be in the middle of its own drawing, so every binding and pixel setting
  // changed below is saved here and put back at the end.
  GLint read_fbo = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_fbo);
  GLint pack_buffer = 0;
  if (f.BindBuffer != nullptr) glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack_buffer);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPushAttrib(GL_PIXEL_MODE_BIT);
  f.BindFramebuffer(GL_READ_FRAMEBUFFER, c.fbo);
  // With a pack buffer bound, glReadPixels would take the pointer as an offset into that buffer.
  if (pack_buffer != 0) f.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  ::glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Colour maps, scales and biases apply to glReadPixels too and would alter the copied colours.
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE}) glPixelTransferf(scale, 1.0f);
  for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS}) glPixelTransferf(bias, 0.0f);
  glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  // DIB rows are padded to 4 bytes; with the bitmap's width as row length, GL writes them so.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, w);

  const int bpp = target.dib.dsBm.bmBitsPixel;
  if (target.is_dib && target.dib.dsBmih.biCompression == BI_RGB && (bpp == 24 || bpp == 32)) {
    GLenum format = bpp == 24 ? GL_BGR : GL_BGRA;
    // Rows rounded up to 32 bits: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16 bytes for 15
    // bytes of colour.
    size_t stride = (static_cast<size_t>(w) * bpp + 31) / 32 * 4;
    auto* bits = static_cast<uint8_t*>(target.dib.dsBm.bmBits);
    // Memory starts with the bottom row here, so a bitmap higher than the frame buffer is filled
    // from row h - ch: with h = 100 and ch = 60, rows 0 to 39, the lowest of the picture, stay as
    // they are.
    if (target.dib.dsBmih.biHeight > 0) {
      // Bottom-up, like GL: the frame buffer's rows go straight to their places.
      glReadPixels(0, c.height - ch, cw, ch, format, GL_UNSIGNED_BYTE, bits + static_cast<size_t>(h - ch) * stride);
    } else {
      // A top-down DIB needs the rows reversed, which glReadPixels does not do: with ch = 3, rows
      // 0, 1, 2 go to 2, 1, 0.
      std::vector<uint8_t> rows(stride * static_cast<size_t>(ch));
      glReadPixels(0, c.height - ch, cw, ch, format, GL_UNSIGNED_BYTE, rows.data());
      // Only the columns that were read are copied; the rest of each scratch row is filler that
      // would wipe the bitmap's right side.
      size_t bytes = static_cast<size_t>(cw) * static_cast<size_t>(bpp / 8);
      for (int k = 0; k < ch; ++k)
        std::memcpy(bits + static_cast<size_t>(ch - 1 - k) * stride, rows.data() + static_cast<size_t>(k) * stride, bytes);
    }
  } else {
    // Any other bitmap: through a bottom-up 24-bit DIB of its size, by GDI's own conversion.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> rows(stride * static_cast<size_t>(ch));
    HBITMAP bitmap = static_cast<HBITMAP>(target.bitmap);
    // Fetches the present pixels first: glReadPixels replaces only cw columns, and SetDIBits
    // writes whole rows back, so the columns beyond keep their content. Scan line h - ch is the
    // lowest of the top ch rows.
    GetDIBits(c.dc, bitmap, static_cast<UINT>(h - ch), static_cast<UINT>(ch), rows.data(), &info, DIB_RGB_COLORS);
    glReadPixels(0, c.height - ch, cw, ch, GL_BGR, GL_UNSIGNED_BYTE, rows.data());
    SetDIBits(c.dc, bitmap, static_cast<UINT>(h - ch), static_cast<UINT>(ch), rows.data(), &info, DIB_RGB_COLORS);
  }

  // Popped while c.fbo is still the read frame buffer, since the read buffer choice being restored
  // belongs to that frame buffer.
  glPopAttrib();
  glPopClientAttrib();
  if (pack_buffer != 0) f.BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack_buffer));
  f.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_fbo));

  // Memory DCs report OBJ_MEMDC and have nothing to show, so the presenter is not called for them.
  if (GetObjectType(c.dc) == OBJ_DC) {
    if (ImagePresenter presenter = g_presenter.load()) presenter(c.dc);
  }
}

// Such drawing is visible without SwapBuffers, so it is copied at finish, at flush and on release.
bool LandsWithoutSwap(const Context& c) { return !c.double_buffered || c.front; }

// Land needs the context current, so it comes before eglMakeCurrent, and t_context is cleared last
// because the lookups use it. Must not be called with the table's mutex held: it locks that mutex
// itself.
void ReleaseCurrent() {
  if (t_context == nullptr) return;
  Context* c = CurrentContext();
  if (c != nullptr && LandsWithoutSwap(*c)) Land(*c);
  eglMakeCurrent(Egl().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  {
    Table& table = Contexts();
    std::lock_guard lock(table.mutex);
    if (Context* still = Lookup(table, t_context)) still->current = false;
  }
  t_context = nullptr;
  t_dc = nullptr;
}

// These names are valid for a window's buffers but not for a frame buffer object, so the draw and
// read calls below replace them by the colour attachment.
bool IsWindowBuffer(GLenum mode) {
  switch (mode) {
    case GL_FRONT:
    case GL_BACK:
    case GL_LEFT:
    case GL_RIGHT:
    case GL_FRONT_LEFT:
    case GL_FRONT_RIGHT:
    case GL_BACK_LEFT:
    case GL_BACK_RIGHT:
    case GL_FRONT_AND_BACK: return true;
    default: return false;
  }
}

// GL_LEFT and GL_RIGHT each cover the front and the back buffer of their side, so they count as
// front.
bool IsFrontBuffer(GLenum mode) {
  return mode == GL_FRONT || mode == GL_LEFT || mode == GL_RIGHT || mode == GL_FRONT_LEFT ||
         mode == GL_FRONT_RIGHT || mode == GL_FRONT_AND_BACK;
}

// The current context when its own frame buffer is bound for `binding`.
Context* ContextDrawingToItsBuffer(GLenum binding) {
  // Null when the program has bound a frame buffer of its own; its calls then pass through
  // unchanged.
  Context* c = CurrentContext();
  if (c == nullptr || c->fbo == 0) return nullptr;
  GLint bound = 0;
  glGetIntegerv(binding, &bound);
  return static_cast<GLuint>(bound) == c->fbo ? c : nullptr;
}

}  // namespace

void SetGlError(DWORD code, std::string text) {
  t_error = std::move(text);
  SetLastError(code);
}

// `reason` may be null; otherwise it gets the platform's description on success and the cause on
// failure.
bool OpenGLAvailable(std::string* reason) {
  std::string why;
  bool ok = false;
  if (Disabled()) {
    why = "OpenGL is switched off (LUMEN_GL_DISABLE)";
  } else {
    const EglPlatform& p = Egl();
    ok = p.ok;
    why = ok ? p.description : p.failure;
  }
  if (reason != nullptr) *reason = why;
  return ok;
}

std::string LastOpenGLError() { return t_error; }

void SetImagePresenter(ImagePresenter presenter) { g_presenter.store(presenter); }

}  // namespace lumen::gl

using namespace lumen::gl;

// The new context is not current and not tied to `dc`, from which only the pixel format is taken.
HGLRC wglCreateContext(HDC dc) {
  if (!ValidDc(dc)) {
    SetGlError(ERROR_INVALID_HANDLE, "not a device context");
    return nullptr;
  }
  int format = GetPixelFormat(dc);
  if (format == 0) {
    SetGlError(ERROR_INVALID_PIXEL_FORMAT, "the device context has no pixel format");
    return nullptr;
  }
  std::string reason;
  if (!OpenGLAvailable(&reason)) {
    SetGlError(ERROR_NOT_SUPPORTED, reason);
    return nullptr;
  }
  auto context = std::make_unique<Context>();
  if (!CreateEglContext(&context->egl, &context->surface, &reason)) {
    SetGlError(ERROR_NOT_SUPPORTED, reason);
    return nullptr;
  }
  context->format = format;
  context->double_buffered = (FormatDescription(format).dwFlags & PFD_DOUBLEBUFFER) != 0;
  Table& table = Contexts();
  std::lock_guard lock(table.mutex);
  HGLRC handle = reinterpret_cast<HGLRC>(table.next);
  table.next += 4;
  table.contexts[Key(handle)] = std::move(context);
  return handle;
}

BOOL wglDeleteContext(HGLRC handle) {
  Table& table = Contexts();
  {
    std::lock_guard lock(table.mutex);
    Context* c = Lookup(table, handle);
    if (c == nullptr) {
      SetGlError(ERROR_INVALID_HANDLE, "not a rendering context");
      return FALSE;
    }
    if (c->current && c->thread != std::this_thread::get_id()) {
      SetGlError(ERROR_BUSY, "the rendering context is current on another thread");
      return FALSE;
    }
  }
  // Done between two locked blocks because ReleaseCurrent takes the mutex itself. The entry is
  // therefore searched for again below, and one that has gone meanwhile counts as deleted.
  if (t_context == handle) ReleaseCurrent();
  std::unique_ptr<Context> gone;
  {
    std::lock_guard lock(table.mutex);
    auto it = table.contexts.find(Key(handle));
    if (it == table.contexts.end()) return TRUE;
    gone = std::move(it->second);
    table.contexts.erase(it);
  }
  DestroyEglContext(gone->egl, gone->surface);
  return TRUE;
}

BOOL wglMakeCurrent(HDC dc, HGLRC handle) {
  if (handle == nullptr) {
    ReleaseCurrent();
    return TRUE;
  }
  Table& table = Contexts();
  // 0 stands for an unknown handle, as wglCreateContext refuses a DC without a format.
  int format = 0;
  {
    std::lock_guard lock(table.mutex);
    if (Context* c = Lookup(table, handle)) format = c->format;
  }
  // A failure leaves no context current, as it does on Windows.
  if (format == 0) {
    // Released before the error is set, so calls made while landing the picture cannot replace the
    // code.
    ReleaseCurrent();
    SetGlError(ERROR_INVALID_HANDLE, "not a rendering context");
    return FALSE;
  }
  if (!ValidDc(dc) || GetPixelFormat(dc) != format) {
    bool bad_dc = !ValidDc(dc);
    ReleaseCurrent();
    SetGlError(bad_dc ? ERROR_INVALID_HANDLE : ERROR_INVALID_PIXEL_FORMAT,
               bad_dc ? "not a device context" : "the device context's pixel format is not the context's");
    return FALSE;
  }
  // Nothing is released or copied for the pair already current, but a bitmap of another size still
  // gets a new frame buffer.
  if (t_context == handle && t_dc == dc) {
    Context* c = CurrentContext();
    return c != nullptr && EnsureFrameBuffer(*c) ? TRUE : FALSE;
  }
  ReleaseCurrent();
  Context* c = nullptr;
  {
    std::lock_guard lock(table.mutex);
    c = Lookup(table, handle);
    if (c == nullptr || (c->current && c->thread != std::this_thread::get_id())) {
      SetGlError(c == nullptr ? ERROR_INVALID_HANDLE : ERROR_BUSY,
                 c == nullptr ? "not a rendering context" : "the rendering context is current on another thread");
      return FALSE;
    }
    // Claimed under the same lock as the test, so two threads cannot both take the context; a
    // failing eglMakeCurrent gives the claim back.
    c->current = true;
    c->thread = std::this_thread::get_id();
  }
  if (!eglBindAPI(EGL_OPENGL_API) || !eglMakeCurrent(Egl().display, c->surface, c->surface, c->egl)) {
    std::string text = "eglMakeCurrent failed (" + EglErrorText(eglGetError()) + ")";
    std::lock_guard lock(table.mutex);
    c->current = false;
    SetGlError(ERROR_INVALID_HANDLE, text);
    return FALSE;
  }
  // All three are set before EnsureFrameBuffer, which reads the bitmap through c->dc, and so that
  // ReleaseCurrent can undo everything if it fails.
  c->dc = dc;
  t_context = handle;
  t_dc = dc;
  if (!EnsureFrameBuffer(*c)) {
    std::string text = LastOpenGLError();
    ReleaseCurrent();
    SetGlError(ERROR_NOT_SUPPORTED, text);
    return FALSE;
  }
  return TRUE;
}

HGLRC wglGetCurrentContext() { return t_context; }

HDC wglGetCurrentDC() { return t_dc; }

PROC wglGetProcAddress(LPCSTR name) {
  if (name == nullptr) return nullptr;
  return reinterpret_cast<PROC>(eglGetProcAddress(name));
}

// No buffers change places: the frame buffer is copied into the bitmap and keeps its picture.
BOOL SwapBuffers(HDC dc) {
  if (!ValidDc(dc)) {
    SetGlError(ERROR_INVALID_HANDLE, "not a device context");
    return FALSE;
  }
  if (t_context != nullptr && t_dc == dc) {
    if (Context* c = CurrentContext()) Land(*c);
    return TRUE;
  }
  // A context that drew into this DC and is current nowhere now.
  HGLRC drawing = nullptr;
  {
    Table& table = Contexts();
    std::lock_guard lock(table.mutex);
    for (const auto& [key, c] : table.contexts)
      if (c->dc == dc && !c->current) drawing = reinterpret_cast<HGLRC>(key);
  }
  if (drawing == nullptr) {
    SetGlError(ERROR_INVALID_HANDLE, "no rendering context draws into the device context");
    return FALSE;
  }
  // The context found is borrowed for the copy. Afterwards the thread gets its earlier context
  // back, or none, which leaves the borrowed one free for other threads.
  HGLRC previous = t_context;
  HDC previous_dc = t_dc;
  if (!wglMakeCurrent(dc, drawing)) return FALSE;
  if (Context* c = CurrentContext()) Land(*c);
  if (previous != nullptr) {
    wglMakeCurrent(previous_dc, previous);
  } else {
    wglMakeCurrent(nullptr, nullptr);
  }
  return TRUE;
}

extern "C" void LumenGlFinish(void) {
  glFinish();
  if (Context* c = CurrentContext(); c != nullptr && LandsWithoutSwap(*c)) Land(*c);
}

extern "C" void LumenGlFlush(void) {
  glFlush();
  if (Context* c = CurrentContext(); c != nullptr && LandsWithoutSwap(*c)) Land(*c);
}

// Front and back share one colour attachment; the choice only sets `front`, which decides whether
// glFinish and glFlush copy the picture or leave that to SwapBuffers.
extern "C" void LumenGlDrawBuffer(GLenum mode) {
  if (IsWindowBuffer(mode)) {
    if (Context* c = ContextDrawingToItsBuffer(GL_DRAW_FRAMEBUFFER_BINDING)) {
      c->front = IsFrontBuffer(mode);
      glDrawBuffer(GL_COLOR_ATTACHMENT0);
      return;
    }
  }
  glDrawBuffer(mode);
}

extern "C" void LumenGlReadBuffer(GLenum mode) {
  // Tests the read binding, which can differ from the draw binding.
  if (IsWindowBuffer(mode) && ContextDrawingToItsBuffer(GL_READ_FRAMEBUFFER_BINDING) != nullptr) {
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return;
  }
  glReadBuffer(mode);
}
