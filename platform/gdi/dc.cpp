/*
 * Keeps the drawing state of device contexts and turns it into what a renderer needs: a
 * logical-to-device transform, a clip region, and pens, brushes and colours in device terms. The
 * Win32 entry points find the DC behind a handle and read or change its DcState; colours and
 * selected objects are resolved later, when Attrs and the Realize methods run. Transform and clip
 * are cached, so code that changes the state behind them must call TransformChanged or
 * ClipChanged. Memory, screen and window DCs draw on an attached bitmap, whose owner field ties a
 * non-stock bitmap to one DC at a time.
 */
#include "gdi/dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

#include "gdi/metrics.h"
#include "gdi/qt_device.h"

namespace lumen::gdi {

// Points are row vectors, so the product is this * n and the order matters: this offset is itself
// scaled by n. Scaling by 2 and then moving by 5 takes 3 to 11; the other order gives 16.
Affine Affine::Then(const Affine& n) const {
  Affine r;
  r.m11 = m11 * n.m11 + m12 * n.m21;
  r.m12 = m11 * n.m12 + m12 * n.m22;
  r.m21 = m21 * n.m11 + m22 * n.m21;
  r.m22 = m21 * n.m12 + m22 * n.m22;
  r.dx = dx * n.m11 + dy * n.m21 + n.dx;
  r.dy = dx * n.m12 + dy * n.m22 + n.dy;
  return r;
}

// Returns false and leaves *out alone when the matrix is singular. The offset is the old one sent
// through the inverted matrix and negated: scale 2 with dx 10 inverts to scale 0.5 with dx -5, so
// 16 goes back to 3.
bool Affine::Invert(Affine* out) const {
  double det = m11 * m22 - m12 * m21;
  if (det == 0 || !std::isfinite(det)) return false;
  Affine r;
  r.m11 = m22 / det;
  r.m12 = -m12 / det;
  r.m21 = -m21 / det;
  r.m22 = m11 / det;
  r.dx = -(dx * r.m11 + dy * r.m21);
  r.dy = -(dx * r.m12 + dy * r.m22);
  *out = r;
  return true;
}

DC::DC(DcKind k) : GdiObject(OBJ_DC), kind(k) {
  s.pen.Reset(HandleTable::Find(GetStockObject(BLACK_PEN)));
  s.brush.Reset(HandleTable::Find(GetStockObject(WHITE_BRUSH)));
  s.font.Reset(HandleTable::Find(GetStockObject(SYSTEM_FONT)));
  s.palette.Reset(DefaultPalette());
  TransformChanged();
}

// Bitmaps in saved levels are let go as well as the current one. The owner test leaves alone a
// bitmap that another DC has selected since.
DC::~DC() {
  if (BitmapObj* b = Bitmap(); b && b->owner == this) b->owner = nullptr;
  for (DcState& state : saved)
    if (BitmapObj* b = state.bitmap.as<BitmapObj>(); b && b->owner == this) b->owner = nullptr;
}

void DC::SetPageRenderer(std::unique_ptr<PageRenderer> renderer) {
  // page_ is a plain pointer to the object renderer_ owns, so it has to be read before the move
  // empties the argument.
  page_ = renderer.get();
  renderer_ = std::move(renderer);
  ClipChanged();
}

void DC::SetRenderer(std::unique_ptr<Renderer> renderer) {
  page_ = nullptr;
  renderer_ = std::move(renderer);
  ClipChanged();
}

// Ownership moves before the device is rebuilt: the old bitmap is released unless it is the same
// one, then the new one is claimed. Stock bitmaps get no owner, which lets many DCs hold them at
// once. A null bitmap drops the renderer but keeps the last size and depth.
void DC::AttachBitmap(BitmapObj* bitmap) {
  BitmapObj* old = Bitmap();
  if (old && old != bitmap && old->owner == this) old->owner = nullptr;
  s.bitmap.Reset(bitmap);
  if (bitmap && !bitmap->stock()) bitmap->owner = this;
  renderer_ = bitmap ? MakeBitmapDevice(bitmap) : nullptr;
  if (bitmap) {
    deviceWidth = bitmap->width;
    deviceHeight = bitmap->height;
    bitsPixel = bitmap->format.bpp;
  }
  // The new surface may have other bounds, so the cached clip no longer holds.
  ClipChanged();
}

IRect DC::DeviceBounds() const {
  // A metafile has no edges: what is drawn anywhere is recorded.
  if (kind == DcKind::kMetafile) return {-kCoordLimit, -kCoordLimit, kCoordLimit, kCoordLimit};
  if (renderer_)
    if (const Surface* surface = renderer_->PixelSurface()) return surface->Bounds();
  return {0, 0, deviceWidth, deviceHeight};
}

// Recomputed only when dirty. Without a clip region the whole device is the clip; with one, the
// region is cut to the device so that nothing outside it is drawn. The reference is to a member
// that the next recomputation overwrites.
const Region& DC::EffectiveClip() {
  if (clipDirty_) {
    IRect bounds = DeviceBounds();
    effectiveClip_ = s.hasClip ? s.clip.Intersect(bounds) : Region(bounds);
    clipDirty_ = false;
  }
  return effectiveClip_;
}

// Must run after a change to the window or viewport values, the world transform, the graphics mode
// or playback. The window extents must not be zero, as they are divisors.
void DC::TransformChanged() {
  double sx = double(s.viewportExt.cx) / double(s.windowExt.cx);
  double sy = double(s.viewportExt.cy) / double(s.windowExt.cy);
  // The window origin has to land on the viewport origin. With window origin 10, window extent
  // 100, viewport origin 0 and viewport extent 200, the scale is 2 and the offset 0 - 10 * 2 =
  // -20, so x = 10 maps to 0.
  Affine page{sx, 0, 0, sy, s.viewportOrg.x - s.windowOrg.x * sx, s.viewportOrg.y - s.windowOrg.y * sy};
  xf_ = s.graphicsMode == GM_ADVANCED || playback > 0 ? Affine::FromXform(s.world).Then(page) : page;
  axisAligned_ = xf_.m12 == 0 && xf_.m21 == 0;
  // True when mapping is a plain shift by whole pixels. Map then adds tx_ and ty_ in integers and
  // skips the floating-point path.
  identityInt_ = xf_.m11 == 1 && xf_.m22 == 1 && axisAligned_ && xf_.dx == std::floor(xf_.dx) &&
                 xf_.dy == std::floor(xf_.dy) && std::fabs(xf_.dx) < kCoordLimit && std::fabs(xf_.dy) < kCoordLimit;
  tx_ = identityInt_ ? int(xf_.dx) : 0;
  ty_ = identityInt_ ? int(xf_.dy) : 0;
}

POINT DC::Map(int x, int y) const {
  // The sum is made in 64 bits so that a coordinate near the int limits is clamped instead of
  // overflowing.
  if (identityInt_) return {ClampCoord(int64_t(x) + tx_), ClampCoord(int64_t(y) + ty_)};
  PointD p = xf_.Apply(x, y);
  return {RoundCoord(p.x), RoundCoord(p.y)};
}

// Advanced mode uses the square root of the area scale, which holds under rotation too: scales of
// 2 and 8 widen a pen by 4. Otherwise only the horizontal scale counts, which would give 2.
double DC::MapWidth(double width) const {
  if (s.graphicsMode == GM_ADVANCED) return width * std::sqrt(std::fabs(xf_.m11 * xf_.m22 - xf_.m12 * xf_.m21));
  return width * std::fabs(xf_.m11);
}

// Falls back to the default entries when the palette is missing or empty, because ResolveColor
// takes the front entry for an index out of range.
const std::vector<PALETTEENTRY>& DC::PaletteEntries() const {
  const PaletteObj* palette = s.palette.as<PaletteObj>();
  return palette && !palette->entries.empty() ? palette->entries : DefaultPaletteEntries();
}

const std::vector<PALETTEENTRY>& PaletteEntriesOf(const DC* dc) {
  return dc ? dc->PaletteEntries() : DefaultPaletteEntries();
}

COLORREF DC::ResolveColor(COLORREF color) const {
  // A high byte of 1 marks a palette index in the low 16 bits: 0x01000003 picks entry 3. For other
  // values the high byte is dropped and the rest is used as RGB.
  if ((color >> 24) == 0x01) {
    const auto& entries = PaletteEntries();
    size_t index = color & 0xFFFF;
    const PALETTEENTRY& e = index < entries.size() ? entries[index] : entries.front();
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  return color & 0xFFFFFF;
}

PaintAttrs DC::Attrs() {
  PaintAttrs a;
  a.rop2 = s.rop2;
  a.opaque = s.bkMode == OPAQUE;
  a.bkColor = ResolveColor(s.bkColor);
  a.textColor = ResolveColor(s.textColor);
  // Points into this DC, so the attributes must not outlive it, nor be kept across a change of
  // clip.
  a.clip = &EffectiveClip();
  return a;
}

namespace {

// GDI's cosmetic styles, in pixels.
const std::vector<double>& CosmeticDashes(int kind) {
  static const std::vector<double> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3},
      alternate{1, 1}, none;
  switch (kind) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    case PS_ALTERNATE: return alternate;
    default: return none;
  }
}

// Geometric styles, in pen widths.
const std::vector<double>& GeometricDashes(int kind) {
  static const std::vector<double> dash{3, 1}, dot{1, 1}, dashDot{3, 1, 1, 1}, dashDotDot{3, 1, 1, 1, 1, 1}, none;
  switch (kind) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return none;
  }
}

}  // namespace

