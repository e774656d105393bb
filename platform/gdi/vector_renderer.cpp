// Draws on a Qt paged device (PDF writer, printer) so that the output keeps its vectors. The figures
// arrive in device pixels (dots at the device's resolution), exactly as the raster renderer gets them.
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QRegion>

#include <map>

#include "gdi/raster.h"
#include "gdi/renderer.h"

namespace lumen::gdi {
namespace {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

class VectorRenderer final : public PageRenderer {
 public:
  VectorRenderer(QPagedPaintDevice* device, bool owns) : device_(device), owns_(owns) {}
  ~VectorRenderer() override { EndDocument(); }

  bool BeginPage() override { return Ensure(); }

  bool EndPage() override {
    if (!active_) return false;
    needNewPage_ = true;
    return true;
  }

  bool EndDocument() override {
    bool ok = true;
    if (active_) ok = painter_.end();
    active_ = false;
    if (owns_) delete device_;
    owns_ = false;
    device_ = nullptr;
    return ok;
  }

  void FillPolygons(const PointD* points, const int* counts, int polygons, int fillMode, const BrushInfo& brush,
                    const PaintAttrs& a) override {
    if (brush.kind == BrushInfo::kNull || !Prepare(a)) return;
    QPainterPath path;
    path.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    const PointD* p = points;
    for (int i = 0; i < polygons; ++i) {
      QPolygonF poly;
      for (int k = 0; k < counts[i]; ++k) poly << QPointF(p[k].x, p[k].y);
      path.addPolygon(poly);
      path.closeSubpath();
      p += counts[i];
    }
    painter_.fillPath(path, MakeBrush(brush, a));
  }

  void FillRegion(const Region& region, const BrushInfo& brush, const PaintAttrs& a) override {
    if (brush.kind == BrushInfo::kNull || !Prepare(a)) return;
    QBrush b = MakeBrush(brush, a);
    for (const IRect& r : region.Rects()) painter_.fillRect(QRectF(r.l, r.t, r.r - r.l, r.b - r.t), b);
  }

  void StrokePolyline(const PointD* points, int count, bool closed, const PenInfo& pen, const PaintAttrs& a) override {
    if (pen.null || count < 2 || !Prepare(a)) return;
    double shift = 0.5;  // pixel positions are pixel centres
    QPolygonF poly;
    for (int i = 0; i < count; ++i) poly << QPointF(points[i].x + shift, points[i].y + shift);
    Stroke([&](const QPen& p) {
      painter_.setPen(p);
      painter_.setBrush(Qt::NoBrush);
      if (closed)
        painter_.drawPolygon(poly);
      else
        painter_.drawPolyline(poly);
    }, pen, a);
  }

  void DrawCurve(const CurveShape& c, const PenInfo& pen, const BrushInfo& brush, const PaintAttrs& a) override {
    if (!Prepare(a)) return;
    if (c.type == CurveShape::kEllipse || c.type == CurveShape::kRoundRect) {
      QRectF area(c.l, c.t, double(c.r) - c.l + 1, double(c.b) - c.t + 1);
      QRectF centre(c.l + 0.5, c.t + 0.5, double(c.r) - c.l, double(c.b) - c.t);
      double rw = std::min<double>(c.cornerW, c.r - c.l + 1) / 2, rh = std::min<double>(c.cornerH, c.b - c.t + 1) / 2;
      QPainterPath fill, line;
      if (c.type == CurveShape::kEllipse) {
        fill.addEllipse(area);
        line.addEllipse(centre);
      } else {
        fill.addRoundedRect(area, rw, rh);
        line.addRoundedRect(centre, rw, rh);
      }
      if (brush.kind != BrushInfo::kNull) painter_.fillPath(fill, MakeBrush(brush, a));
      if (!pen.null) Stroke([&](const QPen& p) { painter_.strokePath(line, p); }, pen, a);
      return;
    }
    std::vector<PointD> chain = ArcChainOf(c);
    if (c.type == CurveShape::kPie) chain.push_back({(double(c.l) + c.r) / 2, (double(c.t) + c.b) / 2});
    bool closed = c.type != CurveShape::kArc;
    if (closed && brush.kind != BrushInfo::kNull) {
      int n = int(chain.size());
      FillPolygons(chain.data(), &n, 1, ALTERNATE, brush, a);
    }
    StrokePolyline(chain.data(), int(chain.size()), closed, pen, a);
  }

