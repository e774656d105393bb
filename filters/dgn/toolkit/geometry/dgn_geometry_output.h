// DgnGeometryOutput: what every graphic element draws into. The common layer (43 operations) is what
// every output implements; DgnFullOutput adds the extended layer (28 operations) of a full drawing
// output. The toolkit calls extended operations only on outputs of kind 0 (drawing) or 1
// (recording), never on the range collector (kind 2). Geometry is given in the element's own
// coordinates; the output applies its transform stack itself.
#pragma once

#include <cstdint>

#include "gdi/gdi.h"
#include "geometry/dgn_maths.h"

namespace dgn {

class DgnBitmap;
class DgnElement;
class DgnFile;
class DgnGeometryOutput;
class DgnTransformStack;

inline constexpr int32_t kOutputDrawing = 0;
inline constexpr int32_t kOutputRecording = 1;
inline constexpr int32_t kOutputRangeCollector = 2;

// The text parameter block of text elements, tags and dimensions.
struct DgnTextParams2D {
  int32_t font = 0;
  uint16_t justification = 0;
  uint16_t length = 0;
  double length_multiplier = 0, height_multiplier = 0;
  double width = 0, height = 0;
  double rotation = 0;
  DgnPoint2 origin{0, 0};
  uint16_t descriptor_count = 0;
  uint16_t justification_index = 0;
  const void* style = nullptr;
};
struct DgnTextParams3D {
  int32_t font = 0;
  uint16_t justification = 0;
  uint16_t length = 0;
  double length_multiplier = 0, height_multiplier = 0;
  double width = 0, height = 0;
  DgnQuaternion rotation{1, 0, 0, 0};
  DgnPoint3 origin{0, 0, 0};
  uint16_t descriptor_count = 0;
  uint16_t justification_index = 0;
  const void* style = nullptr;
};

// Draws a mesh into an output through its common operations.
class DgnMeshDrawer {
 public:
  virtual ~DgnMeshDrawer() = default;
  virtual int32_t Draw(DgnGeometryOutput* output, int32_t flag) = 0;
};

// The symbology of one drawing: what the last element drew with and the outermost cell's values,
// which colour indexes -1 and -2 stand for.
struct DgnSymbologyState {
  int32_t color = 0, line_style = 0, weight = 0;
  int32_t cell_color = 0, cell_line_style = 0, cell_weight = 0;
};

class DgnGeometryOutput {
 public:
  virtual ~DgnGeometryOutput() = default;

  // Common layer, in order.
  virtual void Destroy(uint32_t flags);
  virtual int32_t GetOutputKind() = 0;
  virtual void SetColorIndex(int32_t color) {}
  virtual void SetWeight(int32_t weight) {}
  virtual void SetLineStyle(int32_t style) {}
  virtual void SetSymbologyValue(int32_t fill_color) {}
  virtual void SetSecondSymbologyValue(int32_t color) {}
  virtual DgnTransformStack* GetTransformStack() = 0;
  virtual void SetFile(DgnFile* file) {}
  virtual void ViewToModelDirection(DgnPoint3* direction) {}
  virtual void ModelToViewDirection(DgnPoint3* direction) {}
  virtual void ReservedHook(void* pointer) {}
  virtual void ModelToViewPoint(DgnPoint3* point) {}
  virtual void BeginComplex(void* fill_info) {}
  virtual void EndComplex(void* fill_info) {}
  virtual void Reset() {}
  virtual void AddOutlineVertex(const DgnPoint3* point) {}
  virtual void Fill(int32_t color, int32_t flag) {}
  virtual void ReservedPairHook(uint32_t a, uint32_t b) {}
  virtual void FlushPoints() {}
  virtual void EndPoints() {}
  virtual void Point2D(const DgnPoint2* point) {}
  virtual void Line2D(const DgnSegment2* segment) {}
  virtual void LineString2D(uint32_t count, const DgnPoint2* points) {}
  virtual void Shape2D(uint32_t count, const DgnPoint2* points) {}
  virtual void Ellipse2D(const DgnEllipseParams2D* ellipse) {}
  virtual void Arc2D(const DgnArcParams2D* arc) {}
  virtual void Text2D(const DgnTextParams2D* params, const uint8_t* text, int32_t flag) {}
  virtual void Bitmap3D(DgnBitmap* bitmap, const DgnPoint3* origin, double width, double height) {}
  virtual void Bitmap2D(DgnBitmap* bitmap, const DgnPoint2* origin, double width, double height) {}
  virtual void Point3D(const DgnPoint3* point) {}
  virtual void Line3D(const DgnSegment3* segment) {}
  virtual void LineString3D(uint32_t count, const DgnPoint3* points) {}
  virtual void Shape3D(uint32_t count, const DgnPoint3* points) {}
  virtual void Ellipse3D(const DgnEllipseParams3D* ellipse) {}
  virtual void Arc3D(const DgnArcParams3D* arc) {}
  virtual void Text3D(const DgnTextParams3D* params, const uint8_t* text, int32_t flag) {}
  virtual int32_t Mesh(DgnMeshDrawer* drawer, int32_t flag) { return drawer ? drawer->Draw(this, flag) : 0; }
  virtual void RasterReference(DgnElement* raster, const DgnPoint3* origin, double width, double height,
                               double rotation) {}
  virtual bool IsInsideCell() = 0;
  virtual int32_t EnterCell(bool enter) = 0;
  virtual DgnElement* CurrentCell(DgnElement* cell) = 0;
  virtual void SetViewFlag(int32_t flag) {}

