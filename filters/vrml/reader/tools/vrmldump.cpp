// vrmldump FILE: reads a VRML file with the kit's VRML reader and prints its header values, the
// WorldInfo strings (escaped, one line each), the node tree (classes, node names, DEF names, children)
// and the views. With --draw, then the device calls of the first picture drawn with the filter's
// settings (each polygon split into triangles printed as a "face" line before its triangles: corners
// in the node's coordinates, then the triangles as corner numbers), the picture's extents and its
// answer.
// Exit status 0 when the file was read (and drawn), 1 with the kit's code otherwise.
#include <cstdio>
#include <set>
#include <string>

#include "draw_printer.h"
#include "kernel/command_usage.h"
#include "escaped_line.h"
#include "vrml_reader.h"

namespace {
const char* text(const char* s) { return s != nullptr ? s : ""; }

// A node is printed with its children in its first place; each later place prints "USE" and its
// name alone, so that shared groups print once however often they are used.
void print_node(VRMLNode* node, int depth, std::set<const VRMLNode*>& printed) {
  const GraphicsEntityRecord& r = vrml_record_of(node)->entity;
  std::printf("%*s", depth * 2, "");
  if (!printed.insert(node).second) {
    std::printf("USE %s\n", node->def_name != nullptr ? node->def_name : node->entity.object.klass->class_name);
    return;
  }
  std::printf("%s", node->entity.object.klass->class_name);
  if (const char* name = VRMLNode_type_name(node)) std::printf(" \"%s\"", name);
  if (node->def_name != nullptr) std::printf(" DEF %s", node->def_name);
  int32_t children = r.child_count(&node->entity, 0);
  std::printf(" children=%d\n", children);
  if (depth > 64) return;
  for (int32_t i = 0; i < children; ++i) {
    GraphicsEntity* child = nullptr;
    OxuMatrix placement;
    r.child(&node->entity, 0, i, &child, &placement);
    if (child != nullptr) print_node(reinterpret_cast<VRMLNode*>(child), depth + 1, printed);
  }
}
}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "usage: vrmldump [--draw] FILE\n";
  if (int answer = lumen::AnswerHelpOrUnknownOption(argc, argv, {}, {"--draw"}, kUsage); answer >= 0) return answer;
  bool draw = argc == 3 && std::string(argv[1]) == "--draw";
  if (argc != 2 && !draw) return lumen::AnswerUsage(kUsage, false);
  const char* path = argv[argc - 1];
  if (vrml_kit_start() != OXU_OK) return std::fprintf(stderr, "the kit did not start\n"), 1;
  InputFile* file = nullptr;
  int32_t rc = oxu_file_open(path, &file);
  if (rc < 0) return std::fprintf(stderr, "error: %d (the file does not open)\n", rc), 1;
  VRMLInput* reader = VRMLInput_new();
  rc = reader != nullptr ? VRMLInput_class()->load(&reader->input, file) : OXU_E_MEMORY;
  oxu_record_of<InputFileRecord>(file)->release(file);
  if (rc < 0) {
    std::fprintf(stderr, "error: %d\n", rc);
    if (reader != nullptr) reader->input.object.klass->delete_object(&reader->input.object);
    return 1;
  }
  std::printf("version: %s\nencoding: %s\ncomment: %s\ntitle: %s\n", text(reader->version_text),
              text(reader->encoding_text), escaped_line(reader->header_comment).c_str(),
              escaped_line(reader->title).c_str());
  int32_t infos = reader->world_infos.high - reader->world_infos.low + 1;
  for (int32_t i = 0; i < infos; ++i) {
    auto* info = reinterpret_cast<VRMLWorldInfo**>(reader->world_infos.data)[i];
    int32_t lines = info->info.high - info->info.low + 1;
    for (int32_t k = 0; k < lines; ++k)
      std::printf("info: %s\n", escaped_line(reinterpret_cast<char**>(info->info.data)[k]).c_str());
  }
  int32_t count = reader->top_level.high - reader->top_level.low + 1;
  std::printf("nodes: %d\n", count);
  std::set<const VRMLNode*> printed;
  for (int32_t i = 0; i < count; ++i) print_node(reinterpret_cast<VRMLNode**>(reader->top_level.data)[i], 1, printed);
  std::printf("views: %d\n", reader->view_count);
  for (int32_t i = 0; i < reader->view_count; ++i)
    std::printf("  view %d: %s\n", i, text(VRMLView_class()->label(reader->views[i])));
  int32_t answer = draw ? vrml_print_first_picture(reader) : 0;
  VRMLInput_class()->release(&reader->input);
  return answer < 0 ? 1 : 0;
}