// Works out the pen in device pixels and decides between cosmetic, one pixel wide with fixed
// dashes, and geometric, where width and dashes scale. With no pen, a PS_NULL pen or an extended
// pen with a null brush, the result is returned before its null flag is cleared.
PenInfo DC::RealizePen() {
  PenInfo p;
  const PenObj* pen = s.pen.as<PenObj>();
  if (!pen || pen->Kind() == PS_NULL) return p;
  if (pen->type() == OBJ_EXTPEN && pen->brushStyle == BS_NULL) return p;
  p.null = false;
  p.kind = pen->Kind();
  // The DC pen takes its colour from this DC's state, not from the pen object.
  p.color = ResolveColor(pen->dcPen ? s.dcPenColor : pen->color);
  p.miterLimit = s.miterLimit;
  bool geometric;
  double width = 1;
  if (pen->type() == OBJ_EXTPEN) {
    geometric = pen->Geometric();
    // A geometric extended pen stays geometric however far it is scaled down, so its width is held
    // at 1 pixel or more.
    if (geometric) width = std::max(1.0, std::round(MapWidth(pen->width)));
  } else {
    width = std::round(MapWidth(pen->width));
    // An ordinary pen is classed by its rounded device width. Width 3 at scale 0.4 gives 1.2,
    // rounds to 1 and is cosmetic; at scale 1 it is geometric.
    geometric = width > 1;
  }
  p.cosmetic = !geometric;
  if (p.kind == PS_INSIDEFRAME) p.kind = PS_SOLID;  // the frame rule is applied to the shape's box
  if (p.cosmetic) {
    p.width = 1;
    if (p.kind == PS_USERSTYLE) {
      // Cosmetic user dashes are taken as device pixels, while the geometric ones further down go
      // through MapWidth as logical lengths.
      for (DWORD v : pen->userStyle) p.dashes.push_back(v);
    } else {
      p.dashes = CosmeticDashes(p.kind);
    }
    return p;
  }
  p.width = width;
  if (pen->type() == OBJ_EXTPEN) {
    p.cap = int(pen->style & PS_ENDCAP_MASK);
    p.join = int(pen->style & PS_JOIN_MASK);
  }
  if (p.kind == PS_USERSTYLE) {
    for (DWORD v : pen->userStyle) p.dashes.push_back(std::max(0.0, MapWidth(v)));
  } else {
    for (double v : GeometricDashes(p.kind)) p.dashes.push_back(v * width);
  }
  return p;
}

