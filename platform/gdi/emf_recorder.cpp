// The enhanced-metafile DC. It is a DC like any other, so that every call keeps its state (current
// position, transforms, clipping, selected objects) and can be asked about it; its device keeps no
// pixels but the bounds of what is drawn. Each drawing call is written as its EMF record, preceded
// by the records of whatever state it depends on that changed since the last one.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <unordered_map>

#include "gdi/dc_hooks.h"
#include "gdi/emf_format.h"
#include "gdi/metrics.h"
#include "gdi/raster.h"
#include "gdi/text.h"
#include "kernel/code_pages.h"
#include "kernel/unicode.h"

namespace lumen::gdi {
namespace {

// The device of a metafile DC: it collects the inclusive pixel box of everything drawn.
class BoundsRenderer final : public Renderer {
 public:
  bool any = false;
  IRect box;  // half-open

  void FillPolygons(const PointD* points, const int* counts, int polygons, int, const BrushInfo& brush,
                    const PaintAttrs& attrs) override {
    if (brush.kind == BrushInfo::kNull) return;
    size_t total = 0;
    for (int i = 0; i < polygons; ++i) total += size_t(std::max(0, counts[i]));
    AddPoints(points, total, 0, attrs);
  }
  void FillRegion(const Region& region, const BrushInfo&, const PaintAttrs& attrs) override {
    if (!region.Empty()) Add(region.Box(), attrs);
  }
  void StrokePolyline(const PointD* points, int count, bool, const PenInfo& pen, const PaintAttrs& attrs) override {
    if (pen.null || count <= 0) return;
    AddPoints(points, size_t(count), HalfWidth(pen), attrs);
  }
  void DrawCurve(const CurveShape& c, const PenInfo& pen, const BrushInfo& brush, const PaintAttrs& attrs) override {
    if (pen.null && (brush.kind == BrushInfo::kNull || c.type == CurveShape::kArc)) return;
    int half = pen.null ? 0 : HalfWidth(pen);
    Add({c.l - half, c.t - half, c.r + 1 + half, c.b + 1 + half}, attrs);
  }
  void Blit(const BlitRequest& q) override { Add({q.dx, q.dy, q.dx + q.dw, q.dy + q.dh}, q.attrs); }
  COLORREF SetPixel(int x, int y, COLORREF color, const PaintAttrs& attrs) override {
    if (!attrs.clip->Contains(x, y)) return CLR_INVALID;
    Add({x, y, x + 1, y + 1}, attrs);
    return color;
  }
  COLORREF GetPixel(int, int) override { return CLR_INVALID; }

 private:
  static int HalfWidth(const PenInfo& pen) {
    if (pen.cosmetic) return 0;
    int half = int(std::ceil(pen.width / 2));
    return pen.join == PS_JOIN_MITER ? half * 2 : half;
  }
  void AddPoints(const PointD* p, size_t n, int half, const PaintAttrs& attrs) {
    if (n == 0) return;
    double l = p[0].x, r = p[0].x, t = p[0].y, b = p[0].y;
    for (size_t i = 1; i < n; ++i) l = std::min(l, p[i].x), r = std::max(r, p[i].x), t = std::min(t, p[i].y), b = std::max(b, p[i].y);
    Add({RoundCoord(std::floor(l)) - half, RoundCoord(std::floor(t)) - half, RoundCoord(std::ceil(r)) + 1 + half,
         RoundCoord(std::ceil(b)) + 1 + half},
        attrs);
  }
  void Add(IRect r, const PaintAttrs& attrs) {
    if (attrs.clip) r = r.Intersect(attrs.clip->Box());
    if (r.Empty()) return;
    if (!any) {
      box = r;
      any = true;
    } else {
      box = {std::min(box.l, r.l), std::min(box.t, r.t), std::max(box.r, r.r), std::max(box.b, r.b)};
    }
  }
};

bool Fits16(const POINT* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i].x < -32768 || p[i].x > 32767 || p[i].y < -32768 || p[i].y > 32767) return false;
  return true;
}

RECT BoxOfPoints(const POINT* p, size_t n) {
  if (n == 0) return {0, 0, -1, -1};
  RECT r{p[0].x, p[0].y, p[0].x, p[0].y};
  for (size_t i = 1; i < n; ++i) {
    r.left = std::min(r.left, p[i].x);
    r.top = std::min(r.top, p[i].y);
    r.right = std::max(r.right, p[i].x);
    r.bottom = std::max(r.bottom, p[i].y);
  }
  return r;
}

int StockIndexOf(HGDIOBJ handle) {
  for (int i = 0; i < 20; ++i)
    if (i != 9 && GetStockObject(i) == handle) return i;
  return -1;
}

bool SameXform(const XFORM& a, const XFORM& b) { return std::memcmp(&a, &b, sizeof(XFORM)) == 0; }

// A DIB the recorder writes: BITMAPINFOHEADER (and masks or colours) and the bits.
struct Dib {
  std::vector<uint8_t> info;
  std::vector<uint8_t> bits;
};

void WriteInfoHeader(ByteWriter& w, int width, int height, int bpp, DWORD compression, DWORD imageSize, DWORD colors) {
  w.U32(40);
  w.I32(width);
  w.I32(height);
  w.U16(1);
  w.U16(uint16_t(bpp));
  w.U32(compression);
  w.U32(imageSize);
  w.I32(0);
  w.I32(0);
  w.U32(colors);
  w.U32(0);
}

// A bottom-up 24- or 32-bit DIB of `w` x `h` pixels given by `pixel(x, y)` (rows from the top).
template <class F>
Dib MakeRgbDib(int w, int h, int bpp, F&& pixel) {
  Dib dib;
  size_t stride = (size_t(w) * bpp / 8 + 3) / 4 * 4;
  ByteWriter info;
  WriteInfoHeader(info, w, h, bpp, BI_RGB, DWORD(stride * h), 0);
  dib.info = std::move(info.bytes());
  dib.bits.assign(stride * h, 0);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = dib.bits.data() + stride * size_t(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      uint32_t v = pixel(x, y);  // 0xAARRGGBB
      uint8_t* p = row + size_t(x) * (bpp / 8);
      p[0] = uint8_t(v);
      p[1] = uint8_t(v >> 8);
      p[2] = uint8_t(v >> 16);
      if (bpp == 32) p[3] = uint8_t(v >> 24);
    }
  }
  return dib;
}

