// TrueType fonts by face name, through the platform's GDI text layer: texts are measured with the
// face's advances and drawn as text by an output of kind 1 that supplies a device context.
#pragma once

#include <cstdint>
#include <string>

#include "fonts/dgn_font.h"
#include "gdi/gdi.h"

namespace dgn {

class DgnTrueTypeFont : public DgnFont {
 public:
  // Face names keep at most 31 units.
  explicit DgnTrueTypeFont(const char16_t* face);
  ~DgnTrueTypeFont() override;

  void DrawText3D(DgnGeometryOutput* output, const DgnTextParams3D* params, const uint8_t* text) override;
  void DrawText2D(DgnGeometryOutput* output, const DgnTextParams2D* params, const uint8_t* text) override;
  // On the output's device context at its scale; without one, on a memory device context of the
  // font's own at scale 1.
  double MeasureText3D(DgnGeometryOutput* output, const DgnTextParams3D* params, const uint8_t* text) override;
  double MeasureText2D(DgnGeometryOutput* output, const DgnTextParams2D* params, const uint8_t* text) override;

  const std::u16string& GetFaceName() const { return face_; }
  // The GDI height and escapement of a text: round(height x 1.44 / scale), at least 2, and the angle
  // in tenths of a degree, 0 outside 0 to 3599.
  static int32_t FontHeight(double height, double scale);
  static int32_t Escapement(double radians);
  int32_t GetFontHeight() const { return font_height_; }
  int32_t GetEscapement() const { return escapement_; }

 private:
  // Makes the GDI font again when the height or escapement changed.
  HFONT Select(double height, double scale, double radians);
  double Measure(HDC dc, double scale, double height, const uint8_t* text);
  struct TextPlacement {
    DgnPoint3 anchor;
    double height, radians;
    bool three_d, vertical;
  };
  void Draw(DgnFullOutput* output, HDC dc, const uint8_t* text, const TextPlacement& at);
  HDC MeasuringContext();

  std::u16string face_;
  HFONT font_ = nullptr;
  int32_t font_height_ = -1, escapement_ = -1;
  double exact_height_ = 0;
  HDC memory_dc_ = nullptr;
};

}  // namespace dgn
