// Our engine end to end through its components, as the control drives them: the filter list and the
// user's filter settings, real STL files of the corpus opened through the STL filter and drawn by
// the 3D display, text search over a document whose blocks hold texts (the test filter), page saves
// read back by pngcheck, file(1) and Pillow, and what a bad source or a foreign document gets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "com/activation.h"
#include "control/testing/registered_module.h"
#include "gl/wgl.h"
#include "interfaces/converter.h"
#include "interfaces/display.h"
#include "interfaces/display_3d.h"
#include "interfaces/engine.h"
#include "interfaces/engine_document.h"
#include "interfaces/load_settings.h"
#include "interfaces/printer.h"
#include "interfaces/text.h"
#include "oleauto/bstr.h"
#include "oleauto/safearray.h"
#include "oleauto/variant.h"
#include "testing/test_support.h"
#include "ui/test_driver.h"
#include "ui/winuser.h"

namespace {

using lumen::Bstr;
using lumen::ComPtr;
using lumen::Variant;
using lumen::testing::TempDir;

const char* const kModules[] = {LUMEN_VEM_ENGINE_PATH, LUMEN_GANNET_PATH,   LUMEN_LINNET_PATH,  LUMEN_KVDOCCOM_PATH,
                                LUMEN_PANOREL_PATH,    LUMEN_PANOREL3D_PATH, LUMEN_KVPRINT_PATH, LUMEN_KVTEXT_PATH, LUMEN_KVCONVERT_PATH,
                                LUMEN_KVCONFIG_PATH,   LUMEN_TEXT_FILTER_PATH};

std::string SpiderStl() { return lumen::testing::CorpusDir() + "/stl/assimp_Spider_binary.stl"; }

// A view matrix as the display takes it: 16 doubles, row by row.
Variant MatrixVariant(const std::array<double, 16>& matrix) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, 16);
  double* data = nullptr;
  SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
  for (int i = 0; i < 16; ++i) data[i] = matrix[size_t(i)];
  SafeArrayUnaccessData(array);
  Variant v;
  v.vt = VT_ARRAY | VT_R8;
  v.parray = array;
  return v;
}

Variant IdentityMatrix() { return MatrixVariant({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}); }

// The turn by `degrees` about the axis (x, y, z), as a 4 x 4 view matrix (Rodrigues' formula).
std::array<double, 16> Turn(double x, double y, double z, double degrees) {
  const double length = std::sqrt(x * x + y * y + z * z);
  x /= length, y /= length, z /= length;
  const double a = degrees * 0.017453292519943295, c = std::cos(a), s = std::sin(a), t = 1 - c;
  return {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, 0, t * x * y + s * z, t * y * y + c,
          t * y * z - s * x, 0,                 t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0,
          0,                 0,                 0,                 1};
}

