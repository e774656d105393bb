// The grouping and transformation nodes on small hand-made files: where the placements put a point
// (figures worked by hand), what a drawn Separator, TransformSeparator and Switch give back, and the
// entity brackets a device receives, with the -2 answer that skips a Separator's contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "kit/oxu_drawing.h"
#include "testing/test_support.h"
#include "kit/testing/recording_device.h"
#include "vrml_reader_fixture.h"

namespace {

using VrmlScene = VrmlReaderTest;

struct Point {
  double x, y, z;
};

Point Apply(const OxuMatrix& m, Point p) {
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = m.m[i][0] * p.x + m.m[i][1] * p.y + m.m[i][2] * p.z + m.m[i][3];
  return {v[0], v[1], v[2]};
}

void ExpectNear(Point got, Point want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
  EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

// The words a device received, "34" and "35" for the entity bracket.
std::string Words(const oxu_testing::RecordingDevice* device) {
  std::string words;
  for (const oxu_testing::Primitive& p : oxu_testing::Log(device)) words += std::to_string(p.word) + " ";
  return words;
}

TEST_F(VrmlScene, Vrml97TransformsPlaceTheirChildrenAboutTheCentre) {
  struct Case {
    const char* fields;
    Point in, out;
  } cases[] = {
      {"", {1, 2, 3}, {1, 2, 3}},
      {"translation 1 2 3 rotation 0 0 1 1.5707963267948966 center 1 0 0 scale 2 1 1", {2, 0, 0}, {2, 4, 3}},
      {"rotation 0 0 1 1.5707963267948966 center 1 0 0", {2, 0, 0}, {1, 1, 0}},
      {"scale 2 1 1 scaleOrientation 0 0 1 1.5707963267948966", {1, 1, 0}, {1, 2, 0}},
      {"scale 2 3 4 translation 0 0 -1", {1, 1, 1}, {2, 3, 3}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(std::string("#VRML V2.0 utf8\nTransform { ") + c.fields + " children [ WorldInfo { } ] }\n"),
              OXU_OK)
        << c.fields;
    ASSERT_EQ(TopCount(), 1);
    const GraphicsEntityRecord& r = vrml_record_of(Top(0))->entity;
    ASSERT_EQ(r.child_count(&Top(0)->entity, 0), 1);
    GraphicsEntity* child = nullptr;
    OxuMatrix m;
    ASSERT_EQ(r.child(&Top(0)->entity, 0, 0, &child, &m), OXU_OK);
    EXPECT_NE(child, nullptr);
    ExpectNear(Apply(m, c.in), c.out, c.fields);
  }
}

// numpy's working of the placement formulas (transform_matrices.py), one matrix of 12 numbers a case.
std::vector<std::vector<double>> NumpyMatrices(const std::vector<std::string>& cases) {
  std::vector<std::string> argv = {LUMEN_SYSTEM_PYTHON, std::string(LUMEN_VRML_TESTS_DIR) + "/transform_matrices.py"};
  argv.insert(argv.end(), cases.begin(), cases.end());
  lumen::testing::CommandResult numpy = lumen::testing::RunCommand(argv);
  EXPECT_EQ(numpy.status, 0) << numpy.err;
  std::vector<std::vector<double>> matrices;
  std::istringstream lines(numpy.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    matrices.emplace_back();
    for (double v; words >> v;) matrices.back().push_back(v);
  }
  return matrices;
}
std::string Numbers(std::initializer_list<double> values) {
  std::ostringstream out;
  out.precision(17);
  for (double v : values) out << " " << v;
  return out.str();
}

// Transforms with every field at once, axes off the coordinate axes, against numpy within 1e-9.
TEST_F(VrmlScene, TransformMatricesAgreeWithNumpysWorkingOfTheFormula) {
  struct Case {
    double t[3], r[4], c[3], s[3], o[4];
  } cases[] = {
      {{1, 2, 3}, {0.3, -0.5, 0.8, 1.1}, {0.5, -2, 4}, {2, 0.5, 3}, {1, 1, 0, 0.7}},
      {{0, 0, 0}, {1, 0, 0, -2.5}, {3, 3, 3}, {1, 4, 1}, {0, 1, 1, 0.25}},
      {{-4, 0.25, 9}, {0, 0, 1, 0}, {0, 0, 0}, {2, 1, 1}, {0, 0, 1, 0.7853981633974483}},
  };
  std::vector<std::string> args;
  for (const Case& c : cases)
    args.push_back("transform" + Numbers({c.t[0], c.t[1], c.t[2], c.r[0], c.r[1], c.r[2], c.r[3], c.c[0], c.c[1],
                                          c.c[2], c.s[0], c.s[1], c.s[2], c.o[0], c.o[1], c.o[2], c.o[3]}));
  const std::vector<std::vector<double>> expected = NumpyMatrices(args);
  ASSERT_EQ(expected.size(), std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const std::string file = "#VRML V2.0 utf8\nTransform { translation" + Numbers({c.t[0], c.t[1], c.t[2]}) +
                             " rotation" + Numbers({c.r[0], c.r[1], c.r[2], c.r[3]}) + " center" +
                             Numbers({c.c[0], c.c[1], c.c[2]}) + " scale" + Numbers({c.s[0], c.s[1], c.s[2]}) +
                             " scaleOrientation" + Numbers({c.o[0], c.o[1], c.o[2], c.o[3]}) +
                             " children [ WorldInfo { } ] }\n";
    ASSERT_EQ(Load(file), OXU_OK) << file;
    const GraphicsEntityRecord& r = vrml_record_of(Top(0))->entity;
    GraphicsEntity* child = nullptr;
    OxuMatrix m;
    ASSERT_EQ(r.child(&Top(0)->entity, 0, 0, &child, &m), OXU_OK);
    ASSERT_EQ(expected[k].size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(m.m[i / 4][i % 4], expected[k][i], 1e-9) << file << " entry " << i;
  }
}

// A billboard turns its children by the view it is drawn under (whose placement the drawn points
// carry): with no axis they face the screen whatever the view (seen unturned, only moved), about an axis by
// the angle numpy works out, a quarter turn when the axis points at the viewer, and through the
// adjugate of a view that cannot be inverted.
TEST_F(VrmlScene, BillboardsTurnTheirChildrenAsNumpyWorksOutFromTheView) {
  const double c = std::cos(0.6), s = std::sin(0.6);
  struct Case {
    double axis[3];
    double view[12];
  } cases[] = {
      {{0, 0, 0}, {c, -s, 0, 4, s, c, 0, -1, 0, 0, 1, 2}},
      {{0, 0, 0}, {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0}},
      {{0, 1, 0}, {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0}},
      {{0.2, 1, -0.3}, {c, -s, 0, 1, s * 0.5, c * 0.5, -0.8, 2, s * 0.8, c * 0.8, 0.5, 3}},
      {{0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
      {{0, 1, 0}, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
  };
  std::vector<std::string> args;
  for (const Case& k : cases) {
    std::string a = "billboard" + Numbers({k.axis[0], k.axis[1], k.axis[2]});
    for (double v : k.view) a += Numbers({v});
    args.push_back(a);
  }
  const std::vector<std::vector<double>> expected = NumpyMatrices(args);
  ASSERT_EQ(expected.size(), std::size(cases));
  const Point p = {1, 2, 3};
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& bc = cases[k];
    ASSERT_EQ(Load("#VRML V2.0 utf8\nBillboard { axisOfRotation" + Numbers({bc.axis[0], bc.axis[1], bc.axis[2]}) +
                   " children Shape { geometry PointSet { coord Coordinate { point [ 1 2 3 ] } } } }\n"),
              OXU_OK);
    OxuMatrix view;
    for (int i = 0; i < 12; ++i) view.m[i / 4][i % 4] = bc.view[i];
    std::vector<oxu_testing::Primitive> drawn;
    for (const oxu_testing::Primitive& q : DrawPolylines(true, 8, true, &view))
      if (q.word == 56) drawn.push_back(q);
    ASSERT_EQ(drawn.size(), 1u) << "case " << k;
    const Point got = {drawn[0].x[0], drawn[0].y[0], drawn[0].z[0]};
    OxuMatrix b;
    for (int i = 0; i < 12; ++i) b.m[i / 4][i % 4] = expected[k][i];
    ExpectNear(got, Apply(view, Apply(b, p)), "case " + std::to_string(k));  // the points arrive in view
    if (bc.axis[0] == 0 && bc.axis[1] == 0 && bc.axis[2] == 0) {
      ExpectNear({got.x - view.m[0][3], got.y - view.m[1][3], got.z - view.m[2][3]}, p,
                 "facing the screen, case " + std::to_string(k));
    }
  }
  // Pointing at the viewer: a quarter turn about z, worked by hand.
  OxuMatrix b;
  for (int i = 0; i < 12; ++i) b.m[i / 4][i % 4] = expected[4][i];
  ExpectNear(Apply(b, p), {-2, 1, 3}, "an axis at the viewer");
}

TEST_F(VrmlScene, Vrml1TransformationNodesPushTheirMatrixWhenDrawn) {
  struct Case {
    const char* node;
    Point in, out;
  } cases[] = {
      {"Translation { translation 0 0 5 }", {1, 1, 1}, {1, 1, 6}},
      {"Rotation { rotation 0 0 1 1.5707963267948966 }", {1, 0, 0}, {0, 1, 0}},
      {"Scale { scaleFactor 2 3 4 }", {1, 1, 1}, {2, 3, 4}},
      {"MatrixTransform { matrix 1 0 0 0  0 1 0 0  0 0 1 0  5 6 7 1 }", {1, 1, 1}, {6, 7, 8}},
      {"MatrixTransform { matrix 0 1 0 0  -1 0 0 0  0 0 1 0  0 0 0 1 }", {1, 0, 0}, {0, 1, 0}},
      {"Transform { center 1 0 0 rotation 0 0 1 1.5707963267948966 }", {2, 0, 0}, {1, 1, 0}},
      {"Transform { translation 0 0 1 scaleFactor 2 2 2 }", {1, 0, 0}, {2, 0, 1}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(std::string("#VRML V1.0 ascii\n") + c.node + "\n"), OXU_OK) << c.node;
    ASSERT_EQ(oxu_transform_depth(), 0) << "the load leaves no matrix behind";
    ASSERT_EQ(TopCount(), 1);
    EXPECT_EQ(vrml_record_of(Top(0))->draw(Top(0), nullptr), 0) << c.node;
    EXPECT_EQ(oxu_transform_depth(), 1) << c.node;
    Point out;
    oxu_transform_point(c.in.x, c.in.y, c.in.z, &out.x, &out.y, &out.z, 0);
    ExpectNear(out, c.out, c.node);
    oxu_transform_pop_to(0);
  }
}

// Where the first camera puts a cube of side 2 (or 4 wide) standing at the world origin: the scene reaches
// the device in the camera's coordinates. A camera placed by a transformation sees the world through that
// placement undone, as the VRML standard places cameras; a Separator read before the camera keeps its
// transformations to itself.
TEST_F(VrmlScene, CamerasSeeTheWorldFromWhereTheirTransformationsPutThem) {
  struct Case {
    const char* file;
    double box[6];  // x, y and z ranges of the cube as drawn
  } cases[] = {
      {"#VRML V1.0 ascii\nPerspectiveCamera { position 0 0 5 heightAngle 0.1 }\nCube { }\n", {-1, 1, -1, 1, -6, -4}},
      {"#VRML V1.0 ascii\nTranslation { translation 1 0 0 }\nPerspectiveCamera { position 0 0 5 }\nCube { }\n",
       {-1, 1, -1, 1, -6, -4}},
      {"#VRML V1.0 ascii\nSeparator { Translation { translation 1 0 0 } }\nPerspectiveCamera { position 0 0 5 }\n"
       "Cube { }\n",
       {-1, 1, -1, 1, -6, -4}},
      {"#VRML V1.0 ascii\nPerspectiveCamera { position 0 0 5 }\nTranslation { translation 1 0 0 }\nCube { }\n",
       {0, 2, -1, 1, -6, -4}},
      {"#VRML V1.0 ascii\nScale { scaleFactor 2 2 2 }\nPerspectiveCamera { position 0 0 5 }\nCube { }\n",
       {-1, 1, -1, 1, -6, -4}},
      {"#VRML V1.0 ascii\nOrthographicCamera { position 0 0 5 orientation 0 1 0 1.5707963267948966 height 9 }\n"
       "Cube { width 4 }\n",
       {4, 6, -1, 1, -2, 2}},
      {"#VRML V2.0 utf8\nTransform { translation 1 0 0 children Viewpoint { position 0 0 5 } }\n"
       "Shape { geometry Box { } }\n",
       {-2, 0, -1, 1, -6, -4}},
      {"#VRML V2.0 utf8\nTransform { scale 0 0 0 children Viewpoint { position 0 0 5 } }\n"
       "Shape { geometry Box { } }\n",
       {-1, 1, -1, 1, -6, -4}},  // a placement that cannot be undone is left out
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(c.file), OXU_OK) << c.file;
    ASSERT_GE(reader_->view_count, 1) << c.file;
    std::vector<double> box = {1e30, -1e30, 1e30, -1e30, 1e30, -1e30};
    for (const oxu_testing::Primitive& p : DrawPolylines(true, 8))
      for (size_t k = 0; k < p.x.size(); ++k) {
        const double v[3] = {p.x[k], p.y[k], p.z[k]};
        for (int a = 0; a < 3; ++a) box[2 * a] = std::min(box[2 * a], v[a]), box[2 * a + 1] = std::max(box[2 * a + 1], v[a]);
      }
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], c.box[i], 1e-9) << c.file << " side " << i;
  }
  ASSERT_EQ(Load("#VRML V1.0 ascii\nDEF Top OrthographicCamera { }\nPerspectiveCamera { focalDistance 2 }\n"), OXU_OK);
  ASSERT_EQ(reader_->view_count, 2);
  EXPECT_STREQ(VRMLInput_class()->picture_label(&reader_->input, 0, 0), "Top");
  EXPECT_STREQ(VRMLInput_class()->picture_label(&reader_->input, 0, 1), "View 1");
  auto* second = reinterpret_cast<VRML1Camera*>(reader_->views[1]->camera);
  EXPECT_EQ(second->focal_distance, 2.0);
  EXPECT_EQ(second->height_extent, 0.785398);
  EXPECT_EQ(second->view_matrix.m[2][3], -1.0) << "the default position 0 0 1";
}

// The corpus bull's Viewpoint stands in a Transform: numpy places it by the standard's formula and gives
// the box the model must have in the camera's coordinates.
TEST_F(VrmlScene, AViewpointInsideATransformSeesTheModelWhereNumpyPutsIt) {
  const std::string file = lumen::testing::CorpusDir() + "/vrml97/assimp_Wuson_blender.wrl";
  lumen::testing::CommandResult numpy =
      lumen::testing::RunCommand({LUMEN_SYSTEM_PYTHON, std::string(LUMEN_VRML_TESTS_DIR) + "/camera_box.py", file});
  ASSERT_EQ(numpy.status, 0) << numpy.err;
  std::istringstream words(numpy.out);
  std::vector<double> want(6);
  for (double& v : want) words >> v;
  ASSERT_EQ(LoadFile(file), OXU_OK);
  std::vector<double> box = {1e30, -1e30, 1e30, -1e30, 1e30, -1e30};
  for (const oxu_testing::Primitive& p : DrawPolylines(true, 8))
    for (size_t k = 0; k < p.x.size(); ++k) {
      const double v[3] = {p.x[k], p.y[k], p.z[k]};
      for (int a = 0; a < 3; ++a) box[2 * a] = std::min(box[2 * a], v[a]), box[2 * a + 1] = std::max(box[2 * a + 1], v[a]);
    }
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], want[i], 1e-6) << "side " << i;
}

