// The dimension kinds of 3D models: worked in the dimension's plane (local), drawn in the model
// (world).
#include <cmath>
#include <vector>

#include "core/dgn_element_iterator.h"
#include "core/dgn_file.h"
#include "elements/dgn_attributes.h"
#include "elements/dgn_dimension_painter.h"

namespace dgn {

namespace {

constexpr double kPi3 = 3.141592653589793;

DgnPoint3 Plus3(DgnPoint3 a, DgnPoint3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
DgnPoint3 Minus3(DgnPoint3 a, DgnPoint3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
DgnPoint3 Times3(DgnPoint3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
// Only x and y count here, so a caller that wants an angle in the dimension's plane has to pass
// local points.
double Angle3(DgnPoint3 a, DgnPoint3 b) { return dgn_normalize_angle(std::atan2(b.y - a.y, b.x - a.x)); }
double Dist3(DgnPoint3 a, DgnPoint3 b) { return dgn_distance_3d(&a, &b); }
// When the two points coincide the result is the zero vector, so offsets built from it shrink to
// nothing instead of becoming NaN.
DgnPoint3 Unit3(DgnPoint3 from, DgnPoint3 to) {
  DgnPoint3 v = Minus3(to, from);
  if (!dgn_normalize_3d(&v)) return {0, 0, 0};
  return v;
}
// A point of the plane at distance r from c along angle a.
DgnPoint3 Polar3(DgnPoint3 c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a), c.z}; }

}  // namespace

// Each pass draws one measured span. a and b are the feet of the witness lines, c and dd their
// tops, e and f the ends of the dimension line and m the place of the text. They are worked out
// with local x along the dimension line and local y along the witness lines, then turned to the
// model together.
void DgnDimensionPainter::Linear3D() {
  double h0 = d_.GetPoint(0) ? d_.GetPoint(0)->offset : 0, y0 = 0;
  double stepping = type_ == 4 ? StackStep() : 0;
  // A dimension line below its points stacks further down: with an offset of -100 and a step of 30
  // the lines lie at -100, -130 and -160.
  if (h0 < 0) stepping = -stepping;
  const bool locate = type_ == 3 || type_ == 4;
  for (int32_t i = 1; i < count_; ++i) {
    const int32_t g = locate ? 0 : i - 1;
    DgnPoint3 a = LocalPoint(g), b = LocalPoint(i);
    // Every dimension line is placed from the height of the first point, read here before gap_ is
    // added to a.y; later points may lie higher or lower without moving the line.
    if (i == 1) y0 = a.y;
    a.y += gap_, b.y += gap_;
    const double top = y0 + h0 + ext_ - gap_;
    DgnPoint3 c{a.x, top, a.z}, dd{b.x, top, b.z};
    // Type 4 measures from point 0, the other kinds from the point before: local x values of 0,
    // 100 and 250 give 100 and 250 for type 4, but 100 and 150 otherwise.
    const DgnPoint3 e0 = LocalPoint(type_ != 4 ? i - 1 : g);
    DgnPoint3 e{e0.x, y0 + h0, e0.z}, f{b.x, y0 + h0, b.z};
    // Only the distance along local x is measured; a height difference between the two points does
    // not enter the value.
    const double value = std::fabs(b.x - e0.x);
    DgnPoint3 m{e.x + (f.x - e.x) / 2, y0 + h0, e.z};
    a = World(a), b = World(b), c = World(c), dd = World(dd), e = World(e), f = World(f), m = World(m);
    DgnQuaternion rotation = rotation_;
    Readable3D(&rotation);
    const std::string text = Number(value / unit_);
    const double w = TextWidth(text);
    uint16_t justification = 13;
    // The test uses drawn lengths, not the value divided by unit_. With e and f 100 apart and th_
    // 5, a text up to 80 wide fits between the terminators.
    const bool fits = Dist3(e, f) - 4 * th_ >= w;
    if (fits) {
      Line3(e, f);
    } else {
      const DgnPoint3 u = Unit3(e, f);
      // A text that does not fit moves outside, before e. With th_ 5 and w 40 the line runs 50
      // back from e to the text, and f gets a tail of 20 on the other side.
      m = Minus3(e, Times3(u, 2 * th_ + w));
      Line3(e, m);
      justification = 12;
      Line3(f, Plus3(f, Times3(u, 4 * th_)));
      const DgnPoint3 v = Unit3(b, dd);
      // a to c and b to dd both run along local y, so the one direction v lengthens both witness
      // lines.
      c = Plus3(c, Times3(v, ext_)), dd = Plus3(dd, Times3(v, ext_));
    }
    Line3(a, c);
    Line3(b, dd);
    Text3D(text, m, rotation, justification);
    if (type_ != 3) {
      // With f to the right of e, terminators point outwards when the text fits between them and
      // inwards, at each other, when it stands outside.
      Terminator3D(fits ? kPi3 : 0, e);
      Terminator3D(fits ? 0 : kPi3, f);
    }
    h0 += stepping;
  }
}

// Point 0 is the centre and point 1 the start; each later point closes one angle, measured
// counterclockwise in the plane. Draw lets this run only with three points or more, so point 1 can
// be read without a null check.
void DgnDimensionPainter::Angular3D() {
  const DgnPoint3 p0 = LocalStored(0), p1 = LocalStored(1);
  const bool stacked = type_ == 7 || type_ == 8;
  const double stepping = stacked ? StackStep() : 0;
  double r = Dist3(p0, p1) + d_.GetPoint(1)->offset;
  DgnPoint3 previous = p1;
  for (int32_t i = 2; i < count_; ++i) {
    const DgnPoint3 pi = LocalStored(i);
    const double a0 = Angle3(p0, previous);
    double sweep = Angle3(p0, pi) - a0;
    // An arc from 350° to 10° first gives -340°, which becomes a sweep of 20°.
    if (sweep < 0) sweep += kFullTurn;
    const DgnPoint3 centre = World(p0);
    const DgnArcParams3D arc{a0, sweep, r, r, rotation_, centre.x, centre.y, centre.z};
    out_->Arc3D(&arc);
    // The terminators stand at right angles to the radius: this one points back against the sweep,
    // the one at the arc's end points on with it.
    Terminator3D(a0 - kPi3 / 2, World(Polar3(p0, r, a0)));
    if (type_ == 50) {
      // Type 50 has a single witness line, level in local x. k is the point it starts from, vx the
      // place where the arc crosses the level through the centre on k's side, and sign leads from
      // k towards vx.
      const DgnPoint3 k = dgn_is_equal(p0.y, p1.y) ? p1 : pi;
      const double vx = k.x < p0.x ? p0.x - r : p0.x + r;
      const double sign = vx <= k.x ? -1 : 1;
      Line3(World({k.x + sign * gap_, k.y, p0.z}), World({vx + sign * ext_, k.y, p0.z}));
    } else if (type_ != 9 && type_ != 51) {
      Line3(World(Polar3(p0, r + ext_, a0)), World(Polar3(p0, Dist3(p0, previous) + gap_, a0)));
    }
    Terminator3D(a0 + sweep + kPi3 / 2, World(Polar3(p0, r, a0 + sweep)));
    if (type_ != 9 && type_ != 50 && type_ != 51)
      Line3(World(Polar3(p0, r + ext_, a0 + sweep)), World(Polar3(p0, Dist3(p0, pi) + gap_, a0 + sweep)));
    // The text runs along the arc's tangent: a middle at 90° gives a turn of 0, the plane's own
    // direction.
    DgnQuaternion rotation = TextRotation(a0 + sweep / 2 - kPi3 / 2);
    Readable3D(&rotation);
    Text3D(Number(sweep * kRadToDeg), World(Polar3(p0, r, a0 + sweep / 2)), rotation, 13);
    // Stacked kinds keep measuring from point 1 on ever larger arcs; the others go on from the
    // point just reached.
    if (!stacked) previous = pi;
    r += stepping;
  }
}

// Point 0 is the centre, point 1 fixes the radius and point 2 places the text; the value depends
// on the first two alone.
void DgnDimensionPainter::Radius3D() {
  const DgnPoint3 p0 = LocalPoint(0), p1 = LocalPoint(1), p2 = LocalPoint(2);
  const double r1 = Dist3(p0, p1), r2 = Dist3(p0, p2);
  const bool inside = r2 <= r1;
  const DgnPoint3 on_circle = Polar3(p0, r1, Angle3(p0, p2));
  DgnPoint3 s = on_circle, e{p2.x, p2.y, p0.z};
  if (type_ == 17) {
    s = p0;
    if (inside) e = on_circle;
  }
  const double f = Angle3(s, e);
  Line3(World(s), World(e));
  // For type 11 the tip stays on the circle and points away from the text: towards the centre when
  // point 2 lies outside, outwards when it lies inside.
  if (type_ == 17) Terminator3D(f, World(e));
  else Terminator3D(f + kPi3, World(s));
  DgnQuaternion rotation = TextRotation(f + kPi3);
  const bool turned = Readable3D(&rotation);
  // The turn that Readable3D reports reverses the reading direction, so the justification changes
  // with it to suit the same origin.
  Text3D("R " + Number(r1 / unit_), World(p2), rotation, turned ? 15 : 11);
}

void DgnDimensionPainter::Diameter3D() {
  const DgnPoint3 p0 = LocalPoint(0), p1 = LocalPoint(1), p2 = LocalPoint(2);
  const double r1 = Dist3(p0, p1), r2 = Dist3(p0, p2);
  const bool inside = r2 <= r1;
  const DgnPoint3 on_circle = Polar3(p0, r1, Angle3(p0, p2));
  // Mirrors the circle point through the centre: centre (0, 0) and (5, 0) give (-5, 0).
  const DgnPoint3 opposite = Minus3(p0, Minus3(on_circle, p0));
  DgnPoint3 e = on_circle, f{p2.x, p2.y, p0.z};
  // With point 2 inside, the line spans the whole circle. With it outside, type 18 starts at the
  // far side and crosses the circle, while type 12 starts at the near side.
  if (inside) f = opposite;
  else if (type_ == 18) e = opposite;
  const double g = Angle3(e, f);
  Line3(World(e), World(f));
  // Outside, type 18's line runs on to the text, so this terminator sits where the line leaves the
  // circle and not at the line's end.
  if (inside) Terminator3D(g, World(f));
  else if (type_ == 18) Terminator3D(g, World(on_circle));
  Terminator3D(g + kPi3, World(e));
  DgnQuaternion rotation = TextRotation(g + kPi3);
  const bool turned = Readable3D(&rotation);
  Text3D(Diameter(2 * r1), World(inside ? p0 : p2), rotation, inside ? 13 : (turned ? 15 : 11));
}

void DgnDimensionPainter::DiameterParallel3D() {
  const DgnPoint3 p0 = LocalPoint(0), p1 = LocalPoint(1), p2 = LocalPoint(2);
  const double diameter = 2 * Dist3(p0, p1), e = Angle3(p1, p0);
  const double c = std::cos(e), s = std::sin(e);
  const double hx = p2.x - p1.x, hy = p2.y - p1.y;
  // Only point 2's signed distance from the line through points 1 and 0 is used. With point 1 at
  // (0, 0), point 0 at (50, 0) and point 2 at (20, 30), h is 30 and the dimension line runs from
  // (0, 30) to (100, 30).
  const double h = -hx * s + hy * c;  // P2 - P1 turned by -e
  auto back = [&](double x, double y) { return World({p1.x + x * c - y * s, p1.y + x * s + y * c, p1.z}); };
  const DgnPoint3 l0 = back(0, h), l1 = back(diameter, h);
  Terminator3D(e + kPi3, l0);
  Terminator3D(e, l1);
  Line3(World(p1), back(0, h + ext_));
  Line3(back(diameter, 0), back(diameter, h + ext_));
  Line3(l0, l1);
  DgnQuaternion rotation = TextRotation(e);
  Readable3D(&rotation);
  // l0 and l1 are already model points, so their middle must not go through World again.
  Text3D(Diameter(diameter), Times3(Plus3(l0, l1), 0.5), rotation, 13);
}

void DgnDimensionPainter::Ordinate3D() {
  // Draw asks no minimum of this kind; without points LocalStored gives zeros and the loop does
  // not run.
  const double y0 = LocalStored(0).y;
  for (int32_t i = 0; i < count_; ++i) {
    const DgnPoint3 p = LocalStored(i);
    const DgnPoint3 end = World({p.x + d_.GetPoint(i)->offset + ext_, p.y, p.z});
    Line3(World({p.x + gap_, p.y, p.z}), end);
    DgnQuaternion rotation = rotation_;
    const bool turned = Readable3D(&rotation);
    // The value is the distance from the first point along local y, without a sign: points on
    // either side of it read as positive.
    Text3D(Number(std::fabs(p.y - y0) / unit_), end, rotation, turned ? 10 : 9);
  }
}

void DgnDimensionPainter::Centre3D() {
  const DgnPoint3 p0 = LocalStored(0);
  for (DgnPoint3 v : {DgnPoint3{1, 0, 0}, DgnPoint3{0, 1, 0}}) {
    // The cross follows the axes of the view, not the dimension's rotation. Each axis is brought
    // from view to model to local, and the line reaches cs_ to either side of the centre.
    out_->ViewToModelDirection(&v);
    v = Local(v);
    Line3(World(Minus3(p0, Times3(v, cs_))), World(Plus3(p0, Times3(v, cs_))));
  }
}

void DgnDimensionPainter::Label3D() {
  const DgnDimensionPoint* s0 = d_.GetPoint(0);
  const DgnDimensionPoint* s1 = d_.GetPoint(1);
  const DgnPoint3 p0 = LocalStored(0), p1 = LocalStored(1);
  const double length = std::hypot(p1.x - p0.x, p1.y - p0.y), b = Angle3(p0, p1);
  // The middle is taken from the stored model coordinates and so needs no World; both texts share
  // it and differ in justification.
  const DgnPoint3 origin{(s0->x + s1->x) / 2, (s0->y + s1->y) / 2, (s0->z + s1->z) / 2};
  DgnQuaternion rotation = TextRotation(b);
  Readable3D(&rotation);
  Text3D(Number(length / unit_), origin, rotation, 13);
  Text3D(Number(b * kRadToDeg) + "\xB0", origin, rotation, 18);
}

// The leader is followed in model coordinates from point to point, and the text hangs at the last
// one reached.
void DgnDimensionPainter::Note3D() {
  const DgnDimensionPoint* first = d_.GetPoint(0);
  DgnPoint3 cur{first->x, first->y, first->z};
  double b = 0;
  for (int32_t i = 1; i < count_; ++i) {
    const DgnDimensionPoint* p = d_.GetPoint(i);
    DgnPoint3 next = cur;
    // A point with flag bit 0 set takes its place from NotePoint; when that finds nothing it stays
    // at cur, which gives a line of no length.
    if (!(p->flags & 1) || !NotePoint(&next)) next = (p->flags & 1) ? cur : DgnPoint3{p->x, p->y, p->z};
    Line3(cur, next);
    b = dgn_normalize_angle(Angle3(cur, next) + kPi3);
    if (i == 1) Terminator3D(b, cur);
    cur = next;
  }
  uint16_t justification = 10;
  // b looks back along the last segment, so a leader ending along +x has 180° here; the half turn
  // keeps its text from standing upside down.
  if (b >= 1.570796327 && b < 4.712388981) justification = 9, b = dgn_normalize_angle(b + kPi3);
  size_t length = 0;
  const char* text = d_.GetNoteText(&length);
  if (text) Text3D(std::string(text, length), cur, TextRotation(b), justification);
}

// The key point of the element the last resolving association record of the dependency linkages
// names.
bool DgnDimensionPainter::NotePoint(DgnPoint3* out) const {
  DgnAttributeList* list = d_.GetAttributes();
  DgnFile* file = d_.GetFile();
  bool found = false;
  for (DgnAttribute* a = list ? list->FindId(22224) : nullptr; a && file; a = list->NextWithId(a, 22224)) {
    std::vector<uint8_t> bytes(a->GetByteSize(), 0);
    // A record needs 52 bytes before the fixed offsets below may be read.
    if (bytes.size() < 4 + 8 + 40 || !a->Write(bytes.data())) continue;
    const uint8_t* data = bytes.data() + 4;
    // The four bits from bit 10 up must hold 2, as in 0x0800, and the word after them must not be
    // zero.
    if (((lumen::little_endian::U16(data + 4) >> 10) & 0xF) != 2 || lumen::little_endian::U16(data + 6) == 0) continue;
    const uint8_t kind = data[8];
    // Kinds 1 to 8, 10, 11 and 13 go on.
    if (kind == 0 || kind == 9 || kind == 12 || kind >= 14) continue;
    // The cast gives null for an element that is not graphic; the record is then passed over, and
    // a point found earlier stays in *out.
    auto* element = dynamic_cast<DgnGraphicElement*>(file->FindElement(lumen::little_endian::U64(data + 16)));
    double point[3];
    int32_t key = 0;
    if (element && element->GetKeyPoint(&key, nullptr, point)) *out = {point[0], point[1], point[2]}, found = true;
  }
  return found;
}

}  // namespace dgn