// A caller's DIB as the record keeps it: an info header with the colours resolved to RGB.
bool EncodeDib(const BITMAPINFO* info, const void* bits, UINT usage, const DC* dc, int firstRow, int rows, Dib* out) {
  DibFormat f;
  if (!info || !bits || !ParseDibHeader(info, SIZE_MAX, usage, dc, true, &f)) return false;
  bool rle = f.compression == BI_RLE8 || f.compression == BI_RLE4;
  size_t bytes;
  if (rle) {
    if (f.imageSize == 0) return false;
    bytes = f.imageSize;
    rows = f.height;
  } else {
    rows = std::clamp(rows, 0, f.height - std::clamp(firstRow, 0, f.height));
    bytes = f.stride * size_t(rows);
  }
  if (bytes > kMaxBitmapBytes) return false;
  ByteWriter w;
  int height = rle ? f.height : rows;
  WriteInfoHeader(w, f.width, f.topDown ? -height : height, f.format.bpp, f.compression, DWORD(bytes),
                  DWORD(f.format.bpp <= 8 ? f.format.colors.size() : 0));
  if (f.compression == BI_BITFIELDS)
    for (uint32_t m : f.format.masks) w.U32(m);
  if (f.format.bpp <= 8)
    for (const RGBQUAD& q : f.format.colors) {
      w.U8(q.rgbBlue);
      w.U8(q.rgbGreen);
      w.U8(q.rgbRed);
      w.U8(0);
    }
  out->info = std::move(w.bytes());
  const auto* p = static_cast<const uint8_t*>(bits);
  out->bits.assign(p, p + bytes);
  return true;
}

class Recorder;
std::mutex g_recordersMutex;
std::set<Recorder*>& Recorders() {
  static auto* set = new std::set<Recorder*>;
  return *set;
}

// What the metafile says about the DC so far.
struct Said {
  bool known = false;
  HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, palette = nullptr;
  COLORREF bkColor = 0, textColor = 0;
  int bkMode = 0, rop2 = 0, polyFillMode = 0, stretchMode = 0, arcDirection = 0;
  UINT textAlign = 0;
  FLOAT miterLimit = 0;
  POINT brushOrg{};
  int mapMode = 0;
  POINT windowOrg{}, viewportOrg{};
  SIZE windowExt{}, viewportExt{};
  XFORM world{};
  bool hasClip = false;
  Region clip;
};

class Recorder final : public MetaRecorder {
 public:
  Recorder(DC* dc, BoundsRenderer* bounds) : dc_(dc), bounds_(bounds) {
    slots_.resize(1);
    std::lock_guard lock(g_recordersMutex);
    Recorders().insert(this);
  }
  ~Recorder() override {
    std::lock_guard lock(g_recordersMutex);
    Recorders().erase(this);
  }

  SIZE device{};
  SIZE micrometers{};
  bool hasFrame = false;
  RECT frame{};
  std::u16string description;
  std::string file;
  bool toFile = false;

  void Forget(HGDIOBJ object) {
    auto it = index_.find(object);
    if (it == index_.end()) return;
    uint32_t ih = it->second;
    index_.erase(it);
    slots_[ih].handle = nullptr;
    Simple(EMR_DELETEOBJECT, {ih});
  }

  std::vector<uint8_t> Finish();

