#include "kernel/angle_degrees.h"
#include "control/content/metafile_block.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "control/content/block_records.h"
#include "control/content/dib_routines.h"
#include "control/core/drawing_routines.h"
#include "control/core/file_routines.h"

namespace lumen::control {
namespace {

using records::F64;
using records::I32;
using records::TruncToInt;


int32_t Round(double value) { return TruncToInt(std::floor(value + 0.5)); }

// One axis of the page as the picture's placement sees it: device = origin + (page - base) x scale
// before the document's flip. A flip mirrors the device value about the image of the page's middle.
struct AxisMirror {
  double axis = 0.0;  // twice the device value of the page's middle
  int32_t Mirror(int32_t device) const { return Round(axis - device); }
};

AxisMirror MirrorOf(double origin, double base, double offset, double scale, double middle) {
  return AxisMirror{2.0 * (origin + (middle - base - std::trunc(offset)) * scale)};
}

struct SingleColor {
  COLORREF color = 0;
  COLORREF paper = 0;
  // The picture's brushes of the paper's colour, by handle index, and whether one is selected.
  std::vector<bool> paper_brushes;
  bool paper_selected = false;
  // Compare drawing: the picture masks what lies under it, so that what both drawings hold turns
  // dark and what only one holds keeps its colour.
  bool mask = false;
};

uint32_t RecordWord(const ENHMETARECORD* record, size_t offset) {
  uint32_t value = 0;
  if (record->nSize >= offset + 4) std::memcpy(&value, reinterpret_cast<const uint8_t*>(record) + offset, 4);
  return value;
}

// Plays a copy of the record with the colour at `offset` replaced.
int PlayWithColor(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, size_t offset,
                  COLORREF color) {
  std::vector<uint32_t> copy((record->nSize + 3) / 4);
  std::memcpy(copy.data(), record, record->nSize);
  std::memcpy(reinterpret_cast<uint8_t*>(copy.data()) + offset, &color, 4);
  PlayEnhMetaFileRecord(dc, table, reinterpret_cast<const ENHMETARECORD*>(copy.data()), static_cast<UINT>(handles));
  return 1;
}

// A quarter of the colour over white.
COLORREF Tint(COLORREF color) {
  auto channel = [&](int shift) { return uint32_t(255 - (255 - ((color >> shift) & 0xFF)) / 4) << shift; };
  return channel(0) | channel(8) | channel(16);
}

// The picture in one colour: its pens, brushes and texts take the colour (solid brushes of an overlay a
// light tint of it), except brushes of the paper's colour, which paint nothing (fills and pattern blits alike). A page that fills its paper would
// otherwise become one block of the colour, and as an overlay it would hide the drawing under it.
int PlaySingleColor(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM data) {
  auto* single = reinterpret_cast<SingleColor*>(data);
  if (!record) return 1;
  auto mark = [&](uint32_t index, bool paper) {
    if (index < single->paper_brushes.size()) single->paper_brushes[index] = paper;
  };
  switch (record->iType) {
    case EMR_CREATEBRUSHINDIRECT: {
      if (record->nSize < sizeof(EMRCREATEBRUSHINDIRECT)) break;
      const auto* brush = reinterpret_cast<const EMRCREATEBRUSHINDIRECT*>(record);
      const bool paper = brush->lb.lbStyle == BS_SOLID && (brush->lb.lbColor & 0xFFFFFF) == (single->paper & 0xFFFFFF);
      mark(brush->ihBrush, paper);
      // Drawings laid over each other keep their fills as a light tint of the colour, so that a
      // filled page neither becomes one block of it nor hides the other drawing's lines.
      if (!paper && single->mask && brush->lb.lbStyle == BS_SOLID)
        return PlayWithColor(dc, table, record, handles, 16, Tint(single->color));
      if (!paper) break;
      EMRCREATEBRUSHINDIRECT hollow = *brush;
      hollow.emr.nSize = sizeof hollow;
      hollow.lb.lbStyle = BS_NULL;
      PlayEnhMetaFileRecord(dc, table, reinterpret_cast<const ENHMETARECORD*>(&hollow), static_cast<UINT>(handles));
      return 1;
    }
    case EMR_SELECTOBJECT: {
      const uint32_t index = RecordWord(record, 8);
      if (index & 0x80000000u) {
        // Stock objects: only brushes change what is selected as the brush.
        const uint32_t stock = index & 0x7FFFFFFFu;
        if (stock <= NULL_BRUSH) single->paper_selected = false;
      } else if (index < single->paper_brushes.size()) {
        single->paper_selected = single->paper_brushes[index];
      }
      break;
    }
    case EMR_DELETEOBJECT: mark(RecordWord(record, 8), false); break;
    case EMR_HEADER:
      // Playback starts from the default state; the mask goes on after it.
      PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(handles));
      if (single->mask) SetROP2(dc, R2_MASKPEN);
      return 1;
    case EMR_SETROP2:
      if (single->mask) return 1;
      break;
    // Geometric pens keep their colour after their style, width and brush style.
    case EMR_EXTCREATEPEN:
      if (record->nSize >= 44) return PlayWithColor(dc, table, record, handles, 40, single->color);
      break;
    case EMR_SETTEXTCOLOR:
      if (record->nSize >= 12) return PlayWithColor(dc, table, record, handles, 8, single->color);
      break;
    case EMR_BITBLT:
      // A blit of the brush alone (no source bitmap) with the paper's brush paints nothing.
      if (single->paper_selected && RecordWord(record, 88) == 0) return 1;
      break;
    default: break;
  }
  COLORREF color = single->color;
  return RecolorMetafileRecordToColor(dc, table, record, handles, reinterpret_cast<LPARAM>(&color));
}

}  // namespace

