#include "fonts/dgn_truetype_font.h"

#include <array>
#include <cmath>
#include <string>

#include "core/dgn_marked_text.h"
#include "gdi/text.h"

namespace dgn {

namespace {

constexpr BYTE kPitchAndFamily = 52;
// The justification table index of the baseline's left end, where GDI anchors a text.
constexpr uint32_t kAnchorIndex = 6;

HDC DeviceContextOf(DgnGeometryOutput* output) {
  if (!output || output->GetOutputKind() != kOutputRecording) return nullptr;
  DgnFullOutput* full = AsFullOutput(output);
  return full ? full->GetDeviceContext() : nullptr;
}

// The characters of a marked text as UTF-16 units, or as 8-bit bytes.
struct TextUnits {
  std::u16string wide;
  std::string narrow;
  bool is_wide = false;
};
TextUnits UnitsOf(const uint8_t* text) {
  TextUnits t;
  const uint8_t* start = TextStart(text);
  t.is_wide = IsMarkedWide(text);
  if (t.is_wide)
    for (size_t i = 0; UnitAt(start, i); ++i) t.wide.push_back(UnitAt(start, i));
  else
    t.narrow = reinterpret_cast<const char*>(start);
  return t;
}

SIZE Extent(HDC dc, const TextUnits& t) {
  SIZE size{0, 0};
  if (t.is_wide) GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(t.wide.c_str()), static_cast<int>(t.wide.size()), &size);
  else GetTextExtentPoint32A(dc, t.narrow.c_str(), static_cast<int>(t.narrow.size()), &size);
  return size;
}

std::array<int32_t, 2> MapAnchor(DgnFullOutput* output, const DgnPoint3& anchor, bool three_d) {
  std::array<int32_t, 2> device{0, 0};
  const DgnPoint2 anchor_2d{anchor.x, anchor.y};
  if (three_d) output->MapPoint3D(&anchor, device.data());
  else output->MapPoint2D(&anchor_2d, device.data());
  return device;
}

// The text at a device point, with no options, clip rectangle or spacing array.
void TextOutUnits(HDC dc, int32_t x, int32_t y, const TextUnits& t) {
  if (t.is_wide)
    ExtTextOutW(dc, x, y, 0, nullptr, reinterpret_cast<LPCWSTR>(t.wide.c_str()), static_cast<UINT>(t.wide.size()),
                nullptr);
  else
    ExtTextOutA(dc, x, y, 0, nullptr, t.narrow.c_str(), static_cast<UINT>(t.narrow.size()), nullptr);
}

}  // namespace

DgnTrueTypeFont::DgnTrueTypeFont(const char16_t* face) {
  for (size_t i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) face_.push_back(face[i]);
}

DgnTrueTypeFont::~DgnTrueTypeFont() {
  if (font_) DeleteObject(font_);
  if (memory_dc_) DeleteDC(memory_dc_);
}

int32_t DgnTrueTypeFont::FontHeight(double height, double scale) {
  const double h = scale > 0 ? std::round(height * 1.44 / scale) : 2;
  return h >= 2 && h < 1e9 ? static_cast<int32_t>(h) : (h >= 1e9 ? 1000000000 : 2);
}

int32_t DgnTrueTypeFont::Escapement(double radians) {
  const double tenths = std::round(radians * kRadToDeg * 10.0);
  return tenths >= 0 && tenths <= 3599 ? static_cast<int32_t>(tenths) : 0;
}

HFONT DgnTrueTypeFont::Select(double height, double scale, double radians) {
  const int32_t h = FontHeight(height, scale), e = Escapement(radians);
  exact_height_ = scale > 0 ? height * 1.44 / scale : 0;
  if (font_ && h == font_height_ && e == escapement_) return font_;
  if (font_) DeleteObject(font_);
  LOGFONTW lf{};
  lf.lfHeight = h;
  lf.lfEscapement = lf.lfOrientation = e;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DRAFT_QUALITY;
  lf.lfPitchAndFamily = kPitchAndFamily;
  for (size_t i = 0; i < face_.size(); ++i) lf.lfFaceName[i] = face_[i];
  font_ = CreateFontIndirectW(&lf);
  font_height_ = h, escapement_ = e;
  return font_;
}

HDC DgnTrueTypeFont::MeasuringContext() {
  if (!memory_dc_) memory_dc_ = CreateCompatibleDC(nullptr);
  return memory_dc_;
}