  // --- Figures ---
  void LineTo(int x, int y) override {
    Sync();
    SyncPosition();
    Simple(EMR_LINETO, {uint32_t(x), uint32_t(y)});
    SetPosition({x, y});
  }
  void Polyline(const POINT* p, int n) override {
    if (!p || n < 2) return;
    Sync();
    Poly(EMR_POLYLINE, EMR_POLYLINE16, p, size_t(n));
  }
  void PolylineTo(const POINT* p, DWORD n) override {
    if (!p || n < 1 || n > 0x7FFFFFF) return;
    Sync();
    SyncPosition();
    Poly(EMR_POLYLINETO, EMR_POLYLINETO16, p, n);
    SetPosition(p[n - 1]);
  }
  void PolyBezier(const POINT* p, DWORD n) override {
    if (!p || n < 4 || (n - 1) % 3 || n > 0x7FFFFFF) return;
    Sync();
    Poly(EMR_POLYBEZIER, EMR_POLYBEZIER16, p, n);
  }
  void PolyBezierTo(const POINT* p, DWORD n) override {
    if (!p || n < 3 || n % 3 || n > 0x7FFFFFF) return;
    Sync();
    SyncPosition();
    Poly(EMR_POLYBEZIERTO, EMR_POLYBEZIERTO16, p, n);
    SetPosition(p[n - 1]);
  }
  void PolyPolygon(const POINT* p, const INT* counts, int polygons) override {
    if (!p || !counts || polygons <= 0) return;
    std::vector<uint32_t> c;
    for (int i = 0; i < polygons; ++i) {
      if (counts[i] < 2) return;
      c.push_back(uint32_t(counts[i]));
    }
    Sync();
    if (polygons == 1) {
      Poly(EMR_POLYGON, EMR_POLYGON16, p, c[0]);
    } else {
      PolyPoly(EMR_POLYPOLYGON, EMR_POLYPOLYGON16, p, c);
    }
  }
  void PolyPolyline(const POINT* p, const DWORD* counts, DWORD polylines) override {
    if (!p || !counts || polylines == 0 || polylines > 0x7FFFFFF) return;
    std::vector<uint32_t> c(counts, counts + polylines);
    for (uint32_t v : c)
      if (v < 2 || v > 0x7FFFFFF) return;
    Sync();
    PolyPoly(EMR_POLYPOLYLINE, EMR_POLYPOLYLINE16, p, c);
  }
  void PolyDraw(const POINT* p, const BYTE* types, int n) override {
    if (!p || !types || n <= 0 || n > 0x7FFFFFF) return;
    Sync();
    SyncPosition();
    bool small = Fits16(p, size_t(n));
    size_t at = Begin(small ? EMR_POLYDRAW16 : EMR_POLYDRAW);
    out_.Rect(BoxOfPoints(p, size_t(n)));
    out_.U32(uint32_t(n));
    WritePoints(p, size_t(n), small);
    out_.Bytes(types, size_t(n));
    End(at);
    position_.positionKnown = false;
  }
  void Rectangle(int l, int t, int r, int b) override {
    Sync();
    Simple(EMR_RECTANGLE, {uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b)});
  }
  void RoundRect(int l, int t, int r, int b, int w, int h) override {
    Sync();
    Simple(EMR_ROUNDRECT, {uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b), uint32_t(w), uint32_t(h)});
  }
  void Ellipse(int l, int t, int r, int b) override {
    Sync();
    Simple(EMR_ELLIPSE, {uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b)});
  }
  void Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) override { ArcRecord(EMR_ARC, l, t, r, b, xs, ys, xe, ye); }
  void ArcTo(int l, int t, int r, int b, int xs, int ys, int xe, int ye) override {
    SyncPosition();
    ArcRecord(EMR_ARCTO, l, t, r, b, xs, ys, xe, ye);
    position_.positionKnown = false;  // the arc's end, which the DC works out
  }
  void Pie(int l, int t, int r, int b, int xs, int ys, int xe, int ye) override { ArcRecord(EMR_PIE, l, t, r, b, xs, ys, xe, ye); }
  void Chord(int l, int t, int r, int b, int xs, int ys, int xe, int ye) override {
    ArcRecord(EMR_CHORD, l, t, r, b, xs, ys, xe, ye);
  }

  // --- Areas ---
  void FillRect(const RECT* rect, HBRUSH brush) override {
    // As GDI records it: a pattern blit with the brush selected for the moment.
    GdiObject* obj = HandleTable::Find(brush);
    if (!rect || !obj || obj->type() != OBJ_BRUSH) return;
    Sync();
    Simple(EMR_SELECTOBJECT, {ObjectIndex(obj)});
    RECT r = *rect;
    PatternBlt(std::min(r.left, r.right), std::min(r.top, r.bottom), std::abs(r.right - r.left),
               std::abs(r.bottom - r.top), PATCOPY);
    Simple(EMR_SELECTOBJECT, {ObjectIndex(dc_->s.brush.get())});
  }
  void FrameRect(const RECT* rect, HBRUSH brush) override {
    if (!rect) return;
    Region r(IRect{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom), std::max(rect->left, rect->right),
                   std::max(rect->top, rect->bottom)});
    RegionRecord(EMR_FRAMERGN, r, brush, 1, 1);
  }
  void InvertRect(const RECT* rect) override {
    if (!rect) return;
    Region r(IRect{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom), std::max(rect->left, rect->right),
                   std::max(rect->top, rect->bottom)});
    RegionRecord(EMR_INVERTRGN, r, nullptr, 0, 0);
  }
  void FillRgn(HRGN region, HBRUSH brush) override {
    if (auto* r = FindAs<RegionObj>(region, OBJ_REGION)) RegionRecord(EMR_FILLRGN, r->region, brush, 0, 0);
  }
  void PaintRgn(HRGN region) override {
    if (auto* r = FindAs<RegionObj>(region, OBJ_REGION)) RegionRecord(EMR_PAINTRGN, r->region, nullptr, 0, 0);
  }
  void FrameRgn(HRGN region, HBRUSH brush, int w, int h) override {
    if (w <= 0 || h <= 0) return;
    if (auto* r = FindAs<RegionObj>(region, OBJ_REGION)) RegionRecord(EMR_FRAMERGN, r->region, brush, w, h);
  }
  void InvertRgn(HRGN region) override {
    if (auto* r = FindAs<RegionObj>(region, OBJ_REGION)) RegionRecord(EMR_INVERTRGN, r->region, nullptr, 0, 0);
  }
  void SetPixel(int x, int y, COLORREF color) override {
    Sync();
    Simple(EMR_SETPIXELV, {uint32_t(x), uint32_t(y), color});
  }

  // --- Bitmaps ---
  void StretchBlt(int x, int y, int w, int h, HDC source, int xs, int ys, int ws, int hs, DWORD rop) override;
  void AlphaBlend(int x, int y, int w, int h, HDC source, int xs, int ys, int ws, int hs, BLENDFUNCTION blend) override;
  void TransparentBlt(int x, int y, int w, int h, HDC source, int xs, int ys, int ws, int hs, UINT color) override;
  void StretchDIBits(int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits, const BITMAPINFO* info,
                     UINT usage, DWORD rop) override;
  void SetDIBitsToDevice(int x, int y, DWORD w, DWORD h, int xs, int ys, UINT startScan, UINT scanLines, const void* bits,
                         const BITMAPINFO* info, UINT usage) override;

  // --- Text ---
  void ExtTextOutW(int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) override;

  // --- Paths ---
  void PathRecord(DWORD type) override {
    Sync();
    Simple(type, {});
  }
  void PathUse(DWORD type, int mode) override {
    Sync();
    if (type == EMR_SELECTCLIPPATH) {
      Simple(type, {uint32_t(mode)});
    } else {
      Simple(type, {0, 0, uint32_t(-1), uint32_t(-1)});
    }
  }
  void ClipTakenFromPath() override {
    said_.hasClip = dc_->s.hasClip;
    said_.clip = dc_->s.clip;
  }
  void Comment(UINT size, const BYTE* data) override {
    size_t at = Begin(EMR_GDICOMMENT);
    out_.U32(size);
    out_.Bytes(data, size);
    End(at);
  }

 private:
  // --- Record framing ---
  size_t Begin(DWORD type) {
    size_t at = out_.size();
    out_.U32(type);
    out_.U32(0);
    return at;
  }
  void End(size_t at) {
    out_.Pad4();
    out_.PatchU32(at + 4, uint32_t(out_.size() - at));
    ++records_;
  }
  void Simple(DWORD type, std::initializer_list<uint32_t> values) {
    size_t at = Begin(type);
    for (uint32_t v : values) out_.U32(v);
    End(at);
  }
  void WritePoints(const POINT* p, size_t n, bool small) {
    for (size_t i = 0; i < n; ++i) {
      if (small) {
        out_.I16(int16_t(p[i].x));
        out_.I16(int16_t(p[i].y));
      } else {
        out_.Point(p[i]);
      }
    }
  }
  void Poly(DWORD type32, DWORD type16, const POINT* p, size_t n) {
    bool small = Fits16(p, n);
    size_t at = Begin(small ? type16 : type32);
    out_.Rect(BoxOfPoints(p, n));
    out_.U32(uint32_t(n));
    WritePoints(p, n, small);
    End(at);
  }
  void PolyPoly(DWORD type32, DWORD type16, const POINT* p, const std::vector<uint32_t>& counts) {
    size_t total = 0;
    for (uint32_t c : counts) total += c;
    if (total > 0x7FFFFFF) return;
    bool small = Fits16(p, total);
    size_t at = Begin(small ? type16 : type32);
    out_.Rect(BoxOfPoints(p, total));
    out_.U32(uint32_t(counts.size()));
    out_.U32(uint32_t(total));
    for (uint32_t c : counts) out_.U32(c);
    WritePoints(p, total, small);
    End(at);
  }
  void ArcRecord(DWORD type, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    Sync();
    Simple(type, {uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b), uint32_t(xs), uint32_t(ys), uint32_t(xe), uint32_t(ye)});
  }
  void RegionRecord(DWORD type, const Region& region, HBRUSH brush, int w, int h) {
    uint32_t ih = 0;
    if (type == EMR_FILLRGN || type == EMR_FRAMERGN) {
      GdiObject* obj = HandleTable::Find(brush);
      if (!obj || obj->type() != OBJ_BRUSH) return;
      Sync();
      ih = ObjectIndex(obj);
    } else {
      Sync();
    }
    size_t at = Begin(type);
    const IRect& box = region.Box();
    out_.Rect({box.l, box.t, box.r - 1, box.b - 1});
    out_.U32(uint32_t(RegionDataSize(region)));
    if (type == EMR_FILLRGN || type == EMR_FRAMERGN) out_.U32(ih);
    if (type == EMR_FRAMERGN) {
      out_.I32(w);
      out_.I32(h);
    }
    WriteRegionData(out_, region);
    End(at);
  }
  void PatternBlt(int x, int y, int w, int h, DWORD rop) {
    size_t at = Begin(EMR_BITBLT);
    out_.Rect({x, y, x + w - 1, y + h - 1});
    BlitFields(x, y, w, h, rop, 0);
    out_.Zeros(16);  // no bitmap
    End(at);
  }
  // The fields every blit record starts with after its bounds: the destination, the record's own
  // word (a raster operation, say), the source's origin, transform, background colour and colour use.
  void BlitFields(int x, int y, int w, int h, uint32_t word, COLORREF sourceBack) {
    out_.I32(x);
    out_.I32(y);
    out_.I32(w);
    out_.I32(h);
    out_.U32(word);
    out_.I32(0);
    out_.I32(0);
    WriteIdentity();
    out_.U32(sourceBack);
    out_.U32(DIB_RGB_COLORS);
  }
  void WriteIdentity() {
    out_.F32(1);
    out_.F32(0);
    out_.F32(0);
    out_.F32(1);
    out_.F32(0);
    out_.F32(0);
  }
  // The four DIB fields of a record whose fixed part is `fixed` bytes; the DIB follows it.
  void DibFields(const Dib& dib, size_t fixed) {
    out_.U32(dib.info.empty() ? 0 : uint32_t(fixed));
    out_.U32(uint32_t(dib.info.size()));
    out_.U32(dib.info.empty() ? 0 : uint32_t(fixed + dib.info.size()));
    out_.U32(uint32_t(dib.bits.size()));
  }
  void DibData(const Dib& dib) {
    out_.Bytes(dib.info.data(), dib.info.size());
    out_.Bytes(dib.bits.data(), dib.bits.size());
  }

  // --- Objects ---
  uint32_t AllocIndex() {
    for (uint32_t i = 1; i < slots_.size(); ++i)
      if (!slots_[i].handle) return i;
    slots_.push_back({});
    return uint32_t(slots_.size() - 1);
  }
  uint32_t ObjectIndex(GdiObject* obj);
  void WriteCreate(GdiObject* obj, uint32_t ih, COLORREF dcColor);
  void WritePen(const PenObj& pen, uint32_t ih, COLORREF dcColor);
  void WriteExtPen(const PenObj& pen, uint32_t ih);
  void WriteBrush(const BrushObj& brush, uint32_t ih, COLORREF dcColor);
  static Dib MonoPatternDib(const BrushPattern& p);
  void WriteFont(const LOGFONTW& f, uint32_t ih);
  void WritePalette(const std::vector<PALETTEENTRY>& entries, uint32_t ih);
  // The DC pen and brush take their colour from the DC: each colour is an object of its own.
  uint32_t DcObjectIndex(GdiObject* obj, bool pen);

  // --- State ---
  void Sync();
  void SyncTransform();
  void SyncClip();
  void SyncSelection(HGDIOBJ* said, GdiObject* obj, DWORD selectType);
  void SyncPosition() {
    const POINT& p = dc_->s.current;
    if (position_.positionKnown && position_.position.x == p.x && position_.position.y == p.y) return;
    Simple(EMR_MOVETOEX, {uint32_t(p.x), uint32_t(p.y)});
    SetPosition(p);
  }
  void SetPosition(POINT p) {
    position_.positionKnown = true;
    position_.position = p;
  }

  // A source DC's pixels in the source rectangle, as the destination would see them.
  bool SourceDib(HDC source, int xs, int ys, int ws, int hs, int bpp, Dib* out, int* w, int* h);
  // The alpha-blend and transparent-blit records: the same fields around one word of their own.
  void SourceBlendBlt(DWORD type, int bpp, uint32_t word, int x, int y, int w, int h, HDC source, int xs, int ys,
                      int ws, int hs);

  struct Slot {
    HGDIOBJ handle = nullptr;
  };

  DC* dc_;
  BoundsRenderer* bounds_;
  ByteWriter out_;
  uint32_t records_ = 0;
  std::vector<Slot> slots_;
  std::unordered_map<HGDIOBJ, uint32_t> index_;
  Said said_;
  // The current position as the metafile has it (lost after calls that move it in ways worked out
  // by the DC).
  struct {
    bool positionKnown = false;
    POINT position{};
  } position_;
  std::vector<uint32_t> pendingDelete_;
  uint32_t dcPenIndex_ = 0, dcBrushIndex_ = 0;
  COLORREF dcPenColor_ = 0, dcBrushColor_ = 0;
};