void RotatePointAbout(double angle, POINT centre, POINT* point) {
  if (point == nullptr || angle == 0.0) return;
  const double c = std::cos(angle), s = std::sin(angle);
  const double dx = double(point->x) - centre.x, dy = double(point->y) - centre.y;
  point->x = TruncToInt(centre.x + dx * c - dy * s);
  point->y = TruncToInt(centre.y + dx * s + dy * c);
}

CMetafileBlock::CMetafileBlock() : CContentBlock(kMetafileBlockType), worldTransforms_(IsWindowsNT()) {}

CMetafileBlock::~CMetafileBlock() { Release(); }

void CMetafileBlock::Release() {
  if (enhanced_ != nullptr) DeleteEnhMetaFile(enhanced_);
  if (windows_ != nullptr) DeleteMetaFile(windows_);
  enhanced_ = nullptr;
  windows_ = nullptr;
}

HRESULT CMetafileBlock::ReadHeader(ContentRecordSource& source) {
  uint8_t raw[kRecordSize];
  if (!source.ReadBytes(raw, sizeof raw)) return E_FAIL;
  MetafileRecord& r = Record;
  r.FrameLeft = I32(raw), r.FrameTop = I32(raw + 4), r.FrameRight = I32(raw + 8), r.FrameBottom = I32(raw + 12);
  r.MapMode = I32(raw + 16);
  r.X = I32(raw + 20), r.Y = I32(raw + 24);
  std::copy(raw + 28, raw + 36, r.Reserved);
  r.XScale = F64(raw + 36), r.YScale = F64(raw + 44);
  r.Flags = I32(raw + 52);
  if ((r.Flags & kHasExtraValue) && !source.ReadInt32(ExtraValue)) return E_FAIL;
  return S_OK;
}

HRESULT CMetafileBlock::AddDataRecord(int32_t code, const uint8_t* bytes, size_t length) {
  if (code != kDataRecordCode) return E_INVALIDARG;
  ContentChunk data;
  HRESULT hr = ReadContentData(bytes, length, &data);
  if (FAILED(hr)) return hr;
  return AddData(std::move(data));
}

int CMetafileBlock::AddData(ContentChunk chunk) { return SetBits(chunk.data(), chunk.size()); }

HRESULT CMetafileBlock::SetBits(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0) return E_POINTER;
  Release();
  if (size > 0xFFFFFFFFu) return S_OK;
  if (Record.Flags & kEnhanced)
    enhanced_ = SetEnhMetaFileBits(static_cast<UINT>(size), data);
  else
    windows_ = SetMetaFileBitsEx(static_cast<UINT>(size), data);
  return S_OK;
}

HRESULT CMetafileBlock::Draw(const BlockDrawParams& params) const {
  HDC dc = params.Dc;
  if (!Enabled || !HasPicture() || dc == nullptr) return S_OK;
  const int saved = SaveDC(dc);
  if (saved == 0) return E_FAIL;
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  SetTextCharacterExtra(dc, 0);
  SetStretchBltMode(dc, params.HalftoneImages ? HALFTONE : COLORONCOLOR);
  HRGN clip = nullptr;
  if (!params.CropInForce) {
    // Clip regions are in device units.
    POINT origin{};
    GetViewportOrgEx(dc, &origin);
    const int64_t left = int64_t(params.X) + origin.x, top = int64_t(params.Y) + origin.y;
    clip = CreateRectRgn(TruncToInt(double(left)), TruncToInt(double(top)),
                         TruncToInt(double(left + params.Width + 1)), TruncToInt(double(top + params.Height + 1)));
    if (clip != nullptr) SelectClipRgn(dc, clip);
  }
  SetMapMode(dc, Record.MapMode);
  if (enhanced_ != nullptr) {
    if (params.Rotation == 0.0)
      DrawUnrotated(params);
    else if (worldTransforms_)
      DrawRotated(params);
  } else {
    DrawWindowsMetafile(params);
  }
  RestoreDC(dc, saved);
  if (clip != nullptr) DeleteObject(clip);
  return S_OK;
}

