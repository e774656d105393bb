// Blits of the raster renderer: raster operations of pattern, source and destination, stretching
// with the stretch modes, alpha blending and colour keys.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "gdi/raster.h"
#include "gdi/raster_renderer.h"

namespace lumen::gdi {

namespace {

struct SourceReader {
  const Surface* s;
  ColorMapper srcMap;
  const ColorMapper* dstMap;
  SourceMap map;
  std::vector<uint32_t> lut;  // palettised sources: value -> destination value
  std::vector<COLORREF> rgb;  // palettised sources: value -> its colour
  uint32_t zero = 0, one = 0;
  bool bgrBytes = false;      // 24 or 32 bits with blue, green and red in the first three bytes

  SourceReader(const Surface* src, const ColorMapper* dst, const SourceMap& m)
      : s(src), srcMap(src->format), dstMap(dst), map(m) {
    if (map.kind == SourceMap::kMonoToColor) {
      zero = dst->FromRgb(map.zeroColor);
      one = dst->FromRgb(map.oneColor);
    } else if (map.kind == SourceMap::kViaRgb && src->bpp() <= 8) {
      for (uint32_t v = 0; v < (1u << src->bpp()); ++v) lut.push_back(dst->FromRgb(srcMap.ToRgb(v)));
    }
    if (src->bpp() <= 8) {
      for (uint32_t v = 0; v < (1u << src->bpp()); ++v) rgb.push_back(Rgb(v));
    }
    const uint32_t* masks = src->format->masks;
    bgrBytes = src->bpp() == 24 || (src->bpp() == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF);
  }
  uint32_t Raw(int x, int y) const { return s->Get(x, y); }
  uint32_t Convert(uint32_t v) const {
    switch (map.kind) {
      case SourceMap::kSame: return v;
      case SourceMap::kMonoToColor: return (v & 1) ? one : zero;
      case SourceMap::kColorToMono: return srcMap.ToRgb(v) == (map.monoBackground & 0xFFFFFF) ? 1 : 0;
      case SourceMap::kViaRgb: return lut.empty() ? dstMap->FromRgb(srcMap.ToRgb(v)) : lut[v & (lut.size() - 1)];
    }
    return v;
  }
  COLORREF Rgb(uint32_t v) const {
    if (map.kind == SourceMap::kMonoToColor) return (v & 1) ? map.oneColor : map.zeroColor;
    return srcMap.ToRgb(v);
  }
};

// The colours of a block of source pixels added up, for their average.
struct ColourSum {
  uint32_t r = 0, g = 0, b = 0, n = 0;
  void Add(COLORREF c, uint32_t times) {
    r += GetRValue(c) * times, g += GetGValue(c) * times, b += GetBValue(c) * times, n += times;
  }
};

// The set bits among bits [first, end) of a one-bit row, the first bit the highest of its byte.
uint32_t CountOnes(const uint8_t* row, int first, int end) {
  uint32_t n = 0;
  int x = first;
  for (; x < end && (x & 7); ++x) n += Pix<1>::Get(row, x);
  for (; x + 8 <= end; x += 8) n += uint32_t(std::popcount(row[x >> 3]));
  for (; x < end; ++x) n += Pix<1>::Get(row, x);
  return n;
}

// The source pixels [first, end) that destination pixel k of `d` takes along one axis from a source
// of `s` pixels: the one under its centre, or the whole block under it when a filter shrinks.
struct SourceSpan {
  int64_t first, end;
};
SourceSpan SourceSpanOf(int64_t k, int64_t s, int64_t d, bool block, bool mirror) {
  int64_t j0, j1;
  if (block) {
    j0 = k * s / d;
    j1 = std::max(j0 + 1, (k + 1) * s / d);
  } else {
    j0 = ((2 * k + 1) * s) / (2 * d);
    j1 = j0 + 1;
  }
  return mirror ? SourceSpan{s - j1, s - j0} : SourceSpan{j0, j1};
}

// The bytes a surface's rows occupy.
std::pair<uintptr_t, uintptr_t> MemoryOf(const Surface& s) {
  const size_t rowBytes = (size_t(s.width) * s.bpp() + 7) / 8;
  uintptr_t a = reinterpret_cast<uintptr_t>(s.Row(0)),
            b = reinterpret_cast<uintptr_t>(s.Row(std::max(s.height - 1, 0)));
  return {std::min(a, b), std::max(a, b) + rowBytes};
}

bool SharesMemory(const Surface& a, const Surface& b) {
  if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0) return false;
  auto [a0, a1] = MemoryOf(a);
  auto [b0, b1] = MemoryOf(b);
  return a0 < b1 && b0 < a1;
}

// One blit onto a surface. The raster operation, alpha blending or colour key is applied pixel by
// pixel; a source that shares memory with the destination is read from a copy of the rows it needs,
// so a blit within one bitmap gives what it would from a copy of the source.
class Blitter {
 public:
  Blitter(const Surface& target, const ColorMapper& map, uint32_t mask, const BlitRequest& q, const IRect& vis)
      : out_(target), map_(map), mask_(mask), q_(q), dst_{q.dx, q.dy, q.dx + q.dw, q.dy + q.dh}, vis_(vis) {
    if (!q.blend && !q.transparent && Rop3UsesPattern(q.rop3)) {
      pattern_ = MakeDevBrush(q.brush, q.attrs, map);
      if (pattern_.kind == DevBrush::kNone) {
        pattern_.kind = DevBrush::kSolid;  // a null brush paints nothing into the pattern: all zero bits
        pattern_.value = 0;
      }
    }
  }

