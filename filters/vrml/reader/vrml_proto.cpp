// PROTO and EXTERNPROTO declarations, PROTO instances (the body read again from its position with
// the instance's values behind IS), and EXTERNPROTO targets read once per parser state. Targets are
// local files in the model's folder tree only; a target already open on the current path fails.
#include <cstdlib>
#include <cstring>
#include <new>

#include "vrml_parser.h"

namespace {
struct NamedType {
  const char* name;
  int32_t type;
};
constexpr NamedType kNamedTypes[] = {
    {"SFBool", kSFBool},         {"SFColor", kSFColor},     {"SFFloat", kSFFloat},   {"SFImage", kSFImage},
    {"SFInt32", kSFInt32},       {"SFNode", kSFNode},       {"SFRotation", kSFRotation}, {"SFString", kSFString},
    {"SFTime", kSFTime},         {"SFVec2f", kSFVec2f},     {"SFVec3f", kSFVec3f},   {"MFColor", kMFColor},
    {"MFFloat", kMFFloat},       {"MFInt32", kMFInt32},     {"MFNode", kMFNode},     {"MFRotation", kMFRotation},
    {"MFString", kMFString},     {"MFTime", kMFTime},       {"MFVec2f", kMFVec2f},   {"MFVec3f", kMFVec3f}};

int32_t named_type(const char* word) {
  for (const NamedType& t : kNamedTypes)
    if (std::strcmp(t.name, word) == 0) return t.type;
  return -1;
}

void proto_free(VrmlProto* proto) {
  if (proto == nullptr) return;
  if (proto->fields != nullptr) {
    vrml_fields_free(proto->fields, proto->values);
    for (int32_t i = 0; i < proto->field_count; ++i) std::free(const_cast<char*>(proto->fields[i].name));
    std::free(proto->fields);
  }
  std::free(proto->values);
  DataArray_free(&proto->urls);
  std::free(proto->name);
  delete proto;
}

// Appends a field with its value slot (started by type); grows the table by 5 and the block to its
// size plus 40 bytes as needed.
int32_t add_field(VrmlProto* proto, const char* name, int32_t type) {
  if (proto->field_capacity - proto->field_count < 2) {
    int32_t capacity = proto->field_capacity + 5;
    auto* grown = static_cast<VrmlField*>(std::realloc(proto->fields, sizeof(VrmlField) * static_cast<size_t>(capacity)));
    if (grown == nullptr) return OXU_E_MEMORY;
    proto->fields = grown;
    proto->field_capacity = capacity;
  }
  size_t size = vrml_field_size(type), align = size < 8 ? size : 8;
  size_t offset = (proto->block_size + align - 1) / align * align;
  if (offset + size > proto->block_capacity) {
    size_t capacity = offset + size + 40;
    auto* grown = static_cast<unsigned char*>(std::realloc(proto->values, capacity));
    if (grown == nullptr) return OXU_E_MEMORY;
    proto->values = grown;
    proto->block_capacity = capacity;
  }
  char* copy = oxu_strdup(name);
  if (copy == nullptr) return OXU_E_MEMORY;
  proto->block_size = offset + size;
  vrml_value_init(type, proto->values + offset);
  proto->fields[proto->field_count++] = VrmlField{copy, static_cast<int32_t>(offset), type, nullptr};
  proto->fields[proto->field_count] = VrmlField{nullptr, -1, kVrmlFieldEnd, nullptr};
  return OXU_OK;
}

int32_t read_declaration(VrmlParser* p, VrmlProto* proto, const char* kind, bool external) {
  char type_word[kVrmlWordLength + 1], name[kVrmlWordLength + 1];
  bool event = std::strcmp(kind, "eventIn") == 0 || std::strcmp(kind, "eventOut") == 0;
  bool field = std::strcmp(kind, "field") == 0 || std::strcmp(kind, "exposedField") == 0;
  if (!event && !field) return OXU_OK;
  if (vrml_read_word(p, type_word, true) != OXU_OK || vrml_read_word(p, name, true) != OXU_OK) return OXU_E_ARGUMENT;
  if (event) return OXU_OK;
  int32_t type = named_type(type_word);
  if (type < 0) return OXU_E_ARGUMENT;
  int32_t rc = add_field(proto, name, type);
  if (rc != OXU_OK || external) return rc;
  const VrmlField& f = proto->fields[proto->field_count - 1];
  return vrml_read_field_value(p, f.type, nullptr, proto->values + f.offset);
}

int32_t read_interface(VrmlParser* p, VrmlProto* proto, bool external) {
  if (vrml_skip_space(p) != '[') return OXU_E_ARGUMENT;
  return vrml_read_list_items(p, [&](VrmlParser* q) {
    char kind[kVrmlWordLength + 1];
    if (vrml_read_word(q, kind, false) != OXU_OK) return OXU_E_ARGUMENT;
    int32_t rc = read_declaration(q, proto, kind, external);
    return rc == OXU_NO_MORE ? OXU_E_ARGUMENT : rc;
  });
}

int32_t read_declaration_rest(VrmlParser* p, VrmlProto* proto, bool external) {
  char name[kVrmlWordLength + 1];
  if (vrml_read_word(p, name, true) != OXU_OK) return OXU_E_ARGUMENT;
  if ((proto->name = oxu_strdup(name)) == nullptr) return OXU_E_MEMORY;
  int32_t rc = read_interface(p, proto, external);
  if (rc != OXU_OK) return rc;
  if (external) return vrml_read_field_value(p, kMFString, nullptr, &proto->urls);
  proto->body_position = p->stream->tell();
  proto->body_line = p->line;
  rc = vrml_skip_body(p, false);
  return rc == OXU_NO_MORE ? OXU_E_ARGUMENT : rc;
}
}  // namespace