// The fill shares the brush origin, so a hatched outline lines up with areas hatched by a brush in
// the same DC.
PenInfo DC::RealizeStrokePen() {
  PenInfo pen = RealizePen();
  const PenObj* obj = s.pen.as<PenObj>();
  if (obj && obj->type() == OBJ_EXTPEN && obj->brushStyle == BS_HATCHED) {
    pen.fill.kind = BrushInfo::kHatch;
    pen.fill.hatch = int(obj->hatch);
  } else {
    pen.fill.kind = BrushInfo::kSolid;
  }
  pen.fill.color = pen.color;
  pen.fill.origin = s.brushOrg;
  return pen;
}

// A null brush or a style not listed keeps the default kind of BrushInfo. For patterns the result
// points into the brush object, which must stay alive while the result is used.
BrushInfo DC::RealizeBrush(const BrushObj* brush) {
  BrushInfo b;
  b.origin = s.brushOrg;
  if (!brush) return b;
  switch (brush->style) {
    case BS_SOLID:
      b.kind = BrushInfo::kSolid;
      b.color = ResolveColor(brush->dcBrush ? s.dcBrushColor : brush->color);
      break;
    case BS_HATCHED:
      b.kind = BrushInfo::kHatch;
      b.color = ResolveColor(brush->color);
      b.hatch = brush->hatch;
      break;
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
    case BS_PATTERN8X8:
    case BS_DIBPATTERN8X8:
      b.kind = BrushInfo::kPattern;
      b.pattern = &brush->pattern;
      break;
    default: break;
  }
  return b;
}

