// Drawing of raster blocks: the block's layer and clip outlines, then its bitmap or bilevel picture.
//
// Where a picture lands follows the page's own mapping of page units to device pixels, so that a
// raster stays on the vector content around it under rotation and the page's flips.
#include <algorithm>
#include <new>
#include <vector>

#include "com/hresult.h"
#include "control/content/raster_drawing_support.h"

namespace lumen::control {

using namespace raster_drawing;

struct CRasterBlock::ClipState {
  HDC dc = nullptr;
  HRGN saved = nullptr;
  bool hadClip = false;
  bool selected = false;
};

bool CRasterBlock::ImageUsable() const {
  PackedDibLayout l;
  return mode_ == StorageMode::Bitmap && header_ && pixels_ && ReadDibLayout(header_.get(), &l) &&
         l.imageBytes <= pixelBytes_;
}

HRESULT CRasterBlock::SelectClipOutlines(const BlockDrawParams& p, ClipState* state) {
  if (ClipOutlines.empty()) return S_OK;
  HDC dc = p.Dc;
  const PageMap m(p);
  POINT origin{0, 0};
  GetViewportOrgEx(dc, &origin);
  // Clip regions are in device units, the points in logical ones.
  auto map = [&](const ClipOutline& set, std::vector<POINT>& out) {
    out.clear();
    out.reserve(set.Points.size());
    for (const POINT& pt : set.Points) {
      double x, y;
      if (!m.rotated) {
        x = std::trunc(m.UnrotatedDX(pt.x) * m.sx + m.destX);
        y = std::trunc(m.UnrotatedDY(pt.y) * m.sy + m.destY);
      } else {
        m.R(pt.x, pt.y, true, &x, &y);
      }
      out.push_back(POINT{ClampInt(x) + origin.x, ClampInt(y) + origin.y});
    }
  };
  // The outlines narrow the DC's clip, so their regions are built no larger than its box (a pixel
  // more each way for the round trip through logical units). A metafile has no edges to bound them.
  RECT box{};
  const RECT* within = nullptr;
  if (GetObjectType(dc) != OBJ_ENHMETADC && GetClipBox(dc, &box) != ERROR) {
    POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
    LPtoDP(dc, corners, 2);
    box = {std::min(corners[0].x, corners[1].x) - 1, std::min(corners[0].y, corners[1].y) - 1,
           std::max(corners[0].x, corners[1].x) + 1, std::max(corners[0].y, corners[1].y) + 1};
    within = &box;
  }
  auto make = [&](const ClipOutline& set, const std::vector<POINT>& pts) -> HRGN {
    if (pts.empty()) return nullptr;
    const INT whole = INT(pts.size());
    if (set.PolygonCounts.size() <= 1) return CreatePolyPolygonRgnWithin(pts.data(), &whole, 1, set.PolyFillMode(), within);
    return CreatePolyPolygonRgnWithin(pts.data(), set.PolygonCounts.data(), int(set.PolygonCounts.size()),
                                      set.PolyFillMode(), within);
  };
  std::vector<POINT> points;
  try {
    map(ClipOutlines[0], points);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  HRGN region = make(ClipOutlines[0], points);
  if (!region) return S_OK;
  for (size_t i = 1; i < ClipOutlines.size(); ++i) {
    try {
      map(ClipOutlines[i], points);
    } catch (const std::bad_alloc&) {
      continue;
    }
    if (HRGN next = make(ClipOutlines[i], points)) {
      CombineRgn(region, region, next, RGN_AND);
      DeleteObject(next);
    }
  }
  // The outline narrows whatever clipping the page drawing set (a crop area) rather than replacing it.
  state->dc = dc;
  state->saved = CreateRectRgn(0, 0, 0, 0);
  state->hadClip = state->saved && GetClipRgn(dc, state->saved) == 1;
  ExtSelectClipRgn(dc, region, RGN_AND);
  state->selected = true;
  DeleteObject(region);
  return S_OK;
}

HRESULT CRasterBlock::Draw(const BlockDrawParams& params) {
  if (!Enabled || mode_ == StorageMode::None) return S_OK;
  if (LayerIndex != -1 && params.LayerStates && LayerIndex >= 0 && LayerIndex < params.LayerStateCount &&
      params.LayerStates[LayerIndex] == 0)
    return S_OK;
  if (Record.XScale == 0) Record.XScale = 1.0;
  if (Record.YScale == 0) Record.YScale = Record.XScale;
  if (mode_ == StorageMode::Bitmap && !header_) return E_FAIL;
  if (!params.Dc) return S_OK;

  BlockDrawParams local = params;
  if (Record.Flags & kHasMonoColor) local.MonochromeColor = MonoColor;
  ClipState clip;
  HRESULT hr = SelectClipOutlines(local, &clip);
  if (FAILED(hr)) return hr;
  if (mode_ == StorageMode::Bitmap)
    DrawBitmapRaster(local);
  else
    DrawBilevelRaster(params, local);
  if (clip.selected) SelectClipRgn(clip.dc, clip.hadClip ? clip.saved : nullptr);
  if (clip.saved) DeleteObject(clip.saved);
  return S_OK;
}

}  // namespace lumen::control
