// Node statements (class nodes, DEF, USE, NULL, ROUTE, PROTO, EXTERNPROTO, PROTO instances and the
// nodes no class reads, whose bodies are skipped), node bodies against a field table, and the DEF
// table.
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "vrml_parser.h"

namespace {
constexpr uint32_t kReportUnknown = 128;
constexpr int32_t kMessageUnsupportedNode = 41705;
constexpr int32_t kMessageUnknownNode = 41702;

// Recognised VRML97 nodes that no class reads, in strcmp order.
constexpr const char* kUnsupported[] = {
    "AudioClip", "Background", "ColorInterpolator", "CoordinateInterpolator", "CylinderSensor",
    "DirectionalLight", "Fog", "ImageTexture", "MovieTexture", "NavigationInfo", "NormalInterpolator",
    "OrientationInterpolator", "PixelTexture", "PlaneSensor", "PointLight", "PositionInterpolator",
    "ProximitySensor", "ScalarInterpolator", "Script", "Sound", "SphereSensor", "SpotLight", "Texture2",
    "Texture2Transform", "TextureCoordinate", "TextureCoordinate2", "TextureTransform", "TimeSensor",
    "TouchSensor", "VisibilitySensor"};

bool is_unsupported(const char* word) {
  for (const char* name : kUnsupported) {
    int order = std::strcmp(name, word);
    if (order == 0) return true;
    if (order > 0) return false;
  }
  return false;
}
}  // namespace

void vrml_report(uint32_t flags, int32_t message, ...) {
  va_list arguments;
  va_start(arguments, message);
  oxu_stub_zero(flags, message, oxu_message_text(message), &arguments);
  va_end(arguments);
}

// ---- DEF table ---------------------------------------------------------------------------------------------------
void vrml_def_table_free(VrmlDefTable* table) {
  for (auto& [name, node] : table->names) VRMLNode_release(node);
  table->names.clear();
}

namespace {
int32_t def_insert(VrmlDefTable* table, const char* name, VRMLNode* node) {
  try {
    VRMLNode*& slot = table->names[name];
    if (node != nullptr) VRMLNode_add_ref(node);
    if (slot != nullptr) VRMLNode_release(slot);
    slot = node;
  } catch (const std::bad_alloc&) {
    return OXU_E_MEMORY;
  }
  return OXU_OK;
}

int32_t def_lookup(VrmlDefTable* table, const char* name, VRMLNode** node) {
  auto found = table->names.find(name);
  if (found == table->names.end()) return OXU_E_NOT_FOUND;
  *node = found->second;
  return OXU_OK;
}

// "DEF name statement": the statement is read with a state of its own whose parent is null; only
// the line comes back.
int32_t read_def(VrmlParser* p, VRMLNode** node) {
  char name[kVrmlWordLength + 1];
  int32_t rc = vrml_read_word(p, name, false);
  if (rc != OXU_OK) return OXU_E_ARGUMENT;
  VrmlParser inner = *p;
  inner.parent = nullptr;
  rc = vrml_read_node(&inner, node);
  p->line = inner.line;
  // PROTOs declared inside the named node are its own; the target files read stay known.
  vrml_protos_free_until(inner.protos, p->protos);
  p->externals = inner.externals;
  if (rc != OXU_OK) return rc;
  // A skipped node still enters its name: a later USE of it gives no node.
  if (*node == nullptr) return def_insert(p->defs, name, nullptr);
  if ((*node)->def_name == nullptr && ((*node)->def_name = oxu_strdup(name)) == nullptr) rc = OXU_E_MEMORY;
  if (rc == OXU_OK) rc = def_insert(p->defs, name, *node);
  if (rc != OXU_OK) {
    VRMLNode_release(*node);
    *node = nullptr;
  }
  return rc;
}

int32_t read_use(VrmlParser* p, VRMLNode** node) {
  char name[kVrmlWordLength + 1];
  if (vrml_read_word(p, name, false) != OXU_OK) return OXU_E_ARGUMENT;
  int32_t rc = def_lookup(p->defs, name, node);
  if (rc == OXU_OK && *node != nullptr) VRMLNode_add_ref(*node);
  return rc;
}

int32_t read_class_node(VrmlParser* p, const VRMLNodeRecord* record, VRMLNode** node) {
  auto* made = reinterpret_cast<VRMLNode*>(record->entity.root.new_object());
  if (made == nullptr) return OXU_E_MEMORY;
  made->owner = p->reader;
  VRMLNode* parent = p->parent;
  p->parent = made;
  int32_t rc = record->read(made, p);
  p->parent = parent;
  if (rc != OXU_OK) {
    made->entity.object.klass->delete_object(&made->entity.object);
    return rc;  // the end of input inside a body ends the file: what was read before it stays
  }
  VRMLNode_add_ref(made);
  *node = made;
  return OXU_OK;
}

VrmlProto* find_proto(VrmlParser* p, const char* name) {
  for (VrmlProto* proto = p->protos; proto != nullptr; proto = proto->next)
    if (std::strcmp(proto->name, name) == 0) return proto;
  return nullptr;
}

int32_t read_statement(VrmlParser* p, const char* word, VRMLNode** node) {
  if (std::strcmp(word, "NULL") == 0) return OXU_OK;
  if (std::strcmp(word, "DEF") == 0) return read_def(p, node);
  if (std::strcmp(word, "USE") == 0) return read_use(p, node);
  if (std::strcmp(word, "ROUTE") == 0) return vrml_read_route(p);
  if (std::strcmp(word, "PROTO") == 0) return vrml_read_proto(p, false);
  if (std::strcmp(word, "EXTERNPROTO") == 0) return vrml_read_proto(p, true);
  if (const VRMLNodeRecord* record = vrml_find_node_class(word, p->reader->version))
    return read_class_node(p, record, node);
  if (VrmlProto* proto = find_proto(p, word)) return vrml_instantiate_proto(p, proto, node);
  vrml_report(kReportUnknown, is_unsupported(word) ? kMessageUnsupportedNode : kMessageUnknownNode, word);
  return vrml_skip_body(p, true);
}
}  // namespace

