// Device contexts: the drawing state GDI keeps per DC (selected objects, colours, modes, coordinate
// spaces, clipping), its saved copies, and the device it draws on.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "gdi/objects.h"
#include "gdi/region.h"
#include "gdi/renderer.h"

namespace lumen::gdi {

struct Affine {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  PointD Apply(double x, double y) const { return {x * m11 + y * m21 + dx, x * m12 + y * m22 + dy}; }
  // First this, then `next`.
  Affine Then(const Affine& next) const;
  bool Invert(Affine* out) const;
  static Affine FromXform(const XFORM& x) { return {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}; }
};

struct DcState {
  ObjRef pen;
  ObjRef brush;
  ObjRef font;
  ObjRef palette;
  ObjRef bitmap;
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF dcBrushColor = RGB(255, 255, 255);
  COLORREF dcPenColor = RGB(0, 0, 0);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int polyFillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  int arcDirection = AD_COUNTERCLOCKWISE;
  int mapMode = MM_TEXT;
  int graphicsMode = GM_COMPATIBLE;
  UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  POINT windowOrg{0, 0};
  POINT viewportOrg{0, 0};
  SIZE windowExt{1, 1};
  SIZE viewportExt{1, 1};
  XFORM world{1, 0, 0, 1, 0, 0};
  bool hasClip = false;
  Region clip;  // device pixels
  POINT brushOrg{0, 0};
  POINT current{0, 0};  // logical
  FLOAT miterLimit = 10.0f;
  int charExtra = 0;  // SetTextCharacterExtra and SetTextJustification, logical units
  int breakExtra = 0;
  int breakCount = 0;
};

enum class DcKind { kMemory, kScreen, kWindow, kPrinter, kMetafile };

struct DcHooks;  // metafile recording and paths (dc_hooks.h)

class DC : public GdiObject {
 public:
  explicit DC(DcKind kind);
  ~DC() override;

  DcKind kind;
  DcState s;
  std::vector<DcState> saved;

  // Device description.
  int technology = DT_RASDISPLAY;
  int dpiX = 96;
  int dpiY = 96;
  int deviceWidth = 0;   // the drawable area, device pixels
  int deviceHeight = 0;
  int physicalWidth = 0;
  int physicalHeight = 0;
  int offsetX = 0;
  int offsetY = 0;
  int bitsPixel = 32;

  // The device; for memory and screen DCs it follows the selected bitmap.
  Renderer* renderer() { return renderer_.get(); }
  PageRenderer* pageRenderer() { return page_; }
  void SetPageRenderer(std::unique_ptr<PageRenderer> renderer);
  BitmapObj* Bitmap() const { return s.bitmap.as<BitmapObj>(); }
  // Selects a bitmap into a memory DC, making its surface the device.
  void AttachBitmap(BitmapObj* bitmap);
  bool printing = false;
  bool pageOpen = false;
  // A device that keeps no pixels (the recorder of a metafile DC).
  void SetRenderer(std::unique_ptr<Renderer> renderer);
  // Set on metafile DCs and on DCs with a path; see dc_hooks.h.
  std::shared_ptr<DcHooks> hooks;
  // Metafiles being played on this DC: their world transform applies in either graphics mode.
  int playback = 0;

  // Coordinate spaces.
  void TransformChanged();
  const Affine& ToDevice() const { return xf_; }
  bool AxisAligned() const { return axisAligned_; }
  PointD MapD(double x, double y) const { return xf_.Apply(x, y); }
  POINT Map(int x, int y) const;
  // Device length of a logical pen width.
  double MapWidth(double width) const;

  // Clipping: the clip region cut to the device, in device pixels.
  const Region& EffectiveClip();
  void ClipChanged() { clipDirty_ = true; }
  IRect DeviceBounds() const;

  PaintAttrs Attrs();
  PenInfo RealizePen();
  // The pen as strokes use it: RealizePen with the brush that paints a geometric pen's outline.
  PenInfo RealizeStrokePen();
  BrushInfo RealizeBrush(const BrushObj* brush);
  // A COLORREF with PALETTEINDEX resolved through the selected palette.
  COLORREF ResolveColor(COLORREF color) const;
  const std::vector<PALETTEENTRY>& PaletteEntries() const;

 private:
  std::unique_ptr<Renderer> renderer_;
  PageRenderer* page_ = nullptr;
  Affine xf_;
  bool axisAligned_ = true;
  bool identityInt_ = true;
  int tx_ = 0, ty_ = 0;
  Region effectiveClip_;
  bool clipDirty_ = true;
};

DC* FindDC(HDC dc);
const std::vector<PALETTEENTRY>& PaletteEntriesOf(const DC* dc);

inline int RoundCoord(double v) {
  if (!(v > -kCoordLimit)) return -kCoordLimit;  // also catches NaN
  if (v > kCoordLimit) return kCoordLimit;
  return static_cast<int>(std::floor(v + 0.5));
}

// Gives `to` the device `from` describes: its technology, resolution, paper and printable offset.
void CopyDeviceDescription(const DC* from, DC* to);

// The object selected by SelectObject for a type, for GetCurrentObject.
HGDIOBJ CurrentObject(DC* dc, UINT type);

}  // namespace lumen::gdi
