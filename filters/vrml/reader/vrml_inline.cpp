// "Inline" ("WWWInline") reads the nodes of another VRML file into the scene while the file that
// holds it is read; "Anchor" ("WWWAnchor") is a group whose link is kept and not followed. An inline's
// urls are tried in order, each resolved against the outermost file and opened as a local file inside
// that file's folder tree, or where the host says for one that is not there (nothing is fetched from
// the network); a file already being read on
// the current path (an inline naming its own file, or a cycle) fails that url, and the chain of open
// files is bounded as for every file the parser reads.
#include <cstdlib>

#include "vrml_node_class.h"

namespace {
const char* const kAnchorMap[] = {"NONE", "POINT", nullptr};

struct VRMLInline {
  VRMLNode node;
  DataArray url;
  double bbox_center[3], bbox_size[3];
  DataArray inlined;  // the inlined file's top-level nodes, one reference each
};
const VrmlField kInlineFields[] = {
    {"url", offsetof(VRMLInline, url), kMFString, nullptr},
    {"name", offsetof(VRMLInline, url), kMFString, nullptr},
    {"bboxCenter", offsetof(VRMLInline, bbox_center), kSFVec3f, nullptr},
    {"bboxSize", offsetof(VRMLInline, bbox_size), kSFVec3f, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};

const char* inline_outermost_path(const VrmlParser* p) {
  const VRMLInput* reader = p->reader;
  InputFile* file = reader != nullptr ? reader->input.file : nullptr;
  const char* path = file != nullptr ? oxu_record_of<InputFileRecord>(file)->path(file) : nullptr;
  return path != nullptr ? path : p->file_name;
}

// One url: resolved, confined, opened and read into the inlined list. 0, or the failure's code.
int32_t inline_try(VrmlParser* p, VRMLInline* node, const char* base, const char* url) {
  char* local = oxu_reference_path(base, url);
  if (local == nullptr) return OXU_E_FILE;
  InputFile* file = nullptr;
  int32_t rc = oxu_file_open(local, &file);
  std::free(local);
  if (rc < 0 || file == nullptr) return rc < 0 ? rc : OXU_E_FILE;
  std::set<std::string> own;
  rc = vrml_parse_file_on_path(file, p->reader, &node->inlined, nullptr, p->open_files != nullptr ? p->open_files : &own);
  oxu_record_of<InputFileRecord>(file)->release(file);
  if (rc != OXU_OK) {
    DataArray_free(&node->inlined);
    DataArray_init(&node->inlined, vrml_node_pointer_type(), 1, 0);
  }
  return rc;
}

int32_t inline_read(VRMLNode* n, VrmlParser* p) {
  auto* node = as<VRMLInline>(n);
  int32_t rc = vrml_read_node_body(p, kInlineFields, reinterpret_cast<unsigned char*>(n), nullptr);
  const char* base = inline_outermost_path(p);
  for (int32_t i = 0; i < vrml_list_count(&node->url); ++i) {
    rc = inline_try(p, node, base, reinterpret_cast<char**>(node->url.data)[i]);
    if (rc == OXU_OK) break;
  }
  return rc;
}
int32_t inline_draw(VRMLNode* n, GraphicsOutput* d) { return vrml_draw_bracket(n, d, &as<VRMLInline>(n)->inlined, -1, false); }
void inline_slots(VRMLNodeRecord& r) {
  vrml_list_slots<VRMLInline, &VRMLInline::inlined>(r);
  r.read = inline_read;
  r.draw = inline_draw;
}
constexpr VrmlClassSpec kInline{"VRMLInline", sizeof(VRMLInline), kInlineFields, "WWWInline", "Inline",
                                VRMLChild_class,
                                [](unsigned char* b) { no_bbox(reinterpret_cast<VRMLInline*>(b)->bbox_size); },
                                offsetof(VRMLInline, inlined), inline_slots};

struct VRMLAnchor {
  VRMLNode node;
  DataArray children;
  char* description;
  DataArray parameter, url;
  double bbox_center[3], bbox_size[3];
  int32_t map;
};
const VrmlField kAnchorFields[] = {
    {"children", offsetof(VRMLAnchor, children), kMFNode, vrml_class_of(VRMLChild_record)},
    {"description", offsetof(VRMLAnchor, description), kSFString, nullptr},
    {"parameter", offsetof(VRMLAnchor, parameter), kMFString, nullptr},
    {"url", offsetof(VRMLAnchor, url), kMFString, nullptr},
    {"name", offsetof(VRMLAnchor, url), kMFString, nullptr},
    {"bboxCenter", offsetof(VRMLAnchor, bbox_center), kSFVec3f, nullptr},
    {"bboxSize", offsetof(VRMLAnchor, bbox_size), kSFVec3f, nullptr},
    {"map", offsetof(VRMLAnchor, map), kSFEnum, kAnchorMap},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
int32_t anchor_draw(VRMLNode* n, GraphicsOutput* d) { return vrml_draw_bracket(n, d, &as<VRMLAnchor>(n)->children, -1, false); }
void anchor_slots(VRMLNodeRecord& r) {
  vrml_list_slots<VRMLAnchor, &VRMLAnchor::children>(r);
  r.draw = anchor_draw;
}
constexpr VrmlClassSpec kAnchor{"VRMLAnchor", sizeof(VRMLAnchor), kAnchorFields, "WWWAnchor", "Anchor",
                                VRMLChild_class,
                                [](unsigned char* b) { no_bbox(reinterpret_cast<VRMLAnchor*>(b)->bbox_size); },
                                offsetof(VRMLAnchor, children), anchor_slots};
}  // namespace

const VRMLNodeRecord* VRMLInline_class() { return VrmlNodeClass<kInline>::get(); }
const VRMLNodeRecord* VRMLAnchor_class() { return VrmlNodeClass<kAnchor>::get(); }
