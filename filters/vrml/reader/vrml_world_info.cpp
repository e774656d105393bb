// VRMLWorldInfo ("Info" in VRML 1.0, "WorldInfo" in VRML97): a title and lines of information that
// the reader keeps and describes; it draws nothing.
#include <cstddef>
#include <cstdlib>

#include "vrml_parser.h"

namespace {
const VrmlField kFields[] = {
    {"title", offsetof(VRMLWorldInfo, title), kSFString, nullptr},
    {"info", offsetof(VRMLWorldInfo, info), kMFString, nullptr},
    {"string", offsetof(VRMLWorldInfo, info), kMFString, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};

VRMLNodeRecord record;
bool ready = false;

unsigned char* base_of(VRMLNode* node) { return reinterpret_cast<unsigned char*>(node); }

int32_t info_init(OxuObject* o) {
  const VRMLNodeRecord* r = VRMLWorldInfo_class();
  if (r == nullptr) return OXU_E_MEMORY;
  int32_t rc = VRMLChild_class()->entity.root.init(o);
  if (rc != OXU_OK) return rc;
  oxu_object_set_class(o, &r->entity.root);
  return vrml_fields_init(kFields, reinterpret_cast<unsigned char*>(o));
}
OxuObject* info_new() { return oxu_object_new(&VRMLWorldInfo_class()->entity.root); }
void info_destroy(OxuObject* o) {
  auto* node = reinterpret_cast<VRMLNode*>(o);
  vrml_record_of(node)->detach(node);
  vrml_fields_free(kFields, base_of(node));
  VRMLNode_destroy(o);
}

int32_t info_read(VRMLNode* node, VrmlParser* p) {
  int32_t rc = vrml_read_node_body(p, kFields, base_of(node), nullptr);
  if (rc != OXU_OK) return rc;
  auto* info = reinterpret_cast<VRMLWorldInfo*>(node);
  VRMLInput* reader = node->owner;
  if (info->title != nullptr && reader->title == nullptr && (reader->title = oxu_strdup(info->title)) == nullptr)
    return OXU_E_MEMORY;
  return DataArray_append(&reader->world_infos, &node) < 0 ? OXU_E_MEMORY : OXU_OK;
}
}  // namespace

const VRMLNodeRecord* VRMLWorldInfo_class() {
  if (ready) return &record;
  if (vrml_class_begin(record, VRMLChild_class(), "VRMLWorldInfo", sizeof(VRMLWorldInfo)) != OXU_OK) return nullptr;
  record.entity.root.init = info_init;
  record.entity.root.new_object = info_new;
  record.entity.root.destroy = info_destroy;
  record.vrml1_name = "Info";
  record.vrml97_name = "WorldInfo";
  record.read = info_read;
  ready = true;
  return &record;
}
