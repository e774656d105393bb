// RecordingOutput: a geometry output for tests that logs every one of its 71 operations as one line,
// "Name(arguments)", numbers in a fixed format (integers as they are, doubles with four decimals and
// no negative zero), and answers kind 0 or 1 as the test asks. As kind 1 it answers the first and
// last point of the last primitive it received. It keeps its own transform stack and cell depth and
// logs points as given, untransformed.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/dgn_geometry_output.h"
#include "geometry/dgn_transform_stack.h"

namespace dgn::testing {

// Turns drawing calls into text lines that tests compare or search. Overrides format their
// arguments through small helpers such as Num, P and Nums, and Add appends the finished line to
// one log in call order. Calls with an answer log themselves too, so a query shows up between the
// drawing calls around it. Beside the log a little state is kept for later answers: the cell depth
// and current cell, a stored word, and the two end points that points, lines and point lists leave
// behind.
inline std::string Num(double v) {
  // Half a unit of the fourth decimal: a smaller value prints as zero anyway, but -0.00003 would
  // come out as "-0.0000" and differ from "0.0000" in a comparison.
  if (std::fabs(v) < 0.00005) v = 0;
  char text[64];
  // The size bound cuts a very large value to 63 characters instead of overrunning the buffer.
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

// Destroy only logs here and frees nothing, so an instance can live on the stack, as in
// ExerciseTables. Log names matter to other helpers: Geometry drops lines by the prefixes "Set",
// "GetOutputKind" and "IsInsideCell", so renaming an operation in its text changes what that
// filter keeps.
class RecordingOutput : public DgnFullOutput {
 public:
  explicit RecordingOutput(int32_t kind = kOutputDrawing) : kind_(kind) {}

  // Refers to the live log: later calls append to it and Clear empties it, so copy the lines to
  // keep them.
  const std::vector<std::string>& Log() const { return log_; }
  std::string Text() const {
    std::string all;
    for (const std::string& line : log_) all += line + "\n";
    return all;
  }
  // Empties the log alone. Cell depth, current cell, stored word, transform stack and end points
  // carry over to the next drawing.
  void Clear() { log_.clear(); }
  // Not logged itself. The kind is read only by GetOutputKind; recording works the same under
  // either value.
  void SetKind(int32_t kind) { kind_ = kind; }

  // Common layer.
  void Destroy(uint32_t flags) override { Add("Destroy(" + std::to_string(flags) + ")"); }
  // The comma operator logs first and then yields the answer; the other one-line queries use the
  // same form.
  int32_t GetOutputKind() override { return Add("GetOutputKind()"), kind_; }
  void SetColorIndex(int32_t v) override { Int("SetColorIndex", v); }
  void SetWeight(int32_t v) override { Int("SetWeight", v); }
  void SetLineStyle(int32_t v) override { Int("SetLineStyle", v); }
  void SetSymbologyValue(int32_t v) override { Int("SetSymbologyValue", v); }
  void SetSecondSymbologyValue(int32_t v) override { Int("SetSecondSymbologyValue", v); }
  // Hands out the output's own stack, which stays owned here. What callers push on it does not
  // alter the logged coordinates.
  DgnTransformStack* GetTransformStack() override { return Add("GetTransformStack()"), &stack_; }
  void SetFile(DgnFile* file) override { Add(std::string("SetFile(") + (file ? "file" : "null") + ")"); }
  // The vector is logged and left unchanged, so view and model directions coincide;
  // ModelToViewDirection and ModelToViewPoint do likewise.
  void ViewToModelDirection(DgnPoint3* d) override { Add("ViewToModelDirection(" + P(*d) + ")"); }
  void ModelToViewDirection(DgnPoint3* d) override { Add("ModelToViewDirection(" + P(*d) + ")"); }
  void ReservedHook(void* p) override { Add(std::string("ReservedHook(") + (p ? "pointer" : "null") + ")"); }
  void ModelToViewPoint(DgnPoint3* p) override { Add("ModelToViewPoint(" + P(*p) + ")"); }
  void BeginComplex(void* fill) override { Add(std::string("BeginComplex(") + (fill ? "fill" : "null") + ")"); }
  void EndComplex(void* fill) override { Add(std::string("EndComplex(") + (fill ? "fill" : "null") + ")"); }
  void Reset() override { Add("Reset()"); }
  // A null vertex is accepted and logged as "null".
  void AddOutlineVertex(const DgnPoint3* p) override { Add("AddOutlineVertex(" + (p ? P(*p) : "null") + ")"); }
  void Fill(int32_t color, int32_t flag) override { Add("Fill(" + std::to_string(color) + ", " + std::to_string(flag) + ")"); }
  void ReservedPairHook(uint32_t a, uint32_t b) override { Add("ReservedPairHook(" + U(a) + ", " + U(b) + ")"); }
  void FlushPoints() override { Add("FlushPoints()"); }
  void EndPoints() override { Add("EndPoints()"); }
  void Point2D(const DgnPoint2* p) override {
    Add("Point2D(" + P(*p) + ")");
    // A single point is both first and last, with z 0 for 2D input.
    Ends({p->x, p->y, 0}, {p->x, p->y, 0});
  }
  void Line2D(const DgnSegment2* s) override {
    Add("Line2D(" + Num(s->x0) + ", " + Num(s->y0) + ", " + Num(s->x1) + ", " + Num(s->y1) + ")");
    Ends({s->x0, s->y0, 0}, {s->x1, s->y1, 0});
  }
  void LineString2D(uint32_t n, const DgnPoint2* p) override { Points2D("LineString2D", n, p); }
  void Shape2D(uint32_t n, const DgnPoint2* p) override { Points2D("Shape2D", n, p); }
  // Ellipses, arcs, texts and bitmaps leave the end points alone, so GetFirstPoint and
  // GetLastPoint still answer for an earlier point, line or point list.
  void Ellipse2D(const DgnEllipseParams2D* e) override {
    Add("Ellipse2D(" + Nums({e->primary, e->secondary, e->rotation, e->cx, e->cy}) + ")");
  }
  void Arc2D(const DgnArcParams2D* a) override {
    Add("Arc2D(" + Nums({a->start, a->sweep, a->primary, a->secondary, a->rotation, a->cx, a->cy}) + ")");
  }
  // The text's bytes are not logged, so two texts differing only in content give the same line.
  // Text3D omits its rotation as well.
  void Text2D(const DgnTextParams2D* t, const uint8_t* text, int32_t flag) override {
    Add("Text2D(font " + std::to_string(t->font) + ", height " + Num(t->height) + ", rotation " + Num(t->rotation) +
        ", origin " + P(t->origin) + ", flag " + std::to_string(flag) + ")");
  }
  void Bitmap3D(DgnBitmap*, const DgnPoint3* o, double w, double h) override {
    Add("Bitmap3D(" + P(*o) + ", " + Num(w) + ", " + Num(h) + ")");
  }
  void Bitmap2D(DgnBitmap*, const DgnPoint2* o, double w, double h) override {
    Add("Bitmap2D(" + P(*o) + ", " + Num(w) + ", " + Num(h) + ")");
  }
  void Point3D(const DgnPoint3* p) override {
    Add("Point3D(" + P(*p) + ")");
    Ends(*p, *p);
  }
  void Line3D(const DgnSegment3* s) override {
    Add("Line3D(" + Nums({s->x0, s->y0, s->z0, s->x1, s->y1, s->z1}) + ")");
    Ends({s->x0, s->y0, s->z0}, {s->x1, s->y1, s->z1});
  }
  void LineString3D(uint32_t n, const DgnPoint3* p) override { Points3D("LineString3D", n, p); }
  void Shape3D(uint32_t n, const DgnPoint3* p) override { Points3D("Shape3D", n, p); }
  void Ellipse3D(const DgnEllipseParams3D* e) override {
    Add("Ellipse3D(" + Nums({e->primary, e->secondary, e->rotation.w, e->rotation.x, e->rotation.y, e->rotation.z,
                             e->cx, e->cy, e->cz}) + ")");
  }
  void Arc3D(const DgnArcParams3D* a) override {
    Add("Arc3D(" + Nums({a->start, a->sweep, a->primary, a->secondary, a->rotation.w, a->rotation.x, a->rotation.y,
                         a->rotation.z, a->cx, a->cy, a->cz}) + ")");
  }
  void Text3D(const DgnTextParams3D* t, const uint8_t*, int32_t flag) override {
    Add("Text3D(font " + std::to_string(t->font) + ", height " + Num(t->height) + ", origin " + P(t->origin) +
        ", flag " + std::to_string(flag) + ")");
  }
  int32_t Mesh(DgnMeshDrawer* drawer, int32_t flag) override {
    Add("Mesh(" + std::to_string(flag) + ")");
    // The drawer draws back into this output, so the mesh's own calls follow the "Mesh" line.
    // Without a drawer the result is 0.
    return drawer ? drawer->Draw(this, flag) : 0;
  }
  void RasterReference(DgnElement*, const DgnPoint3* o, double w, double h, double a) override {
    Add("RasterReference(" + P(*o) + ", " + Num(w) + ", " + Num(h) + ", " + Num(a) + ")");
  }
  bool IsInsideCell() override { return Add("IsInsideCell()"), depth_ != 0; }
  int32_t EnterCell(bool enter) override {
    Add(std::string("EnterCell(") + (enter ? "true" : "false") + ")");
    // Returns the depth after the change: entering twice answers 1 then 2, and leaving once
    // answers 1 again.
    return depth_ += enter ? 1 : -1;
  }
  DgnElement* CurrentCell(DgnElement* cell) override {
    Add(std::string("CurrentCell(") + (cell ? "cell" : "null") + ")");
    // Null only asks for the current cell; it does not clear it. Leaving a cell through EnterCell
    // does not reset it either.
    if (cell) cell_ = cell;
    return cell_;
  }
  void SetViewFlag(int32_t v) override { Int("SetViewFlag", v); }

  // Extended layer.
  int32_t ReservedQuery1() override { return Add("ReservedQuery1()"), 0; }
  void ReservedValue2(uint32_t v) override { Add("ReservedValue2(" + U(v) + ")"); }
  void ReservedPair3(uint32_t a, uint32_t b) override { Add("ReservedPair3(" + U(a) + ", " + U(b) + ")"); }
  void ReservedCall4() override { Add("ReservedCall4()"); }
  void ReservedValue5(uint32_t v) override { Add("ReservedValue5(" + U(v) + ")"); }
  void ReservedValue6(uint32_t v) override { Add("ReservedValue6(" + U(v) + ")"); }
  void ReservedValue7(uint32_t v) override { Add("ReservedValue7(" + U(v) + ")"); }
  void ReservedValue8(uint32_t v) override { Add("ReservedValue8(" + U(v) + ")"); }
  void ReservedValue9(uint32_t v) override { Add("ReservedValue9(" + U(v) + ")"); }
  int32_t GetWord() override { return Add("GetWord()"), word_; }
  void SetWord(int32_t v) override {
    Int("SetWord", v);
    word_ = v;
  }
  void ReservedFive12(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) override {
    Add("ReservedFive12(" + U(a) + ", " + U(b) + ", " + U(c) + ", " + U(d) + ", " + U(e) + ")");
  }
  void ReservedThree13(uint32_t a, uint32_t b, uint32_t c) override {
    Add("ReservedThree13(" + U(a) + ", " + U(b) + ", " + U(c) + ")");
  }
  void ReservedValue14(uint32_t v) override { Add("ReservedValue14(" + U(v) + ")"); }
  void ReservedValue15(uint32_t v) override { Add("ReservedValue15(" + U(v) + ")"); }
  bool ReservedTest16(uint32_t v) override { return Add("ReservedTest16(" + U(v) + ")"), false; }
  bool ReservedTest17(uint32_t v) override { return Add("ReservedTest17(" + U(v) + ")"), false; }
  COLORREF PaletteColor(int32_t color) override {
    Int("PaletteColor", color);
    // The colour comes from the base class, so only the logging is added here.
    return DgnFullOutput::PaletteColor(color);
  }
  void MapPoint2D(const DgnPoint2* p, int32_t device[2]) override {
    Add("MapPoint2D(" + P(*p) + ")");
    // Model units serve as device units, rounded with halves away from zero: 2.5 gives 3 and -2.5
    // gives -3. MapPoint3D does the same and ignores z.
    device[0] = static_cast<int32_t>(std::lround(p->x)), device[1] = static_cast<int32_t>(std::lround(p->y));
  }
  // Unlike Line2D, this one does not update the end points.
  void Line(const DgnSegment2* s) override {
    Add("Line(" + Num(s->x0) + ", " + Num(s->y0) + ", " + Num(s->x1) + ", " + Num(s->y1) + ")");
  }
  void MapPoint3D(const DgnPoint3* p, int32_t device[2]) override {
    Add("MapPoint3D(" + P(*p) + ")");
    device[0] = static_cast<int32_t>(std::lround(p->x)), device[1] = static_cast<int32_t>(std::lround(p->y));
  }
  double GetScale() override { return Add("GetScale()"), 1.0; }
  void StrokedPoints(uint32_t n, const DgnPoint2* p) override { Points2D("StrokedPoints", n, p); }
  void ReservedValue24(uint32_t v) override { Add("ReservedValue24(" + U(v) + ")"); }
  void SetScreenFlag(int32_t v) override { Int("SetScreenFlag", v); }
  // Points into this object, so the next point, line or non-empty point list overwrites what the
  // caller sees.
  const DgnPoint3* GetFirstPoint() override { return Add("GetFirstPoint()"), &first_; }
  const DgnPoint3* GetLastPoint() override { return Add("GetLastPoint()"), &last_; }
  HDC GetDeviceContext() override { return Add("GetDeviceContext()"), nullptr; }

 private:
  void Add(std::string line) { log_.push_back(std::move(line)); }
  void Int(const char* name, int32_t v) { Add(std::string(name) + "(" + std::to_string(v) + ")"); }
  // Inside the class this name hides the namespace's U for byte strings.
  static std::string U(uint32_t v) { return std::to_string(v); }
  static std::string P(const DgnPoint2& p) { return Num(p.x) + ", " + Num(p.y); }
  static std::string P(const DgnPoint3& p) { return Num(p.x) + ", " + Num(p.y) + ", " + Num(p.z); }
  static std::string Nums(std::initializer_list<double> values) {
    std::string out;
    // The separator goes in only once something is written: {1, 2} becomes "1.0000, 2.0000".
    for (double v : values) out += (out.empty() ? "" : ", ") + Num(v);
    return out;
  }
  void Ends(DgnPoint3 first, DgnPoint3 last) { first_ = first, last_ = last; }
  void Points2D(const char* name, uint32_t n, const DgnPoint2* p) {
    std::string line = std::string(name) + "(" + std::to_string(n);
    // Points are set off by semicolons, as in "LineString2D(2; 0.0000, 0.0000; 1.0000, 2.0000)". A
    // null array logs just its count.
    for (uint32_t i = 0; p && i < n; ++i) line += "; " + P(p[i]);
    Add(line + ")");
    // An empty or null list keeps the previous end points, and the check also keeps n - 1 from
    // wrapping at zero.
    if (p && n) Ends({p[0].x, p[0].y, 0}, {p[n - 1].x, p[n - 1].y, 0});
  }
  void Points3D(const char* name, uint32_t n, const DgnPoint3* p) {
    std::string line = std::string(name) + "(" + std::to_string(n);
    for (uint32_t i = 0; p && i < n; ++i) line += "; " + P(p[i]);
    Add(line + ")");
    if (p && n) Ends(p[0], p[n - 1]);
  }

  int32_t kind_;
  DgnTransformStack stack_;
  std::vector<std::string> log_;
  int32_t depth_ = 0;
  // Borrowed pointer, never dereferenced or freed here.
  DgnElement* cell_ = nullptr;
  int32_t word_ = 0;
  // Both start at the origin, which is the answer before anything has been drawn.
  DgnPoint3 first_{0, 0, 0}, last_{0, 0, 0};
};

}  // namespace dgn::testing