DC* FindDC(HDC dc) { return FindAs<DC>(dc, OBJ_DC); }

HGDIOBJ CurrentObject(DC* dc, UINT type) {
  switch (type) {
    case OBJ_PEN:
    // Both pen types live in the one pen slot, so asking for either returns whatever pen is
    // selected.
    case OBJ_EXTPEN: return dc->s.pen.handle();
    case OBJ_BRUSH: return dc->s.brush.handle();
    case OBJ_FONT: return dc->s.font.handle();
    case OBJ_PAL: return dc->s.palette.handle();
    case OBJ_BITMAP: return dc->s.bitmap.handle();
    default: return nullptr;
  }
}

namespace {

// The shared picture behind screen DCs: drawing on the screen lands here.
BitmapObj* ScreenBitmap() {
  // Made once, on first use, and kept for the life of the process. It is marked as stock so that
  // AttachBitmap gives it no owner and every screen DC can share it. If the full size can't be
  // allocated, a 1 by 1 bitmap stands in.
  static BitmapObj* screen = [] {
    auto* b = new BitmapObj;
    b->MarkStock();
    SIZE size = ScreenSize();
    if (!b->Allocate(size.cx, size.cy, PixelFormat::Rgb(32), false, true)) b->Allocate(1, 1, PixelFormat::Rgb(32), false, true);
    return b;
  }();
  return screen;
}

// Guards the two provider pointers below. Callers copy a pointer under the lock and call it after
// unlocking, so a provider may itself call GetDC or ReleaseDC without deadlock.
std::mutex g_windowHooksMutex;
WindowDCGetter g_windowGet = nullptr;
WindowDCReleaser g_windowRelease = nullptr;

HDC NewScreenDC() {
  auto dc = std::make_unique<DC>(DcKind::kScreen);
  dc->technology = DT_RASDISPLAY;
  dc->AttachBitmap(ScreenBitmap());
  return AddAs<HDC>(std::move(dc));
}

}  // namespace

// Size in pixels and colour depth are left out: for a memory DC they come from the bitmap that
// AttachBitmap selects.
void CopyDeviceDescription(const DC* from, DC* to) {
  to->technology = from->technology;
  to->dpiX = from->dpiX;
  to->dpiY = from->dpiY;
  to->physicalWidth = from->physicalWidth;
  to->physicalHeight = from->physicalHeight;
  to->offsetX = from->offsetX;
  to->offsetY = from->offsetY;
}

}  // namespace lumen::gdi

using namespace lumen::gdi;

HDC CreateCompatibleDC(HDC reference) {
  DC* ref = nullptr;
  // A null reference means the screen, but a handle that is not a DC is an error.
  if (reference && !(ref = FindDC(reference))) return nullptr;
  auto dc = std::make_unique<DC>(DcKind::kMemory);
  SIZE screen = ScreenSize();
  dc->dpiX = dc->dpiY = ScreenDpi();
  dc->physicalWidth = dc->physicalHeight = 0;
  (void)screen;
  if (ref) CopyDeviceDescription(ref, dc.get());
  dc->AttachBitmap(StockMonoBitmap());
  return AddAs<HDC>(std::move(dc));
}

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* init) {
  auto isDisplay = [](LPCSTR name) { return name && strcasecmp(name, "DISPLAY") == 0; };
  if (isDisplay(driver) || isDisplay(device)) return NewScreenDC();
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;  // printers are opened by the print layer through CreatePrinterDC
}