// --- Objects ---

uint32_t Recorder::DcObjectIndex(GdiObject* obj, bool pen) {
  uint32_t& index = pen ? dcPenIndex_ : dcBrushIndex_;
  COLORREF& color = pen ? dcPenColor_ : dcBrushColor_;
  COLORREF now = pen ? dc_->s.dcPenColor : dc_->s.dcBrushColor;
  if (index && color == now) return index;
  uint32_t old = index;
  index = AllocIndex();
  slots_[index].handle = obj->handle();
  color = now;
  WriteCreate(obj, index, now);
  if (old) {
    // Freed once the new one is in use; the player defers a delete of a selected object.
    slots_[old].handle = nullptr;
    pendingDelete_.push_back(old);
  }
  return index;
}

uint32_t Recorder::ObjectIndex(GdiObject* obj) {
  if (obj->type() == OBJ_PEN && static_cast<PenObj*>(obj)->dcPen) return DcObjectIndex(obj, true);
  if (obj->type() == OBJ_BRUSH && static_cast<BrushObj*>(obj)->dcBrush) return DcObjectIndex(obj, false);
  if (obj->stock()) {
    int stock = StockIndexOf(obj->handle());
    if (stock >= 0) return ENHMETA_STOCK_OBJECT | uint32_t(stock);
  }
  auto it = index_.find(obj->handle());
  if (it != index_.end()) return it->second;
  uint32_t ih = AllocIndex();
  slots_[ih].handle = obj->handle();
  index_[obj->handle()] = ih;
  WriteCreate(obj, ih, 0);
  return ih;
}

void Recorder::WriteCreate(GdiObject* obj, uint32_t ih, COLORREF dcColor) {
  switch (obj->type()) {
    case OBJ_PEN: return WritePen(*static_cast<PenObj*>(obj), ih, dcColor);
    case OBJ_EXTPEN: return WriteExtPen(*static_cast<PenObj*>(obj), ih);
    case OBJ_BRUSH: return WriteBrush(*static_cast<BrushObj*>(obj), ih, dcColor);
    case OBJ_FONT: return WriteFont(static_cast<FontObj*>(obj)->font, ih);
    case OBJ_PAL: return WritePalette(static_cast<PaletteObj*>(obj)->entries, ih);
    default: return;
  }
}