void vrml_protos_free(VrmlProto* list) { vrml_protos_free_until(list, nullptr); }

void vrml_protos_free_until(VrmlProto* list, VrmlProto* stop) {
  while (list != nullptr && list != stop) {
    VrmlProto* next = list->next;
    proto_free(list);
    list = next;
  }
}

int32_t vrml_read_proto(VrmlParser* p, bool external) {
  auto* proto = new (std::nothrow) VrmlProto{};
  if (proto == nullptr) return OXU_E_MEMORY;
  DataArray_init(&proto->urls, vrml_element_type(kMFString), 1, 0);
  proto->body_position = -1;
  int32_t rc = read_declaration_rest(p, proto, external);
  if (rc != OXU_OK) {
    proto_free(proto);
    return rc;
  }
  proto->next = p->protos;
  p->protos = proto;
  return OXU_OK;
}

// ---- EXTERNPROTO targets ---------------------------------------------------------------------------------------
namespace {
const char* file_path(InputFile* file) { return oxu_record_of<InputFileRecord>(file)->path(file); }

VrmlExternalFile* find_external(VrmlParser* p, const char* path) {
  for (VrmlExternalFile* e = p->externals; e != nullptr; e = e->next) {
    const char* own = file_path(e->file);
    if (own != nullptr && std::strcmp(own, path) == 0) return e;
  }
  return nullptr;
}

// Reads the target file once: its PROTO list joins the state's external files.
VrmlExternalFile* read_external(VrmlParser* p, const char* location) {
  if (VrmlExternalFile* known = find_external(p, location)) return known;
  if (p->open_files != nullptr && p->open_files->size() >= static_cast<size_t>(kVrmlMaxFileChain)) return nullptr;
  InputFile* file = nullptr;
  if (oxu_file_open(location, &file) < 0 || file == nullptr) return nullptr;
  VrmlProto* protos = nullptr;
  auto* entry = new (std::nothrow) VrmlExternalFile{file, nullptr, p->externals};
  if (entry == nullptr || vrml_parse_file_on_path(file, p->reader, nullptr, &protos, p->open_files) != OXU_OK) {
    vrml_protos_free(protos);
    delete entry;
    oxu_record_of<InputFileRecord>(file)->release(file);
    return nullptr;
  }
  entry->protos = protos;
  p->externals = entry;
  return entry;
}

VrmlProto* proto_named(VrmlProto* list, const char* name) {
  VrmlProto* last = nullptr;
  for (VrmlProto* proto = list; proto != nullptr; proto = proto->next) {
    if (name != nullptr && std::strcmp(proto->name, name) == 0) return proto;
    last = proto;
  }
  return name == nullptr ? last : nullptr;
}

struct Target {
  VrmlProto* proto = nullptr;
  VrmlExternalFile* file = nullptr;
};

// The first URL that names a local VRML file in the model's folder tree, or one the host names for it,
// holding the PROTO wanted.
Target resolve_external(VrmlParser* p, VrmlProto* proto) {
  int32_t count = proto->urls.high - proto->urls.low + 1;
  for (int32_t i = 0; i < count; ++i) {
    const char* url = reinterpret_cast<char**>(proto->urls.data)[i];
    if (url == nullptr) continue;
    const char* hash = std::strchr(url, '#');  // names the PROTO wanted; without one, the file's last
    char* local = oxu_reference_path(p->file_name, url);
    Target target;
    if (local != nullptr) target.file = read_external(p, local);
    if (target.file != nullptr) target.proto = proto_named(target.file->protos, hash != nullptr ? hash + 1 : nullptr);
    std::free(local);
    if (target.proto != nullptr) return target;
  }
  return {};
}
}  // namespace

