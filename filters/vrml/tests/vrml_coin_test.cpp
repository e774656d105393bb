// The Info and WorldInfo strings our reader finds, against what Coin3D reads from the same file
// (through vrml_coin_info) and, for every corpus model, what a Python tokenizer finds; and the box of
// every corpus model as the filter draws it from its first camera, against Coin3D's box of the same
// geometry seen through that camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace lumen {
namespace {

// The "title: " and "info: " lines of a tool's output, in order.
std::vector<std::string> InfoLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("title: ", 0) == 0 || line.rfind("info: ", 0) == 0) lines.push_back(line);
  return lines;
}

TEST(VrmlCoin, InfoAndWorldInfoStringsOfEveryCorpusModelAgreeWithCoin3DAndAPythonTokenizer) {
  const std::string script = std::string(LUMEN_SOURCE_DIR) + "/filters/vrml/tests/vrml_info_strings.py";
  int files = 0, read_by_coin = 0, with_strings = 0;
  for (const char* folder : {"vrml1", "vrml97"}) {
    const std::filesystem::path dir = std::filesystem::path(testing::CorpusDir()) / folder;
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string file = entry.path();
      testing::CommandResult ours = testing::RunCommand({LUMEN_VRMLDUMP_PATH, file});
      ASSERT_EQ(ours.status, 0) << file << "\n" << ours.err;
      const std::vector<std::string> lines = InfoLines(ours.out);
      ++files;
      if (lines.size() > 1) ++with_strings;
      // Coin3D refuses fields it does not know (VRML 1.0 extensions) and misreads an escaped
      // backslash before a quote; where it reads the file, it agrees.
      testing::CommandResult coin = testing::RunCommand({LUMEN_COIN_INFO_PATH, file});
      if (coin.status == 0) {
        ++read_by_coin;
        EXPECT_EQ(lines, InfoLines(coin.out)) << file << " against Coin3D";
      }
      testing::CommandResult tokenizer = testing::RunCommand({"python3", script, file});
      ASSERT_EQ(tokenizer.status, 0) << file << "\n" << tokenizer.err;
      EXPECT_EQ(lines, InfoLines(tokenizer.out)) << file << " against the tokenizer";
    }
  }
  EXPECT_GE(files, 15);
  EXPECT_GE(read_by_coin, 10);
  EXPECT_GE(with_strings, 3) << "the corpus has models with Info and WorldInfo strings";
}

// The numbers after `key` on its line of a tool's output; empty without the line.
std::vector<double> NumbersAfter(const std::string& out, const std::string& key) {
  std::vector<double> numbers;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) != 0) continue;
    std::string rest = line.substr(key.size());
    for (char& c : rest) c = c == ',' ? ' ' : c;
    size_t dots = rest.find("..");
    if (dots != std::string::npos) rest.replace(dots, 2, " ");
    std::istringstream words(rest);
    for (double v; words >> v;) numbers.push_back(v);
  }
  return numbers;
}

TEST(VrmlCoin, EveryCorpusModelsBoxAgreesWithCoin3DWithinOnePercentOfItsDiagonal) {
  const std::string copier = std::string(LUMEN_SOURCE_DIR) + "/filters/vrml/tests/vrml_box_copy.py";
  testing::TempDir dir;
  int compared = 0;
  for (const char* folder : {"vrml1", "vrml97"}) {
    const std::filesystem::path corpus = std::filesystem::path(testing::CorpusDir()) / folder;
    if (!std::filesystem::is_directory(corpus)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
      const std::string copy = dir / (entry.path().filename().string() + ".copy.wrl");
      ASSERT_EQ(testing::RunCommand({"python3", copier, entry.path(), copy}).status, 0) << entry.path();
      testing::CommandResult ours = testing::RunCommand({LUMEN_VRMLDUMP_PATH, "--draw", copy});
      ASSERT_EQ(ours.status, 0) << copy << "\n" << ours.err;
      const std::vector<double> camera = NumbersAfter(ours.out, "camera:");
      const std::vector<double> box = NumbersAfter(ours.out, "extents:");  // x, y, z min .. x, y, z max
      ASSERT_EQ(camera.size(), 12u) << copy;
      std::vector<std::string> argv = {LUMEN_COIN_INFO_PATH, "--box", copy};
      for (double v : camera) argv.push_back(std::to_string(v));
      testing::CommandResult coin = testing::RunCommand(argv);
      if (coin.status != 0) continue;  // a file Coin3D refuses (fields it does not know)
      const std::vector<double> peer = NumbersAfter(coin.out, "box:");  // x min, x max, y min, ...
      if (box.empty()) {  // nothing drawn: the text file without its text
        EXPECT_NE(coin.out.find("box: none"), std::string::npos) << copy << "\n" << coin.out;
        continue;
      }
      ASSERT_EQ(box.size(), 6u) << copy;
      ASSERT_EQ(peer.size(), 6u) << copy << "\n" << coin.out;
      const double diagonal = std::hypot(peer[1] - peer[0], peer[3] - peer[2], peer[5] - peer[4]);
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(box[a], peer[2 * a], diagonal * 0.01) << copy << " minimum of axis " << a;
        EXPECT_NEAR(box[3 + a], peer[2 * a + 1], diagonal * 0.01) << copy << " maximum of axis " << a;
      }
      ++compared;
    }
  }
  EXPECT_GE(compared, 10);
}