// A picture's extents are the box of its scene drawn onto the kit's fitting device, seen from its camera;
// the current device is the caller's again afterwards.
TEST_F(VrmlScene, PictureExtentsAreTheFittedBoxOfTheSceneFromItsCamera) {
  struct Case {
    const char* file;
    OxuBox box;
  } cases[] = {
      {"#VRML V2.0 utf8\n", {{1e30, -1e30, 1e30, -1e30, 1e30, -1e30}}},
      {"#VRML V2.0 utf8\nViewpoint { position 0 0 5 }\nTransform { translation 3 0 0 children Shape { geometry "
       "Box { size 2 4 6 } } }\n",
       {{2, 4, -2, 2, -8, -2}}},
      {"#VRML V1.0 ascii\nSeparator { Translation { translation 0 1 0 } Sphere { } }\nCube { }\n",
       {{-1, 1, -1, 2, -1, 1}}},
  };
  oxu_testing::RecordingDevice* device = oxu_testing::NewRecordingDevice();
  DrawingState& s = oxu_drawing_state();
  for (const Case& c : cases) {
    ASSERT_EQ(Load(c.file), OXU_OK) << c.file;
    s.current_device = &device->device;
    Picture* picture = VRMLInput_class()->open_picture(&reader_->input, -1, -1);
    ASSERT_NE(picture, nullptr);
    OxuMatrix identity;
    oxu_matrix_identity(&identity);
    OxuBox box{};
    EXPECT_EQ(oxu_record_of<PictureRecord>(picture)->extents(picture, &identity, &box), 0) << c.file;
    oxu_record_of<PictureRecord>(picture)->release(picture);
    EXPECT_EQ(s.current_device, &device->device);
    EXPECT_EQ(oxu_transform_depth(), 0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box.v[i], c.box.v[i], 1e-9) << c.file << " side " << i;
  }
  s.current_device = nullptr;
  EXPECT_TRUE(oxu_testing::Log(device).empty()) << "nothing reaches the caller's device";
  oxu_record_of<GraphicsOutputRecord>(&device->device)->release(&device->device);
}

