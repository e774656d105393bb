// Drawing speed of a 3D triangle block against a bare OpenGL loop: one million lit triangles with
// normals, in a thousand primitive records of a thousand triangles each with a colour record before
// each, into a screen-sized 24-bit DIB through the printing context (front buffer, landing in the DIB
// at glFinish). The bare loop draws the same triangles from plain float arrays with the same calls,
// so the difference is what reading the records costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "control/content/gl_context.h"
#include "control/content/tests/triangle_records.h"
#include "control/content/triangle_block.h"
#include "gl/opengl.h"

namespace {

using lumen::control::BlockDrawParams;
using lumen::control::CTriangleBlock;
using lumen::control::testing::TriangleRecords;
using lumen::control::testing::Vec3;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPrimitives = 1000;
constexpr int kTrianglesPerPrimitive = 1000;

struct Primitive {
  uint32_t colour;
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
};

const std::vector<Primitive>& ThePrimitives() {
  static const std::vector<Primitive> primitives = [] {
    std::vector<Primitive> all(kPrimitives);
    uint32_t seed = 2024;
    auto next = [&](int range) {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>((seed >> 8) % uint32_t(range));
    };
    for (int p = 0; p < kPrimitives; ++p) {
      Primitive& prim = all[p];
      prim.colour = (p * 37 % 256) | (p * 91 % 256) << 8 | (p * 53 % 256) << 16;
      for (int t = 0; t < kTrianglesPerPrimitive; ++t) {
        const float x = next(kWidth), y = next(kHeight), z = next(100) - 50;
        prim.vertices.push_back({x, y, z});
        prim.vertices.push_back({x + next(17) - 8, y + next(17) - 8, z + next(9) - 4});
        prim.vertices.push_back({x + next(17) - 8, y + next(17) - 8, z + next(9) - 4});
        const Vec3 n = {next(200) / 100 - 1, next(200) / 100 - 1, 1};
        for (int k = 0; k < 3; ++k) prim.normals.push_back(n);
      }
    }
    return all;
  }();
  return primitives;
}

// A screen-sized DIB section in a memory DC with the printing context current on it.
struct Screen {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  HGLRC context = nullptr;
  Screen() {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, bitmap);
    context = lumen::control::CreatePrintGLContext(dc, kWidth, kHeight);
    if (context == nullptr) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  ~Screen() {
    if (context != nullptr) {
      wglMakeCurrent(nullptr, nullptr);
      wglDeleteContext(context);
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

void Clear() {
  glClearColor(1, 1, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void BM_TriangleBlock(benchmark::State& state) {
  Screen screen;
  if (screen.context == nullptr) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  CTriangleBlock block;
  // One data record per primitive, as a server writes a large model.
  for (const Primitive& p : ThePrimitives()) block.AddData(TriangleRecords().Color(p.colour).Primitive(4, p.vertices, p.normals).Take());
  BlockDrawParams params;
  params.Transparency3D = 1.0f;
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  for (auto _ : state) {
    Clear();
    block.Draw(params);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kPrimitives * kTrianglesPerPrimitive);
}
BENCHMARK(BM_TriangleBlock)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_BareGlLoop(benchmark::State& state) {
  Screen screen;
  if (screen.context == nullptr) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  const std::vector<Primitive>& primitives = ThePrimitives();
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  for (auto _ : state) {
    Clear();
    for (const Primitive& p : primitives) {
      glBegin(GL_TRIANGLES);
      glColor4f((p.colour & 0xFF) / 255.0f, ((p.colour >> 8) & 0xFF) / 255.0f, ((p.colour >> 16) & 0xFF) / 255.0f, 1.0f);
      for (size_t i = 0; i < p.vertices.size(); ++i) {
        glNormal3fv(p.normals[i].data());
        glVertex3fv(p.vertices[i].data());
      }
      glEnd();
    }
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kPrimitives * kTrianglesPerPrimitive);
}
BENCHMARK(BM_BareGlLoop)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