void Recorder::WritePen(const PenObj& pen, uint32_t ih, COLORREF dcColor) {
  COLORREF color = pen.dcPen ? dcColor : pen.color;
  DWORD style = pen.dcPen ? DWORD(PS_SOLID) : pen.style;
  Simple(EMR_CREATEPEN, {ih, style, pen.width, 0, color});
}

void Recorder::WriteExtPen(const PenObj& pen, uint32_t ih) {
  size_t at = Begin(EMR_EXTCREATEPEN);
  out_.U32(ih);
  out_.Zeros(16);  // no pattern bitmap
  out_.U32(pen.style);
  out_.U32(pen.width);
  out_.U32(pen.brushStyle);
  out_.U32(pen.color);
  out_.U32(uint32_t(pen.hatch));
  out_.U32(uint32_t(pen.userStyle.size()));
  for (DWORD v : pen.userStyle) out_.U32(v);
  End(at);
}

void Recorder::WriteBrush(const BrushObj& brush, uint32_t ih, COLORREF dcColor) {
  if (brush.dcBrush) {
    Simple(EMR_CREATEBRUSHINDIRECT, {ih, BS_SOLID, dcColor, 0});
    return;
  }
  switch (brush.style) {
    case BS_SOLID:
    case BS_NULL:
    case BS_HATCHED:
      Simple(EMR_CREATEBRUSHINDIRECT, {ih, brush.style, brush.color, uint32_t(brush.hatch)});
      return;
    default: break;
  }
  const BrushPattern& p = brush.pattern;
  if (p.width <= 0 || p.height <= 0) {
    Simple(EMR_CREATEBRUSHINDIRECT, {ih, BS_NULL, 0, 0});
    return;
  }
  DWORD type = p.mono ? EMR_CREATEMONOBRUSH : EMR_CREATEDIBPATTERNBRUSHPT;
  Dib dib = p.mono ? MonoPatternDib(p) : MakeRgbDib(p.width, p.height, 24, [&](int x, int y) {
    COLORREF c = p.pixels[size_t(y) * p.width + x];
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
  });
  size_t at = Begin(type);
  out_.U32(ih);
  out_.U32(DIB_RGB_COLORS);
  DibFields(dib, 32);
  DibData(dib);
  End(at);
}

// One bit per pixel: 0 takes the text colour and 1 the background colour when it paints.
Dib Recorder::MonoPatternDib(const BrushPattern& p) {
  Dib dib;
  size_t stride = (size_t(p.width) + 31) / 32 * 4;
  ByteWriter info;
  WriteInfoHeader(info, p.width, p.height, 1, BI_RGB, DWORD(stride * p.height), 2);
  info.U32(0x000000);
  info.U32(0xFFFFFF);
  dib.info = std::move(info.bytes());
  dib.bits.assign(stride * p.height, 0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.pixels[size_t(y) * p.width + x]) dib.bits[stride * size_t(p.height - 1 - y) + x / 8] |= uint8_t(0x80 >> (x % 8));
  return dib;
}

void Recorder::WriteFont(const LOGFONTW& f, uint32_t ih) {
  size_t at = Begin(EMR_EXTCREATEFONTINDIRECTW);
  out_.U32(ih);
  out_.I32(f.lfHeight);
  out_.I32(f.lfWidth);
  out_.I32(f.lfEscapement);
  out_.I32(f.lfOrientation);
  out_.I32(f.lfWeight);
  for (BYTE b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                 f.lfQuality, f.lfPitchAndFamily})
    out_.U8(b);
  for (int i = 0; i < LF_FACESIZE; ++i) out_.U16(uint16_t(f.lfFaceName[i]));
  // The rest of the extended description (full name, style, script, panose) is left empty.
  out_.Zeros(320 - 92);
  End(at);
}

void Recorder::WritePalette(const std::vector<PALETTEENTRY>& entries, uint32_t ih) {
  size_t n = std::min<size_t>(entries.size(), 0xFFFF);
  size_t at = Begin(EMR_CREATEPALETTE);
  out_.U32(ih);
  out_.U16(0x300);
  out_.U16(uint16_t(n));
  for (size_t i = 0; i < n; ++i) {
    out_.U8(entries[i].peRed);
    out_.U8(entries[i].peGreen);
    out_.U8(entries[i].peBlue);
    out_.U8(entries[i].peFlags);
  }
  End(at);
}

// --- State ---

void Recorder::SyncSelection(HGDIOBJ* said, GdiObject* obj, DWORD selectType) {
  if (!obj) return;
  bool dcObject = (obj->type() == OBJ_PEN && static_cast<PenObj*>(obj)->dcPen) ||
                  (obj->type() == OBJ_BRUSH && static_cast<BrushObj*>(obj)->dcBrush);
  if (said_.known && *said == obj->handle() && !dcObject) return;
  uint32_t before = dcObject ? (obj->type() == OBJ_PEN ? dcPenIndex_ : dcBrushIndex_) : 0;
  uint32_t ih = ObjectIndex(obj);
  if (said_.known && *said == obj->handle() && ih == before) return;
  Simple(selectType, {ih});
  *said = obj->handle();
}

void Recorder::SyncTransform() {
  const DcState& s = dc_->s;
  Said& m = said_;
  bool text = s.mapMode == MM_TEXT;
  int mode = text ? MM_TEXT : MM_ANISOTROPIC;
  bool force = !m.known || m.mapMode != mode;
  if (force) Simple(EMR_SETMAPMODE, {uint32_t(mode)});
  m.mapMode = mode;
  // The extents as the DC has them (isotropic ones already adjusted), so that no player needs to know
  // the reference device's resolution.
  if (!text) {
    if (force || m.windowExt.cx != s.windowExt.cx || m.windowExt.cy != s.windowExt.cy)
      Simple(EMR_SETWINDOWEXTEX, {uint32_t(s.windowExt.cx), uint32_t(s.windowExt.cy)});
    if (force || m.viewportExt.cx != s.viewportExt.cx || m.viewportExt.cy != s.viewportExt.cy)
      Simple(EMR_SETVIEWPORTEXTEX, {uint32_t(s.viewportExt.cx), uint32_t(s.viewportExt.cy)});
    m.windowExt = s.windowExt;
    m.viewportExt = s.viewportExt;
  }
  if (force || m.windowOrg.x != s.windowOrg.x || m.windowOrg.y != s.windowOrg.y)
    Simple(EMR_SETWINDOWORGEX, {uint32_t(s.windowOrg.x), uint32_t(s.windowOrg.y)});
  if (force || m.viewportOrg.x != s.viewportOrg.x || m.viewportOrg.y != s.viewportOrg.y)
    Simple(EMR_SETVIEWPORTORGEX, {uint32_t(s.viewportOrg.x), uint32_t(s.viewportOrg.y)});
  m.windowOrg = s.windowOrg;
  m.viewportOrg = s.viewportOrg;
  XFORM world = s.graphicsMode == GM_ADVANCED || dc_->playback > 0 ? s.world : XFORM{1, 0, 0, 1, 0, 0};
  if (!m.known || !SameXform(world, m.world)) {
    size_t at = Begin(EMR_SETWORLDTRANSFORM);
    out_.F32(world.eM11);
    out_.F32(world.eM12);
    out_.F32(world.eM21);
    out_.F32(world.eM22);
    out_.F32(world.eDx);
    out_.F32(world.eDy);
    End(at);
    m.world = world;
  }
}