TEST_F(VrmlScene, SeparatorsRestoreTheTransformDepthAndTransformSeparatorsToo) {
  ASSERT_EQ(Load("#VRML V1.0 ascii\n"
                 "Separator { Translation { translation 1 0 0 } Separator { Scale { scaleFactor 2 2 2 } } }\n"
                 "TransformSeparator { Translation { translation 1 0 0 } }\n"
                 "Group { Translation { translation 1 0 0 } }\n"),
            OXU_OK);
  ASSERT_EQ(TopCount(), 3);
  oxu_testing::RecordingDevice* device = oxu_testing::NewRecordingDevice();
  auto* output = &device->device;
  EXPECT_EQ(vrml_record_of(Top(0))->draw(Top(0), output), 0);
  EXPECT_EQ(oxu_transform_depth(), 0);
  EXPECT_EQ(vrml_record_of(Top(1))->draw(Top(1), output), 0);
  EXPECT_EQ(oxu_transform_depth(), 0);
  EXPECT_EQ(vrml_record_of(Top(2))->draw(Top(2), output), 0);
  EXPECT_EQ(oxu_transform_depth(), 1) << "a VRML 1.0 Group does not scope its transformations";
  oxu_transform_pop_to(0);
  EXPECT_EQ(Words(device), "34 34 35 35 34 35 34 35 ");
  oxu_record_of<GraphicsOutputRecord>(output)->release(output);
}