  // The raster operation on pattern and destination alone.
  void PaintPattern() {
    const uint8_t code = q_.rop3;
    for (int y = vis_.t; y < vis_.b; ++y) {
      uint8_t* row = out_.Row(y);
      q_.attrs.clip->ClipSpan(y, vis_.l, vis_.r, [&](int s, int e) {
        WithBpp(out_.bpp(), [&]<int B>() {
          for (int x = s; x < e; ++x) Pix<B>::Put(row, x, Rop3(code, PatternAt(x, y), 0, Pix<B>::Get(row, x)) & mask_);
        });
      });
    }
  }

  void CopySource() {
    const bool shrink = q_.sw > q_.dw || q_.sh > q_.dh;
    block_ = shrink && q_.stretchMode != COLORONCOLOR && !q_.blend && !q_.transparent;
    plainCopy_ = q_.rop3 == 0xCC && !q_.blend && !q_.transparent && !shrink && q_.sw == q_.dw && !q_.mirrorX &&
                 q_.map.kind == SourceMap::kSame && out_.bpp() >= 8;
    srcBounds_ = q_.source->Bounds();
    MapColumns();
    if (SharesMemory(*q_.source, out_)) Detach();
    SourceReader src(q_.source, &map_, q_.map);
    src_ = &src;
    for (int y = vis_.t; y < vis_.b; ++y) {
      int sy0, sy1;
      if (!SourceRows(y, &sy0, &sy1)) continue;
      if (!block_ && !RowPresent(sy0)) continue;
      uint8_t* row = out_.Row(y);
      q_.attrs.clip->ClipSpan(y, vis_.l, vis_.r, [&](int s, int e) {
        if (plainCopy_) {
          CopyBytes(row, s, e, sy0);
          return;
        }
        WithBpp(out_.bpp(), [&]<int B>() { MixSpan<B>(row, y, s, e, sy0, sy1); });
      });
    }
    src_ = nullptr;
  }

 private:
  uint32_t PatternAt(int x, int y) const {
    if (pattern_.kind == DevBrush::kSolid) return pattern_.value;
    if (pattern_.kind == DevBrush::kTile)
      return pattern_.values[size_t(Mod(int64_t(y) - pattern_.oy, pattern_.h)) * pattern_.w +
                             Mod(int64_t(x) - pattern_.ox, pattern_.w)];
    return 0;
  }

  // Source column ranges for each visible destination column.
  void MapColumns() {
    const int cols = vis_.r - vis_.l;
    colStart_.resize(size_t(cols));
    colEnd_.resize(size_t(cols));
    for (int i = 0; i < cols; ++i) {
      SourceSpan j = SourceSpanOf(int64_t(vis_.l + i) - dst_.l, q_.sw, q_.dw, block_, q_.mirrorX);
      colStart_[size_t(i)] = int(q_.sx + j.first);
      colEnd_[size_t(i)] = int(q_.sx + j.end);
    }
  }

  // The source rows [*sy0, *sy1) under destination row y, within the source; false when there are none.
  bool SourceRows(int y, int* sy0, int* sy1) const {
    SourceSpan r = SourceSpanOf(int64_t(y) - dst_.t, q_.sh, q_.dh, block_, q_.mirrorY);
    int64_t a = q_.sy + r.first, b = q_.sy + r.end;
    if (a >= srcBounds_.b || b <= srcBounds_.t) return false;
    *sy0 = int(std::max<int64_t>(a, srcBounds_.t));
    *sy1 = int(std::min<int64_t>(b, srcBounds_.b));
    return true;
  }

  bool RowPresent(int sy) const { return !q_.sourceRows || (*q_.sourceRows)[size_t(sy + rowOffset_)]; }

