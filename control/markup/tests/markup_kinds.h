// One markup element of every kind, dressed with the points, texts and pictures its kind draws: the
// table the drawing tests walk, with the small pictures it uses.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "control/content/packed_dib.h"
#include "control/markup/markup_entity.h"
#include "gdi/gdi.h"

namespace lumen::control::markup_kinds {

inline HENHMETAFILE SampleMetafile(int width, int height) {
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(0, 160, 0));
  HGDIOBJ old = SelectObject(dc, brush);
  Rectangle(dc, 0, 0, width, height);
  SelectObject(dc, old);
  DeleteObject(brush);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
  old = SelectObject(dc, pen);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, width, height);
  SelectObject(dc, old);
  DeleteObject(pen);
  return CloseEnhMetaFile(dc);
}

inline std::vector<uint8_t> BitsOf(HENHMETAFILE metafile) {
  std::vector<uint8_t> bits(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, UINT(bits.size()), bits.data());
  return bits;
}

// A packed 24-bit DIB of w x h: blue left half, yellow right half, key colour in the top left pixel.
inline std::vector<uint8_t> SampleDib(int w, int h, bool key_pixel) {
  const size_t stride = DibStride(w, 24);
  std::vector<uint8_t> dib(40 + stride * size_t(h));
  BITMAPINFOHEADER header{};
  header.biSize = 40, header.biWidth = w, header.biHeight = h, header.biPlanes = 1, header.biBitCount = 24;
  StoreInfoHeader(dib.data(), header);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = dib.data() + 40 + size_t(y) * stride + size_t(x) * 3;
      const COLORREF c = x < w / 2 ? RGB(0, 0, 255) : RGB(255, 220, 0);
      p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
    }
  }
  if (key_pixel) {  // row h - 1 is the top row
    uint8_t* p = dib.data() + 40 + size_t(h - 1) * stride;
    p[0] = 0xFF, p[1] = 0xFE, p[2] = 0xFD;
  }
  return dib;
}

struct Kind {
  const char* name;
  int16_t type, subtype, alternative;
  int mode = 1;
};

// Fills the element's kind-specific parts.
inline void Dress(CMarkupEntity* e, const Kind& k) {
  const MarkupPoint zig[] = {{15, 70, 0}, {35, 20, 0}, {60, 60, 0}, {85, 15, 0}, {105, 65, 0}};
  switch (k.type) {
    case markup_type::kFreehand:
    case markup_type::kPolyline:
      e->Points.assign(std::begin(zig), std::end(zig));
      if (k.subtype == markup_subtype::kAreaMeasure) {
        e->Points = {{15, 15, 0}, {105, 15, 0}, {105, 75, 0}, {15, 75, 0}};
        e->Text = "54 sq";
        e->Font.lfHeight = 12;
      }
      break;
    case markup_type::kArrow:
      e->Corner1 = {20, 60, 0}, e->Corner2 = {100, 40, 0};
      e->DimensionOffset = 12;
      e->Text = "82.5";
      e->Font.lfHeight = 12;
      break;
    case markup_type::kText:
    case markup_type::kLinkIcon:
      e->Text = "Note";
      e->Font.lfHeight = 16;
      e->Corner1 = {30, 25, 0};
      e->Corner2 = k.subtype == markup_subtype::kCallout ? MarkupPoint{100, 80, 0} : MarkupPoint{62, 57, 0};
      break;
    case markup_type::kPicture:
      e->Corner1 = {20, 15, 0}, e->Corner2 = {100, 75, 0};
      if (k.subtype == markup_subtype::kBitmap) {
        e->Data = SampleDib(8, 6, false);
      } else {
        HENHMETAFILE m = SampleMetafile(40, 30);
        e->Data = BitsOf(m);
        DeleteEnhMetaFile(m);
      }
      break;
    case markup_type::kSelectionFrame:
      e->Corner1 = {20, 20, 0}, e->Corner2 = {100, 70, 0};
      break;
    case markup_type::kLegacyMark:
      e->Points = {{10, 10, 0}};
      break;
    default:
      break;
  }
}

inline std::vector<Kind> AllKinds() {
  std::vector<Kind> kinds = {{"freehand", 1, 0, 0}};
  for (int16_t s = 0; s <= 3; ++s)
    for (int16_t a = 0; a <= 6; ++a) kinds.push_back({"", 2, s, a});
  for (int16_t s = 0; s <= 4; ++s)
    for (int16_t a = 0; a <= 6; ++a) kinds.push_back({"", 3, s, a});
  for (int16_t s = 0; s <= 3; ++s)
    for (int16_t a = 0; a <= 3; ++a) kinds.push_back({"", 4, s, a});
  for (int16_t s = 0; s <= 1; ++s)
    for (int16_t a = 0; a <= 10; ++a) kinds.push_back({"", 5, s, a});
  kinds.push_back({"note", 5, 2, 0});
  kinds.push_back({"link", 6, 0, 0});
  for (int16_t s = 0; s <= 3; ++s) kinds.push_back({"", 7, s, 0});
  kinds.push_back({"band", 10, 0, 0, 2});
  kinds.push_back({"editframe", 10, 0, 0, 3});
  for (int16_t a = 0; a <= 3; ++a) kinds.push_back({"", 12, 0, a});
  kinds.push_back({"legacy", 100, 0, 0});
  kinds.push_back({"edited_curve", 2, 2, 0, 4});
  return kinds;
}

inline std::string NameOf(const Kind& k) {
  if (*k.name) return k.name;
  return "kind_" + std::to_string(k.type) + "_" + std::to_string(k.subtype) + "_" + std::to_string(k.alternative);
}

}  // namespace lumen::control::markup_kinds