BOOL DeleteDC(HDC handle) {
  DC* dc = FindDC(handle);
  if (!dc) return FALSE;
  if (dc->pageRenderer()) dc->pageRenderer()->EndDocument();
  HandleTable::Remove(handle);  // the DC dies here and lets go of what it had selected
  return TRUE;
}

HDC GetDC(HWND window) {
  if (!window) return NewScreenDC();
  WindowDCGetter get;
  {
    std::lock_guard lock(g_windowHooksMutex);
    get = g_windowGet;
  }
  return get ? get(window) : nullptr;
}

int ReleaseDC(HWND window, HDC dc) {
  // Without a window only screen DCs are accepted, and releasing one deletes it, since GetDC makes
  // a new one on each such call.
  if (!window) {
    DC* d = FindDC(dc);
    if (!d || d->kind != DcKind::kScreen) return 0;
    DeleteDC(dc);
    return 1;
  }
  WindowDCReleaser release;
  {
    std::lock_guard lock(g_windowHooksMutex);
    release = g_windowRelease;
  }
  return release ? release(window, dc) : 0;
}

namespace lumen::gdi {

void SetWindowDCProvider(WindowDCGetter get, WindowDCReleaser release) {
  std::lock_guard lock(g_windowHooksMutex);
  g_windowGet = get;
  g_windowRelease = release;
}

HDC CreateWindowSurfaceDC(HBITMAP backing) {
  BitmapObj* bitmap = FindAs<BitmapObj>(backing, OBJ_BITMAP);
  // A bitmap already selected into a DC is refused, which keeps the rule of one owner.
  if (!bitmap || bitmap->owner) return nullptr;
  auto dc = std::make_unique<DC>(DcKind::kWindow);
  dc->dpiX = dc->dpiY = ScreenDpi();
  dc->AttachBitmap(bitmap);
  return AddAs<HDC>(std::move(dc));
}

}  // namespace lumen::gdi

// The level returned counts from 1, so 0 is free to mean failure.
int SaveDC(HDC handle) {
  DC* dc = FindDC(handle);
  if (!dc) return 0;
  dc->saved.push_back(dc->s);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int which) {
  DC* dc = FindDC(handle);
  if (!dc) return FALSE;
  int count = static_cast<int>(dc->saved.size());
  // Negative values count back from the newest level: with 3 saved, -1 means level 3 and -3 means
  // level 1. Zero gives level 0 here and is refused, as is anything beyond the count.
  int level = which < 0 ? count + which + 1 : which;
  if (level < 1 || level > count) return FALSE;
  BitmapObj* before = dc->Bitmap();
  // The state is moved out first because the resize drops this level along with every later one.
  DcState state = std::move(dc->saved[level - 1]);
  dc->saved.resize(level - 1);
  BitmapObj* after = state.bitmap.as<BitmapObj>();
  if (dc->kind == DcKind::kMemory && after && after != before && after->owner && after->owner != dc) return FALSE;
  dc->s = std::move(state);
  if (after != before || dc->kind == DcKind::kMemory) {
    // The old bitmap has to be released here: the state is already replaced, so AttachBitmap would
    // see the restored bitmap as the old one.
    if (before && before != after && before->owner == dc) before->owner = nullptr;
    if (after) dc->AttachBitmap(after);
  }
  // Both caches were built from the state just replaced.
  dc->TransformChanged();
  dc->ClipChanged();
  return TRUE;
}

