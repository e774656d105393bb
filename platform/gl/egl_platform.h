// The EGL display every context of this process is made on (Mesa's surfaceless platform, else a
// device, else the default display), found and checked once, and the GL entry points beyond 1.1
// that the contexts use.
#pragma once

#include <EGL/egl.h>
#include <GL/gl.h>

#include <string>

namespace lumen::gl {

struct GlFunctions {
  void (*GenFramebuffers)(GLsizei, GLuint*) = nullptr;
  void (*DeleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
  void (*BindFramebuffer)(GLenum, GLuint) = nullptr;
  GLenum (*CheckFramebufferStatus)(GLenum) = nullptr;
  void (*FramebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint) = nullptr;
  void (*GenRenderbuffers)(GLsizei, GLuint*) = nullptr;
  void (*DeleteRenderbuffers)(GLsizei, const GLuint*) = nullptr;
  void (*BindRenderbuffer)(GLenum, GLuint) = nullptr;
  void (*RenderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei) = nullptr;
  void (*BindBuffer)(GLenum, GLuint) = nullptr;  // may stay null (GL before 1.5)
};

struct EglPlatform {
  bool ok = false;
  std::string failure;  // why there is no OpenGL
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;  // null: contexts need no config
  bool surfaceless = false;     // contexts can be current without a surface
  std::string description;      // display kind and renderer, for messages
  GlFunctions gl;
};

// Found on the first call; the same afterwards.
const EglPlatform& Egl();

// A new compatibility-profile context and, where contexts cannot be current without one, a 1 x 1
// pbuffer for it. False with a reason.
bool CreateEglContext(EGLContext* context, EGLSurface* surface, std::string* reason);
void DestroyEglContext(EGLContext context, EGLSurface surface);

std::string EglErrorText(EGLint error);

}  // namespace lumen::gl
