// SHX shape fonts, in their Unicode ("unifont") and shape forms: shapes of the published
// shape-definition codes (vectors in 16 directions, displacements, octant, fractional and bulge arcs,
// subshapes, a position stack), run by a bounded interpreter. Arcs are stroked into 64 points.
#pragma once

#include <cstdint>
#include <vector>

#include "fonts/dgn_font.h"

namespace dgn {

class DgnShxFont : public DgnGlyphFont {
 public:
  // Null when the bytes are neither form.
  static DgnShxFont* FromBytes(std::vector<uint8_t> image);

  void DrawGlyph(uint32_t code) override;
  int32_t GlyphWidth(uint32_t code) override;
  uint8_t GetAbove() const { return above_; }
  uint8_t GetBelow() const { return below_; }
  bool IsUnicode() const { return unicode_; }

  static constexpr int kMaxSubshapeDepth = 10;
  static constexpr int kStackPositions = 32;
  static constexpr uint32_t kArcPoints = 64;

 protected:
  double CellHeight() const override { return above_; }

 private:
  struct Glyph {
    uint32_t offset = 0, size = 0;
  };
  struct Run;
  bool Load();
  bool LoadUnicode(uint32_t at);
  bool LoadShapes(uint32_t at);
  void Enter(uint32_t number, uint32_t offset, uint32_t size);
  // Runs a glyph from the pen; answers the pen's x at its end, in font units.
  double Interpret(uint32_t code, bool draw);
  void RunShape(Run& run, uint32_t code, int depth);
  bool RunCode(Run& run, uint8_t code, int depth);
  void MoveBy(Run& run, double dx, double dy);
  void ArcFromPen(Run& run, double radius, double start, double sweep);
  void BulgeBy(Run& run, double dx, double dy, int8_t bulge);
  void OctantArc(Run& run);
  void FractionalArc(Run& run);
  void MoveList(Run& run, bool bulged);
  void Emit(Run& run, double x0, double y0, double x1, double y1);
  void EmitArc(Run& run, double cx, double cy, double radius, double start, double sweep);

  std::vector<uint8_t> image_;
  bool unicode_ = false;
  uint8_t above_ = 0, below_ = 0, mode_ = 0;
  Glyph glyphs_[256];
  int32_t widths_[256] = {};
  DgnPoint2 arc_points_[kArcPoints];
};

DgnShxFont* dgn_new_shx_font(const char16_t* path);

}  // namespace dgn