int GetDeviceCaps(HDC handle, int index) {
  DC* dc = FindDC(handle);
  if (!dc) return 0;
  // CreateCompatibleDC copies the technology, so a memory DC made from a printer DC answers as a
  // printer here.
  bool printer = dc->technology != DT_RASDISPLAY;
  int bpp = dc->bitsPixel;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return dc->technology;
    // Pixels to millimetres: 1920 pixels at 96 dpi are 1920 * 25.4 / 96 = 508.
    case HORZSIZE: return int(std::lround(dc->deviceWidth * 25.4 / dc->dpiX));
    case VERTSIZE: return int(std::lround(dc->deviceHeight * 25.4 / dc->dpiY));
    case HORZRES: return dc->deviceWidth;
    case VERTRES: return dc->deviceHeight;
    case BITSPIXEL: return bpp;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMFONTS: return -1;
    // 1 bit gives 2 colours and 8 bits give 256; deeper formats report -1.
    case NUMCOLORS: return bpp <= 8 ? (1 << bpp) : -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
             (bpp == 8 ? RC_PALETTE : 0);
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return dc->dpiX;
    case LOGPIXELSY: return dc->dpiY;
    case SIZEPALETTE: return bpp == 8 ? 256 : 0;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return printer ? dc->physicalWidth : 0;
    case PHYSICALHEIGHT: return printer ? dc->physicalHeight : 0;
    case PHYSICALOFFSETX: return printer ? dc->offsetX : 0;
    case PHYSICALOFFSETY: return printer ? dc->offsetY : 0;
    case VREFRESH: return printer ? 0 : 60;
    case DESKTOPHORZRES: return printer ? 0 : ScreenSize().cx;
    case DESKTOPVERTRES: return printer ? 0 : ScreenSize().cy;
    case SHADEBLENDCAPS: return 3;  // constant and per-pixel alpha
    default: return 0;
  }
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
  DC* dc = FindDC(handle);
  return dc ? CurrentObject(dc, type) : nullptr;
}

BOOL GdiFlush() { return TRUE; }

// --- Print jobs ---

int StartDocA(HDC handle, const DOCINFOA* info) {
  DC* dc = FindDC(handle);
  // Needs a device with pages and no job already started. The printing flag is set only once the
  // renderer has accepted the document, so a failed start can be tried again.
  if (!dc || !dc->pageRenderer() || dc->printing) return SP_ERROR;
  if (!dc->pageRenderer()->BeginDocument(info)) return SP_ERROR;
  dc->printing = true;
  return 1;
}

int StartPage(HDC handle) {
  DC* dc = FindDC(handle);
  if (!dc || !dc->pageRenderer() || dc->pageOpen) return SP_ERROR;
  if (!dc->pageRenderer()->BeginPage()) return SP_ERROR;
  dc->pageOpen = true;
  return 1;
}

int EndPage(HDC handle) {
  DC* dc = FindDC(handle);
  if (!dc || !dc->pageRenderer() || !dc->pageOpen) return SP_ERROR;
  // Cleared before the renderer answers, so the page counts as closed even if EndPage fails and
  // StartPage can follow.
  dc->pageOpen = false;
  return dc->pageRenderer()->EndPage() ? 1 : SP_ERROR;
}

int EndDoc(HDC handle) {
  DC* dc = FindDC(handle);
  if (!dc || !dc->pageRenderer() || !dc->printing) return SP_ERROR;
  // Closes a page left open, so the renderer gets EndPage before EndDocument.
  if (dc->pageOpen) EndPage(handle);
  dc->printing = false;
  return dc->pageRenderer()->EndDocument() ? 1 : SP_ERROR;
}

int AbortDoc(HDC handle) { return EndDoc(handle); }

// --- Simple state ---

namespace {

// Runs f on the DC, or returns failure for a bad handle. The type of failure sets the return type,
// which is why callers pass values such as UINT(0xFFFFFFFF).
template <class T, class F>
T WithDC(HDC handle, T failure, F&& f) {
  DC* dc = FindDC(handle);
  return dc ? f(dc) : failure;
}

}  // namespace

// Returns the previous mode, or 0 with the state unchanged when the handle or mode is bad; 0 is
// not a valid mode.
int SetROP2(HDC h, int mode) {
  return WithDC(h, 0, [&](DC* dc) {
    if (mode < R2_BLACK || mode > R2_WHITE) return 0;
    return std::exchange(dc->s.rop2, mode);
  });
}
int GetROP2(HDC h) { return WithDC(h, 0, [](DC* dc) { return dc->s.rop2; }); }

