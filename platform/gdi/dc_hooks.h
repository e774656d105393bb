// What a DC does before it draws: a metafile DC writes the call to its metafile, and an open path
// takes figure calls instead of the device. Each drawing entry point starts with one of the two
// macros below; calls made from inside another drawing call (Polygon through PolyPolygon, BitBlt
// through StretchBlt) are not seen twice.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gdi/dc.h"

namespace lumen::gdi {

class MetaRecorder;

// The path of a DC, in device coordinates; curves are flattened as they come.
class DcPath {
 public:
  explicit DcPath(DC* dc) : dc_(dc) {}

  struct Figure {
    std::vector<PointD> points;
    bool closed = false;
  };

  bool open = false;     // between BeginPath and EndPath
  bool present = false;  // a closed path is waiting for FillPath and friends
  std::vector<Figure> figures;

  void Clear();
  void MoveTo(int x, int y);
  BOOL LineTo(int x, int y);
  BOOL Polyline(const POINT* points, int count);
  BOOL PolylineTo(const POINT* points, DWORD count);
  BOOL PolyPolyline(const POINT* points, const DWORD* counts, DWORD polylines);
  BOOL PolyPolygon(const POINT* points, const INT* counts, int polygons);
  BOOL PolyBezier(const POINT* points, DWORD count);
  BOOL PolyBezierTo(const POINT* points, DWORD count);
  BOOL Rectangle(int left, int top, int right, int bottom);
  BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
  BOOL Ellipse(int left, int top, int right, int bottom);
  BOOL Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye);
  BOOL ArcTo(int l, int t, int r, int b, int xs, int ys, int xe, int ye);
  BOOL Pie(int l, int t, int r, int b, int xs, int ys, int xe, int ye);
  BOOL Chord(int l, int t, int r, int b, int xs, int ys, int xe, int ye);
  BOOL CloseFigure();

 private:
  enum class ArcKind { kArc, kArcTo, kPie, kChord };
  void AddBeziers(const POINT* p, DWORD n, std::vector<PointD>* figure);
  BOOL AddArc(ArcKind kind, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
  PointD Dev(double x, double y) const;
  Figure& Current();
  void StartAt(PointD p);
  void AddClosed(std::vector<PointD> points);
  DC* dc_;
  bool figureOpen_ = false;
};

struct DcHooks {
  DcHooks();
  ~DcHooks();
  std::unique_ptr<MetaRecorder> recorder;
  std::unique_ptr<DcPath> path;
  int depth = 0;  // > 0 while a drawing call of this DC runs
};

// The hooks of a DC, made on first use.
DcHooks& HooksOf(DC* dc);
// The open path of a DC (none when no bracket is open).
inline DcPath* OpenPath(DC* dc) { return dc->hooks && dc->hooks->path && dc->hooks->path->open ? dc->hooks->path.get() : nullptr; }

// Marks one drawing call of a DC: the outermost call gets the recorder and the open path.
class HookScope {
 public:
  explicit HookScope(HDC handle) {
    DC* dc = FindDC(handle);
    if (dc && dc->hooks && dc->hooks->depth == 0) {
      hooks_ = dc->hooks.get();
      ++hooks_->depth;
    }
  }
  ~HookScope() {
    if (hooks_) --hooks_->depth;
  }
  HookScope(const HookScope&) = delete;
  HookScope& operator=(const HookScope&) = delete;
  MetaRecorder* recorder() const { return hooks_ ? hooks_->recorder.get() : nullptr; }
  DcPath* path() const { return hooks_ && hooks_->path && hooks_->path->open ? hooks_->path.get() : nullptr; }

