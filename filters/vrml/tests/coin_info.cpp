// vrml_coin_info FILE: reads a VRML file with Coin3D and prints what an independent reader finds of its
// Info and WorldInfo nodes, in the form vrmldump prints them: "title: " with the first WorldInfo title
// that was given (empty without one), then one "info: " line for each Info string and WorldInfo info
// line, nodes in the order of a depth-first walk that visits each node once (its first place in the
// file). Strings are escaped: a backslash as "\\", a line feed as "\n", other control bytes as "\xHH".
// Exit status 0 when Coin read the file, 1 when it did not.
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/VRMLnodes/SoVRMLWorldInfo.h>
#include <Inventor/misc/SoChildList.h>
#include <Inventor/nodes/SoInfo.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdio>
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
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vrml_coin_info FILE\n");
    return 2;
  }
  SoDB::init();
  SoInput in;
  if (!in.openFile(argv[1])) return 1;
  SoSeparator* root = SoDB::readAll(&in);
  if (root == nullptr) return 1;
  root->ref();
  Walk walk;
  walk.visit(root);
  std::printf("title: %s\n", walk.title.c_str());
  for (const std::string& line : walk.info) std::printf("info: %s\n", line.c_str());
  root->unref();
  return 0;
}
