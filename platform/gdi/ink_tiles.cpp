// The ink tiles of a bitmap and the device that marks them in front of the bitmap's raster device.
#include "gdi/ink_tiles.h"

#include <algorithm>
#include <cmath>

#include "gdi/dc.h"
#include "gdi/objects.h"
#include "gdi/renderer.h"

namespace lumen::gdi {

InkTiles::InkTiles(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      columns_((width_ + kTileSide - 1) / kTileSide),
      rows_((height_ + kTileSide - 1) / kTileSide),
      marks_(size_t(columns_) * size_t(rows_), 0) {}

void InkTiles::Mark(double l, double t, double r, double b) {
  if (std::isnan(l) || std::isnan(t) || std::isnan(r) || std::isnan(b)) return MarkAll();
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (r < 0 || b < 0 || l >= width_ || t >= height_) return;
  const int c0 = int(std::max(l, 0.0)) / kTileSide, c1 = int(std::min(r, double(width_ - 1))) / kTileSide;
  const int r0 = int(std::max(t, 0.0)) / kTileSide, r1 = int(std::min(b, double(height_ - 1))) / kTileSide;
  for (int row = r0; row <= r1; ++row)
    std::fill(marks_.begin() + row * columns_ + c0, marks_.begin() + row * columns_ + c1 + 1, uint8_t(1));
  any_ = true;
}

void InkTiles::MarkAll() {
  std::fill(marks_.begin(), marks_.end(), uint8_t(1));
  any_ = !marks_.empty();
}

Region InkTiles::Take() {
  RegionBuilder builder;
  if (!any_) return builder.Finish();
  std::vector<std::pair<int, int>> spans;
  for (int row = 0; row < rows_; ++row) {
    const uint8_t* marks = &marks_[size_t(row) * columns_];
    spans.clear();
    for (int c = 0; c < columns_;) {
      if (!marks[c]) {
        ++c;
        continue;
      }
      const int start = c;
      while (c < columns_ && marks[c]) ++c;
      spans.emplace_back(start * kTileSide, std::min(c * kTileSide, width_));
    }
    if (!spans.empty()) builder.AddSpans(row * kTileSide, std::min((row + 1) * kTileSide, height_), spans);
  }
  std::fill(marks_.begin(), marks_.end(), uint8_t(0));
  any_ = false;
  return builder.Finish();
}

namespace {

// Hands every call on to the bitmap's own device after marking the box its ink can reach, cut to
// the clip.
class InkMarkingRenderer final : public Renderer {
 public:
  InkMarkingRenderer(std::unique_ptr<Renderer> inner, std::shared_ptr<InkTiles> tiles)
      : inner_(std::move(inner)), tiles_(std::move(tiles)) {}

  void FillPolygons(const PointD* points, const int* counts, int polygons, int fillMode, const BrushInfo& brush,
                    const PaintAttrs& attrs) override {
    size_t total = 0;
    for (int i = 0; i < polygons; ++i) total += size_t(std::max(counts[i], 0));
    MarkPoints(points, total, 1, attrs);
    inner_->FillPolygons(points, counts, polygons, fillMode, brush, attrs);
  }
  void FillRegion(const Region& region, const BrushInfo& brush, const PaintAttrs& attrs) override {
    const IRect& box = region.Box();
    if (!box.Empty()) MarkBox(box.l, box.t, box.r - 1, box.b - 1, attrs);
    inner_->FillRegion(region, brush, attrs);
  }
  void StrokePolyline(const PointD* points, int count, bool closed, const PenInfo& pen,
                      const PaintAttrs& attrs) override {
    const double reach = InkReach(pen);
    // Segment by segment, so that the long thin strokes of an outline mark only the tiles they cross.
    for (int i = 0; i < count; ++i) {
      const PointD& a = points[i];
      const PointD& b = points[i + 1 < count ? i + 1 : (closed ? 0 : i)];
      MarkBox(std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach, std::max(a.x, b.x) + reach,
              std::max(a.y, b.y) + reach, attrs);
    }
    inner_->StrokePolyline(points, count, closed, pen, attrs);
  }
  void DrawCurve(const CurveShape& shape, const PenInfo& pen, const BrushInfo& brush,
                 const PaintAttrs& attrs) override {
    const double reach = (pen.null ? 0 : InkReach(pen)) + 1;
    MarkBox(std::min(shape.l, shape.r) - reach, std::min(shape.t, shape.b) - reach, std::max(shape.l, shape.r) + reach,
            std::max(shape.t, shape.b) + reach, attrs);
    inner_->DrawCurve(shape, pen, brush, attrs);
  }
  void Blit(const BlitRequest& request) override {
    if (request.dw > 0 && request.dh > 0)
      MarkBox(request.dx, request.dy, double(request.dx) + request.dw - 1, double(request.dy) + request.dh - 1,
              request.attrs);
    inner_->Blit(request);
  }
  COLORREF SetPixel(int x, int y, COLORREF color, const PaintAttrs& attrs) override {
    MarkBox(x, y, x, y, attrs);
    return inner_->SetPixel(x, y, color, attrs);
  }
  COLORREF GetPixel(int x, int y) override { return inner_->GetPixel(x, y); }
  const Surface* PixelSurface() const override { return inner_->PixelSurface(); }
  bool DrawGlyphRun(const GlyphRun& run) override {
    const bool drawn = inner_->DrawGlyphRun(run);
    if (drawn) tiles_->MarkAll();  // the glyphs' own extent is the device's to know
    return drawn;
  }
  bool FillSmoothed(const PointD* points, const int* counts, int polygons, COLORREF color,
                    const PaintAttrs& attrs) override {
    const bool drawn = inner_->FillSmoothed(points, counts, polygons, color, attrs);
    if (drawn) {
      size_t total = 0;
      for (int i = 0; i < polygons; ++i) total += size_t(std::max(counts[i], 0));
      MarkPoints(points, total, 1, attrs);
    }
    return drawn;
  }

 private:
  void MarkPoints(const PointD* points, size_t count, double margin, const PaintAttrs& attrs) {
    if (count == 0) return;
    double l = points[0].x, r = l, t = points[0].y, b = t;
    for (size_t i = 1; i < count; ++i) {
      l = std::min(l, points[i].x), r = std::max(r, points[i].x);
      t = std::min(t, points[i].y), b = std::max(b, points[i].y);
    }
    MarkBox(l - margin, t - margin, r + margin, b + margin, attrs);
  }
  void MarkBox(double l, double t, double r, double b, const PaintAttrs& attrs) {
    if (attrs.clip) {
      const IRect& clip = attrs.clip->Box();
      if (clip.Empty()) return;
      l = std::max(l, double(clip.l)), t = std::max(t, double(clip.t));
      r = std::min(r, double(clip.r - 1)), b = std::min(b, double(clip.b - 1));
      if (l > r || t > b) return;
    }
    tiles_->Mark(l, t, r, b);
  }

  std::unique_ptr<Renderer> inner_;
  std::shared_ptr<InkTiles> tiles_;
};

}  // namespace

std::unique_ptr<Renderer> MakeBitmapDevice(const BitmapObj* bitmap) {
  std::unique_ptr<Renderer> device = MakeRasterRenderer(bitmap);
  if (!bitmap->ink || !device) return device;
  return std::make_unique<InkMarkingRenderer>(std::move(device), bitmap->ink);
}

bool TrackBitmapInk(HBITMAP handle) {
  BitmapObj* bitmap = FindAs<BitmapObj>(handle, OBJ_BITMAP);
  if (!bitmap) return false;
  if (bitmap->ink) return true;
  bitmap->ink = std::make_shared<InkTiles>(bitmap->width, bitmap->height);
  // A DC that holds the bitmap already draws through the marking device from now on.
  if (bitmap->owner) bitmap->owner->AttachBitmap(bitmap);
  return true;
}

bool TakeBitmapInk(HBITMAP handle, HRGN* region) {
  BitmapObj* bitmap = FindAs<BitmapObj>(handle, OBJ_BITMAP);
  if (!bitmap || !bitmap->ink) return false;
  Region taken = bitmap->ink->Take();
  if (!region) return true;
  auto object = std::make_unique<RegionObj>();
  object->region = std::move(taken);
  *region = AddAs<HRGN>(std::move(object));
  return *region != nullptr;
}

}  // namespace lumen::gdi