// A top-down 24-bit DIB section in a memory DC, read back as (red, green, blue).
class Dib {
 public:
  Dib(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Dib() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  std::array<int, 3> At(int x, int y) const {
    const size_t stride = (size_t(width_) * 3 + 3) & ~size_t(3);
    const uint8_t* p = static_cast<const uint8_t*>(bits_) + size_t(y) * stride + size_t(x) * 3;
    return {p[2], p[1], p[0]};
  }
  void Fill(COLORREF colour) {
    RECT all{0, 0, width_, height_};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

// A binary STL file of tetrahedra, each given by its corner nearest the origin and its size.
std::vector<uint8_t> TetrahedraStl(const std::vector<std::pair<std::array<float, 3>, float>>& tetrahedra) {
  std::vector<uint8_t> bytes(84, 0);
  const uint32_t facets = uint32_t(4 * tetrahedra.size());
  std::memcpy(bytes.data() + 80, &facets, 4);
  auto put = [&](float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  };
  for (const auto& [at, size] : tetrahedra) {
    const std::array<float, 3> corners[4] = {
        at, {at[0] + size, at[1], at[2]}, {at[0], at[1] + size, at[2]}, {at[0], at[1], at[2] + size}};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (const auto& face : faces) {
      for (int i = 0; i < 3; ++i) put(0.f);  // no normal: the engine takes it from the corners
      for (int corner : face)
        for (float v : corners[corner]) put(v);
      bytes.push_back(0);
      bytes.push_back(0);
    }
  }
  return bytes;
}

// A binary STL file of one triangle, counter-clockwise seen from +z, with the normal given.
std::vector<uint8_t> OneTriangleStl(float nx, float ny, float nz) {
  std::vector<uint8_t> bytes(84, 0);
  bytes[80] = 1;
  auto put = [&](float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  };
  for (float f : {nx, ny, nz, 0.f, 0.f, 0.f, 10.f, 0.f, 0.f, 0.f, 10.f, 0.f}) put(f);
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* path : kModules) {
      HMODULE module = lumen::testing::LoadRegisteredModule(path);
      ASSERT_NE(module, nullptr) << path;
      modules_.push_back(module);
    }
    ASSERT_EQ(lumen::CreateInstanceByProgID(kKvEngineProgId, CLSCTX_INPROC_SERVER, &engine_), S_OK);
    Bstr key(kKvFilterSettingsKey);
    ASSERT_EQ(engine_->SetFilterKey(0, key.get()), S_OK);
  }
  void TearDown() override {
    engine_ = nullptr;
    for (HMODULE module : modules_) FreeLibrary(module);
  }

  // A new engine document opened on `path`: the Open result.
  LONG Open(const std::string& path, ComPtr<IKvEngineDocument>* document) {
    EXPECT_EQ(lumen::CreateInstance(CLSID_KvEngineDocument, CLSCTX_INPROC_SERVER, document), S_OK);
    if (!*document) return -1;
    Bstr name(path);
    return (*document)->Open(name.get());
  }
  std::string FilterOf(IKvEngineDocument* document) {
    Bstr name;
    document->GetFormatName(name.put());
    return name.Utf8();
  }
  std::string WriteTextFile(const std::string& name, const std::string& text) {
    std::string path = dir_ / name;
    lumen::testing::WriteText(path, text);
    return path;
  }

  std::vector<HMODULE> modules_;
  ComPtr<IKvEngine> engine_;
  TempDir dir_;
};

TEST_F(EngineTest, FilterListAndSettingsAreTheRegisteredFilters) {
  LONG count = 0;
  ASSERT_EQ(engine_->GetFilterCount(&count), S_OK);
  ASSERT_EQ(count, 3);
  std::vector<std::string> names;
  for (LONG i = 0; i < count; ++i) {
    Bstr name, prog_id, format, extensions, version;
    LONG setup = -1;
    ASSERT_EQ(engine_->GetFilterInfo(i, name.put(), prog_id.put(), format.put(), extensions.put(), version.put(), &setup),
              S_OK);
    names.push_back(name.Utf8());
    if (name.Utf8() == "KvFilterSTL") {
      EXPECT_EQ(prog_id.Utf8(), "Gannet.KvFilterSTL");
      EXPECT_EQ(format.Utf8(), "Stereolitograph 3D Format");
      EXPECT_EQ(extensions.Utf8(), "*.STL");
      EXPECT_EQ(setup, 0);
    }
  }
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("KvFilterSTL", "KvFilterHTML", "KvFilterLumenText"));
  Bstr none;
  EXPECT_EQ(engine_->GetFilterInfo(count, none.put(), nullptr, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);

  // Settings go by the filter's name, its ProgID or its format, and stay with the user.
  Bstr stl("KvFilterSTL"), by_prog_id("gannet.kvfilterstl"), patterns("*.STL,*.STLB"), unknown("KvFilterNone");
  LONG enabled = -1;
  ASSERT_EQ(engine_->GetFilterEnable(stl.get(), &enabled), S_OK);
  EXPECT_EQ(enabled, 1);
  ASSERT_EQ(engine_->SetFilterEnable(by_prog_id.get(), VARIANT_FALSE), S_OK);
  ASSERT_EQ(engine_->GetFilterEnable(stl.get(), &enabled), S_OK);
  EXPECT_EQ(enabled, 0);
  ASSERT_EQ(engine_->SetFilterExtension(stl.get(), patterns.get()), S_OK);
  Bstr read;
  ASSERT_EQ(engine_->GetFilterExtension(stl.get(), read.put()), S_OK);
  EXPECT_EQ(read.Utf8(), "*.STL,*.STLB");
  EXPECT_EQ(engine_->SetFilterPriority(unknown.get(), 3), E_INVALIDARG);
  EXPECT_EQ(engine_->GetFilterEnable(unknown.get(), &enabled), E_INVALIDARG);

  // PNG and BMP saves at least.
  LONG saves = 0;
  ASSERT_EQ(engine_->GetSaveFormatCount(&saves), S_OK);
  std::vector<std::string> extensions;
  for (LONG i = 0; i < saves; ++i) {
    Bstr id, name, extension;
    LONG value = 0, a = 0, b = 0;
    ASSERT_EQ(engine_->GetSaveFormat(i, id.put(), nullptr, name.put(), extension.put(), nullptr, &value, &a, &b), S_OK);
    extensions.push_back(extension.Utf8());
  }
  EXPECT_THAT(extensions, ::testing::IsSupersetOf({"png", "bmp"}));
}

TEST_F(EngineTest, EnableExtensionsAndPriorityChooseTheFilter) {
  // Both the HTML filter and the test filter take this file; only HTML claims its extension. An HTML
  // document has nothing this engine can show: the open fails with its own code.
  const std::string page =
      WriteTextFile("page.htm", "LUMENTEXT\n<html><head><title>t</title></head><body>b</body></html>\n");
  Bstr html("KvFilterHTML"), text("KvFilterLumenText"), both("*.ltx,*.htm");
  ComPtr<IKvEngineDocument> doc;
  constexpr LONG kHtmlCode = 6;
  ASSERT_EQ(Open(page, &doc), kHtmlCode);

  // Claiming the extension too is not enough while HTML ranks as high; a higher priority wins.
  ASSERT_EQ(engine_->SetFilterExtension(text.get(), both.get()), S_OK);
  ASSERT_EQ(engine_->SetFilterPriority(text.get(), 10), S_OK);
  ASSERT_EQ(Open(page, &doc), 0);
  EXPECT_EQ(FilterOf(doc.get()), "KvFilterLumenText");
  LONG type = -1;
  doc->GetDocType(&type);
  EXPECT_EQ(type, 3);

  // A disabled filter is never asked; with both disabled no filter takes the file.
  ASSERT_EQ(engine_->SetFilterEnable(text.get(), VARIANT_FALSE), S_OK);
  ASSERT_EQ(Open(page, &doc), kHtmlCode);
  LONG html_code = 0;
  ASSERT_EQ(doc->GetErrorCode(&html_code), S_OK);
  EXPECT_EQ(html_code, kHtmlCode);
  ASSERT_EQ(engine_->SetFilterEnable(html.get(), VARIANT_FALSE), S_OK);
  EXPECT_EQ(Open(page, &doc), 2);
  LONG code = 0;
  ASSERT_EQ(doc->GetErrorCode(&code), S_OK);
  EXPECT_EQ(code, 2);
  LONG layouts = 0;
  EXPECT_EQ(doc->GetLayoutCount(&layouts), E_UNEXPECTED);
}

TEST_F(EngineTest, BadSourcesFailWithTheirCodes) {
  ComPtr<IKvEngineDocument> doc;
  EXPECT_EQ(Open(dir_ / "missing.stl", &doc), 1);
  EXPECT_EQ(Open(WriteTextFile("noise.bin", std::string(300, '\x01')), &doc), 2);
  EXPECT_EQ(Open("", &doc), 1);
  // A filter that takes the file but cannot read its page: the open fails, no blank page stands for it.
  constexpr LONG kUnreadable = 7;
  EXPECT_EQ(Open(WriteTextFile("cut.ltx", "LUMENTEXT\nfirst words\n@unreadable\n"), &doc), kUnreadable);
  LONG unreadable = 0;
  ASSERT_EQ(doc->GetErrorCode(&unreadable), S_OK);
  EXPECT_EQ(unreadable, kUnreadable);
  LONG none = 0;
  EXPECT_EQ(doc->GetLayoutCount(&none), E_UNEXPECTED);
  // Components handed a document that is not open, or no document, refuse without drawing.
  ComPtr<IKvDisplay> display;
  ASSERT_EQ(lumen::CreateInstanceByProgID(kKvDisplayProgId, CLSCTX_INPROC_SERVER, &display), S_OK);
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(display->Draw(dc, doc.get(), 0, 0, 0, 10, 10, 0, 0, 1, 1), E_INVALIDARG);
  EXPECT_EQ(display->Draw(dc, nullptr, 0, 0, 0, 10, 10, 0, 0, 1, 1), E_INVALIDARG);
  DeleteDC(dc);
  ComPtr<IKvText> text;
  ASSERT_EQ(lumen::CreateInstanceByProgID(kKvTextProgId, CLSCTX_INPROC_SERVER, &text), S_OK);
  LONG searchable = -1;
  EXPECT_EQ(text->IsSearchable(doc.get(), &searchable), E_INVALIDARG);
  LONG page = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  EXPECT_TRUE(FAILED(text->SearchNext(&page, &x1, &y1, &x2, &y2)));
}

TEST_F(EngineTest, CorpusStlOpensAsOneModelAndTheDisplayDrawsIt) {
  ComPtr<IKvEngineDocument> doc;
  ASSERT_EQ(Open(SpiderStl(), &doc), 0);
  EXPECT_EQ(FilterOf(doc.get()), "KvFilterSTL");
  LONG type = 0, layouts = 0, pages = 0, blocks = 0, loaded = 0;
  doc->GetDocType(&type);
  doc->GetLayoutCount(&layouts);
  Bstr layout;
  ASSERT_EQ(doc->GetLayout(0, layout.put(), &pages, nullptr), S_OK);
  doc->GetBlockCount(&blocks);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(layouts, 1);
  EXPECT_EQ(layout.Utf8(), "Default");
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(blocks, 1);
  ASSERT_EQ(doc->SetActivePage(0), S_OK);
  ASSERT_EQ(doc->IsPageLoaded(0, &loaded), S_OK);
  EXPECT_EQ(loaded, 1);
  Bstr name, kind, file;
  ASSERT_EQ(doc->GetBlock(0, name.put(), kind.put(), file.put(), nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(name.Utf8(), "Part");
  EXPECT_EQ(doc->GetBlock(1, name.put(), kind.put(), file.put(), nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
  // The extents are the model's bounds in the filter's units (1000 to the file's unit): admesh
  // gives the spider's x extent as -3.114895 to 3.114895.
  double box[6] = {};
  ASSERT_EQ(doc->GetMediaBox(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5]), S_OK);
  EXPECT_NEAR(box[0], -3114.895, 0.5);
  EXPECT_NEAR(box[3], 3114.895, 0.5);

  std::string why;
  if (!lumen::gl::OpenGLAvailable(&why)) GTEST_SKIP() << "no OpenGL here: " << why;
  ComPtr<IKvDisplay3D> display;
  ASSERT_EQ(lumen::CreateInstanceByProgID(kKvDisplay3DProgId, CLSCTX_INPROC_SERVER, &display), S_OK);
  constexpr int kWidth = 240, kHeight = 180;
  Dib dib(kWidth, kHeight);
  const COLORREF background = RGB(0, 0, 96);
  display->put_BackColor(background);
  ASSERT_EQ(display->Draw(dib.dc(), doc.get(), IdentityMatrix(), 0, 0, 0, 0, kWidth, kHeight, 0, 0, 0, 0), S_OK);
  // The corners are background; the model (red, in shade) covers much of the middle, and the light
  // falls on the side the viewer sees: many of its pixels are bright.
  EXPECT_EQ(dib.At(0, 0), (std::array<int, 3>{0, 0, 96}));
  EXPECT_EQ(dib.At(kWidth - 1, kHeight - 1), (std::array<int, 3>{0, 0, 96}));
  int red = 0, bright = 0;
  for (int y = kHeight / 4; y < 3 * kHeight / 4; ++y)
    for (int x = kWidth / 4; x < 3 * kWidth / 4; ++x) {
      auto c = dib.At(x, y);
      if (c[0] >= 30 && 2 * c[1] < c[0] && 2 * c[2] < c[0]) ++red;
      if (c[0] >= 160 && 2 * c[1] < c[0]) ++bright;
    }
  EXPECT_GT(red, kWidth * kHeight / 40) << "too few model pixels in the middle";
  EXPECT_GT(bright, red / 3) << "the model is lit from behind";
}

// Bytes of the heap in use, mapped blocks included.
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// An open model is held once, from the filter's 3D block to the page the display draws: its vertices
// and one normal a facet, 48 bytes a triangle where the file has 50. Held twice, or with a normal at
// every corner, it would take well over the file's size.
TEST_F(EngineTest, AnOpenModelIsHeldOnceFromTheFilterToThePage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps the heap out of malloc's counts";
#endif
  constexpr uint32_t kFacets = 100000;
  std::vector<uint8_t> bytes = OneTriangleStl(0, 0, 1);
  bytes.reserve(84 + 50 * size_t(kFacets));
  for (uint32_t i = 1; i < kFacets; ++i) bytes.insert(bytes.end(), bytes.begin() + 84, bytes.begin() + 134);
  std::memcpy(bytes.data() + 80, &kFacets, 4);
  const std::string small = dir_ / "small.stl", large = dir_ / "large.stl";
  lumen::testing::WriteBytes(small, OneTriangleStl(0, 0, 1));
  lumen::testing::WriteBytes(large, bytes);
  {
    // What the first open of a process costs once (modules, registry, filter list) is not the model's.
    ComPtr<IKvEngineDocument> warm;
    ASSERT_EQ(Open(small, &warm), 0);
    ASSERT_EQ(warm->SetActivePage(0), S_OK);
  }
  const size_t before = HeapInUse();
  ComPtr<IKvEngineDocument> doc;
  ASSERT_EQ(Open(large, &doc), 0);
  ASSERT_EQ(doc->SetActivePage(0), S_OK);
  const size_t held = HeapInUse() - before;
  EXPECT_GE(held, 48 * size_t(kFacets)) << "the model is somewhere";
  EXPECT_LE(held, bytes.size() * 6 / 5) << "the model is held more than once";
}

TEST_F(EngineTest, TrianglesAreLitOnTheSideTheirCornersWindTowards) {
  std::string why;
  if (!lumen::gl::OpenGLAvailable(&why)) GTEST_SKIP() << "no OpenGL here: " << why;
  ComPtr<IKvDisplay3D> display;
  ASSERT_EQ(lumen::CreateInstanceByProgID(kKvDisplay3DProgId, CLSCTX_INPROC_SERVER, &display), S_OK);
  display->put_BackColor(RGB(255, 255, 255));
  // The triangle faces the viewer by its corners; the light (0.5, 0, 1) falls on it by n.l = 0.89,
  // which with the ambient terms saturates red, whatever normal the file stored: an inward one, the
  // right one or none. Lit from behind it would be ambient only (0.2 x 255).
  const struct {
    const char* name;
    float nz;
  } cases[] = {{"inward", -1}, {"outward", 1}, {"none", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ / (std::string(c.name) + ".stl");
    lumen::testing::WriteBytes(path, OneTriangleStl(0, 0, c.nz));
    ComPtr<IKvEngineDocument> doc;
    ASSERT_EQ(Open(path, &doc), 0);
    Dib dib(100, 100);
    ASSERT_EQ(display->Draw(dib.dc(), doc.get(), IdentityMatrix(), 0, 0, 0, 0, 100, 100, 0, 0, 0, 0), S_OK);
    // The right angle sits at the bottom left; a point well inside the triangle.
    const auto inside = dib.At(30, 70);
    EXPECT_GE(inside[0], 230);
    EXPECT_LE(inside[1], 40);
    EXPECT_EQ(dib.At(95, 5), (std::array<int, 3>{255, 255, 255}));
  }
}

// The axis marker agrees with the model: a model of a large tetrahedron at the origin and a small one
// 100 units along one axis is drawn under a turned view, and the line the marker draws for that axis
// runs the way the small one lies from the large one.
TEST_F(EngineTest, TheAxisMarkerShowsTheAxesWhereTheModelIsDrawn) {
  std::string why;
  if (!lumen::gl::OpenGLAvailable(&why)) GTEST_SKIP() << "no OpenGL here: " << why;
  ComPtr<IKvDisplay3D> display;
  ASSERT_EQ(lumen::CreateInstanceByProgID(kKvDisplay3DProgId, CLSCTX_INPROC_SERVER, &display), S_OK);
  display->put_BackColor(RGB(0, 0, 96));
  constexpr int kSide = 240;
  using Direction = std::array<double, 2>;
  // The way the farthest pixel that `is_ink` takes lies from `from`, as a unit vector.
  auto farthest = [](const Dib& dib, Direction from, auto is_ink) -> Direction {
    Direction best{0, 0};
    double best_distance = 0;
    for (int y = 0; y < dib.height(); ++y)
      for (int x = 0; x < dib.width(); ++x) {
        if (!is_ink(dib.At(x, y))) continue;
        const double dx = x - from[0], dy = y - from[1], d = std::hypot(dx, dy);
        if (d > best_distance) best_distance = d, best = {dx / d, dy / d};
      }
    return best;
  };
  const std::array<int, 3> marker_colours[3] = {{255, 0, 0}, {0, 160, 0}, {0, 0, 255}};
  const std::array<double, 16> turns[] = {Turn(-2, 1, 0.5, 120), Turn(3, -1, 2, 75)};
  for (const auto& turn : turns) {
    for (int axis = 0; axis < 3; ++axis) {
      SCOPED_TRACE("axis " + std::to_string(axis));
      std::array<float, 3> far{0, 0, 0};
      far[size_t(axis)] = 100;
      const std::string path = dir_ / ("axis" + std::to_string(axis) + ".stl");
      lumen::testing::WriteBytes(path, TetrahedraStl({{{0, 0, 0}, 16}, {far, 3}}));
      ComPtr<IKvEngineDocument> doc;
      ASSERT_EQ(Open(path, &doc), 0);
      Dib model(kSide, kSide);
      ASSERT_EQ(display->Draw(model.dc(), doc.get(), MatrixVariant(turn), 0, 0, 0, 0, kSide, kSide, 0, 0, 0, 0), S_OK);
      // The large tetrahedron holds nearly all the model's pixels: their centre is its place.
      auto red = [](const std::array<int, 3>& c) { return c[0] > 30 && 2 * c[1] < c[0] && 2 * c[2] < c[0]; };
      Direction centre{0, 0};
      int count = 0;
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
          if (red(model.At(x, y))) centre[0] += x, centre[1] += y, ++count;
      ASSERT_GT(count, 100);
      centre = {centre[0] / count, centre[1] / count};
      const Direction drawn = farthest(model, centre, red);

      Dib marker(kSide, kSide);
      marker.Fill(RGB(255, 255, 255));
      ASSERT_EQ(display->DrawAxes(marker.dc(), doc.get(), MatrixVariant(turn), kSide / 2, kSide / 2, 0, 2.0), S_OK);
      const std::array<int, 3> colour = marker_colours[axis];
      const Direction shown = farthest(marker, {kSide / 2.0, kSide / 2.0}, [&](const std::array<int, 3>& c) { return c == colour; });
      EXPECT_GT(drawn[0] * shown[0] + drawn[1] * shown[1], std::cos(8 * 0.017453292519943295))
          << "model (" << drawn[0] << ", " << drawn[1] << "), marker (" << shown[0] << ", " << shown[1] << ")";
    }
  }
}

TEST_F(EngineTest, TwoDimensionalBlocksAndAttachedNodesDrawWhereTheFilterPutThem) {
  // A page of 0..1000 x 0..700 drawing units, y up, drawn at 0.2 pixels a unit: device x = 0.2 x,
  // device y = 0.2 (701 - y).
  ComPtr<IKvEngineDocument> doc;
  ASSERT_EQ(Open(WriteTextFile("drawing.ltx",
                               "LUMENTEXT\n"
                               "@color 255 0 0\n@fill 0 255 0\n"
                               "@polygon 100 100 300 100 300 300 100 300\n"
                               "@line 0 500 1000 500\n"
                               "@raster 100 50 0000FF\n"
                               "@metafile 600 100 799 299 FFFF00\n"
                               "@node 400 600 2\n@fill 255 0 255\n@polygon 0 0 50 0 50 50 0 50\n@end\n"),
                 &doc),
            0);
  ASSERT_EQ(doc->SetActivePage(0), S_OK);
  double box[6] = {};
  ASSERT_EQ(doc->GetMediaBox(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5]), S_OK);
  EXPECT_THAT((std::array<double, 4>{box[0], box[1], box[3], box[4]}), ::testing::ElementsAre(0, 0, 1000, 700));

  ComPtr<IKvDisplay> display;
  ASSERT_EQ(lumen::CreateInstanceByProgID(kKvDisplayProgId, CLSCTX_INPROC_SERVER, &display), S_OK);
  display->put_FillPolygons(1);
  Dib dib(201, 141);
  dib.Fill(RGB(255, 255, 255));
  ASSERT_EQ(display->Draw(dib.dc(), doc.get(), 0, 0, 0, 201, 141, 0, 0, 0.2, 0.2), S_OK);
  using Rgb = std::array<int, 3>;
  const struct {
    const char* what;
    int x, y;
    Rgb colour;
  } expected[] = {
      {"filled polygon", 40, 100, {0, 255, 0}},       // 100..300 x 100..300
      {"raster", 10, 135, {0, 0, 255}},               // 0..100 x 0..50, row 0 at the top
      {"metafile", 140, 100, {255, 255, 0}},           // 600..800 x 100..300
      {"attached node", 90, 10, {255, 0, 255}},        // 0..50 scaled by 2, moved to (400, 600)
      {"paper", 190, 130, {255, 255, 255}},
      {"paper left of the node", 70, 10, {255, 255, 255}},
  };
  for (const auto& e : expected) EXPECT_EQ(dib.At(e.x, e.y), e.colour) << e.what;
  // The line at y 500 crosses the page in red, one pixel wide.
  int red_rows = 0;
  for (int y = 36; y <= 44; ++y) red_rows += dib.At(150, y) == Rgb{255, 0, 0} ? 1 : 0;
  EXPECT_EQ(red_rows, 1);

  // The printer draws the same page.
  ComPtr<IKvPrinter> printer;
  ASSERT_EQ(lumen::CreateInstanceByProgID(kKvPrinterProgId, CLSCTX_INPROC_SERVER, &printer), S_OK);
  printer->put_FillPolygons(1);
  dib.Fill(RGB(255, 255, 255));
  ASSERT_EQ(printer->Print(dib.dc(), doc.get(), 0, 0, 0, 201, 141, 0, 0, 0.2, 0.2), S_OK);
  EXPECT_EQ(dib.At(40, 100), (Rgb{0, 255, 0}));
  EXPECT_EQ(dib.At(90, 10), (Rgb{255, 0, 255}));
}

TEST_F(EngineTest, TextOfTheBlocksIsSearchedAndExtracted) {
  ComPtr<IKvEngineDocument> doc;
  ASSERT_EQ(Open(WriteTextFile("notes.ltx", "LUMENTEXT\nalpha beta\nGamma\nbeta again\n"), &doc), 0);
  ComPtr<IKvText> text;
  ASSERT_EQ(lumen::CreateInstanceByProgID(kKvTextProgId, CLSCTX_INPROC_SERVER, &text), S_OK);
  LONG searchable = 0;
  ASSERT_EQ(text->IsSearchable(doc.get(), &searchable), S_OK);
  EXPECT_EQ(searchable, 1);
  Bstr all;
  ASSERT_EQ(text->ExtractText(doc.get(), 0, all.put()), S_OK);
  EXPECT_EQ(all.Utf8(), "alpha beta\r\nGamma\r\nbeta again\r\n");
  Bstr none;
  EXPECT_EQ(text->ExtractText(doc.get(), 1, none.put()), E_INVALIDARG);

  // Matches ignore case and come in page order; the box is the text's area.
  Bstr beta("BETA");
  LONG page = -1, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(text->Search(doc.get(), 0, beta.get(), &page, &x1, &y1, &x2, &y2), S_OK);
  EXPECT_EQ(page, 0);
  EXPECT_THAT((std::array<LONG, 4>{x1, y1, x2, y2}), ::testing::ElementsAre(0, 0, 1000, 80));
  ASSERT_EQ(text->SearchNext(&page, &x1, &y1, &x2, &y2), S_OK);
  EXPECT_THAT((std::array<LONG, 4>{x1, y1, x2, y2}), ::testing::ElementsAre(0, 200, 1000, 280));
  EXPECT_EQ(text->SearchNext(&page, &x1, &y1, &x2, &y2), E_FAIL);
  Bstr missing("delta");
  EXPECT_EQ(text->Search(doc.get(), 0, missing.get(), &page, &x1, &y1, &x2, &y2), E_FAIL);

  // A model without texts is not searchable.
  ComPtr<IKvEngineDocument> model;
  ASSERT_EQ(Open(SpiderStl(), &model), 0);
  ASSERT_EQ(text->IsSearchable(model.get(), &searchable), S_OK);
  EXPECT_EQ(searchable, 0);
}

TEST_F(EngineTest, TextBoxesAreFoundButDrawNothingOverTheFiltersOwnGlyphs) {
  // Filters draw a text's glyphs into the block themselves and then mark its box with the text; the
  // page shows what they drew, not a second copy of the text. Here the page is 0..1000 x 0..500, y
  // up, at 0.2 pixels a unit: the box 0..1000 x 0..80 (device rows 84..100) holds only the text, the
  // line at y 500 (row 0) is drawn.
  ComPtr<IKvEngineDocument> doc;
  ASSERT_EQ(Open(WriteTextFile("marked.ltx", "LUMENTEXT\nWWWW MMMM\n@color 255 0 0\n@line 0 500 1000 500\n"), &doc), 0);
  ComPtr<IKvDisplay> display;
  ASSERT_EQ(lumen::CreateInstanceByProgID(kKvDisplayProgId, CLSCTX_INPROC_SERVER, &display), S_OK);
  Dib dib(201, 141);
  dib.Fill(RGB(255, 255, 255));
  ASSERT_EQ(display->Draw(dib.dc(), doc.get(), 0, 0, 0, 201, 141, 0, 0, 0.2, 0.2), S_OK);
  int ink = 0, line = 0;
  for (int y = 0; y < 141; ++y)
    for (int x = 0; x < 201; ++x) {
      if (dib.At(x, y) == std::array<int, 3>{255, 255, 255}) continue;
      (y <= 2 ? line : ink)++;
    }
  EXPECT_GT(line, 150);
  EXPECT_EQ(ink, 0);
  Bstr found("mmmm");
  ComPtr<IKvText> text;
  ASSERT_EQ(lumen::CreateInstanceByProgID(kKvTextProgId, CLSCTX_INPROC_SERVER, &text), S_OK);
  LONG page = -1, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(text->Search(doc.get(), 0, found.get(), &page, &x1, &y1, &x2, &y2), S_OK);
  EXPECT_THAT((std::array<LONG, 4>{x1, y1, x2, y2}), ::testing::ElementsAre(0, 0, 1000, 80));
}

TEST_F(EngineTest, PageSavesArePngAndBmpFilesOtherToolsRead) {
  ComPtr<IKvEngineDocument> doc;
  ASSERT_EQ(Open(SpiderStl(), &doc), 0);
  std::string why;
  if (!lumen::gl::OpenGLAvailable(&why)) GTEST_SKIP() << "no OpenGL here: " << why;
  ComPtr<IKvConverter> converter;
  ASSERT_EQ(lumen::CreateInstanceByProgID(kKvConverterProgId, CLSCTX_INPROC_SERVER, &converter), S_OK);
  // The PNG is one for a person to look at.
  const std::string png = lumen::testing::PictureFolder("engine") + "/engine_spider_page.png";
  const std::string bmp = dir_ / "page.bmp";
  Bstr png_path(png), bmp_path(bmp), png_format("PNG"), bmp_format("bmp"), gif("GIF");
  ASSERT_EQ(converter->ConvertRaster(png_path.get(), doc.get(), png_format.get()), S_OK);
  ASSERT_EQ(converter->ConvertRaster(bmp_path.get(), doc.get(), bmp_format.get()), S_OK);
  EXPECT_EQ(converter->ConvertRaster(png_path.get(), doc.get(), gif.get()), E_NOTIMPL);
  EXPECT_EQ(converter->ConvertRaster(png_path.get(), nullptr, png_format.get()), E_INVALIDARG);

  if (lumen::testing::FindProgram("pngcheck").empty()) {
    ADD_FAILURE() << "pngcheck is not installed (scripts/packages.txt)";
  } else {
    auto checked = lumen::testing::RunCommand({"pngcheck", png});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  }
  auto png_kind = lumen::testing::RunCommand({"file", "-b", png});
  auto bmp_kind = lumen::testing::RunCommand({"file", "-b", bmp});
  EXPECT_THAT(png_kind.out, ::testing::HasSubstr("PNG image data, 1600 x 1200, 8-bit/color RGB"));
  EXPECT_THAT(bmp_kind.out, ::testing::HasSubstr("PC bitmap"));
  EXPECT_THAT(bmp_kind.out, ::testing::HasSubstr("1600 x 1200 x 24"));
  // Pillow decodes both to the same picture: the models' slate blue at the corner, many pixels of
  // the red model.
  auto pixels = lumen::testing::RunCommand(
      {"/usr/bin/python3", "-c",
       "import sys\nfrom PIL import Image\nfor p in sys.argv[1:]:\n i = Image.open(p).convert('RGB')\n"
       " red = sum(1 for r, g, b in i.getdata() if r >= 30 and 2 * g < r and 2 * b < r)\n"
       " print(i.getpixel((0, 0)), red > 20000)",
       png, bmp});
  EXPECT_EQ(pixels.out, "(40, 56, 80) True\n(40, 56, 80) True\n") << pixels.err;
}

TEST_F(EngineTest, TheFilterSetupDialogShowsAndWritesBackTheFiltersSettings) {
  lumen::ui::testing::TestDriver driver;
  Bstr caption("Lumen Filter"), filter("KvFilterLumenText"), stl("KvFilterSTL");
  std::string shown_caption, shown_folder;
  UINT shown_frames = 99;
  auto look = [&](const lumen::ui::ModalRequest& r) {
    char text[256] = {};
    ::GetWindowTextA(r.window, text, sizeof text);
    shown_caption = text;
    ::GetDlgItemTextA(r.window, 1000, text, sizeof text);
    shown_folder = text;
    shown_frames = ::IsDlgButtonChecked(r.window, 1001);
  };
  // OK takes what the user changed back to the filter, which keeps it.
  driver.Expect(lumen::ui::ModalKind::kDialog, [&](const lumen::ui::ModalRequest& r) {
    look(r);
    driver.TypeText(r.window, 1000, "/usr/share/fonts");
    ::CheckDlgButton(r.window, 1001, BST_UNCHECKED);
    driver.ClickButton(r.window, IDOK);
    return lumen::ui::ModalAnswer{false, 0};
  });
  ASSERT_EQ(engine_->ShowFilterSetup(0, 200, 200, caption.get(), filter.get()), S_OK);
  EXPECT_EQ(shown_caption, "Lumen Filter - KvFilterLumenText");
  EXPECT_EQ(shown_folder, "/fonts");
  EXPECT_EQ(shown_frames, UINT(BST_CHECKED));
  // Shown again, the dialog holds the new values; Cancel changes nothing.
  driver.Expect(lumen::ui::ModalKind::kDialog, [&](const lumen::ui::ModalRequest& r) {
    look(r);
    driver.TypeText(r.window, 1000, "/elsewhere");
    driver.ClickButton(r.window, IDCANCEL);
    return lumen::ui::ModalAnswer{false, 0};
  });
  EXPECT_EQ(engine_->ShowFilterSetup(0, 200, 200, caption.get(), filter.get()), S_FALSE);
  EXPECT_EQ(shown_folder, "/usr/share/fonts");
  EXPECT_EQ(shown_frames, UINT(BST_UNCHECKED));
  driver.Expect(lumen::ui::ModalKind::kDialog, [&](const lumen::ui::ModalRequest& r) {
    look(r);
    driver.ClickButton(r.window, IDCANCEL);
    return lumen::ui::ModalAnswer{false, 0};
  });
  engine_->ShowFilterSetup(0, 200, 200, caption.get(), filter.get());
  EXPECT_EQ(shown_folder, "/usr/share/fonts");
  // A filter without settings shows nothing; an unknown one is refused.
  EXPECT_EQ(engine_->ShowFilterSetup(0, 200, 200, caption.get(), stl.get()), S_FALSE);
  Bstr unknown("KvFilterNone");
  EXPECT_EQ(engine_->ShowFilterSetup(0, 200, 200, caption.get(), unknown.get()), E_INVALIDARG);
  EXPECT_TRUE(driver.Unexpected().empty());
}

TEST_F(EngineTest, LoadSettingsTakeTheControlsValues) {
  ComPtr<IKvLoadSettings> settings;
  ASSERT_EQ(lumen::CreateInstanceByProgID(kKvLoadSettingsProgId, CLSCTX_INPROC_SERVER, &settings), S_OK);
  Bstr folder("/fonts");
  EXPECT_EQ(settings->SetLongValue(23, 1), S_OK);
  EXPECT_EQ(settings->SetStringValue(120, folder.get()), S_OK);
  EXPECT_EQ(engine_->SetLoadSettings(settings.get()), S_OK);
  EXPECT_EQ(engine_->SetLoadSettings(nullptr), E_POINTER);
  EXPECT_EQ(engine_->Shutdown(), S_OK);
}

}  // namespace