TEST_F(VrmlScene, TheDeviceSeesOneBracketPerGroupAndMinusTwoSkipsASeparatorsContents) {
  ASSERT_EQ(Load("#VRML V1.0 ascii\n"
                 "Separator { Separator { } }\n"
                 "Switch { whichChild 1 Separator { } Separator { Separator { } } Separator { } }\n"
                 "Switch { Separator { } }\n"),
            OXU_OK);
  oxu_testing::RecordingDevice* device = oxu_testing::NewRecordingDevice();
  auto* output = &device->device;
  auto draw_all = [&] {
    oxu_testing::ClearLog(device);
    for (int32_t i = 0; i < TopCount(); ++i) vrml_record_of(Top(i))->draw(Top(i), output);
    return Words(device);
  };
  // The second Switch chooses nothing (whichChild -1 by default): its bracket alone.
  EXPECT_EQ(draw_all(), "34 34 35 35 34 34 34 35 35 35 34 35 ");
  oxu_testing::SetAnswer(device, 34, -2);
  EXPECT_EQ(draw_all(), "34 35 34 34 35 35 34 35 ") << "a Switch goes on; each Separator stops";
  EXPECT_EQ(oxu_transform_depth(), 0);
  oxu_record_of<GraphicsOutputRecord>(output)->release(output);
}

