// DgnDrawSink: the geometry output the DGN filter hands the toolkit's elements. Every point goes
// through the sink's transform stack and the drawing scale into the engine 2D block: lines,
// polylines, filled polygons (collected through a DgnChainBuffer while a filled element is open),
// texts (their glyphs, drawn by the file's fonts, and a named area each), colours, line widths and dash
// patterns.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "com/unknown.h"
#include "dgn_chain_buffer.h"
#include "dgn_toolkit.h"
#include "interfaces/kv_blocks.h"

namespace lumen {

// The 256 colours of files without a colour table, and of layers; entry 0 is white.
const std::array<COLORREF, 256>& DgnDefaultColorTable();

class DgnDrawSink final : public dgn::DgnFullOutput {
 public:
  DgnDrawSink();
  ~DgnDrawSink() override;

  // Set by the loader.
  void SetBlock(IKvBlock2D* block) {
    block_ = ComPtr<IKvBlock2D>(block);
    sent_ = {};
  }
  IKvBlock2D* GetBlock() const { return block_.get(); }
  void SetScale(double scale) {
    scale_ = scale;
    sent_.style = -1;
  }
  void SetDashUnit(double unit) {
    dash_unit_ = unit;
    sent_.style = -1;
  }
  // Lines whose two ends both lie beyond a limit (before scaling) are not drawn.
  void SetLimits(double limit_x, double limit_y) { limit_x_ = limit_x, limit_y_ = limit_y; }
  // 256 entries of red, green and blue; null: the default table.
  void SetColorTable(const uint8_t* table) { color_table_ = table; }
  bool SawText() const { return saw_text_; }
  // Fills dropped because they exceeded what one engine call takes.
  uint32_t DroppedFills() const { return dropped_fills_; }

  // Common layer.
  int32_t GetOutputKind() override { return dgn::kOutputDrawing; }
  void SetColorIndex(int32_t color) override;
  void SetWeight(int32_t weight) override;
  void SetLineStyle(int32_t style) override;
  dgn::DgnTransformStack* GetTransformStack() override { return stack_; }
  void SetFile(dgn::DgnFile* file) override { file_ = file; }
  void BeginComplex(void* fill_info) override;
  void EndComplex(void* fill_info) override;
  void Reset() override;
  void AddOutlineVertex(const dgn::DgnPoint3* point) override;
  void Fill(int32_t color, int32_t style) override;
  void FlushPoints() override;
  void EndPoints() override;
  void Point2D(const dgn::DgnPoint2* point) override;
  void Line2D(const dgn::DgnSegment2* segment) override;
  void LineString2D(uint32_t count, const dgn::DgnPoint2* points) override;
  void Shape2D(uint32_t count, const dgn::DgnPoint2* points) override;
  void Ellipse2D(const dgn::DgnEllipseParams2D* ellipse) override;
  void Arc2D(const dgn::DgnArcParams2D* arc) override;
  void Text2D(const dgn::DgnTextParams2D* params, const uint8_t* text, int32_t flag) override;
  void Bitmap3D(dgn::DgnBitmap* bitmap, const dgn::DgnPoint3* origin, double width, double height) override;
  void Bitmap2D(dgn::DgnBitmap* bitmap, const dgn::DgnPoint2* origin, double width, double height) override;
  void Point3D(const dgn::DgnPoint3* point) override;
  void Line3D(const dgn::DgnSegment3* segment) override;
  void LineString3D(uint32_t count, const dgn::DgnPoint3* points) override;
  void Shape3D(uint32_t count, const dgn::DgnPoint3* points) override;
  void Ellipse3D(const dgn::DgnEllipseParams3D* ellipse) override;
  void Arc3D(const dgn::DgnArcParams3D* arc) override;
  void Text3D(const dgn::DgnTextParams3D* params, const uint8_t* text, int32_t flag) override;
  bool IsInsideCell() override { return cell_depth_ != 0; }
  int32_t EnterCell(bool enter) override { return cell_depth_ += enter ? 1 : -1; }
  dgn::DgnElement* CurrentCell(dgn::DgnElement* cell) override;

  // Extended layer.
  int32_t GetWord() override { return word_; }
  void SetWord(int32_t value) override { word_ = value; }
  COLORREF PaletteColor(int32_t color) override;
  void Line(const dgn::DgnSegment2* segment) override;
  double GetScale() override { return 1.0; }
  void StrokedPoints(uint32_t count, const dgn::DgnPoint2* points) override;

 private:
  struct Box {
    double min_x, min_y, max_x, max_y;
  };
  void Scaled(dgn::DgnPoint3 point, double out[2]) const;
  void AddSegment(const double a[2], const double b[2]);
  void SendPolyline(const std::vector<double>& points);
  template <class Point>
  void TransformedPolyline(uint32_t count, const Point* points);
  // The glyphs of a text, drawn by the font of its number through this sink's own operations.
  template <class Params>
  void DrawGlyphs(const Params& params, const uint8_t* text);
  // The text's named area from what its glyphs drew; `fallback` is its placement box.
  void EndText(const uint8_t* text, uint32_t length, const Box& fallback);
  Box PlacementBox2D(const dgn::DgnTextParams2D& params) const;
  Box PlacementBox3D(const dgn::DgnTextParams3D& params) const;

  ComPtr<IKvBlock2D> block_;
  // The symbology the block was last given, so that elements of the same colour, width and style
  // do not set it again (-1: not given since the block was set).
  struct Sent {
    int64_t color = -1;
    int64_t width = -1;
    int32_t style = -1;
  } sent_;
  dgn::DgnTransformStack* stack_ = nullptr;
  dgn::DgnFile* file_ = nullptr;
  const uint8_t* color_table_ = nullptr;
  std::vector<double> outline_;  // x, y pairs
  bool fill_mode_ = false;
  // The fill is a font's glyph: every line string is a closed outline of its own.
  bool glyph_fill_ = false;
  COLORREF fill_color_ = 0, pen_color_ = 0;
  Box text_box_{};
  bool tracking_text_ = false;
  bool saw_text_ = false;
  int32_t complex_depth_ = 0;
  std::unique_ptr<DgnChainBuffer> chains_;
  std::vector<double> polygon_points_;  // x, y pairs
  std::vector<LONG> polygon_counts_;
  uint32_t dropped_fills_ = 0;
  double dash_unit_ = 1.0;
  int32_t cell_depth_ = 0;
  dgn::DgnElement* current_cell_ = nullptr;
  int32_t word_ = 0;
  double scale_ = 1.0;
  double limit_x_ = std::numeric_limits<double>::max();
  double limit_y_ = std::numeric_limits<double>::max();
};

}  // namespace lumen