  // Reads the source from a copy of the rows the visible part takes, which the blit cannot overwrite.
  void Detach() {
    int lo = srcBounds_.b, hi = srcBounds_.t;
    for (int y = vis_.t; y < vis_.b; ++y) {
      int sy0, sy1;
      if (!SourceRows(y, &sy0, &sy1)) continue;
      lo = std::min(lo, sy0);
      hi = std::max(hi, sy1);
    }
    if (lo >= hi) return;
    const Surface& s = *q_.source;
    const size_t rowBytes = (size_t(s.width) * s.bpp() + 7) / 8, stride = (rowBytes + 3) / 4 * 4;
    detachedBytes_.resize(stride * size_t(hi - lo));
    for (int y = lo; y < hi; ++y) std::memcpy(detachedBytes_.data() + stride * size_t(y - lo), s.Row(y), rowBytes);
    detached_ = Surface{detachedBytes_.data(), ptrdiff_t(stride), s.width, hi - lo, s.format};
    q_.source = &detached_;
    q_.sy -= lo;
    rowOffset_ = lo;
    srcBounds_ = detached_.Bounds();
  }

  // Same format, same width: the bytes of the part that lies inside the source.
  void CopyBytes(uint8_t* row, int s, int e, int sy) const {
    int a = s, b = e;
    int first = colStart_[size_t(a - vis_.l)];
    if (first < srcBounds_.l) a += srcBounds_.l - first;
    int lastCol = colStart_[size_t(b - 1 - vis_.l)];
    if (lastCol >= srcBounds_.r) b -= lastCol - srcBounds_.r + 1;
    if (a >= b) return;
    const int bytes = out_.bpp() / 8;
    std::memcpy(row + size_t(a) * bytes, q_.source->Row(sy) + size_t(colStart_[size_t(a - vis_.l)]) * bytes,
                size_t(b - a) * bytes);
  }

  template <int B>
  void MixSpan(uint8_t* row, int y, int s, int e, int sy0, int sy1) const {
    const bool useDest = Rop3UsesDest(q_.rop3);
    for (int x = s; x < e; ++x) {
      int c0 = colStart_[size_t(x - vis_.l)], c1 = colEnd_[size_t(x - vis_.l)];
      if (c1 <= srcBounds_.l || c0 >= srcBounds_.r) continue;
      c0 = std::max(c0, srcBounds_.l);
      c1 = std::min(c1, srcBounds_.r);
      if (q_.blend) {
        BlendPixel<B>(row, x, src_->Raw(c0, sy0));
        continue;
      }
      uint32_t sv;
      if (!SourceValue(c0, c1, sy0, sy1, &sv)) continue;
      if (q_.transparent) {
        Pix<B>::Put(row, x, sv);
        continue;
      }
      uint32_t d = useDest ? Pix<B>::Get(row, x) : 0;
      Pix<B>::Put(row, x, Rop3(q_.rop3, PatternAt(x, y), sv, d) & mask_);
    }
  }

  // The destination value the source gives over columns [c0, c1) and rows [sy0, sy1); false when the
  // pixel is to be left alone (a missing row, the colour key).
  bool SourceValue(int c0, int c1, int sy0, int sy1, uint32_t* value) const {
    if (block_ && (c1 - c0 > 1 || sy1 - sy0 > 1)) return FilteredValue(c0, c1, sy0, sy1, value);
    if (!RowPresent(sy0)) return false;
    uint32_t raw = src_->Raw(c0, sy0);
    if (q_.transparent && src_->Rgb(raw) == (*q_.transparent & 0xFFFFFF)) return false;
    *value = src_->Convert(raw);
    return true;
  }

  // A block of source pixels shrunk into one: their average colour (HALFTONE), else the AND
  // (BLACKONWHITE) or OR (WHITEONBLACK) of their values.
  bool FilteredValue(int c0, int c1, int sy0, int sy1, uint32_t* value) const {
    if (q_.stretchMode == HALFTONE) {
      ColourSum sum;
      for (int yy = sy0; yy < sy1; ++yy) {
        if (RowPresent(yy)) AddRowColours(c0, c1, yy, &sum);
      }
      const uint32_t n = sum.n;
      if (n == 0) return false;
      *value = q_.map.kind == SourceMap::kColorToMono
                   ? src_->Convert(src_->Raw(c0, sy0))
                   : map_.FromRgb(RGB((sum.r + n / 2) / n, (sum.g + n / 2) / n, (sum.b + n / 2) / n));
      return true;
    }
    const bool andScans = q_.stretchMode == BLACKONWHITE;
    uint32_t v = andScans ? 0xFFFFFFFFu : 0;
    for (int yy = sy0; yy < sy1; ++yy) {
      if (!RowPresent(yy)) continue;
      for (int xx = c0; xx < c1; ++xx) {
        uint32_t p = src_->Convert(src_->Raw(xx, yy));
        v = andScans ? (v & p) : (v | p);
      }
    }
    *value = v & mask_;
    return true;
  }