TEST_F(VrmlScene, WrongClassesInNodeFieldsFailTheFile) {
  struct Case {
    const char* text;
    int32_t rc;
  } cases[] = {
      {"#VRML V2.0 utf8\nGroup { children [ Transform { } WorldInfo { } ] }\n", OXU_OK},
      {"#VRML V2.0 utf8\nGroup { children [ Viewpoint { } ] }\n", OXU_OK},
      {"#VRML V2.0 utf8\nShape { geometry WorldInfo { } }\n", OXU_E_ARGUMENT},
      {"#VRML V2.0 utf8\nCollision { proxy Group { } }\n", OXU_OK},
      {"#VRML V2.0 utf8\nSwitch { whichChoice 0 choice [ Shape { } ] }\n", OXU_OK},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.text), c.rc) << c.text;
}

}  // namespace

namespace {

using VrmlColour = VrmlReaderTest;

TEST_F(VrmlColour, MaterialsMakeTheirColourFromAmbientDiffuseAndEmissiveTerms) {
  const int32_t before = oxu_color_add(1, 2, 3);
  struct Case {
    const char* text;
    int32_t index;
    Rgb want;
  } cases[] = {
      {"#VRML V1.0 ascii\nMaterial { }\n", 0, {245, 245, 245}},
      {"#VRML V1.0 ascii\nMaterial { }\n", 1, {1, 2, 3}},  // past the list: the frame keeps its colour
      {"#VRML V1.0 ascii\nMaterial { diffuseColor [ 0.5 0 0, 0 0.5 0, 0 0 0.25 ] ambientColor 0.5 0.5 0.5 }\n", 0,
       {192, 0, 0}},
      {"#VRML V1.0 ascii\nMaterial { diffuseColor [ 0.5 0 0, 0 0.5 0, 0 0 0.25 ] ambientColor 0.5 0.5 0.5 }\n", 1,
       {0, 153, 0}},
      {"#VRML V1.0 ascii\nMaterial { diffuseColor [ 0.5 0 0, 0 0.5 0, 0 0 0.25 ] ambientColor 0.5 0.5 0.5 }\n", 2,
       {0, 0, 76}},
      {"#VRML V1.0 ascii\nMaterial { emissiveColor [ 0 0 0, 1 1 1 ] }\n", 1, {255, 255, 255}},
      {"#VRML V1.0 ascii\nMaterial { specularColor [ 1 0 0, 0 1 0 ] transparency [ 0.5 0.5 ] }\n", 1, {1, 2, 3}},
      {"#VRML V2.0 utf8\nMaterial { }\n", 0, {245, 245, 245}},
      {"#VRML V2.0 utf8\nMaterial { diffuseColor 0.5 0.25 0 ambientIntensity 0 }\n", 5, {128, 64, 0}},
      {"#VRML V2.0 utf8\nMaterial { emissiveColor 1 0 0 }\n", 0, {255, 245, 245}},
      {"#VRML V2.0 utf8\nAppearance { material Material { diffuseColor 0 0 0.5 ambientIntensity 1 } }\n", 0,
       {0, 0, 255}},
      {"#VRML V2.0 utf8\nAppearance { material NULL }\n", 0, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(c.text), OXU_OK) << c.text;
    ASSERT_EQ(TopCount(), 1);
    DrawAttributes frame{};
    frame.color = before;
    EXPECT_EQ(vrml_record_of(Top(0))->apply_attributes(Top(0), &frame, c.index), 0);
    EXPECT_EQ(Colour(frame.color), c.want) << c.text << " material " << c.index;
  }
  // While the kit's fixed colour is set, no material changes a frame.
  ASSERT_EQ(Load("#VRML V2.0 utf8\nMaterial { }\n"), OXU_OK);
  DrawAttributes frame{};
  frame.color = before;
  oxu_drawing_state().fixed_color = before;
  vrml_record_of(Top(0))->apply_attributes(Top(0), &frame, 0);
  oxu_drawing_state().fixed_color = -1;
  EXPECT_EQ(frame.color, before);
  oxu_color_release(before);
}

TEST_F(VrmlColour, ColourEntriesAreHeldWhileTheNodeLivesAndBindingsSetTheState) {
  ASSERT_EQ(Load("#VRML V2.0 utf8\nColor { color [ 0.25 0.5 0.75, 0.25 0.5 0.75, 0 0 0.125 ] }\n"), OXU_OK);
  auto* colour = reinterpret_cast<VRMLColor*>(Top(0));
  ASSERT_EQ(colour->colours.count, 3);
  EXPECT_EQ(colour->colours.entries[0], colour->colours.entries[1]) << "one RGB, one shared entry";
  EXPECT_EQ(Colour(colour->colours.entries[0]), (Rgb{64, 128, 192}));
  EXPECT_EQ(Colour(colour->colours.entries[2]), (Rgb{0, 0, 32}));
  Drop();
  EXPECT_LT(oxu_color_find(64, 128, 192), 0) << "the last reference went with the node";
  EXPECT_LT(oxu_color_find(0, 0, 32), 0);

  EXPECT_EQ(Load("#VRML V2.0 utf8\nAppearance { material Color { } }\n"), OXU_E_ARGUMENT);
  EXPECT_EQ(Load("#VRML V2.0 utf8\nShape { appearance Material { } }\n"), OXU_E_ARGUMENT);

  struct Case {
    const char* fields;
    int32_t binding;
  } bindings[] = {{"", 1}, {"value DEFAULT", 0}, {"value PER_PART", 2}, {"value PER_VERTEX_INDEXED", 7}};
  for (const Case& c : bindings) {
    ASSERT_EQ(Load(std::string("#VRML V1.0 ascii\nMaterial { }\nMaterialBinding { ") + c.fields + " }\n"), OXU_OK);
    VrmlPropertyState state;
    state.material_binding = -1;
    reader_->property_state = &state;
    for (int32_t i = 0; i < TopCount(); ++i) EXPECT_EQ(vrml_record_of(Top(i))->draw(Top(i), nullptr), 0);
    reader_->property_state = nullptr;
    EXPECT_EQ(state.material_binding, c.binding) << c.fields;
    EXPECT_EQ(state.material, Top(0)) << "a VRML 1.0 Material becomes the current one";
  }
}

}  // namespace