double DgnTrueTypeFont::Measure(HDC dc, double scale, double height, const uint8_t* text) {
  if (!text) return 0;
  if (!dc) return static_cast<double>(MarkedCharCount(text)) * height * 0.2;
  HFONT font = Select(height, scale, 0);
  HGDIOBJ previous = SelectObject(dc, font);
  const SIZE size = Extent(dc, UnitsOf(text));
  SelectObject(dc, previous);
  return size.cx * (exact_height_ / font_height_) * scale;
}

double DgnTrueTypeFont::MeasureText2D(DgnGeometryOutput* output, const DgnTextParams2D* p, const uint8_t* text) {
  HDC dc = DeviceContextOf(output);
  const double scale = dc ? AsFullOutput(output)->GetScale() : 1.0;
  return Measure(dc ? dc : MeasuringContext(), scale, p->height, text);
}

double DgnTrueTypeFont::MeasureText3D(DgnGeometryOutput* output, const DgnTextParams3D* p, const uint8_t* text) {
  HDC dc = DeviceContextOf(output);
  const double scale = dc ? AsFullOutput(output)->GetScale() : 1.0;
  return Measure(dc ? dc : MeasuringContext(), scale, p->height, text);
}

// One ExtTextOut at the anchor; vertical text one character a line, each centred on the width of X
// and a line advance (the height) below the one before.
void DgnTrueTypeFont::Draw(DgnFullOutput* output, HDC dc, const uint8_t* text, const TextPlacement& at) {
  HFONT font = Select(at.height, output->GetScale(), at.radians);
  HGDIOBJ previous = SelectObject(dc, font);
  const TextUnits t = UnitsOf(text);
  if (!at.vertical) {
    const auto device = MapAnchor(output, at.anchor, at.three_d);
    TextOutUnits(dc, device[0], device[1], t);
  } else {
    SIZE x_size{0, 0};
    GetTextExtentPoint32A(dc, "X", 1, &x_size);
    const double c = std::cos(at.radians), s = std::sin(at.radians);
    DgnPoint3 anchor = at.anchor;
    const size_t count = t.is_wide ? t.wide.size() : t.narrow.size();
    for (size_t i = 0; i < count; ++i) {
      TextUnits one;
      one.is_wide = t.is_wide;
      if (t.is_wide) one.wide = t.wide.substr(i, 1);
      else one.narrow = t.narrow.substr(i, 1);
      const auto device = MapAnchor(output, anchor, at.three_d);
      TextOutUnits(dc, device[0] + (x_size.cx - Extent(dc, one).cx) / 2, device[1], one);
      anchor.x += at.height * s, anchor.y -= at.height * c;
    }
  }
  SelectObject(dc, previous);
}

void DgnTrueTypeFont::DrawText2D(DgnGeometryOutput* output, const DgnTextParams2D* p, const uint8_t* text) {
  HDC dc = DeviceContextOf(output);
  if (!dc || !p || !text) return;
  const double width = MeasureText2D(output, p, text);
  DgnPoint2 offset = JustificationOffset(width, p->height * 1.165, p->justification_index, kAnchorIndex);
  const bool vertical = dgn_text_style_values(p->style).vertical;
  if (vertical) offset = {0, 0};
  const double c = std::cos(p->rotation), s = std::sin(p->rotation);
  const DgnPoint3 anchor{p->origin.x + offset.x * c - offset.y * s, p->origin.y + offset.x * s + offset.y * c, 0};
  Draw(AsFullOutput(output), dc, text, {anchor, p->height, p->rotation, false, vertical});
}

void DgnTrueTypeFont::DrawText3D(DgnGeometryOutput* output, const DgnTextParams3D* p, const uint8_t* text) {
  HDC dc = DeviceContextOf(output);
  if (!dc || !p || !text) return;
  double euler[3];
  dgn_quaternion_to_euler(&p->rotation, euler);
  const double width = MeasureText3D(output, p, text);
  DgnPoint2 offset = JustificationOffset(width, p->height * 1.165, p->justification_index, kAnchorIndex);
  const bool vertical = dgn_text_style_values(p->style).vertical;
  if (vertical) offset = {0, 0};
  const double c = std::cos(euler[0]), s = std::sin(euler[0]);
  const DgnPoint3 anchor{p->origin.x + offset.x * c - offset.y * s, p->origin.y + offset.x * s + offset.y * c, p->origin.z};
  Draw(AsFullOutput(output), dc, text, {anchor, p->height, euler[0], true, vertical});
}

}  // namespace dgn