int32_t vrml_read_node(VrmlParser* p, VRMLNode** node) {
  *node = nullptr;
  char word[kVrmlWordLength + 1];
  int32_t rc = vrml_read_word(p, word, true);
  if (rc != OXU_OK) return rc;
  if (p->nesting >= kVrmlMaxNesting) return OXU_E_ARGUMENT;
  ++p->nesting;
  rc = read_statement(p, word, node);
  --p->nesting;
  if (rc != OXU_OK || *node == nullptr) return rc;
  if (VRMLNode_add_parent(*node, p->parent) != OXU_OK) {
    VRMLNode_release(*node);
    *node = nullptr;
    return OXU_E_MEMORY;
  }
  return OXU_OK;
}

// ---- Skipped bodies -----------------------------------------------------------------------------------------------
namespace {
// Passes over what follows an opening "{" or "[" up to its closing partner, strings and numbers
// whole; with `register_defs` the DEF statements inside are read and their names entered.
int32_t skip_balanced(VrmlParser* p, bool register_defs) {
  VrmlSource* s = p->stream;
  s->get();
  int64_t depth = 1;
  while (depth > 0) {
    int c = vrml_skip_space(p);
    if (c < 0) return OXU_NO_MORE;
    if (c == '{' || c == '[' || c == '}' || c == ']') {
      s->get();
      depth += c == '{' || c == '[' ? 1 : -1;
    } else if (c == '"') {
      int32_t rc = vrml_read_string(p, nullptr, true);
      if (rc != OXU_OK) return rc;
    } else if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
      int64_t before = s->tell();
      double ignored;
      if (vrml_read_double(p, &ignored) != OXU_OK && s->tell() == before) s->get();
    } else {
      char word[kVrmlWordLength + 1];
      if (vrml_read_word(p, word, false) != OXU_OK) {
        s->get();  // a delimiter no rule takes ("'", "\\", a control byte): passed over
        continue;
      }
      if (register_defs && std::strcmp(word, "DEF") == 0) {
        VRMLNode* node = nullptr;
        if (p->nesting >= kVrmlMaxNesting) return OXU_E_ARGUMENT;
        ++p->nesting;
        int32_t rc = read_def(p, &node);
        --p->nesting;
        if (rc != OXU_OK) return rc;
        if (node != nullptr) VRMLNode_release(node);
      }
    }
  }
  return OXU_OK;
}

