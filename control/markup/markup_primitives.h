// The small drawing operations every markup element reaches a device context through: pens,
// brushes and raster operations around single GDI calls, plain and outline text, framed and
// stretched icons, raised edges and point handles; and the revision-cloud outline builders.
//
// Coordinates come in as doubles (device pixels) and are truncated toward zero for GDI. Every
// primitive makes its pens, brushes and fonts per call, puts the DC's previous objects back, deletes
// what it made and leaves the raster operation at R2_COPYPEN.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "control/core/text_limits.h"
#include "control/markup/markup_context.h"
#include "gdi/gdi.h"
#include "interfaces/export_sink.h"

namespace lumen::control {

// Fill styles of the polygon primitives (the rectangle, ellipse and circle know 2, 3 and none):
// 0 open line, 1 closed ring, 2 solid in the colour, 3 the colour's outline over a solid second
// colour, 4 hatched in the colour, 5 solid in the second colour (never a highlighter), 6 nothing,
// 7 and above a closed ring of a solid pen.
enum MarkupFill : int {
  kFillOpenLine = 0,
  kFillRing = 1,
  kFillSolid = 2,
  kFillOutlined = 3,
  kFillHatched = 4,
  kFillSecondColor = 5,
  kFillNone = 6,
};

// The primitives for one element: the highlighter raster operation of its markup document
// (R2_MASKPEN, or R2_MERGEPEN on a black background), the context's system colours and its device
// point buffer.
class CMarkupPrimitives {
 public:
  CMarkupPrimitives(CMarkupContext* context, int highlight_rop) : context_(context), highlightRop_(highlight_rop) {}

  // From here on the line, polygon, poly-polygon and circle primitives send to the export sink
  // instead of the DC: points in document units, y mirrored to `height` - y, then truncated;
  // `line_width` is what the element's SetLineWidth gave the sink. `export_hatch` sends hatches.
  void SetSink(IKvExportSink* sink, double height, int32_t line_width, bool export_hatch) {
    sink_ = sink, sinkHeight_ = height, sinkLineWidth_ = line_width, exportHatch_ = export_hatch;
  }
  IKvExportSink* sink() const { return sink_; }

  // A dotted black line that a second drawing takes away again (R2_NOTXORPEN); the background mode
  // is left transparent.
  void DrawXorDotLine(HDC dc, const MarkupPoint& a, const MarkupPoint& b) const;
  void DrawLine(HDC dc, int highlight, COLORREF color, double width, const MarkupPoint& a,
                const MarkupPoint& b) const;
  void DrawPolygon(HDC dc, int fill, int highlight, COLORREF color, COLORREF second, double width, int hatch,
                   int line_style, const MarkupPoint* points, int count) const;
  // Rings of ring_sizes[i] points, taken from `points` in turn (never more than `count` in all).
  void DrawPolyPolygon(HDC dc, int fill, int highlight, COLORREF color, COLORREF second, double width, int hatch,
                       int rings, const int32_t* ring_sizes, int count, const MarkupPoint* points) const;
  void DrawRectangle(HDC dc, int fill, int highlight, COLORREF color, COLORREF second, double width,
                     const MarkupPoint& a, const MarkupPoint& b) const;
  void DrawEllipse(HDC dc, int fill, int highlight, COLORREF color, COLORREF second, double width,
                   const MarkupPoint& a, const MarkupPoint& b) const;
  void DrawCircle(HDC dc, int fill, int highlight, COLORREF color, COLORREF second, double width, double cx,
                  double cy, double radius) const;
  // Device text from the origin (several lines at CR LF), or with `draw` 0 only its measure; `box`
  // gets the text's rectangle. A negative font height is a character height, as in GDI.
  void DrawPlainText(HDC dc, int draw, int highlight, COLORREF color, const MarkupPoint& origin,
                     std::string_view text, const LOGFONT& font, RECT* box) const;
  // The bitmap on a button face: `box` gets the frame (the point minus 1 to the point plus the size
  // plus 3), drawn or not.
  void DrawFramedIcon(HDC dc, int draw, int raised, HBITMAP bitmap, const MarkupPoint& at, RECT* box) const;
  // The bitmap fitted between the points; within 2 pixels of its own size it keeps that size.
  void DrawStretchedIcon(HDC dc, int draw, HBITMAP bitmap, const MarkupPoint& a, const MarkupPoint& b,
                         RECT* box) const;
  // Light left and top edges, dark bottom and right ones (the other way round when sunken).
  void DrawRaisedEdge(HDC dc, int raised, const RECT& box) const;
  // A 9 x 9 button, and a round one 11 pixels across, around the point.
  void DrawSquareHandle(HDC dc, const MarkupPoint& at) const;
  void DrawRoundHandle(HDC dc, const MarkupPoint& at) const;