// ---- Instances ------------------------------------------------------------------------------------------------------
namespace {
// The instance's values: its record's defaults, then what the instance body gives.
int32_t read_instance_values(VrmlParser* p, VrmlProto* proto, unsigned char** block) {
  *block = nullptr;
  if (proto->fields == nullptr) {
    if (vrml_skip_space(p) != '{') return OXU_E_ARGUMENT;
    p->stream->get();
    if (vrml_skip_space(p) != '}') return OXU_E_ARGUMENT;
    p->stream->get();
    return OXU_OK;
  }
  *block = static_cast<unsigned char*>(std::calloc(1, proto->block_size > 0 ? proto->block_size : 1));
  if (*block == nullptr) return OXU_E_MEMORY;
  vrml_fields_init(proto->fields, *block);
  int32_t rc = vrml_fields_assign(proto->fields, *block, proto->values);
  if (rc == OXU_OK) rc = vrml_read_node_body(p, proto->fields, *block, nullptr);
  return rc == OXU_NO_MORE ? OXU_E_ARGUMENT : rc;
}

// The body's statements up to its "}": the first node made is the instance, the others are dropped.
int32_t read_body_nodes(VrmlParser* body, VRMLNode** node) {
  int c = vrml_skip_space(body);
  if (c != '{') return OXU_E_ARGUMENT;
  body->stream->get();
  for (;;) {
    c = vrml_skip_space(body);
    if (c < 0) return OXU_E_ARGUMENT;
    if (c == '}') return OXU_OK;
    VRMLNode* made = nullptr;
    int32_t rc = vrml_read_node(body, &made);
    if (rc != OXU_OK) return rc == OXU_NO_MORE ? OXU_E_ARGUMENT : rc;
    if (made == nullptr) continue;
    if (*node == nullptr) *node = made;
    else VRMLNode_release(made);
  }
}

int32_t read_body(VrmlParser* p, VrmlProto* proto, VrmlSource* source, const char* file_name, unsigned char* block,
                  VRMLNode** node) {
  VrmlDefTable defs;
  VrmlParser body = *p;
  body.stream = source;
  body.file_name = file_name;
  body.line = proto->body_line;
  body.defs = &defs;
  body.proto_interface = proto->fields;
  body.proto_values = block;
  body.parent = nullptr;
  ++body.proto_depth;
  int64_t position = p->stream->tell();
  int32_t line = p->line;
  int32_t rc = source->seek(proto->body_position) ? read_body_nodes(&body, node) : OXU_E_FILE;
  if (source == p->stream) {
    p->stream->seek(position);
    p->line = line;
  }
  if (rc != OXU_OK) {
    p->line = body.line;
    if (*node != nullptr) VRMLNode_release(*node);
    *node = nullptr;
  }
  p->externals = body.externals;
  vrml_def_table_free(&defs);
  vrml_protos_free_until(body.protos, p->protos);
  return rc;
}
}  // namespace

int32_t vrml_instantiate_proto(VrmlParser* p, VrmlProto* proto, VRMLNode** node) {
  *node = nullptr;
  if (p->proto_depth >= kVrmlMaxProtoDepth) return OXU_E_ARGUMENT;
  Target target{proto, nullptr};
  if (proto->body_position < 0) {
    target = resolve_external(p, proto);
    if (target.proto == nullptr) return OXU_E_ARGUMENT;
  }
  unsigned char* block = nullptr;
  int32_t rc = read_instance_values(p, target.proto, &block);
  if (rc == OXU_OK && target.proto->body_position >= 0) {
    if (target.file == nullptr) {
      rc = read_body(p, target.proto, p->stream, p->file_name, block, node);
    } else {
      // The target's body is read from a stream of its own, opened again in binary mode.
      InputFile* file = target.file->file;
      const char* path = oxu_record_of<InputFileRecord>(file)->read_path(file);
      FILE* stream = path != nullptr ? std::fopen(path, "rb") : nullptr;
      auto* source = stream != nullptr ? new (std::nothrow) VrmlSource(stream) : nullptr;
      const char* name = oxu_record_of<InputFileRecord>(file)->display_name(file);
      rc = source != nullptr ? read_body(p, target.proto, source, name, block, node) : OXU_E_FILE;
      delete source;
      if (stream != nullptr) std::fclose(stream);
    }
  }
  if (block != nullptr) {
    vrml_fields_free(target.proto->fields, block);
    std::free(block);
  }
  return rc;
}

// ---- IS ---------------------------------------------------------------------------------------------------------------
int32_t vrml_read_is(VrmlParser* p, int32_t type, const void* extra, void* destination) {
  char name[kVrmlWordLength + 1];
  if (vrml_read_word(p, name, true) != OXU_OK || p->proto_interface == nullptr) return OXU_E_ARGUMENT;
  for (const VrmlField* f = p->proto_interface; f->name != nullptr; ++f) {
    if (std::strcmp(f->name, name) != 0) continue;
    if (f->type != type) return OXU_E_ARGUMENT;
    if (destination == nullptr || p->proto_values == nullptr) return OXU_OK;
    return vrml_value_assign(type, extra, destination, p->proto_values + f->offset);
  }
  return OXU_E_ARGUMENT;
}