// The value of a field the node does not have, when it is not a word (a word is dropped by the body
// reader as the next unknown word): a run of numbers, or a bracketed list or node body. Files carry
// fields of other readers' extensions ("mirror 0.5" in a Material); the node is kept without them.
int32_t skip_unknown_value(VrmlParser* p) {
  int c = vrml_skip_space(p);
  if (c == '[' || c == '{') return skip_balanced(p, true);
  while ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
    int64_t before = p->stream->tell();
    double ignored;
    if (vrml_read_double(p, &ignored) != OXU_OK || p->stream->tell() == before) return OXU_E_ARGUMENT;
    c = vrml_skip_space(p);
  }
  return c < 0 ? OXU_NO_MORE : OXU_OK;
}
}  // namespace

int32_t vrml_skip_body(VrmlParser* p, bool register_defs) {
  if (vrml_skip_space(p) != '{') return OXU_E_ARGUMENT;
  return skip_balanced(p, register_defs);
}

// ---- ROUTE ---------------------------------------------------------------------------------------------------------
int32_t vrml_read_route(VrmlParser* p) {
  char word[kVrmlWordLength + 1];
  auto dotted = [&](bool first_may_be_digit) {
    if (vrml_read_word(p, word, !first_may_be_digit) != OXU_OK) return false;
    if (vrml_skip_space(p) != '.') return false;
    p->stream->get();
    return vrml_read_word(p, word, true) == OXU_OK;
  };
  if (!dotted(true)) return OXU_E_ARGUMENT;
  if (vrml_read_word(p, word, true) != OXU_OK || std::strcmp(word, "TO") != 0) return OXU_E_ARGUMENT;
  return dotted(true) ? OXU_OK : OXU_E_ARGUMENT;
}

// ---- Node bodies ------------------------------------------------------------------------------------------------------
namespace {
const VrmlField* find_field(const VrmlField* table, const char* word) {
  for (const VrmlField* f = table; f != nullptr && f->name != nullptr; ++f)
    if (std::strcmp(f->name, word) == 0) return f;
  return nullptr;
}

int32_t read_child(VrmlParser* p, DataArray* children) {
  VRMLNode* node = nullptr;
  int32_t rc = vrml_read_node(p, &node);
  if (rc != OXU_OK || node == nullptr) return rc;
  rc = DataArray_append(children, &node) < 0 ? OXU_E_MEMORY : OXU_OK;
  VRMLNode_release(node);
  return rc;
}
}  // namespace

int32_t vrml_read_node_body(VrmlParser* p, const VrmlField* table, unsigned char* base, DataArray* children) {
  if (vrml_skip_space(p) != '{') return OXU_E_ARGUMENT;
  p->stream->get();
  for (;;) {
    int64_t position = p->stream->tell();
    int32_t line = p->line;
    char word[kVrmlWordLength + 1];
    int32_t rc = vrml_read_word(p, word, true);
    if (rc == OXU_NO_MORE) return OXU_NO_MORE;
    if (rc != OXU_OK) {
      int c = p->stream->get();
      return c == '}' ? OXU_OK : OXU_E_ARGUMENT;
    }
    if (const VrmlField* f = find_field(table, word)) {
      void* destination = f->offset >= 0 && base != nullptr ? base + f->offset : nullptr;
      rc = vrml_read_field_value(p, f->type, f->extra, destination);
    } else if (std::strcmp(word, "ROUTE") == 0) {
      rc = vrml_read_route(p);
    } else if (std::strcmp(word, "PROTO") == 0 || std::strcmp(word, "EXTERNPROTO") == 0) {
      rc = vrml_read_proto(p, word[0] == 'E');
    } else if (children != nullptr) {
      p->stream->seek(position);
      p->line = line;
      rc = read_child(p, children);
    } else {
      rc = skip_unknown_value(p);
    }
    // An unknown field name is dropped with its value; a value that is a word is dropped as the next
    // unknown word.
    if (rc != OXU_OK) return rc == OXU_NO_MORE ? OXU_E_ARGUMENT : rc;
  }
}