// The colour of each shape as it is drawn: ours from the "begin" line of each geometry node of
// vrmldump --draw (grouping nodes left out), Coin3D's the diffuse colour of the shape's material.
std::vector<std::string> OurShapeColours(const std::string& out) {
  std::vector<std::string> colours;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string begin, name, key, colour;
    if (!(words >> begin >> name >> key >> colour) || begin != "begin") continue;
    bool group = false;
    for (const char* g : {"Group", "Switch", "Separator", "Transform", "VRMLShape", "Anchor", "Inline", "Billboard",
                          "LOD", "Collision"})
      group = group || name.find(g) != std::string::npos;
    if (!group) colours.push_back(colour);
  }
  return colours;
}
std::vector<std::string> CoinShapeColours(const std::string& out) {
  std::vector<std::string> colours;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string shape, name, colour;
    if (words >> shape >> name >> colour && shape == "shape") colours.push_back(colour);
  }
  return colours;
}

// ce_shape_hints.wrl's four cubes are grey: each face set comes before its Separator's Material,
// which colours only the sphere inside the cube (two blue, then two yellow, as the file places
// them; Coin3D shows them through the faces that its ShapeHints culling leaves out). The files whose
// materials give pure diffuse colours are drawn in Coin3D's colours, shape by shape.
TEST(VrmlCoin, ShapesAreDrawnInTheColoursCoin3DReadsFromTheirMaterials) {
  for (const char* file : {"vrml1/ce_shape_hints.wrl", "vrml1/ce_text_asciitext.wrl", "vrml1/ce_concave.wrl",
                           "vrml97/ce_proto_nested.wrl", "vrml97/assimp_Wuson_blender.wrl"}) {
    const std::string path = testing::CorpusDir() + "/" + file;
    if (!std::filesystem::exists(path)) continue;
    testing::CommandResult ours = testing::RunCommand({LUMEN_VRMLDUMP_PATH, "--draw", path});
    ASSERT_EQ(ours.status, 0) << file << "\n" << ours.err;
    testing::CommandResult coin = testing::RunCommand({LUMEN_COIN_INFO_PATH, "--colours", path});
    ASSERT_EQ(coin.status, 0) << file << "\n" << coin.err;
    const std::vector<std::string> colours = OurShapeColours(ours.out);
    EXPECT_FALSE(colours.empty()) << file;
    EXPECT_EQ(colours, CoinShapeColours(coin.out)) << file;
    if (std::string(file) == "vrml1/ce_shape_hints.wrl") {
      const std::string grey = "204,204,204", blue = "0,0,255", yellow = "255,255,0";
      EXPECT_EQ(colours, (std::vector<std::string>{grey, grey, blue, grey, blue, grey, yellow, grey, yellow}))
          << "the text, then each cube and its sphere";
    }
  }
}

// The number after "key=" in a tool's output, -1 without it.
long long CountAfter(const std::string& out, const std::string& key) {
  const size_t at = out.find(key + "=");
  return at == std::string::npos ? -1 : std::atoll(out.c_str() + at + key.size() + 1);
}