void CMetafileBlock::PlayEnhanced(const BlockDrawParams& params, const RECT& rect) const {
  if (!params.Monochrome) {
    PlayEnhMetaFile(params.Dc, enhanced_, &rect);
    return;
  }
  // Monochrome drawing turns the picture's pens and brushes to the one colour, as markups do.
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(enhanced_, sizeof header, &header);
  SingleColor single{params.MonochromeColor, params.BackgroundColor, std::vector<bool>(header.nHandles, false), false,
                     params.Overlay != 0};
  EnumEnhMetaFile(params.Dc, enhanced_, PlaySingleColor, &single, &rect);
}

void CMetafileBlock::DrawUnrotated(const BlockDrawParams& p) const {
  const MetafileRecord& r = Record;
  const bool at_origin = r.X == 0 && r.Y == 0 && r.XScale == 1.0 && r.YScale == 1.0;
  const int32_t dw = TruncToInt(double(r.FrameWidth()) * p.ScaleX * r.XScale);
  const int32_t dh = TruncToInt(double(r.FrameHeight()) * p.ScaleY * r.YScale);
  RECT rect{};
  if (at_origin) {
    const int32_t px = TruncToInt((r.X - p.OffsetX) * p.ScaleX), py = TruncToInt((r.Y - p.OffsetY) * p.ScaleY);
    rect.left = TruncToInt(double(p.X) + px);
    rect.top = TruncToInt(double(p.Y) + py);
    rect.right = TruncToInt(double(rect.left) + dw);
    rect.bottom = TruncToInt(double(rect.top) + dh);
  } else {
    int32_t sx = TruncToInt((double(r.X) - p.PageMinX) - p.OffsetX + 0.5);
    int32_t sy = p.YToggle ? TruncToInt(r.Y - p.OffsetY) : TruncToInt((double(p.PageMaxY) - r.Y) - p.OffsetY + 0.5);
    sx = TruncToInt(sx * p.ScaleX);
    sy = TruncToInt(sy * p.ScaleY);
    // Away from the page's corner the picture keeps one pixel clear on every side.
    rect.left = TruncToInt(double(p.X) + sx + 1);
    rect.top = TruncToInt(p.YToggle ? double(p.Y) + sy + 1 : double(p.Y) + sy - dh + 1);
    rect.right = TruncToInt(double(rect.left) + dw - 2);
    rect.bottom = TruncToInt(double(rect.top) + dh - 2);
  }
  // The document's flips mirror the picture about the page's middle, as they mirror vector content;
  // the mirrored rectangle plays the picture mirrored too.
  const double middle_x = p.PageMinX + (double(p.PageMaxX) - p.PageMinX + 1) / 2.0;
  const double middle_y = p.PageMinY + (double(p.PageMaxY) - p.PageMinY + 1) / 2.0;
  if (p.FlipX) {
    const AxisMirror m = MirrorOf(p.X + (at_origin ? 0 : 1), at_origin ? 0 : p.PageMinX, p.OffsetX, p.ScaleX, middle_x);
    rect.left = m.Mirror(rect.left);
    rect.right = m.Mirror(rect.right);
  }
  if (p.FlipY) {
    AxisMirror m;
    if (at_origin || p.YToggle) {
      m = MirrorOf(p.Y + (at_origin ? 0 : 1), 0, p.OffsetY, p.ScaleY, middle_y);
    } else {
      // Y up: the picture is placed by its distance below the page's top.
      m = MirrorOf(p.Y + 1, 0, p.OffsetY, p.ScaleY, double(p.PageMaxY) - middle_y);
    }
    rect.top = m.Mirror(rect.top);
    rect.bottom = m.Mirror(rect.bottom);
  }
  PlayEnhanced(p, rect);
}

