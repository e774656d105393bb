#include "gl/egl_platform.h"

#include <EGL/eglext.h>

#include <string_view>
#include <vector>

namespace lumen::gl {
namespace {

bool HasExtension(const char* list, std::string_view name) {
  if (list == nullptr) return false;
  std::string_view all(list);
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find(' ', pos);
    if (end == std::string_view::npos) end = all.size();
    if (all.substr(pos, end - pos) == name) return true;
    pos = end + 1;
  }
  return false;
}

template <class F>
bool Load(F* slot, const char* name, const char* fallback) {
  *slot = reinterpret_cast<F>(eglGetProcAddress(name));
  if (*slot == nullptr && fallback != nullptr) *slot = reinterpret_cast<F>(eglGetProcAddress(fallback));
  return *slot != nullptr;
}

bool LoadFunctions(GlFunctions* f) {
  bool ok = true;
  ok &= Load(&f->GenFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT");
  ok &= Load(&f->DeleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT");
  ok &= Load(&f->BindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT");
  ok &= Load(&f->CheckFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT");
  ok &= Load(&f->FramebufferRenderbuffer, "glFramebufferRenderbuffer", "glFramebufferRenderbufferEXT");
  ok &= Load(&f->GenRenderbuffers, "glGenRenderbuffers", "glGenRenderbuffersEXT");
  ok &= Load(&f->DeleteRenderbuffers, "glDeleteRenderbuffers", "glDeleteRenderbuffersEXT");
  ok &= Load(&f->BindRenderbuffer, "glBindRenderbuffer", "glBindRenderbufferEXT");
  ok &= Load(&f->RenderbufferStorage, "glRenderbufferStorage", "glRenderbufferStorageEXT");
  Load(&f->BindBuffer, "glBindBuffer", "glBindBufferARB");
  return ok;
}

bool CreateOn(const EglPlatform& p, EGLContext* context, EGLSurface* surface, std::string* reason) {
  *context = EGL_NO_CONTEXT;
  *surface = EGL_NO_SURFACE;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    *reason = "desktop OpenGL cannot be bound (" + EglErrorText(eglGetError()) + ")";
    return false;
  }
  // No attributes: a context of the legacy kind, which is the compatibility profile.
  const EGLint attributes[] = {EGL_NONE};
  EGLConfig config = p.config != nullptr ? p.config : EGL_NO_CONFIG_KHR;
  *context = eglCreateContext(p.display, config, EGL_NO_CONTEXT, attributes);
  if (*context == EGL_NO_CONTEXT) {
    *reason = "eglCreateContext failed (" + EglErrorText(eglGetError()) + ")";
    return false;
  }
  if (!p.surfaceless) {
    const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    *surface = eglCreatePbufferSurface(p.display, p.config, size);
    if (*surface == EGL_NO_SURFACE) {
      *reason = "eglCreatePbufferSurface failed (" + EglErrorText(eglGetError()) + ")";
      eglDestroyContext(p.display, *context);
      *context = EGL_NO_CONTEXT;
      return false;
    }
  }
  return true;
}

// Initialises a display and proves that a context on it comes up with what the contexts need.
bool Probe(EGLDisplay display, const std::string& kind, EglPlatform* p, std::string* why) {
  if (display == EGL_NO_DISPLAY) {
    *why = kind + ": no display";
    return false;
  }
  EGLint major = 0;
  EGLint minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    *why = kind + ": eglInitialize failed (" + EglErrorText(eglGetError()) + ")";
    return false;
  }
  auto fail = [&](std::string text) {
    *why = kind + ": " + std::move(text);
    eglTerminate(display);
    return false;
  };
  if (!eglBindAPI(EGL_OPENGL_API)) return fail("no desktop OpenGL");
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  EglPlatform candidate;
  candidate.display = display;
  candidate.surfaceless = HasExtension(extensions, "EGL_KHR_surfaceless_context");
  bool configless = HasExtension(extensions, "EGL_KHR_no_config_context") ||
                    HasExtension(extensions, "EGL_MESA_configless_context");
  if (!configless || !candidate.surfaceless) {
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                             EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display, wanted, &candidate.config, 1, &count) || count < 1)
      return fail("no configuration for OpenGL");
  }
  EGLContext context;
  EGLSurface surface;
  std::string reason;
  if (!CreateOn(candidate, &context, &surface, &reason)) return fail(reason);
  if (!eglMakeCurrent(display, surface, surface, context)) {
    DestroyEglContext(context, surface);
    return fail("eglMakeCurrent failed (" + EglErrorText(eglGetError()) + ")");
  }
  // The strings belong to the context: copied before it goes.
  const char* version_text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* renderer_text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string version = version_text != nullptr ? version_text : "";
  std::string renderer = renderer_text != nullptr ? renderer_text : "unknown renderer";
  bool functions = LoadFunctions(&candidate.gl);
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, context);
  if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
  if (version.empty()) return fail("the context gives no OpenGL version");
  if (!functions) return fail("OpenGL has no frame buffer objects");
  candidate.description = kind + ", " + renderer + ", OpenGL " + version;
  candidate.ok = true;
  *p = candidate;
  return true;
}

void Find(EglPlatform* p) {
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  std::vector<std::string> reasons;
  std::string why;
  if (HasExtension(client, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (Probe(display, "surfaceless platform", p, &why)) return;
    reasons.push_back(why);
  }
  if (HasExtension(client, "EGL_EXT_platform_device") && HasExtension(client, "EGL_EXT_device_enumeration")) {
    auto query = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    EGLDeviceEXT devices[8];
    EGLint count = 0;
    if (query != nullptr && query(8, devices, &count)) {
      for (EGLint i = 0; i < count; ++i) {
        EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
        if (Probe(display, "device " + std::to_string(i), p, &why)) return;
        reasons.push_back(why);
      }
    }
  }
  if (Probe(eglGetDisplay(EGL_DEFAULT_DISPLAY), "default display", p, &why)) return;
  reasons.push_back(why);
  p->ok = false;
  p->failure = "no OpenGL could be had";
  for (const std::string& reason : reasons) p->failure += "; " + reason;
}

}  // namespace

const EglPlatform& Egl() {
  static const EglPlatform* platform = [] {
    auto* p = new EglPlatform;  // kept for the life of the process: contexts may outlive statics
    Find(p);
    return p;
  }();
  return *platform;
}

bool CreateEglContext(EGLContext* context, EGLSurface* surface, std::string* reason) {
  const EglPlatform& p = Egl();
  if (!p.ok) {
    *reason = p.failure;
    return false;
  }
  return CreateOn(p, context, surface, reason);
}

void DestroyEglContext(EGLContext context, EGLSurface surface) {
  const EglPlatform& p = Egl();
  if (context != EGL_NO_CONTEXT) eglDestroyContext(p.display, context);
  if (surface != EGL_NO_SURFACE) eglDestroySurface(p.display, surface);
}

std::string EglErrorText(EGLint error) {
  switch (error) {
    case EGL_SUCCESS: return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_CURRENT_SURFACE: return "EGL_BAD_CURRENT_SURFACE";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_NATIVE_PIXMAP: return "EGL_BAD_NATIVE_PIXMAP";
    case EGL_BAD_NATIVE_WINDOW: return "EGL_BAD_NATIVE_WINDOW";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
    case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
    default: return "EGL error " + std::to_string(error);
  }
}

}  // namespace lumen::gl
