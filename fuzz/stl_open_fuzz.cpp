// The local open of an STL as the engine serves it to the control: the bytes as a file, taken by the
// registered STL filter into the engine's document tree, the model node loaded and built into the
// content page the control gets, and that page's triangle blocks drawn into an OpenGL context as the
// engine's 3D display draws them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "control/content/tests/gl_test_canvas.h"
#include "engine/document_tree/testing/server_registration.h"
#include "engine_content.h"
#include "filter_registry.h"
#include "fuzz/fuzz_support.h"
#include "gl/opengl.h"

namespace {

constexpr int kSide = 32;

// The engine's tree objects and the STL filter in a registry of the process's own.
bool RegisterEngine() {
  lumen::fuzz::UseScratchRegistry();
  using lumen::testing::CallServerEntry;
  return SUCCEEDED(CallServerEntry(LUMEN_VEM_ENGINE_PATH, "DllRegisterServer")) &&
         SUCCEEDED(CallServerEntry(LUMEN_GANNET_PATH, "DllRegisterServer"));
}

// The model fitted into the canvas, as the 3D display fits it.
void DrawModel(CDocumentFile& doc) {
  double x = 0, y = 0, z = 0;
  doc.GetModelSize(&x, &y, &z);
  double zoom = 0.9 * std::min(x > 0 ? kSide / x : HUGE_VAL, y > 0 ? kSide / y : HUGE_VAL);
  if (!std::isfinite(zoom) || zoom <= 0) zoom = 1.0;
  doc.DrawContent3D(RGB(255, 255, 255), 0, 0, kSide, kSide, 0, 0, zoom, 0);
  glFinish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = RegisterEngine();
  if (!registered) {
    std::fprintf(stderr, "the engine or the STL filter could not be registered\n");
    std::abort();
  }
  static lumen::control::testing::GLTestCanvas canvas(kSide, kSide);
  static lumen::fuzz::ScratchFile file(".stl");
  lumen::engine::EngineContent content;
  const std::string& path = file.Write(data, size);
  if (content.Open(path, lumen::engine::kDefaultFilterSettingsKey, {}) != lumen::engine::kOpenOk) return 0;
  DrawModel(content.Document());
  return 0;
}