namespace {

// The first picture of the file drawn onto a recording device with the filter's settings: shaded
// (or wire) solids at 8 segments each way, 3D output. The polylines it received, in order.
class VrmlSolids : public VrmlReaderTest {
 protected:
  std::vector<oxu_testing::Primitive> Draw(bool shaded = true) { return DrawPolylines(shaded, 8); }
  // Each a closed polygon of four points: a triangle.
  static bool AllTriangles(const std::vector<oxu_testing::Primitive>& log) {
    for (const auto& p : log)
      if (p.x.size() != 4 || p.x[0] != p.x[3] || p.y[0] != p.y[3] || p.z[0] != p.z[3]) return false;
    return true;
  }
  static std::vector<double> Box(const std::vector<oxu_testing::Primitive>& log, size_t from, size_t to) {
    std::vector<double> box = {1e30, -1e30, 1e30, -1e30, 1e30, -1e30};
    for (size_t i = from; i < to; ++i)
      for (size_t k = 0; k < log[i].x.size(); ++k) {
        const double v[3] = {log[i].x[k], log[i].y[k], log[i].z[k]};
        for (int a = 0; a < 3; ++a) {
          box[2 * a] = std::min(box[2 * a], v[a]);
          box[2 * a + 1] = std::max(box[2 * a + 1], v[a]);
        }
      }
    return box;
  }
};

TEST_F(VrmlSolids, ASeparatorKeepsItsTransformAndMaterialFromTheCubeAfterIt) {
  ASSERT_EQ(Load("#VRML V1.0 ascii\n"
                 "Separator { Transform { translation 10 0 0 } Material { } Cube { } }\n"
                 "Cube { }\n"),
            OXU_OK);
  auto log = Draw();
  ASSERT_EQ(log.size(), 24u);
  EXPECT_TRUE(AllTriangles(log));
  EXPECT_EQ(Box(log, 0, 12), (std::vector<double>{9, 11, -1, 1, -1, 1}));
  EXPECT_EQ(Box(log, 12, 24), (std::vector<double>{-1, 1, -1, 1, -1, 1}));
  EXPECT_EQ(Colour(log[0].colour), (Rgb{245, 245, 245}));
  EXPECT_EQ(Colour(log[12].colour), (Rgb{204, 204, 204})) << "the Material stayed inside the Separator";
}

TEST_F(VrmlSolids, SizesCountsAndPartMaterials) {
  ASSERT_EQ(Load("#VRML V1.0 ascii\nCube { width 4 }\n"), OXU_OK);
  auto log = Draw();
  EXPECT_EQ(Box(log, 0, log.size()), (std::vector<double>{-2, 2, -1, 1, -1, 1}));

  ASSERT_EQ(Load("#VRML V2.0 utf8\nShape { geometry Sphere { radius 3 } }\n"), OXU_OK);
  log = Draw();
  EXPECT_EQ(log.size(), 112u);
  EXPECT_TRUE(AllTriangles(log));
  for (const auto& p : log)
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(std::hypot(p.x[k], p.y[k], p.z[k]), 3.0, 1e-9);

  // Under PER_PART the cone's sides take material 0 and its base material 1; PER_FACE is overall.
  const char* cone = "Material { diffuseColor [ 0.5 0 0, 0 0 0.5 ] ambientColor [ 0 0 0, 0 0 0 ] }\nCone { }\n";
  ASSERT_EQ(Load(std::string("#VRML V1.0 ascii\nMaterialBinding { value PER_PART }\n") + cone), OXU_OK);
  log = Draw();
  ASSERT_EQ(log.size(), 16u);
  EXPECT_EQ(Colour(log[0].colour), (Rgb{128, 0, 0}));
  EXPECT_EQ(Colour(log[1].colour), (Rgb{0, 0, 128}));
  ASSERT_EQ(Load(std::string("#VRML V1.0 ascii\nMaterialBinding { value PER_FACE }\n") + cone), OXU_OK);
  log = Draw();
  ASSERT_EQ(log.size(), 16u);
  EXPECT_EQ(Colour(log[1].colour), (Rgb{128, 0, 0}));

  // VRML 1.0 "parts" rules over "bottom"; in VRML97 "bottom" rules and "parts" is ignored.
  ASSERT_EQ(Load("#VRML V1.0 ascii\nCylinder { parts (SIDES | TOP) bottom TRUE }\n"), OXU_OK);
  EXPECT_EQ(Draw().size(), 8u * 3);
  ASSERT_EQ(Load("#VRML V1.0 ascii\nCylinder { parts (BOTTOM|SIDES) }\n"), OXU_OK);
  EXPECT_EQ(Draw().size(), 8u * 3);
  ASSERT_EQ(Load("#VRML V1.0 ascii\nCylinder { parts ( TOP ) }\n"), OXU_OK);
  EXPECT_EQ(Draw().size(), 8u);
  EXPECT_EQ(Load("#VRML V1.0 ascii\nCylinder { parts (TOP | ) }\n"), OXU_E_ARGUMENT);
  EXPECT_EQ(Load("#VRML V1.0 ascii\nCylinder { parts (TOP|LID) }\n"), OXU_E_ARGUMENT);
  ASSERT_EQ(Load("#VRML V2.0 utf8\nShape { geometry Cylinder { bottom FALSE parts BOTTOM } }\n"), OXU_OK);
  EXPECT_EQ(Draw().size(), 8u * 3);
}

TEST_F(VrmlSolids, SolidsWithoutHeightOrRadiusDrawNothing) {
  const char* solids[] = {"Cone { height 0 }", "Cone { bottomRadius -1 }", "Cylinder { radius 0 }",
                          "Sphere { radius 0 }", "Cube { depth 0 }"};
  for (const char* solid : solids) {
    ASSERT_EQ(Load(std::string("#VRML V1.0 ascii\n") + solid + "\n"), OXU_OK) << solid;
    for (bool shaded : {true, false}) EXPECT_TRUE(Draw(shaded).empty()) << solid;
  }
  EXPECT_EQ(Load("#VRML V1.0 ascii\nSphere { radius nan }\n"), OXU_E_ARGUMENT);
}

TEST_F(VrmlSolids, WireSolidsDrawTheirLinesAndCirclesWithFiniteCoordinates) {
  for (const char* solid : {"Cube { }", "Cone { }", "Cylinder { }", "Sphere { }"}) {
    ASSERT_EQ(Load(std::string("#VRML V1.0 ascii\n") + solid + "\n"), OXU_OK);
    auto log = Draw(false);
    EXPECT_FALSE(log.empty()) << solid;
    for (const auto& p : log)
      for (size_t k = 0; k < p.x.size(); ++k)
        EXPECT_TRUE(std::isfinite(p.x[k]) && std::isfinite(p.y[k]) && std::isfinite(p.z[k])) << solid;
    std::vector<double> box = Box(log, 0, log.size());
    EXPECT_NEAR(box[1], 1.0, 1e-9) << solid;
    EXPECT_NEAR(box[3], 1.0, 1e-9) << solid;
  }
  // With N = M = 8: a cone's sides are 8 lines to the apex and 8 circles, a cylinder's 8 lines and 9
  // circles (its two caps' circles among them); a cube face is a grid of 9 by 9 lines.
  struct Count {
    const char* solid;
    size_t lines, circles;
  } counts[] = {{"Cone { parts SIDES }", 8, 8}, {"Cylinder { parts SIDES }", 8, 9}, {"Cube { }", 6 * 18, 0}};
  for (const Count& c : counts) {
    ASSERT_EQ(Load(std::string("#VRML V1.0 ascii\n") + c.solid + "\n"), OXU_OK);
    size_t lines = 0, circles = 0;
    for (const auto& p : Draw(false)) (p.x.size() == 2 ? lines : circles) += 1;
    EXPECT_EQ(lines, c.lines) << c.solid;
    EXPECT_EQ(circles, c.circles) << c.solid;
  }
  // An outline pass draws the wire frame under TESSELLATE too.
  extra_draw_flags_ = 0x20;
  ASSERT_EQ(Load("#VRML V1.0 ascii\nCube { }\n"), OXU_OK);
  EXPECT_EQ(Draw(true).size(), 6u * 18) << "lines, no triangles";
}

}  // namespace