  void Blit(const BlitRequest& q) override {
    if (!Prepare(q.attrs)) return;
    QRectF target(q.dx, q.dy, q.dw, q.dh);
    if (!q.source) {
      switch (q.rop3) {
        case 0xF0: painter_.fillRect(target, MakeBrush(q.brush, q.attrs)); break;  // PATCOPY
        case 0x00: painter_.fillRect(target, Qt::black); break;
        case 0xFF: painter_.fillRect(target, Qt::white); break;
        default: break;  // operations on what the page already holds cannot be expressed
      }
      return;
    }
    QImage image = SourceImage(q);
    if (image.isNull()) return;
    painter_.save();
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, q.stretchMode == HALFTONE);
    if (q.blend) {
      painter_.setOpacity(q.blend->SourceConstantAlpha / 255.0);
    } else if (!q.transparent) {
      // Mask passes of transparent drawing: AND darkens, OR lightens; other codes draw the source.
      if (q.rop3 == 0x88) painter_.setCompositionMode(QPainter::CompositionMode_Multiply);
      if (q.rop3 == 0xEE) painter_.setCompositionMode(QPainter::CompositionMode_Screen);
      if (q.rop3 == 0x33) image.invertPixels();
    }
    painter_.drawImage(target, image);
    painter_.restore();
  }

  COLORREF SetPixel(int x, int y, COLORREF color, const PaintAttrs& a) override {
    if (!a.clip->Contains(x, y) || !Prepare(a)) return CLR_INVALID;
    painter_.fillRect(QRectF(x, y, 1, 1), ToQColor(color));
    return color;
  }

  COLORREF GetPixel(int, int) override { return CLR_INVALID; }

  // The glyphs go into the PDF as text of an embedded subset of their face, so that the page's words
  // can be found and copied; one run per call, laid out in the font's space from the first pen.
  bool DrawGlyphRun(const GlyphRun& run) override {
    if (!run.fontFile || run.glyphs.empty() || !(run.emSize > 0) || !qobject_cast<QGuiApplication*>(qApp))
      return false;
    QTransform axes(run.axes[0], run.axes[1], run.axes[2], run.axes[3], run.pens[0].x, run.pens[0].y);
    bool invertible = false;
    QTransform back = axes.inverted(&invertible);
    QRawFont font = FaceAt(*run.fontFile, run.emSize);
    if (!invertible || !font.isValid()) return false;
    if (!Prepare(run.attrs)) return true;
    QList<quint32> glyphs(run.glyphs.begin(), run.glyphs.end());
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    for (const PointD& pen : run.pens) positions.push_back(back.map(QPointF(pen.x, pen.y)));
    QGlyphRun glyphRun;
    glyphRun.setRawFont(font);
    glyphRun.setGlyphIndexes(glyphs);
    glyphRun.setPositions(positions);
    painter_.save();
    painter_.setTransform(axes);
    painter_.setPen(ToQColor(run.color));
    painter_.drawGlyphRun(QPointF(0, 0), glyphRun);
    painter_.restore();
    return true;
  }

 private:
  bool Ensure() {
    if (!device_) return false;
    if (!active_) {
      active_ = painter_.begin(device_);
      needNewPage_ = false;
      clipValid_ = false;
      return active_;
    }
    if (needNewPage_) {
      needNewPage_ = false;
      clipValid_ = false;
      return device_->newPage();
    }
    return true;
  }

  bool Prepare(const PaintAttrs& a) {
    if (!Ensure()) return false;
    if (a.rop2 == R2_NOP) return false;
    if (!clipValid_ || !(clip_ == *a.clip)) {
      clip_ = *a.clip;
      QRegion region;
      for (const IRect& r : clip_.Rects()) region += QRect(r.l, r.t, r.r - r.l, r.b - r.t);
      painter_.setClipRegion(region);
      clipValid_ = true;
    }
    return !a.clip->Empty();
  }

  // Colours under the mix modes a page can show; the others draw the colour itself.
  static QColor Mixed(COLORREF c, int rop2) {
    switch (rop2) {
      case R2_BLACK: return Qt::black;
      case R2_WHITE: return Qt::white;
      case R2_NOTCOPYPEN: return ToQColor(~c & 0xFFFFFF);
      default: return ToQColor(c);
    }
  }

  QBrush MakeBrush(const BrushInfo& b, const PaintAttrs& a) {
    switch (b.kind) {
      case BrushInfo::kSolid: return QBrush(Mixed(b.color, a.rop2));
      case BrushInfo::kHatch: {
        QImage tile(8, 8, QImage::Format_ARGB32);
        const uint8_t* rows = HatchRows(b.hatch);
        QRgb fg = Mixed(b.color, a.rop2).rgba(), bg = a.opaque ? ToQColor(a.bkColor).rgba() : qRgba(0, 0, 0, 0);
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) tile.setPixel(x, y, (rows[y] >> (7 - x) & 1) ? fg : bg);
        QBrush brush(tile);
        brush.setTransform(QTransform::fromTranslate(b.origin.x, b.origin.y));
        return brush;
      }
      case BrushInfo::kPattern: {
        const BrushPattern* p = b.pattern;
        if (!p || p->width <= 0) return QBrush();
        QImage tile(p->width, p->height, QImage::Format_RGB32);
        for (int y = 0; y < p->height; ++y)
          for (int x = 0; x < p->width; ++x) {
            uint32_t v = p->pixels[size_t(y) * p->width + x];
            COLORREF c = p->mono ? (v ? a.bkColor : a.textColor) : v;
            tile.setPixel(x, y, ToQColor(c).rgb());
          }
        QBrush brush(tile);
        brush.setTransform(QTransform::fromTranslate(b.origin.x, b.origin.y));
        return brush;
      }
      default: return QBrush();
    }
  }