void Recorder::SyncClip() {
  const DcState& s = dc_->s;
  if (said_.known && said_.hasClip == s.hasClip && (!s.hasClip || said_.clip == s.clip)) return;
  size_t at = Begin(EMR_EXTSELECTCLIPRGN);
  if (s.hasClip) {
    out_.U32(uint32_t(RegionDataSize(s.clip)));
    out_.U32(RGN_COPY);
    WriteRegionData(out_, s.clip);
  } else {
    out_.U32(0);  // no region with RGN_COPY: no clipping
    out_.U32(RGN_COPY);
  }
  End(at);
  said_.hasClip = s.hasClip;
  said_.clip = s.hasClip ? s.clip : Region();
}

void Recorder::Sync() {
  const DcState& s = dc_->s;
  Said& m = said_;
  SyncTransform();
  SyncClip();
  SyncSelection(&m.pen, s.pen.get(), EMR_SELECTOBJECT);
  SyncSelection(&m.brush, s.brush.get(), EMR_SELECTOBJECT);
  SyncSelection(&m.font, s.font.get(), EMR_SELECTOBJECT);
  if (GdiObject* pal = s.palette.get(); pal && (!m.known || m.palette != pal->handle())) {
    Simple(EMR_SELECTPALETTE, {ObjectIndex(pal)});
    m.palette = pal->handle();
  }
  auto value = [&](auto& said, auto now, DWORD type) {
    if (m.known && said == now) return;
    Simple(type, {uint32_t(now)});
    said = now;
  };
  value(m.bkColor, s.bkColor, EMR_SETBKCOLOR);
  value(m.textColor, s.textColor, EMR_SETTEXTCOLOR);
  value(m.bkMode, s.bkMode, EMR_SETBKMODE);
  value(m.rop2, s.rop2, EMR_SETROP2);
  value(m.polyFillMode, s.polyFillMode, EMR_SETPOLYFILLMODE);
  // A player leaves the stretch mode to its caller, who chooses how pictures shrink (halftoning): the
  // metafile names a mode only once its maker has chosen another one than the default.
  if (m.known ? m.stretchMode != s.stretchMode : s.stretchMode != BLACKONWHITE)
    Simple(EMR_SETSTRETCHBLTMODE, {uint32_t(s.stretchMode)});
  m.stretchMode = s.stretchMode;
  value(m.arcDirection, s.arcDirection, EMR_SETARCDIRECTION);
  value(m.textAlign, s.textAlign, EMR_SETTEXTALIGN);
  if (!m.known || m.miterLimit != s.miterLimit) {
    Simple(EMR_SETMITERLIMIT, {uint32_t(std::lround(std::clamp(s.miterLimit, 1.0f, 1e6f)))});
    m.miterLimit = s.miterLimit;
  }
  if (!m.known || m.brushOrg.x != s.brushOrg.x || m.brushOrg.y != s.brushOrg.y) {
    Simple(EMR_SETBRUSHORGEX, {uint32_t(s.brushOrg.x), uint32_t(s.brushOrg.y)});
    m.brushOrg = s.brushOrg;
  }
  m.known = true;
  for (uint32_t ih : pendingDelete_) Simple(EMR_DELETEOBJECT, {ih});
  pendingDelete_.clear();
}

// --- Bitmaps ---

bool Recorder::SourceDib(HDC source, int xs, int ys, int ws, int hs, int bpp, Dib* out, int* w, int* h) {
  DC* src = FindDC(source);
  const Surface* surface = src && src->renderer() ? src->renderer()->PixelSurface() : nullptr;
  if (!surface) return false;
  PointD a = src->MapD(xs, ys), b = src->MapD(double(xs) + ws, double(ys) + hs);
  int x0 = RoundCoord(a.x), x1 = RoundCoord(b.x), y0 = RoundCoord(a.y), y1 = RoundCoord(b.y);
  int sw = std::abs(x1 - x0), sh = std::abs(y1 - y0);
  if (sw == 0 || sh == 0 || uint64_t(sw) * uint64_t(sh) > (uint64_t(1) << 26)) return false;
  // Pixels are taken in the order the source rectangle runs, so the record's source runs forwards.
  int stepX = x1 < x0 ? -1 : 1, stepY = y1 < y0 ? -1 : 1;
  int firstX = x1 < x0 ? x0 - 1 : x0, firstY = y1 < y0 ? y0 - 1 : y0;
  ColorMapper map(surface->format);
  bool mono = surface->format->monoDdb;
  COLORREF zero = dc_->ResolveColor(dc_->s.textColor), one = dc_->ResolveColor(dc_->s.bkColor);
  bool raw32 = bpp == 32 && surface->bpp() == 32;
  *out = MakeRgbDib(sw, sh, bpp, [&](int x, int y) -> uint32_t {
    int px = firstX + stepX * x, py = firstY + stepY * y;
    if (px < 0 || py < 0 || px >= surface->width || py >= surface->height) return 0xFFFFFF;
    uint32_t v = surface->Get(px, py);
    if (raw32) return v;
    COLORREF c = mono ? (v ? one : zero) : map.ToRgb(v);
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
  });
  *w = sw;
  *h = sh;
  return true;
}

void Recorder::StretchBlt(int x, int y, int w, int h, HDC source, int xs, int ys, int ws, int hs, DWORD rop) {
  uint8_t code = uint8_t((rop >> 16) & 0xFF);
  if (!Rop3UsesSource(code)) {
    Sync();
    PatternBlt(x, y, w, h, rop);
    return;
  }
  Dib dib;
  int sw, sh;
  if (!SourceDib(source, xs, ys, ws, hs, 24, &dib, &sw, &sh)) return;
  Sync();
  DC* src = FindDC(source);
  bool plain = w == sw && h == sh;
  size_t fixed = plain ? 100 : 108;
  size_t at = Begin(plain ? EMR_BITBLT : EMR_STRETCHBLT);
  out_.Rect({std::min(x, x + w), std::min(y, y + h), std::max(x, x + w) - 1, std::max(y, y + h) - 1});
  BlitFields(x, y, w, h, rop, src->s.bkColor);
  DibFields(dib, fixed);
  if (!plain) {
    out_.I32(sw);
    out_.I32(sh);
  }
  DibData(dib);
  End(at);
}

