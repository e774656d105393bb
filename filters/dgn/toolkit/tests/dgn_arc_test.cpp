// Arcs and ellipses: the parameter block read from V8 and V7 records and handed to the output,
// degenerate axes, writing back, transforms, curve-point associations and dumps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/dgn_file.h"
#include "dgn_element_checks.h"
#include "dgn_graphic_records.h"
#include "dgn_owned.h"
#include "elements/dgn_arc_elements.h"
#include "elements/dgn_linear_elements.h"

namespace dgn {
namespace {

using testing::Bytes;
using testing::Geometry;
using testing::GraphicRecord;
using testing::Owned;
using testing::PutDoubles;
using testing::PutLe;
using testing::RecordingOutput;

constexpr double kPi = 3.14159265358979323846;

Bytes Doubles(std::initializer_list<double> values) {
  Bytes out;
  PutDoubles(out, values);
  return out;
}

// Gives nullptr when the file makes no element of the record or makes one that is not graphic. The
// caller owns the result.
DgnGraphicElement* Read(DgnFile& file, uint16_t type, bool three_d, std::initializer_list<double> block) {
  const Bytes record = GraphicRecord(type, three_d, Doubles(block));
  return dynamic_cast<DgnGraphicElement*>(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), false));
}

std::string Drawn(DgnElement* element) {
  RecordingOutput output;
  element->Draw(nullptr, &output);
  return Geometry(output);
}

TEST(DgnArcElementTest, BlocksGoToTheOutputAndWriteBackUnchanged) {
  // Arc blocks start with the start angle and sweep, which ellipse blocks lack. Then come the two
  // axes, the rotation (one angle in 2D, four quaternion values in 3D) and the centre. The 3D rows
  // expect only the name of the call.
  const struct {
    uint16_t type;
    bool three_d;
    std::initializer_list<double> block;
    const char* drawn;
  } kCases[] = {
      {16, false, {0, kPi / 2, 10, 5, 0, 1, 2}, "Arc2D(0.0000, 1.5708, 10.0000, 5.0000, 0.0000, 1.0000, 2.0000)\n"},
      {16, true, {0, kPi, 4, 2, 1, 0, 0, 0, 1, 2, 3}, "Arc3D("},
      {15, false, {10, 5, 0, 1, 2}, "Ellipse2D(10.0000, 5.0000, 0.0000, 1.0000, 2.0000)\n"},
      {15, true, {4, 2, 1, 0, 0, 0, 1, 2, 3}, "Ellipse3D("},
      {16, false, {0, 1, 10, 5e-12, 0, 0, 0}, ""},  // a degenerate axis draws nothing
      {15, true, {0, 2, 1, 0, 0, 0, 0, 0, 0}, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.three_d ? " 3D" : " 2D"));
    DgnFile file;
    const Bytes record = GraphicRecord(c.type, c.three_d, Doubles(c.block));
    Owned<DgnElement> element(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), false));
    ASSERT_TRUE(element);
    EXPECT_EQ(Drawn(element.get()).substr(0, std::string(c.drawn).size()), c.drawn);
    // An empty expected text matches as a prefix of anything, so the degenerate rows need this
    // second check that nothing was drawn.
    EXPECT_EQ(Drawn(element.get()).empty(), std::string(c.drawn).empty());
    EXPECT_EQ(testing::WriteBack(element.get()), record);
    element->Prepare();
    // The offset counts 2-byte words: the two angles of an arc take 16 bytes, which moves the 2D
    // value from 72 to 80 and the 3D one from 88 to 96.
    EXPECT_EQ(element->GetLinkageOffset(), c.type == 16 ? (c.three_d ? 96u : 80u) : (c.three_d ? 88u : 72u));
  }
  // A record that ends inside its block.
  DgnFile file;
  // Six doubles, where a 2D arc needs seven.
  EXPECT_EQ(Read(file, 16, false, {0, 1, 2, 3, 4, 5}), nullptr);
}

// A V7 arc: 36 header bytes, then start (two's complement), sweep (sign and magnitude), axes of 1.0
// as VAX D-floats, rotation 0 and a zero centre.
TEST(DgnArcElementTest, V7AnglesReadSignedAndSignMagnitude) {
  Bytes out = {1, 16};
  // The same bits serve both angles, in units of 1/360000 degree. Read as sign and magnitude they
  // are -90 degrees; as two's complement they are 32400000 - 2^31 units, about -5875.23 degrees. A
  // reader that mixed up the two forms would fail one of the checks below.
  const uint32_t angle = 0x80000000u | (90u * 360000u);
  Bytes body;
  // The high word goes first, each word with its low byte first: 0x81EE6280 is stored as EE 81 80
  // 62.
  for (uint32_t v : {angle, angle}) PutLe(body, v >> 16, 2), PutLe(body, v & 0xFFFF, 2);
  // 0x4080 holds sign 0, exponent 129 and fraction 0, which a D-float reads as 0.5 * 2^(129 - 128)
  // = 1.0.
  for (int axis = 0; axis < 2; ++axis) PutLe(body, 0x4080, 2), PutLe(body, 0, 6);
  body.resize(44, 0);
  const uint32_t length = 36 + 44;
  // Words after the first four bytes: (80 - 4) / 2 = 38.
  PutLe(out, (length - 4) / 2, 2);
  out.resize(36, 0);
  // Words from byte 32 to the attribute data: (80 - 32) / 2 = 24 points at the record's end, so
  // there are no linkages. Byte 30 exists only after the resize above.
  out[30] = (length - 32) / 2;
  out.insert(out.end(), body.begin(), body.end());
  DgnFile file;
  Owned<DgnElement> element(file.NewElementV7(out.data(), static_cast<uint32_t>(out.size())));
  ASSERT_TRUE(element);
  const auto* arc = dynamic_cast<DgnArc2D*>(element.get());
  ASSERT_TRUE(arc);
  EXPECT_NEAR(arc->GetGeometry()->sweep, -kPi / 2, 1e-9);
  EXPECT_NEAR(arc->GetGeometry()->start, -(2147483648.0 - 90 * 360000.0) / 360000.0 * kPi / 180, 1e-6);
  EXPECT_DOUBLE_EQ(arc->GetGeometry()->primary, 1.0);
}