 private:
  // Device points for `count` points, with room for one closing point; null when out of memory.
  POINT* DevicePoints(const MarkupPoint* points, int count) const;
  // The same, mirrored for the sink.
  POINT* SinkPoints(const MarkupPoint* points, int count) const;
  void SinkPolyPolygon(int fill, COLORREF color, int hatch, int rings, const int32_t* ring_sizes, int count,
                       const MarkupPoint* points) const;
  void BoxShape(HDC dc, bool ellipse, int fill, int highlight, COLORREF color, COLORREF second, double width,
                RECT box) const;

  CMarkupContext* context_;
  int highlightRop_;
  IKvExportSink* sink_ = nullptr;
  double sinkHeight_ = 0.0;
  int32_t sinkLineWidth_ = 1;
  bool exportHatch_ = true;
};

// The colour as the sink's red, green and blue.
void SendColor1(IKvExportSink* sink, COLORREF color);
void SendColor2(IKvExportSink* sink, COLORREF color);

// Outline text: the lines of `text` (cut at CR, an LF right after a CR skipped, at most kMaxLine
// bytes each) measured by the element's glyph outliner, the widest giving `width` and the heights
// adding up to `height`; with `draw` each line is filled by the outliner with its line number. A
// positive font height becomes negative (a character height) in the caller's font.
inline constexpr size_t kMaxOutlineTextLine = 299;
template <class Outliner>
void DrawOutlineText(Outliner& outliner, HDC dc, int draw, std::string_view text, LOGFONT* font, int32_t* width,
                     int32_t* height) {
  *width = *height = 0;
  if (text.empty()) return;
  if (font->lfHeight > 0) font->lfHeight = -font->lfHeight;
  int32_t index = 0;
  while (!text.empty()) {
    // Lines end in CR LF, CR or LF.
    const size_t end = text.find_first_of("\r\n");
    std::string line(text.substr(0, end));
    const bool cr = end != std::string_view::npos && text[end] == '\r';
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (cr && !text.empty() && text.front() == '\n') text.remove_prefix(1);
    CutUtf8(&line, kMaxOutlineTextLine);
    int32_t line_width = 0, line_height = 0;
    outliner.MeasureLine(*font, line, &line_width, &line_height);
    if (line_width > *width) *width = line_width;
    *height += line_height;
    if (draw) outliner.DrawLine(dc, *font, index, line);
    ++index;
  }
}

// The revision cloud around a box (corners in any order) as arcs of whole-number points appended to
// `points`: returns the number of points the cloud has, of which at most `capacity` are written, so
// that a caller whose buffer was too small can make room and build again. 0 for an empty box or one
// whose sides would need more than kMaxCloudSteps puffs.
inline constexpr int kMaxCloudSteps = 1 << 16;
int BuildCloudRectangle(double x1, double y1, double x2, double y2, MarkupPoint* points, int capacity);
// One arc about (cx, cy) with radii (ax, ay) from `start` degrees through `sweep` degrees, in steps
// of 6 degrees: |sweep / 6| + 2 points, each coordinate truncated, appended at *count (which grows
// by that many; only points below `capacity` are written; z is left as it is).
void AddCloudArc(double cx, double cy, double ax, double ay, double start, double sweep, MarkupPoint* points,
                 int* count, int capacity);

}  // namespace lumen::control