void Recorder::AlphaBlend(int x, int y, int w, int h, HDC source, int xs, int ys, int ws, int hs, BLENDFUNCTION blend) {
  uint32_t word = uint32_t(blend.BlendOp) | uint32_t(blend.BlendFlags) << 8 | uint32_t(blend.SourceConstantAlpha) << 16 |
                  uint32_t(blend.AlphaFormat) << 24;
  SourceBlendBlt(EMR_ALPHABLEND, 32, word, x, y, w, h, source, xs, ys, ws, hs);
}

void Recorder::TransparentBlt(int x, int y, int w, int h, HDC source, int xs, int ys, int ws, int hs, UINT color) {
  SourceBlendBlt(EMR_TRANSPARENTBLT, 24, color & 0xFFFFFF, x, y, w, h, source, xs, ys, ws, hs);
}

void Recorder::SourceBlendBlt(DWORD type, int bpp, uint32_t word, int x, int y, int w, int h, HDC source, int xs,
                              int ys, int ws, int hs) {
  Dib dib;
  int sw, sh;
  if (!SourceDib(source, xs, ys, ws, hs, bpp, &dib, &sw, &sh)) return;
  Sync();
  size_t at = Begin(type);
  out_.Rect({x, y, x + w - 1, y + h - 1});
  BlitFields(x, y, w, h, word, 0);
  DibFields(dib, 108);
  out_.I32(sw);
  out_.I32(sh);
  DibData(dib);
  End(at);
}

void Recorder::StretchDIBits(int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                             const BITMAPINFO* info, UINT usage, DWORD rop) {
  Dib dib;
  if (!EncodeDib(info, bits, usage, dc_, 0, INT32_MAX, &dib)) return;
  Sync();
  size_t at = Begin(EMR_STRETCHDIBITS);
  out_.Rect({std::min(x, x + w), std::min(y, y + h), std::max(x, x + w) - 1, std::max(y, y + h) - 1});
  out_.I32(x);
  out_.I32(y);
  out_.I32(xs);
  out_.I32(ys);
  out_.I32(ws);
  out_.I32(hs);
  DibFields(dib, 80);
  out_.U32(DIB_RGB_COLORS);
  out_.U32(rop);
  out_.I32(w);
  out_.I32(h);
  DibData(dib);
  End(at);
}

void Recorder::SetDIBitsToDevice(int x, int y, DWORD w, DWORD h, int xs, int ys, UINT startScan, UINT scanLines,
                                 const void* bits, const BITMAPINFO* info, UINT usage) {
  if (w > DWORD(kMaxBitmapSide) || h > DWORD(kMaxBitmapSide) || scanLines == 0) return;
  Dib dib;
  if (!EncodeDib(info, bits, usage, dc_, int(std::min<UINT>(startScan, INT32_MAX)), int(std::min<UINT>(scanLines, INT32_MAX)),
                 &dib))
    return;
  Sync();
  size_t at = Begin(EMR_SETDIBITSTODEVICE);
  out_.Rect({x, y, x + int(w) - 1, y + int(h) - 1});
  out_.I32(x);
  out_.I32(y);
  out_.I32(xs);
  out_.I32(ys);
  out_.I32(int32_t(w));
  out_.I32(int32_t(h));
  DibFields(dib, 76);
  out_.U32(DIB_RGB_COLORS);
  out_.U32(startScan);
  out_.U32(scanLines);
  DibData(dib);
  End(at);
}

// --- Text ---

void Recorder::ExtTextOutW(int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
  if (count > 0 && !text) return;
  if (count > 0x1000000) return;
  Sync();
  if (dc_->s.textAlign & TA_UPDATECP) SyncPosition();
  // Every character gets its advance, as players place text by them.
  size_t per = (options & ETO_PDY) ? 2 : 1;
  std::vector<INT> advances;
  if (dx) {
    advances.assign(dx, dx + per * count);
  } else if (count > 0 && !(options & ETO_GLYPH_INDEX)) {
    HDC h = static_cast<HDC>(dc_->handle());
    int extra = dc_->s.charExtra;
    // The justification's extra space goes to the spaces, the remainder to the first of them.
    int breaks = dc_->s.breakCount, share = breaks > 0 ? dc_->s.breakExtra / breaks : 0;
    int rest = breaks > 0 ? dc_->s.breakExtra % breaks : 0;
    for (UINT i = 0; i < count; ++i) {
      INT width = 0;
      if (!GetCharWidth32W(h, text[i], text[i], &width)) {
        advances.clear();
        break;
      }
      if (text[i] == u' ' && breaks > 0) width += share + (rest-- > 0 ? 1 : 0);
      advances.push_back(width + extra);
      if (per == 2) advances.push_back(0);
    }
  }
  const DC* dc = dc_;
  size_t at = Begin(EMR_EXTTEXTOUTW);
  out_.Rect({0, 0, -1, -1});
  out_.U32(uint32_t(dc->s.graphicsMode));
  // 0.01 mm per logical unit on each axis, for players in the compatible mode.
  double umX = micrometers.cx > 0 && device.cx > 0 ? double(micrometers.cx) / device.cx : 25400.0 / 96;
  double umY = micrometers.cy > 0 && device.cy > 0 ? double(micrometers.cy) / device.cy : 25400.0 / 96;
  out_.F32(float(umX / 10 * std::fabs(dc->ToDevice().m11)));
  out_.F32(float(umY / 10 * std::fabs(dc->ToDevice().m22)));
  out_.Point({x, y});
  out_.U32(count);
  size_t offString = 76;
  size_t stringBytes = (size_t(count) * 2 + 3) / 4 * 4;
  out_.U32(uint32_t(offString));
  out_.U32(options);
  out_.Rect(rect ? *rect : RECT{0, 0, -1, -1});
  out_.U32(advances.empty() ? 0 : uint32_t(offString + stringBytes));
  for (UINT i = 0; i < count; ++i) out_.U16(uint16_t(text[i]));
  out_.Pad4();
  for (INT v : advances) out_.I32(v);
  End(at);
  if (dc->s.textAlign & TA_UPDATECP) position_.positionKnown = false;
}

// --- The finished metafile ---