  // Adds the colours of source columns [c0, c1) of row y, reading the row's bytes as they lie: a
  // shrunk page of a few million pixels is averaged at every redraw.
  void AddRowColours(int c0, int c1, int y, ColourSum* sum) const {
    const uint8_t* row = q_.source->Row(y);
    const int bpp = q_.source->bpp();
    if (bpp == 1) {
      const uint32_t ones = CountOnes(row, c0, c1);
      sum->Add(src_->rgb[1], ones);
      sum->Add(src_->rgb[0], uint32_t(c1 - c0) - ones);
    } else if (bpp <= 8) {
      WithBpp(bpp, [&]<int B>() {
        for (int x = c0; x < c1; ++x) sum->Add(src_->rgb[Pix<B>::Get(row, x)], 1);
      });
    } else if (src_->bgrBytes) {
      const int bytes = bpp / 8;
      for (const uint8_t* p = row + size_t(c0) * bytes; p < row + size_t(c1) * bytes; p += bytes)
        sum->b += p[0], sum->g += p[1], sum->r += p[2];
      sum->n += uint32_t(c1 - c0);
    } else {
      for (int x = c0; x < c1; ++x) sum->Add(src_->Rgb(src_->Raw(x, y)), 1);
    }
  }

  // "Source over" with the constant alpha, and the source's own alpha when it has one.
  template <int B>
  void BlendPixel(uint8_t* row, int x, uint32_t raw) const {
    const BLENDFUNCTION& bf = *q_.blend;
    COLORREF sc = src_->Rgb(raw);
    uint32_t sa = 255;
    uint32_t sr = GetRValue(sc), sg = GetGValue(sc), sb = GetBValue(sc);
    uint32_t ca = bf.SourceConstantAlpha;
    uint32_t d = Pix<B>::Get(row, x);
    COLORREF dc = map_.ToRgb(d);
    uint32_t dr = GetRValue(dc), dg = GetGValue(dc), db = GetBValue(dc);
    auto div255 = [](uint32_t v) { return (v + 127) / 255; };
    uint32_t outA = 0;
    uint32_t da = (B == 32) ? (d >> 24) : 0;
    if ((bf.AlphaFormat & AC_SRC_ALPHA) && q_.source->bpp() == 32) {
      sa = raw >> 24;
      // Premultiplied source scaled by the constant alpha.
      sr = div255(sr * ca), sg = div255(sg * ca), sb = div255(sb * ca), sa = div255(sa * ca);
      uint32_t inv = 255 - sa;
      dr = std::min<uint32_t>(255, sr + div255(dr * inv));
      dg = std::min<uint32_t>(255, sg + div255(dg * inv));
      db = std::min<uint32_t>(255, sb + div255(db * inv));
      outA = std::min<uint32_t>(255, sa + div255(da * inv));
    } else {
      uint32_t inv = 255 - ca;
      dr = div255(sr * ca + dr * inv);
      dg = div255(sg * ca + dg * inv);
      db = div255(sb * ca + db * inv);
      outA = div255(255 * ca + da * inv);
    }
    uint32_t v = map_.FromRgb(RGB(dr, dg, db));
    if (B == 32 && map_.ValueMask() == 0xFFFFFF) v |= outA << 24;
    Pix<B>::Put(row, x, v);
  }

  const Surface& out_;
  const ColorMapper& map_;
  const uint32_t mask_;
  BlitRequest q_;
  const IRect dst_, vis_;
  DevBrush pattern_;
  bool block_ = false, plainCopy_ = false;
  IRect srcBounds_;
  std::vector<int> colStart_, colEnd_;
  std::vector<uint8_t> detachedBytes_;
  Surface detached_;
  int rowOffset_ = 0;  // source row of the copy's first row
  const SourceReader* src_ = nullptr;
};

}  // namespace

void RasterRenderer::Blit(const BlitRequest& q) {
  const IRect vis = IRect{q.dx, q.dy, q.dx + q.dw, q.dy + q.dh}.Intersect(q.attrs.clip->Box());
  if (vis.Empty() || q.dw <= 0 || q.dh <= 0) return;
  const bool useSource = q.source && (Rop3UsesSource(q.rop3) || q.blend || q.transparent);
  if (!q.source && Rop3UsesSource(q.rop3)) return;
  if (useSource && (q.sw <= 0 || q.sh <= 0)) return;
  Blitter blit(surface_, map_, mask_, q, vis);
  if (useSource)
    blit.CopySource();
  else
    blit.PaintPattern();
}

}  // namespace lumen::gdi