TEST(DgnArcElementTest, CurvePointAssociations) {
  DgnFile file;
  Owned<DgnGraphicElement> ellipse(Read(file, 15, false, {10, 5, kPi / 2, 0, 0}));
  Owned<DgnGraphicElement> arc(Read(file, 16, true, {0, kPi / 2, 4, 2, 1, 0, 0, 0, 1, 2, 3}));
  Owned<DgnGraphicElement> solid(Read(file, 15, true, {4, 2, 1, 0, 0, 0, 7, 8, 9}));
  // The arc is centred at (1, 2, 3) with axes 4 and 2, so key 2 gives its start (1 + 4, 2, 3) and
  // key 3, after the quarter sweep, its end (1, 2 + 2, 3). Key 4 takes the angle from the
  // association, and key 1 gives the centre.
  const struct {
    DgnGraphicElement* element;
    uint16_t key;
    double angle;
    DgnPoint3 want;
  } kCases[] = {
      // The 2D rotation is applied: the primary axis of a quarter-turned ellipse points up.
      {ellipse.get(), 2, 0, {0, 10, 0}},
      {ellipse.get(), 4, kPi / 2, {-5, 0, 0}},
      {arc.get(), 2, 0, {5, 2, 3}},
      {arc.get(), 3, 0, {1, 4, 3}},
      {solid.get(), 1, 0, {7, 8, 9}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.key);
    DgnAssociation a{.kind = kAssociationCurvePoint, .vertex = c.key, .angle = c.angle};
    DgnPoint3 p{};
    ASSERT_TRUE(c.element->GetAssociationPoint(&a, &p));
    EXPECT_NEAR(p.x, c.want.x, 1e-9);
    EXPECT_NEAR(p.y, c.want.y, 1e-9);
    EXPECT_NEAR(p.z, c.want.z, 1e-9);
  }
  // Key 2 has just worked on this arc as a curve point, so the refusal here comes from the kind.
  DgnAssociation along{.kind = kAssociationAlong, .vertex = 2};
  DgnPoint3 p{};
  EXPECT_FALSE(arc->GetAssociationPoint(&along, &p));
}

TEST(DgnArcElementTest, TransformsScaleAxesAndKeepDirections) {
  DgnFile file;
  DgnMatrix scale;
  dgn_matrix_identity(&scale);
  // Elements 0, 5 and 10 are the diagonal of the matrix, so this scales evenly about the origin:
  // the centre (1, 1) moves to (2, 2) while the rotation of 0.5 stays.
  scale.m[0] = scale.m[5] = scale.m[10] = 2;
  Owned<DgnGraphicElement> ellipse(Read(file, 15, false, {10, 5, 0.5, 1, 1}));
  ASSERT_TRUE(ellipse->Transform(&scale));
  EXPECT_EQ(Drawn(ellipse.get()), "Ellipse2D(20.0000, 10.0000, 0.5000, 2.0000, 2.0000)\n");
  // A clockwise quarter arc turned a quarter turn stays a clockwise quarter.
  DgnMatrix turn = dgn_rotation_z(kPi / 2);
  Owned<DgnGraphicElement> arc(Read(file, 16, false, {0, -kPi / 2, 10, 10, 0, 0, 0}));
  ASSERT_TRUE(arc->Transform(&turn));
  const DgnArcParams2D* b = dynamic_cast<DgnArc2D*>(arc.get())->GetGeometry();
  EXPECT_NEAR(b->sweep, -kPi / 2, 1e-6);
  // With equal axes a turn may go into the rotation or the start angle, so only their sum is
  // checked. The cosine alone would also accept -90 degrees; the sine settles it at +90.
  EXPECT_NEAR(std::cos(b->rotation + b->start), 0, 1e-6);
  EXPECT_NEAR(std::sin(b->rotation + b->start), 1, 1e-6);
  Owned<DgnGraphicElement> solid(Read(file, 16, true, {0, 1, 4, 2, 1, 0, 0, 0, 1, 2, 3}));
  ASSERT_TRUE(solid->Transform(&scale));
  EXPECT_EQ(Drawn(solid.get()).substr(0, 6), "Arc3D(");
  const DgnArcParams3D* s = dynamic_cast<DgnArc3D*>(solid.get())->GetGeometry();
  EXPECT_NEAR(s->primary, 8, 1e-9);
  EXPECT_NEAR(s->cz, 6, 1e-9);
}

TEST(DgnArcElementTest, DumpsWriteAnglesInDegrees) {
  DgnFile file;
  Owned<DgnGraphicElement> arc(Read(file, 16, false, {0, kPi / 2, 10000, 5000, 0, 10000, 20000}));
  const std::vector<std::string> lines = testing::DumpOf(arc.get());
  EXPECT_EQ(lines.front(), "2d Elliptical Arc");
  // Only the last six lines are compared, and the iterator arithmetic needs the dump to have at
  // least that many. Lengths come out divided by 10000, so the centre (10000, 20000) reads 1, 2.
  const std::vector<std::string> tail(lines.end() - 6, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"center: 1.000000,2.000000", "primary axis: 1.000000", "secondary axis: 0.500000",
                                            "starting angle: 0, arc width: 90", "rotation angle: 0", "<end>"}));
}

}  // namespace
}  // namespace dgn