 private:
  DcHooks* hooks_ = nullptr;
};

// Records every call a metafile DC receives, as EMF records in logical units. The state a call
// depends on (objects, colours, modes, transforms, clipping) is compared with what the metafile
// already says and written first where it differs.
class MetaRecorder {
 public:
  virtual ~MetaRecorder() = default;
  virtual void LineTo(int x, int y) = 0;
  virtual void Polyline(const POINT* points, int count) = 0;
  virtual void PolylineTo(const POINT* points, DWORD count) = 0;
  virtual void PolyPolyline(const POINT* points, const DWORD* counts, DWORD polylines) = 0;
  virtual void PolyPolygon(const POINT* points, const INT* counts, int polygons) = 0;
  virtual void PolyBezier(const POINT* points, DWORD count) = 0;
  virtual void PolyBezierTo(const POINT* points, DWORD count) = 0;
  virtual void Rectangle(int left, int top, int right, int bottom) = 0;
  virtual void RoundRect(int left, int top, int right, int bottom, int width, int height) = 0;
  virtual void Ellipse(int left, int top, int right, int bottom) = 0;
  virtual void Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) = 0;
  virtual void ArcTo(int l, int t, int r, int b, int xs, int ys, int xe, int ye) = 0;
  virtual void Pie(int l, int t, int r, int b, int xs, int ys, int xe, int ye) = 0;
  virtual void Chord(int l, int t, int r, int b, int xs, int ys, int xe, int ye) = 0;
  virtual void FillRect(const RECT* rect, HBRUSH brush) = 0;
  virtual void FrameRect(const RECT* rect, HBRUSH brush) = 0;
  virtual void InvertRect(const RECT* rect) = 0;
  virtual void FillRgn(HRGN region, HBRUSH brush) = 0;
  virtual void PaintRgn(HRGN region) = 0;
  virtual void FrameRgn(HRGN region, HBRUSH brush, int width, int height) = 0;
  virtual void InvertRgn(HRGN region) = 0;
  virtual void SetPixel(int x, int y, COLORREF color) = 0;
  virtual void StretchBlt(int x, int y, int w, int h, HDC source, int xs, int ys, int ws, int hs, DWORD rop) = 0;
  virtual void AlphaBlend(int x, int y, int w, int h, HDC source, int xs, int ys, int ws, int hs,
                          BLENDFUNCTION blend) = 0;
  virtual void TransparentBlt(int x, int y, int w, int h, HDC source, int xs, int ys, int ws, int hs,
                              UINT transparent) = 0;
  virtual void StretchDIBits(int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                             const BITMAPINFO* info, UINT usage, DWORD rop) = 0;
  virtual void SetDIBitsToDevice(int x, int y, DWORD w, DWORD h, int xs, int ys, UINT startScan, UINT scanLines,
                                 const void* bits, const BITMAPINFO* info, UINT usage) = 0;
  virtual void ExtTextOutW(int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                           const INT* dx) = 0;
  // Path brackets and their use (the path layer calls these).
  virtual void PathRecord(DWORD type) = 0;        // BEGINPATH, ENDPATH, CLOSEFIGURE, ABORTPATH, FLATTENPATH
  virtual void PathUse(DWORD type, int mode) = 0;  // FILLPATH, STROKEPATH, STROKEANDFILLPATH, SELECTCLIPPATH
  virtual void PolyDraw(const POINT* points, const BYTE* types, int count) = 0;
  // SelectClipPath made the clip region: the metafile's SELECTCLIPPATH says the same.
  virtual void ClipTakenFromPath() = 0;
  virtual void Comment(UINT size, const BYTE* data) = 0;

  // An object was deleted: the metafiles being recorded that use it delete it too.
  static void ObjectDeleted(HGDIOBJ object);
};

}  // namespace lumen::gdi

// The first line of a figure call (one that a path can take).
#define LUMEN_GDI_FIGURE(handle, call)                            \
  ::lumen::gdi::HookScope lumen_hooks_(handle);                  \
  if (::lumen::gdi::MetaRecorder* r_ = lumen_hooks_.recorder()) \
    r_->call;                                                     \
  if (::lumen::gdi::DcPath* p_ = lumen_hooks_.path()) return p_->call

// The first line of any other drawing call.
#define LUMEN_GDI_RECORD(handle, call)                            \
  ::lumen::gdi::HookScope lumen_hooks_(handle);                  \
  if (::lumen::gdi::MetaRecorder* r_ = lumen_hooks_.recorder()) r_->call
