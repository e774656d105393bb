// vrml_coin_info FILE: reads a VRML file with Coin3D and prints what an independent reader finds of its
// Info and WorldInfo nodes, in the form vrmldump prints them: "title: " with the first WorldInfo title
// that was given (empty without one), then one "info: " line for each Info string and WorldInfo info
// line, nodes in the order of a depth-first walk that visits each node once (its first place in the
// file). Strings are escaped: a backslash as "\\", a line feed as "\n", other control bytes as "\xHH".
// vrml_coin_info --box FILE [M00 M01 ... M23]: the box of the triangles, line segments and points Coin3D
// draws at complexity 1, in world coordinates placed by the 3x4 matrix given (rows; the identity without
// one), printed as "box: XMIN XMAX YMIN YMAX ZMIN ZMAX" ("box: none" when nothing is drawn), then
// "triangles: N", the count of the triangles.
// vrml_coin_info --colours FILE: one line "shape CLASS R,G,B" for each shape Coin3D draws, in the
// order it draws them, with the diffuse colour of its first material in 0-255.
// Exit status 0 when Coin read the file, 1 when it did not.
#include <Inventor/SoDB.h>
#include <Inventor/SbMatrix.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoShape.h>
#include <Inventor/SoInput.h>
#include <Inventor/VRMLnodes/SoVRMLWorldInfo.h>
#include <Inventor/misc/SoChildList.h>
#include <Inventor/nodes/SoInfo.h>
#include <Inventor/nodes/SoSeparator.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "escaped_line.h"

namespace {
std::string escaped(const SbString& s) { return escaped_line(s.getString()); }

struct Walk {
  std::set<const SoNode*> seen;
  bool have_title = false;
  std::string title;
  std::vector<std::string> info;

  void visit(SoNode* node) {
    if (node == nullptr || !seen.insert(node).second) return;
    if (node->isOfType(SoInfo::getClassTypeId())) {
      info.push_back(escaped(static_cast<SoInfo*>(node)->string.getValue()));
    } else if (node->isOfType(SoVRMLWorldInfo::getClassTypeId())) {
      auto* world = static_cast<SoVRMLWorldInfo*>(node);
      if (!have_title && !world->title.isDefault()) {
        have_title = true;
        title = escaped(world->title.getValue());
      }
      for (int i = 0; i < world->info.getNum(); ++i) info.push_back(escaped(world->info[i]));
    }
    if (SoChildList* children = node->getChildren())
      for (int i = 0; i < children->getLength(); ++i) visit((*children)[i]);
  }
};

struct Box {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  double v[6] = {1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
  bool any = false;
  long long triangles = 0;

  void add(SoCallbackAction* action, const SoPrimitiveVertex* vertex) {
    SbVec3f world;
    action->getModelMatrix().multVecMatrix(vertex->getPoint(), world);
    for (int r = 0; r < 3; ++r) {
      const double x = m[r][0] * world[0] + m[r][1] * world[1] + m[r][2] * world[2] + m[r][3];
      v[2 * r] = std::min(v[2 * r], x), v[2 * r + 1] = std::max(v[2 * r + 1], x);
    }
    any = true;
  }
};
void triangle(void* box, SoCallbackAction* a, const SoPrimitiveVertex* p, const SoPrimitiveVertex* q,
              const SoPrimitiveVertex* r) {
  for (const SoPrimitiveVertex* v : {p, q, r}) static_cast<Box*>(box)->add(a, v);
  ++static_cast<Box*>(box)->triangles;
}
void segment(void* box, SoCallbackAction* a, const SoPrimitiveVertex* p, const SoPrimitiveVertex* q) {
  for (const SoPrimitiveVertex* v : {p, q}) static_cast<Box*>(box)->add(a, v);
}
void point(void* box, SoCallbackAction* a, const SoPrimitiveVertex* p) { static_cast<Box*>(box)->add(a, p); }

int print_box(SoSeparator* root, char** matrix) {
  Box box;
  for (int i = 0; matrix != nullptr && i < 12; ++i) box.m[i / 4][i % 4] = std::strtod(matrix[i], nullptr);
  auto* complexity = new SoComplexity;
  complexity->value = 1.0f;
  root->insertChild(complexity, 0);
  SoCallbackAction action;
  action.addTriangleCallback(SoShape::getClassTypeId(), triangle, &box);
  action.addLineSegmentCallback(SoShape::getClassTypeId(), segment, &box);
  action.addPointCallback(SoShape::getClassTypeId(), point, &box);
  action.apply(root);
  if (!box.any) return std::printf("box: none\n"), 0;
  std::printf("box: %.9g %.9g %.9g %.9g %.9g %.9g\n", box.v[0], box.v[1], box.v[2], box.v[3], box.v[4], box.v[5]);
  std::printf("triangles: %lld\n", box.triangles);
  return 0;
}
SoCallbackAction::Response shape_colour(void*, SoCallbackAction* a, const SoNode* node) {
  SbColor ambient, diffuse, specular, emission;
  float shininess = 0, transparency = 0;
  a->getMaterial(ambient, diffuse, specular, emission, shininess, transparency, 0);
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  std::printf("shape %s %d,%d,%d\n", node->getTypeId().getName().getString(), byte(diffuse[0]), byte(diffuse[1]),
              byte(diffuse[2]));
  return SoCallbackAction::CONTINUE;
}

int print_colours(SoSeparator* root) {
  SoCallbackAction action;
  action.addPreCallback(SoShape::getClassTypeId(), shape_colour, nullptr);
  action.apply(root);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  const bool box = argc >= 3 && std::string(argv[1]) == "--box";
  const bool colours = argc == 3 && std::string(argv[1]) == "--colours";
  if (!(argc == 2 || colours || (box && (argc == 3 || argc == 15)))) {
    std::fprintf(stderr, "usage: vrml_coin_info [--box] FILE [M00 ... M23] | --colours FILE\n");
    return 2;
  }
  SoDB::init();
  SoInput in;
  if (!in.openFile(argv[box || colours ? 2 : 1])) return 1;
  SoSeparator* root = SoDB::readAll(&in);
  if (root == nullptr) return 1;
  root->ref();
  if (colours) {
    int status = print_colours(root);
    root->unref();
    return status;
  }
  if (box) {
    int status = print_box(root, argc == 15 ? argv + 3 : nullptr);
    root->unref();
    return status;
  }
  Walk walk;
  walk.visit(root);
  std::printf("title: %s\n", walk.title.c_str());
  for (const std::string& line : walk.info) std::printf("info: %s\n", line.c_str());
  root->unref();
  return 0;
}