// Models of face sets through the product (the filter into the engine's block, by kvdump) against
// Coin3D's triangles of the same files: the same count, and the triangles of each face set drawn as
// one primitive (the two models of one face set each have one; the generated one uses its face set in
// 14 places, each a primitive).
TEST(VrmlCoin, FaceSetsReachTheBlockAsCoin3DsTrianglesInAPrimitiveEach) {
  testing::TempDir dir;
  std::string shared = "#VRML V2.0 utf8\nDEF G0 Group { children [ Shape { geometry DEF F IndexedFaceSet {\n"
                       "coord Coordinate { point [";
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) shared += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(i * j % 3) + ",";
  shared += "] }\ncoordIndex [";
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) {
      const int a = i * 10 + j, b = a + 10;
      shared += std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(b + 1) + " " + std::to_string(b) + " -1 ";
    }
  shared += "] } } Shape { geometry USE F } ] }\nDEF G1 Group { children [ USE G0 USE G0 ] }\n"
            "DEF G2 Group { children [ USE G1 USE G1 ] }\n";
  testing::WriteText(dir / "shared.wrl", shared);
  const struct {
    std::string path;
    long long primitives;  // -1: not counted
  } cases[] = {{testing::CorpusDir() + "/vrml97/ce_teapot_blender245.wrl", 1},
               {testing::CorpusDir() + "/vrml97/assimp_Wuson_blender.wrl", 1},
               {testing::CorpusDir() + "/vrml97/assimp_MotionCaptureROM.WRL", -1},
               {testing::CorpusDir() + "/vrml97/ce_proto_nested.wrl", -1},
               {testing::CorpusDir() + "/vrml97/ce_extrusion_concave_cap.wrl", -1},
               {testing::CorpusDir() + "/vrml1/ce_concave.wrl", -1},
               {dir / "shared.wrl", 14}};
  for (const auto& c : cases) {
    if (!std::filesystem::exists(c.path)) continue;
    testing::CommandResult ours = testing::RunCommand({LUMEN_KVDUMP_PATH, c.path});
    ASSERT_EQ(ours.status, 0) << c.path << "\n" << ours.err;
    testing::CommandResult coin = testing::RunCommand({LUMEN_COIN_INFO_PATH, "--box", c.path});
    ASSERT_EQ(coin.status, 0) << c.path << "\n" << coin.err;
    const size_t at = coin.out.find("triangles: ");
    ASSERT_NE(at, std::string::npos) << coin.out;
    EXPECT_EQ(CountAfter(ours.out, "triangles"), std::atoll(coin.out.c_str() + at + 11)) << c.path;
    if (c.primitives >= 0) {
      EXPECT_EQ(CountAfter(ours.out, "primitives"), c.primitives) << c.path;
    }
  }
}

// Escaped quotes and backslashes and strings over several lines, in the order the nodes are read,
// nested ones among them; the first title given is the title.
TEST(VrmlCoin, HandMadeInfoStringsAgreeWithCoin3D) {
  testing::TempDir dir;
  const std::string file = dir / "info.wrl";
  testing::WriteText(file,
                     "#VRML V2.0 utf8\n"
                     "WorldInfo { title \"first \\\"one\\\"\" info [ \"a\\\\b\", \"two\nlines\" ] }\n"
                     "Group { children [ Transform { children [ DEF W WorldInfo { title \"second\" info \"deep\" } ] }\n"
                     "  USE W ] }\n"
                     "Switch { whichChoice -1 choice [ WorldInfo { info [ \"hidden\", \"\" ] } ] }\n");
  testing::CommandResult coin = testing::RunCommand({LUMEN_COIN_INFO_PATH, file});
  ASSERT_EQ(coin.status, 0) << coin.err;
  testing::CommandResult ours = testing::RunCommand({LUMEN_VRMLDUMP_PATH, file});
  ASSERT_EQ(ours.status, 0) << ours.err;
  const std::vector<std::string> expected = {"title: first \"one\"", "info: a\\\\b", "info: two\\nlines",
                                             "info: deep", "info: hidden", "info: "};
  EXPECT_EQ(InfoLines(coin.out), expected);
  EXPECT_EQ(InfoLines(ours.out), expected);
}

}  // namespace
}  // namespace lumen