  template <class Draw>
  void Stroke(Draw&& draw, const PenInfo& pen, const PaintAttrs& a) {
    QPen p(Mixed(pen.color, a.rop2));
    if (pen.cosmetic) {
      p.setWidthF(1.0);
      p.setCapStyle(Qt::FlatCap);
      p.setJoinStyle(Qt::MiterJoin);
    } else {
      p.setWidthF(pen.width);
      p.setCapStyle(pen.cap == PS_ENDCAP_FLAT ? Qt::FlatCap : pen.cap == PS_ENDCAP_SQUARE ? Qt::SquareCap : Qt::RoundCap);
      p.setJoinStyle(pen.join == PS_JOIN_BEVEL ? Qt::BevelJoin : pen.join == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin);
      p.setMiterLimit(pen.miterLimit);
      if (pen.fill.kind == BrushInfo::kHatch) p.setBrush(MakeBrush(pen.fill, a));
    }
    if (!pen.dashes.empty()) {
      QList<qreal> pattern;
      double unit = pen.cosmetic ? 1.0 : pen.width;
      for (double v : pen.dashes) pattern.push_back(std::max(v / unit, 1e-3));
      if (pattern.size() % 2) pattern.push_back(pattern.back());
      if (a.opaque) {
        QPen gaps = p;
        gaps.setColor(ToQColor(a.bkColor));
        draw(gaps);
      }
      p.setDashPattern(pattern);
    }
    draw(p);
  }

  static QImage SourceImage(const BlitRequest& q) {
    const Surface& s = *q.source;
    IRect src = IRect{q.sx, q.sy, q.sx + q.sw, q.sy + q.sh}.Intersect(s.Bounds());
    if (src.Empty()) return {};
    ColorMapper map(s.format);
    bool alpha = q.transparent.has_value() || (q.blend && (q.blend->AlphaFormat & AC_SRC_ALPHA) && s.bpp() == 32);
    QImage image(q.sw, q.sh, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(alpha ? qRgba(0, 0, 0, 0) : qRgb(255, 255, 255));
    for (int y = src.t; y < src.b; ++y) {
      if (q.sourceRows && !(*q.sourceRows)[size_t(y)]) continue;
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y - q.sy));
      for (int x = src.l; x < src.r; ++x) {
        uint32_t v = s.Get(x, y);
        COLORREF c = q.map.kind == SourceMap::kMonoToColor ? ((v & 1) ? q.map.oneColor : q.map.zeroColor) : map.ToRgb(v);
        QRgb out = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        if (q.transparent && c == *q.transparent) out = qRgba(0, 0, 0, 0);
        if (q.blend && (q.blend->AlphaFormat & AC_SRC_ALPHA) && s.bpp() == 32)
          out = qRgba(GetRValue(c), GetGValue(c), GetBValue(c), int(v >> 24));  // already premultiplied
        line[x - q.sx] = out;
      }
    }
    if (q.mirrorX || q.mirrorY) image = image.mirrored(q.mirrorX, q.mirrorY);
    return image;
  }

  // A face of the font file at the size asked for, taken through Qt's font database so that the PDF
  // writer knows its file and can embed it (a face made from bare bytes would be written as paths).
  static QRawFont FaceAt(const std::string& file, double emSize) {
    // User-interface thread only, as Qt's font database. Never destroyed: at exit its faces would go
    // after the font engine's thread storage they release themselves into.
    static auto& faces = *new std::map<std::string, QRawFont>;
    auto found = faces.find(file);
    if (found == faces.end()) {
      const QString path = QString::fromStdString(file);
      QRawFont face;
      const QRawFont probe(path, 100);
      const int id = QFontDatabase::addApplicationFont(path);
      const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
      if (probe.isValid() && !families.isEmpty()) {
        QFont font(families.front());
        font.setWeight(QFont::Weight(probe.weight()));
        font.setStyle(probe.style());
        font.setPixelSize(100);
        face = QRawFont::fromFont(font);
        // Only the same face will do: its glyph numbers are the ones we laid out.
        if (face.familyName() != probe.familyName() || face.styleName() != probe.styleName()) face = QRawFont();
      }
      found = faces.emplace(file, face).first;
    }
    QRawFont face = found->second;
    if (face.isValid()) face.setPixelSize(emSize);
    return face;
  }

  QPagedPaintDevice* device_;
  bool owns_;
  QPainter painter_;
  bool active_ = false;
  bool needNewPage_ = false;
  Region clip_;
  bool clipValid_ = false;
};

}  // namespace

std::unique_ptr<PageRenderer> MakeVectorRenderer(QPagedPaintDevice* device, bool ownsDevice) {
  return std::make_unique<VectorRenderer>(device, ownsDevice);
}

}  // namespace lumen::gdi