void CMetafileBlock::DrawRotated(const BlockDrawParams& p) const {
  const MetafileRecord& r = Record;
  const bool at_origin = r.X == 0 && r.Y == 0 && r.XScale == 1.0 && r.YScale == 1.0;
  const double min_x = at_origin ? 0.0 : p.PageMinX, min_y = at_origin ? 0.0 : p.PageMinY;
  const int64_t page_w = int64_t(p.PageMaxX) - p.PageMinX + 1, page_h = int64_t(p.PageMaxY) - p.PageMinY + 1;
  int rotated_w = TruncToInt(double(page_w)), rotated_h = TruncToInt(double(page_h));
  GetRotatedExtent(p.Rotation, &rotated_w, &rotated_h);
  const double a = -p.Rotation * kRadiansPerDegree;
  const double cos_a = std::cos(a), sin_a = std::sin(a);
  const bool mirror_y = (p.FlipY == 0) != (p.YToggle != 0);

  // The page's rotated mapping of vector content, flips included.
  auto to_device = [&](double x, double y) {
    const double dx = x - min_x, dy = y - min_y;
    const double x0 = p.FlipX ? double(page_w) - dx : dx;
    const double y0 = mirror_y ? double(page_h) - dy : dy;
    const double u = x0 - double(page_w / 2), v = y0 - double(page_h / 2);
    const int32_t px = TruncToInt(rotated_w / 2 + u * cos_a - v * sin_a);
    const int32_t py = TruncToInt(rotated_h / 2 + u * sin_a + v * cos_a);
    return POINT{TruncToInt(p.X + double(TruncToInt(TruncToInt(px - p.OffsetX) * p.ScaleX))),
                 TruncToInt(p.Y + double(TruncToInt(TruncToInt(py - p.OffsetY) * p.ScaleY)))};
  };
  // The far corner is the picture's size away, its own scales applied as when the view is upright.
  const POINT d1 = to_device(r.X, r.Y);
  const POINT d2 = to_device(r.X + (double(r.FrameRight) - r.FrameLeft) * r.XScale,
                             r.Y + (double(r.FrameBottom) - r.FrameTop) * r.YScale);
  const int64_t w = std::llabs(int64_t(d2.x) - d1.x) + 1, h = std::llabs(int64_t(d2.y) - d1.y) + 1;
  if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return;

  // The upright size of the picture, centred on the origin of the world transform.
  POINT c1{TruncToInt(double(-w / 2)), TruncToInt(double(-h / 2))};
  POINT c2{TruncToInt(double(-w / 2 + w)), TruncToInt(double(-h / 2 + h))};
  RotatePointAbout(a, POINT{0, 0}, &c1);
  RotatePointAbout(a, POINT{0, 0}, &c2);
  const RECT rect{std::min(c1.x, c2.x), std::min(c1.y, c2.y), std::max(c1.x, c2.x), std::max(c1.y, c2.y)};

  // The picture turns the way the page's points do, mirrored first by the flips as they are.
  const double fx = p.FlipX ? -1.0 : 1.0, fy = p.FlipY ? -1.0 : 1.0;
  XFORM turn{};
  turn.eM11 = static_cast<FLOAT>(fx * cos_a);
  turn.eM12 = static_cast<FLOAT>(fx * sin_a);
  turn.eM21 = static_cast<FLOAT>(-fy * sin_a);
  turn.eM22 = static_cast<FLOAT>(fy * cos_a);
  turn.eDx = static_cast<FLOAT>(double(std::min(d1.x, d2.x)) + double(w / 2));
  turn.eDy = static_cast<FLOAT>(double(std::min(d1.y, d2.y)) + double(h / 2));
  HDC dc = p.Dc;
  SetGraphicsMode(dc, GM_ADVANCED);
  SetWorldTransform(dc, &turn);
  PlayEnhanced(p, rect);
  ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  SetGraphicsMode(dc, GM_COMPATIBLE);
}

void CMetafileBlock::DrawWindowsMetafile(const BlockDrawParams& p) const {
  // Windows metafiles have no world transform: they keep upright in a rotated view.
  const MetafileRecord& r = Record;
  HDC dc = p.Dc;
  const int32_t px = TruncToInt((r.X - p.OffsetX) * p.ScaleX), py = TruncToInt((r.Y - p.OffsetY) * p.ScaleY);
  int32_t dw = TruncToInt(double(r.FrameWidth()) * p.ScaleX * r.XScale);
  int32_t dh = TruncToInt(double(r.FrameHeight()) * p.ScaleY * r.YScale);
  int32_t left = TruncToInt(double(p.X) + px), top = TruncToInt(double(p.Y) + py);
  if (p.FlipX) {
    const double middle = p.PageMinX + (double(p.PageMaxX) - p.PageMinX + 1) / 2.0;
    left = MirrorOf(p.X, 0, p.OffsetX, p.ScaleX, middle).Mirror(left);
    dw = -dw;
  }
  if (p.FlipY) {
    const double middle = p.PageMinY + (double(p.PageMaxY) - p.PageMinY + 1) / 2.0;
    top = MirrorOf(p.Y, 0, p.OffsetY, p.ScaleY, middle).Mirror(top);
    dh = -dh;
  }
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  SetWindowOrgEx(dc, r.FrameLeft, r.FrameTop, nullptr);
  SetWindowExtEx(dc, TruncToInt(double(r.FrameWidth())), TruncToInt(double(r.FrameHeight())), nullptr);
  SetViewportOrgEx(dc, TruncToInt(double(origin.x) + left), TruncToInt(double(origin.y) + top), nullptr);
  SetViewportExtEx(dc, dw, dh, nullptr);
  PlayMetaFile(dc, windows_);
}

}  // namespace lumen::control