int SetBkMode(HDC h, int mode) {
  return WithDC(h, 0, [&](DC* dc) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return std::exchange(dc->s.bkMode, mode);
  });
}
int GetBkMode(HDC h) { return WithDC(h, 0, [](DC* dc) { return dc->s.bkMode; }); }

// The colour is stored as given and resolved in Attrs, so a palette index follows whichever
// palette is selected at drawing time.
COLORREF SetBkColor(HDC h, COLORREF c) {
  return WithDC(h, CLR_INVALID, [&](DC* dc) { return std::exchange(dc->s.bkColor, c); });
}
COLORREF GetBkColor(HDC h) { return WithDC(h, CLR_INVALID, [](DC* dc) { return dc->s.bkColor; }); }
COLORREF SetTextColor(HDC h, COLORREF c) {
  return WithDC(h, CLR_INVALID, [&](DC* dc) { return std::exchange(dc->s.textColor, c); });
}
COLORREF GetTextColor(HDC h) { return WithDC(h, CLR_INVALID, [](DC* dc) { return dc->s.textColor; }); }
COLORREF SetDCBrushColor(HDC h, COLORREF c) {
  return WithDC(h, CLR_INVALID, [&](DC* dc) { return std::exchange(dc->s.dcBrushColor, c); });
}
COLORREF SetDCPenColor(HDC h, COLORREF c) {
  return WithDC(h, CLR_INVALID, [&](DC* dc) { return std::exchange(dc->s.dcPenColor, c); });
}

// Failure is all bits set, because 0 is a valid alignment: left and top without updating the
// position.
UINT SetTextAlign(HDC h, UINT align) {
  return WithDC(h, UINT(0xFFFFFFFF), [&](DC* dc) { return std::exchange(dc->s.textAlign, align); });
}
UINT GetTextAlign(HDC h) { return WithDC(h, UINT(0xFFFFFFFF), [](DC* dc) { return dc->s.textAlign; }); }

int SetPolyFillMode(HDC h, int mode) {
  return WithDC(h, 0, [&](DC* dc) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return std::exchange(dc->s.polyFillMode, mode);
  });
}
int GetPolyFillMode(HDC h) { return WithDC(h, 0, [](DC* dc) { return dc->s.polyFillMode; }); }

int SetStretchBltMode(HDC h, int mode) {
  return WithDC(h, 0, [&](DC* dc) {
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return std::exchange(dc->s.stretchMode, mode);
  });
}
int GetStretchBltMode(HDC h) { return WithDC(h, 0, [](DC* dc) { return dc->s.stretchMode; }); }

int SetArcDirection(HDC h, int direction) {
  return WithDC(h, 0, [&](DC* dc) {
    if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) return 0;
    return std::exchange(dc->s.arcDirection, direction);
  });
}
int GetArcDirection(HDC h) { return WithDC(h, 0, [](DC* dc) { return dc->s.arcDirection; }); }

BOOL SetMiterLimit(HDC h, FLOAT limit, FLOAT* previous) {
  return WithDC(h, FALSE, [&](DC* dc) {
    // Written as a negated comparison so that NaN is refused along with limits below 1. On refusal
    // *previous is not written.
    if (!(limit >= 1.0f)) return FALSE;
    if (previous) *previous = dc->s.miterLimit;
    dc->s.miterLimit = limit;
    return TRUE;
  });
}
BOOL GetMiterLimit(HDC h, FLOAT* limit) {
  return WithDC(h, FALSE, [&](DC* dc) {
    if (!limit) return FALSE;
    *limit = dc->s.miterLimit;
    return TRUE;
  });
}

// The origin reaches drawing through RealizeBrush and RealizeStrokePen, so it takes effect from
// the next brush or pen realized.
BOOL SetBrushOrgEx(HDC h, int x, int y, LPPOINT previous) {
  return WithDC(h, FALSE, [&](DC* dc) {
    if (previous) *previous = dc->s.brushOrg;
    dc->s.brushOrg = {x, y};
    return TRUE;
  });
}
BOOL GetBrushOrgEx(HDC h, LPPOINT origin) {
  return WithDC(h, FALSE, [&](DC* dc) {
    if (!origin) return FALSE;
    *origin = dc->s.brushOrg;
    return TRUE;
  });
}