std::vector<uint8_t> Recorder::Finish() {
  // The end record: no palette.
  Simple(EMR_EOF, {0, 16, 20});
  RECT bounds = bounds_->any ? RECT{bounds_->box.l, bounds_->box.t, bounds_->box.r - 1, bounds_->box.b - 1}
                             : RECT{0, 0, -1, -1};
  RECT frameRect = frame;
  if (!hasFrame) {
    // From the bounds: 0.01 mm is 10 micrometres.
    double kx = micrometers.cx > 0 && device.cx > 0 ? double(micrometers.cx) / device.cx / 10 : 2540.0 / 96;
    double ky = micrometers.cy > 0 && device.cy > 0 ? double(micrometers.cy) / device.cy / 10 : 2540.0 / 96;
    if (bounds_->any) {
      frameRect = {LONG(std::lround(bounds.left * kx)), LONG(std::lround(bounds.top * ky)),
                   LONG(std::lround(bounds.right * kx)), LONG(std::lround(bounds.bottom * ky))};
    } else {
      frameRect = {0, 0, 0, 0};
    }
  }
  size_t descBytes = description.size() * 2;
  size_t headerSize = 108 + (descBytes + 3) / 4 * 4;
  ByteWriter h;
  h.U32(EMR_HEADER);
  h.U32(uint32_t(headerSize));
  h.Rect(bounds);
  h.Rect(frameRect);
  h.U32(ENHMETA_SIGNATURE);
  h.U32(0x10000);
  h.U32(uint32_t(headerSize + out_.size()));
  h.U32(records_ + 1);
  h.U16(uint16_t(std::min<size_t>(slots_.size(), 0xFFFF)));
  h.U16(0);
  h.U32(uint32_t(description.size()));
  h.U32(description.empty() ? 0 : 108);
  h.U32(0);  // palette entries
  h.I32(device.cx);
  h.I32(device.cy);
  h.I32(int32_t(std::lround(micrometers.cx / 1000.0)));
  h.I32(int32_t(std::lround(micrometers.cy / 1000.0)));
  h.U32(0);
  h.U32(0);
  h.U32(0);
  h.I32(micrometers.cx);
  h.I32(micrometers.cy);
  for (char16_t c : description) h.U16(uint16_t(c));
  h.Pad4();
  std::vector<uint8_t> bits = std::move(h.bytes());
  bits.insert(bits.end(), out_.bytes().begin(), out_.bytes().end());
  return bits;
}

Recorder* RecorderOf(HDC handle) {
  DC* dc = FindDC(handle);
  if (!dc || dc->kind != DcKind::kMetafile || !dc->hooks) return nullptr;
  return static_cast<Recorder*>(dc->hooks->recorder.get());
}

HDC NewMetafileDC(HDC reference, const std::string* file, const RECT* frame, std::u16string description) {
  DC* ref = nullptr;
  if (reference) {
    ref = FindDC(reference);
    if (!ref) return nullptr;
  }
  auto dc = std::make_unique<DC>(DcKind::kMetafile);
  // The reference device: a printer or the screen (memory and metafile DCs stand for the screen).
  bool screenLike = !ref || ref->kind == DcKind::kMemory || ref->kind == DcKind::kWindow ||
                    ref->kind == DcKind::kMetafile || ref->deviceWidth <= 0;
  if (screenLike) {
    SIZE size = ScreenSize();
    dc->technology = DT_RASDISPLAY;
    dc->dpiX = dc->dpiY = ScreenDpi();
    dc->deviceWidth = size.cx;
    dc->deviceHeight = size.cy;
    dc->bitsPixel = 32;
  } else {
    CopyDeviceDescription(ref, dc.get());
    dc->deviceWidth = ref->deviceWidth;
    dc->deviceHeight = ref->deviceHeight;
    dc->bitsPixel = ref->bitsPixel;
  }
  auto bounds = std::make_unique<BoundsRenderer>();
  auto recorder = std::make_unique<Recorder>(dc.get(), bounds.get());
  recorder->device = {dc->deviceWidth, dc->deviceHeight};
  recorder->micrometers = {LONG(std::lround(dc->deviceWidth * 25400.0 / std::max(1, dc->dpiX))),
                           LONG(std::lround(dc->deviceHeight * 25400.0 / std::max(1, dc->dpiY)))};
  if (frame) {
    recorder->hasFrame = true;
    recorder->frame = *frame;
  }
  recorder->description = std::move(description);
  recorder->file = file ? *file : std::string();
  recorder->toFile = file != nullptr;
  dc->SetRenderer(std::move(bounds));
  dc->hooks = std::make_shared<DcHooks>();
  dc->hooks->recorder = std::move(recorder);
  dc->TransformChanged();
  return AddAs<HDC>(std::move(dc));
}

// A description as "application\0picture\0\0": up to the double null, which is kept.
template <class Char>
std::basic_string<Char> DescriptionText(const Char* text) {
  std::basic_string<Char> out;
  if (!text) return out;
  constexpr size_t kLimit = 1 << 16;
  for (size_t i = 0; i < kLimit; ++i) {
    out.push_back(text[i]);
    if (text[i] == 0 && (i == 0 || text[i - 1] == 0)) return out;
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

}  // namespace
}  // namespace lumen::gdi

namespace lumen::gdi {

void MetaRecorder::ObjectDeleted(HGDIOBJ object) {
  std::lock_guard lock(g_recordersMutex);
  for (Recorder* r : Recorders()) r->Forget(object);
}

}  // namespace lumen::gdi

using namespace lumen::gdi;

HDC CreateEnhMetaFileW(HDC reference, LPCWSTR file, const RECT* frame, LPCWSTR description) {
  std::string path;
  if (file) path = lumen::Utf16ToUtf8(std::u16string_view(file, lumen::Utf16Length(file)));
  return NewMetafileDC(reference, file ? &path : nullptr, frame, DescriptionText(description));
}

HDC CreateEnhMetaFileA(HDC reference, LPCSTR file, const RECT* frame, LPCSTR description) {
  std::string path = file ? file : "";
  std::string text = DescriptionText(description);
  return NewMetafileDC(reference, file ? &path : nullptr, frame, lumen::MultiByteToUtf16(CP_ACP, text));
}

HENHMETAFILE CloseEnhMetaFile(HDC handle) {
  Recorder* recorder = RecorderOf(handle);
  if (!recorder) return nullptr;
  std::vector<uint8_t> bits = recorder->Finish();
  std::string file = recorder->file;
  bool toFile = recorder->toFile;
  DeleteDC(handle);
  if (bits.size() > kMaxMetafileBytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (toFile && !WriteWholeFile(file, bits)) {
    SetLastError(ERROR_CANNOT_MAKE);
    return nullptr;
  }
  return NewEnhMetaFile(std::move(bits));
}

BOOL GdiComment(HDC handle, UINT size, const BYTE* data) {
  if (size > 0 && !data) return FALSE;
  if (size > kMaxMetafileBytes) return FALSE;
  DC* dc = FindDC(handle);
  if (!dc) return FALSE;
  if (Recorder* r = RecorderOf(handle)) r->Comment(size, data);
  return TRUE;
}