namespace {

using VrmlProperties = VrmlReaderTest;

TEST_F(VrmlProperties, Vrml1PropertyNodesBecomeCurrentWhenDrawnAndVrml97OnesDoNot) {
  auto draw_all = [&](VrmlPropertyState& state) {
    reader_->property_state = &state;
    for (int32_t i = 0; i < TopCount(); ++i) EXPECT_EQ(vrml_record_of(Top(i))->draw(Top(i), nullptr), 0);
    reader_->property_state = nullptr;
  };
  ASSERT_EQ(Load("#VRML V1.0 ascii\nCoordinate3 { point [ 1 2 3 ] } Normal { vector 0 0 1 }\n"
                 "NormalBinding { value PER_FACE } ShapeHints { } Coordinate3 { point [ 4 5 6, 7 8 9 ] }\n"),
            OXU_OK);
  ASSERT_EQ(TopCount(), 5);
  VrmlPropertyState state;
  draw_all(state);
  EXPECT_EQ(state.coordinates, Top(4)) << "the later Coordinate3 is current";
  EXPECT_EQ(reinterpret_cast<VRMLCoordinate*>(Top(4))->point.high - reinterpret_cast<VRMLCoordinate*>(Top(4))->point.low,
            1);
  EXPECT_EQ(state.normals, Top(1));
  EXPECT_EQ(state.normal_binding, 4);
  EXPECT_EQ(state.shape_hints, Top(3));
  auto* hints = reinterpret_cast<VRMLShapeHints*>(Top(3));
  EXPECT_EQ(hints->vertex_ordering, 0);
  EXPECT_EQ(hints->shape_type, 0);
  EXPECT_EQ(hints->face_type, 1);
  EXPECT_EQ(hints->crease_angle, 0.5);

  ASSERT_EQ(Load("#VRML V1.0 ascii\nShapeHints { vertexOrdering CLOCKWISE shapeType SOLID creaseAngle 1 }\n"),
            OXU_OK);
  hints = reinterpret_cast<VRMLShapeHints*>(Top(0));
  EXPECT_EQ(hints->vertex_ordering, 1);
  EXPECT_EQ(hints->shape_type, 1);
  EXPECT_EQ(hints->crease_angle, 1.0);
  EXPECT_EQ(Load("#VRML V1.0 ascii\nShapeHints { vertexOrdering SIDEWAYS }\n"), OXU_E_ARGUMENT);

  ASSERT_EQ(Load("#VRML V2.0 utf8\nCoordinate { point [ 1 2 3 ] } Normal { vector 0 0 1 }\n"
                 "NormalBinding { value PER_FACE } ShapeHints { }\n"),
            OXU_OK);
  ASSERT_EQ(TopCount(), 2) << "NormalBinding and ShapeHints are no VRML97 nodes";
  VrmlPropertyState untouched;
  draw_all(untouched);
  EXPECT_EQ(untouched.coordinates, nullptr);
  EXPECT_EQ(untouched.normals, nullptr);
}

}  // namespace