  // The symbology of this drawing (not an operation of the layer: kept beside it).
  DgnSymbologyState& GetSymbology() { return symbology_; }

 private:
  DgnSymbologyState symbology_;
};

// The extended layer. The toolkit calls GetWord, SetWord, PaletteColor, MapPoint2D, Line,
// MapPoint3D, GetScale, StrokedPoints, SetScreenFlag, GetFirstPoint, GetLastPoint and
// GetDeviceContext; the reserved operations are there for a full output's own callers.
class DgnFullOutput : public DgnGeometryOutput {
 public:
  virtual int32_t ReservedQuery1() { return 0; }
  virtual void ReservedValue2(uint32_t) {}
  virtual void ReservedPair3(uint32_t, uint32_t) {}
  virtual void ReservedCall4() {}
  virtual void ReservedValue5(uint32_t) {}
  virtual void ReservedValue6(uint32_t) {}
  virtual void ReservedValue7(uint32_t) {}
  virtual void ReservedValue8(uint32_t) {}
  virtual void ReservedValue9(uint32_t) {}
  virtual int32_t GetWord() { return 0; }
  virtual void SetWord(int32_t) {}
  virtual void ReservedFive12(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
  virtual void ReservedThree13(uint32_t, uint32_t, uint32_t) {}
  virtual void ReservedValue14(uint32_t) {}
  virtual void ReservedValue15(uint32_t) {}
  virtual bool ReservedTest16(uint32_t) { return false; }
  virtual bool ReservedTest17(uint32_t) { return false; }
  // 0x00BBGGRR of a colour index.
  virtual COLORREF PaletteColor(int32_t color);
  virtual void MapPoint2D(const DgnPoint2* point, int32_t device[2]) {}
  // A segment in the plane of 3D text, mapped through the full 3D transform.
  virtual void Line(const DgnSegment2* segment) {}
  virtual void MapPoint3D(const DgnPoint3* point, int32_t device[2]) {}
  // Storage units per device unit.
  virtual double GetScale() { return 1.0; }
  virtual void StrokedPoints(uint32_t count, const DgnPoint2* points) {}
  virtual void ReservedValue24(uint32_t) {}
  virtual void SetScreenFlag(int32_t flag) {}
  virtual const DgnPoint3* GetFirstPoint() { return nullptr; }
  virtual const DgnPoint3* GetLastPoint() { return nullptr; }
  virtual HDC GetDeviceContext() { return nullptr; }
};

// The extended layer of an output of kind 0 or 1; null for any other kind.
DgnFullOutput* AsFullOutput(DgnGeometryOutput* output);

}  // namespace dgn
