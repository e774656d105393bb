// vrml_coin_render FILE OUT.ppm [WIDTH HEIGHT [AX AY AZ]]: Coin3D's picture of a VRML file, a peer
// rendering to look at beside ours. The scene is turned by the angles given in degrees (about x, then
// y, then z, each turn applied after the ones before, as the viewer's 3D view turns a model; none by
// default), seen along -z by an orthographic camera that fits it, lit by a headlight, on white. It
// draws into a frame buffer of an EGL context of the platform's OpenGL layer, so it needs no display.
// Exit status 0 when the picture was written, 1 when Coin did not read the file or there is no
// OpenGL, 2 for bad arguments.
#include <Inventor/SbMatrix.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoMatrixTransform.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gl/egl_platform.h"

namespace {
// The 4x4 turn by the three angles, composed as the viewer composes its view rotation, in OpenGL's
// element order (which is also the order SbMatrix takes for Coin's row vectors).
SbMatrix view_turn(const double degrees[3]) {
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int axis = 0; axis < 3; ++axis) {
    if (degrees[axis] == 0.0) continue;
    const double radians = degrees[axis] * 0.017453292519943295, c = std::cos(radians), s = std::sin(radians);
    double r[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int a = axis == 0 ? 1 : 0, b = axis == 2 ? 1 : 2;
    r[4 * a + a] = c, r[4 * a + b] = s, r[4 * b + a] = -s, r[4 * b + b] = c;
    double out[16] = {};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) out[4 * i + j] += r[4 * i + k] * m[4 * k + j];
    for (int i = 0; i < 16; ++i) m[i] = out[i];
  }
  // The viewer turns y to run down the window before the turn and back after it: the turn seen is the
  // one conjugated by that mirror.
  SbMatrix t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) t[i][j] = static_cast<float>(((i == 1) != (j == 1) ? -1 : 1) * m[4 * j + i]);
  return t;
}

// A current context with a frame buffer of `width` x `height` (colour and depth) bound to draw in.
bool frame_buffer(int width, int height, std::string* why) {
  const lumen::gl::EglPlatform& egl = lumen::gl::Egl();
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  if (!egl.ok) return *why = egl.failure, false;
  if (!lumen::gl::CreateEglContext(&context, &surface, why)) return false;
  if (!eglBindAPI(EGL_OPENGL_API) || !eglMakeCurrent(egl.display, surface, surface, context))
    return *why = "eglMakeCurrent failed", false;
  const lumen::gl::GlFunctions& gl = egl.gl;
  GLuint fbo = 0, buffers[2] = {0, 0};
  gl.GenFramebuffers(1, &fbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl.GenRenderbuffers(2, buffers);
  const GLenum formats[2] = {GL_RGBA8, GL_DEPTH_COMPONENT24}, points[2] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
  for (int i = 0; i < 2; ++i) {
    gl.BindRenderbuffer(GL_RENDERBUFFER, buffers[i]);
    gl.RenderbufferStorage(GL_RENDERBUFFER, formats[i], width, height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, points[i], GL_RENDERBUFFER, buffers[i]);
  }
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return *why = "no frame buffer", false;
  return true;
}

bool write_ppm(const char* path, const unsigned char* rgb, int width, int height) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  // Coin's buffer starts with the bottom row.
  for (int y = height - 1; y >= 0; --y) std::fwrite(rgb + static_cast<size_t>(y) * width * 3, 1, width * 3, f);
  return std::fclose(f) == 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5 && argc != 8) {
    std::fprintf(stderr, "usage: vrml_coin_render FILE OUT.ppm [WIDTH HEIGHT [AX AY AZ]]\n");
    return 2;
  }
  const int width = argc >= 5 ? std::atoi(argv[3]) : 800, height = argc >= 5 ? std::atoi(argv[4]) : 600;
  const double angles[3] = {argc == 8 ? std::atof(argv[5]) : 0, argc == 8 ? std::atof(argv[6]) : 0,
                            argc == 8 ? std::atof(argv[7]) : 0};
  if (width < 1 || height < 1 || width > 8192 || height > 8192) return 2;
  SoDB::init();
  SoInput in;
  if (!in.openFile(argv[1])) return 1;
  SoSeparator* scene = SoDB::readAll(&in);
  if (scene == nullptr) return 1;
  auto* root = new SoSeparator;
  root->ref();
  auto* camera = new SoOrthographicCamera;
  root->addChild(camera);
  root->addChild(new SoDirectionalLight);  // along -z, from the viewer
  auto* turn = new SoMatrixTransform;
  turn->matrix = view_turn(angles);
  auto* turned = new SoSeparator;
  turned->addChild(turn);
  turned->addChild(scene);
  root->addChild(turned);
  const SbViewportRegion viewport(static_cast<short>(width), static_cast<short>(height));
  camera->viewAll(turned, viewport);
  std::string why;
  if (!frame_buffer(width, height, &why)) {
    std::fprintf(stderr, "vrml_coin_render: no OpenGL: %s\n", why.c_str());
    root->unref();
    return 1;
  }
  glViewport(0, 0, width, height);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SoGLRenderAction render(viewport);
  render.apply(root);
  glFinish();
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  const bool ok = write_ppm(argv[2], rgb.data(), width, height);
  root->unref();
  return ok ? 0 : 1;
}
