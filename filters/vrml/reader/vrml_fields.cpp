// The 24 VRML field types: their slot layouts, element types, start values, freeing, assignment by
// type (with the class test of node values), and the reader of one field value in the file.
#include <cstdlib>
#include <cstring>

#include "vrml_parser.h"

namespace {
int32_t node_init(void* value, const DataType*) {
  *static_cast<VRMLNode**>(value) = nullptr;
  return OXU_OK;
}
// The slot owns one reference. Nulling it after the release makes a second free of the same slot
// do nothing.
int32_t node_free(void* value, const DataType*, int32_t) {
  auto** node = static_cast<VRMLNode**>(value);
  if (*node != nullptr) VRMLNode_release(*node);
  *node = nullptr;
  return OXU_OK;
}
// Takes a reference for the new slot but doesn't release what the destination held. The
// destination must be empty or freed first, as vrml_value_assign does.
int32_t node_copy(const DataType*, const void* source, void* destination) {
  VRMLNode* node = *static_cast<VRMLNode* const*>(source);
  if (node != nullptr) VRMLNode_add_ref(node);
  *static_cast<VRMLNode**>(destination) = node;
  return OXU_OK;
}
const DataTypeDetails kNodeDetails{0, nullptr, nullptr, nullptr, 0, nullptr, node_init, node_free, node_copy, 0};
const DataType kNodeType{30, 0, sizeof(VRMLNode*), 0, &kNodeDetails};
const DataType kInt32Type{1, 0, sizeof(int32_t), 0, nullptr};
const DataType kStringType{2, 0, sizeof(char*), 0, nullptr};
// The four double types share a type number and differ in size only. A colour or point is one
// element of three doubles, so the count of an MFVec3f is its number of points, not of numbers.
const DataType kDouble1Type{3, 0, sizeof(double), 0, nullptr};
const DataType kDouble2Type{3, 0, 2 * sizeof(double), 0, nullptr};
const DataType kDouble3Type{3, 0, 3 * sizeof(double), 0, nullptr};
const DataType kDouble4Type{3, 0, 4 * sizeof(double), 0, nullptr};

// Decides whether a slot is a DataArray or a plain value, for sizes, start values, freeing and
// reading alike. A new MF type must be added here and in vrml_element_type together.
bool is_mf(int32_t type) {
  switch (type) {
    case kMFBool: case kMFColor: case kMFFloat: case kMFInt32: case kMFNode: case kMFRotation: case kMFString:
    case kMFTime: case kMFVec2f: case kMFVec3f:
      return true;
    default:
      return false;
  }
}
// The SF type whose values an MF type holds.
int32_t element_of(int32_t type) { return type == kMFBool ? kSFBool : type - 1; }
}  // namespace

const DataType* vrml_node_pointer_type() { return &kNodeType; }

// Gives null for an SF type. Floats and times are both held as doubles, and bools as int32_t, so
// the element size follows the slot and not the name of the type.
const DataType* vrml_element_type(int32_t type) {
  switch (type) {
    case kMFBool: case kMFInt32: return &kInt32Type;
    case kMFFloat: case kMFTime: return &kDouble1Type;
    case kMFVec2f: return &kDouble2Type;
    case kMFColor: case kMFVec3f: return &kDouble3Type;
    case kMFRotation: return &kDouble4Type;
    case kMFString: return &kStringType;
    case kMFNode: return &kNodeType;
    default: return nullptr;
  }
}

// The largest plain value is SFMatrix with 16 doubles, which sets the size of the temporaries in
// read_element and vrml_read_field_value. An unknown type has size 0, so clearing or copying it
// touches no bytes.
size_t vrml_field_size(int32_t type) {
  if (is_mf(type)) return sizeof(DataArray);
  switch (type) {
    case kSFBitMask: case kSFBool: case kSFEnum: case kSFInt32: return sizeof(int32_t);
    case kSFFloat: case kSFTime: return sizeof(double);
    case kSFVec2f: return 2 * sizeof(double);
    case kSFColor: case kSFVec3f: return 3 * sizeof(double);
    case kSFRotation: return 4 * sizeof(double);
    case kSFMatrix: return 16 * sizeof(double);
    case kSFImage: return 16;
    case kSFNode: return sizeof(VRMLNode*);
    case kSFString: return sizeof(char*);
    default: return 0;
  }
}

// Zero bytes make strings and nodes null, so a value that was never read can still go through
// vrml_value_free.
void vrml_value_init(int32_t type, void* value) {
  if (is_mf(type)) {
    DataArray_init(static_cast<DataArray*>(value), vrml_element_type(type), 1, 0);
    return;
  }
  std::memset(value, 0, vrml_field_size(type));
}

// Arrays, strings and nodes own something; for the other types there is nothing to do.
void vrml_value_free(int32_t type, void* value) {
  if (is_mf(type)) {
    DataArray_free(static_cast<DataArray*>(value));
  } else if (type == kSFString) {
    std::free(*static_cast<char**>(value));
    *static_cast<char**>(value) = nullptr;
  } else if (type == kSFNode) {
    node_free(value, nullptr, 0);
  }
}

int32_t vrml_fields_init(const VrmlField* table, unsigned char* base) {
  // A negative offset marks a row without a slot of its own, and the name, not the offset, ends
  // the table.
  for (const VrmlField* f = table; f != nullptr && f->name != nullptr; ++f)
    if (f->offset >= 0) vrml_value_init(f->type, base + f->offset);
  return OXU_OK;
}

void vrml_fields_free(const VrmlField* table, unsigned char* base) {
  // Aliases share a slot: free each offset once.
  for (const VrmlField* f = table; f != nullptr && f->name != nullptr; ++f) {
    if (f->offset < 0) continue;
    bool seen = false;
    for (const VrmlField* g = table; g != f; ++g) seen = seen || g->offset == f->offset;
    if (!seen) vrml_value_free(f->type, base + f->offset);
  }
}

namespace {
// A null node fits every field, and a null "extra" accepts every class. Otherwise "extra" is a
// function that yields the class record, called at each test, so a constant table can name a class
// without holding its record. A null record fits no node.
bool node_fits(const VRMLNode* node, const void* extra) {
  if (node == nullptr || extra == nullptr) return true;
  const OxuClassRecord* record = reinterpret_cast<VrmlClassOf>(const_cast<void*>(extra))();
  return record != nullptr && VRMLNode_is_a(node, record) != 0;
}
}  // namespace

// The destination must hold a valid value, as it is freed here. After a class mismatch an MFNode
// list is still the old one, because its nodes are tested first, while an SFNode slot has already
// been emptied.
int32_t vrml_value_assign(int32_t type, const void* extra, void* destination, const void* source) {
  // Freeing the destination of a self-assignment would destroy the source before it is copied.
  if (destination == source) return OXU_OK;
  if (is_mf(type)) {
    const auto* from = static_cast<const DataArray*>(source);
    if (type == kMFNode) {
      // The bounds are inclusive: low 1 and high 3 make 3 nodes. The data itself is indexed from
      // 0, whatever low is.
      int32_t n = from->high - from->low + 1;
      for (int32_t i = 0; i < n; ++i)
        if (!node_fits(reinterpret_cast<VRMLNode* const*>(from->data)[i], extra)) return OXU_E_ARGUMENT;
    }
    auto* to = static_cast<DataArray*>(destination);
    DataArray_free(to);
    return DataArray_copy(from, to) < 0 ? OXU_E_MEMORY : OXU_OK;
  }
  if (type == kSFString) {
    char*& to = *static_cast<char**>(destination);
    const char* from = *static_cast<char* const*>(source);
    std::free(to);
    // Nulled before the copy is made, so running out of memory leaves an empty string and not a
    // freed pointer.
    to = nullptr;
    if (from == nullptr) return OXU_OK;
    to = oxu_strdup(from);
    return to != nullptr ? OXU_OK : OXU_E_MEMORY;
  }
  if (type == kSFNode) {
    node_free(destination, nullptr, 0);
    VRMLNode* node = *static_cast<VRMLNode* const*>(source);
    if (!node_fits(node, extra)) return OXU_E_ARGUMENT;
    return node_copy(nullptr, source, destination);
  }
  std::memcpy(destination, source, vrml_field_size(type));
  return OXU_OK;
}

// Stops at the first failure with the earlier fields already replaced, so after an error the
// destination may be a mix of old and new values.
int32_t vrml_fields_assign(const VrmlField* table, unsigned char* destination, const unsigned char* source) {
  for (const VrmlField* f = table; f != nullptr && f->name != nullptr; ++f) {
    if (f->offset < 0) continue;
    int32_t rc = vrml_value_assign(f->type, f->extra, destination + f->offset, source + f->offset);
    if (rc < 0) return rc;
  }
  return OXU_OK;
}

// ---- Reading values -------------------------------------------------------------------------------------------
namespace {
int32_t read_doubles(VrmlParser* p, int n, double* out) {
  for (int i = 0; i < n; ++i) {
    int32_t rc = vrml_read_double(p, &out[i]);
    // The end of the input inside a value is an error. Passed on as OXU_NO_MORE it would reach
    // read_statements, which takes that code as the normal end of the file, and a truncated file
    // would seem complete.
    if (rc != OXU_OK) return rc == OXU_NO_MORE ? OXU_E_ARGUMENT : rc;
  }
  return OXU_OK;
}

int32_t read_bool(VrmlParser* p, int32_t* value) {
  int c = vrml_skip_space(p);
  if (c < 0) return OXU_E_ARGUMENT;
  // A number is stored as it is read, not reduced to 0 or 1, so code that uses the flag has to
  // compare with 0, as face_set_draw does.
  if (c == '+' || c == '-' || (c >= '0' && c <= '9')) return vrml_read_int(p, value);
  char word[kVrmlWordLength + 1];
  int32_t rc = vrml_read_word(p, word, true);
  if (rc != OXU_OK) return OXU_E_ARGUMENT;
  if (std::strcmp(word, "TRUE") == 0) *value = 1;
  else if (std::strcmp(word, "FALSE") == 0) *value = 0;
  else return OXU_E_ARGUMENT;
  return OXU_OK;
}

// The value is the position of the name in the null-ended list, so the third name gives 2 and
// reordering a list changes what is stored. The comparison is case-sensitive, and an unknown word
// leaves the value as it was.
int32_t read_enum(VrmlParser* p, const void* extra, int32_t* value) {
  char word[kVrmlWordLength + 1];
  if (vrml_read_word(p, word, true) != OXU_OK) return OXU_E_ARGUMENT;
  const auto* names = static_cast<const char* const*>(extra);
  for (int32_t i = 0; names != nullptr && names[i] != nullptr; ++i)
    if (std::strcmp(names[i], word) == 0) return *value = i, OXU_OK;
  return OXU_E_ARGUMENT;
}

// Adds to the bits already collected, so naming the same bit twice is harmless.
int32_t bit_of(const void* extra, const char* word, int32_t* bits) {
  for (const auto* b = static_cast<const VrmlBitName*>(extra); b != nullptr && b->name != nullptr; ++b)
    if (std::strcmp(b->name, word) == 0) return *bits |= b->bit, OXU_OK;
  return OXU_E_ARGUMENT;
}

// Takes one bare name or a list in brackets. The bits are gathered aside and stored at the end, so
// a bad mask leaves the field unchanged.
int32_t read_bitmask(VrmlParser* p, const void* extra, int32_t* value) {
  char word[kVrmlWordLength + 1];
  int32_t bits = 0;
  if (vrml_skip_space(p) != '(') {
    if (vrml_read_word(p, word, true) != OXU_OK || bit_of(extra, word, &bits) != OXU_OK) return OXU_E_ARGUMENT;
    return *value = bits, OXU_OK;
  }
  p->stream->get();
  // "|" and ")" are word characters: "(SIDES|TOP)" and "(SIDES | TOP)" both come as words to split.
  bool want_name = true;
  // want_name is true after "(" and after "|", when only a name may follow. It refuses "()" and
  // "(SIDES|)" for the missing name, and "(SIDES TOP)" for the missing bar.
  for (;;) {
    int c = vrml_skip_space(p);
    // Reached when a mark stands apart, as the bar in "(SIDES | TOP)" does.
    if (c == '|' || c == ')') {
      p->stream->get();
      if (want_name) return OXU_E_ARGUMENT;
      if (c == ')') break;
      want_name = true;
      continue;
    }
    if (vrml_read_word(p, word, true) != OXU_OK) return OXU_E_ARGUMENT;
    bool closed = false;
    // Cuts a word at its marks. "SIDES|TOP)" first gives SIDES with mark "|", which asks for
    // another name, then TOP with mark ")", which closes the list. The mark is saved before it is
    // overwritten to end the name.
    for (char* name = word; *name != '\0' && !closed;) {
      char* end = name + std::strcspn(name, "|)");
      char mark = *end;
      *end = '\0';
      if (*name != '\0') {
        if (!want_name || bit_of(extra, name, &bits) != OXU_OK) return OXU_E_ARGUMENT;
        want_name = false;
      }
      if (mark == '\0') break;
      // A mark with no name before it, like the second bar in "SIDES||TOP".
      if (want_name) return OXU_E_ARGUMENT;
      want_name = mark == '|';
      closed = mark == ')';
      name = end + 1;
    }
    if (closed) break;
  }
  *value = bits;
  return OXU_OK;
}

// vrml_read_node hands over a reference, and each path either releases it or gives it to the
// field. With a null destination the node is read only to move past it.
int32_t read_sf_node(VrmlParser* p, const void* extra, VRMLNode** destination) {
  VRMLNode* node = nullptr;
  int32_t rc = vrml_read_node(p, &node);
  if (rc != OXU_OK) return rc == OXU_NO_MORE ? OXU_E_ARGUMENT : rc;
  if (!node_fits(node, extra)) {
    VRMLNode_release(node);
    return OXU_E_ARGUMENT;
  }
  if (destination == nullptr) {
    if (node != nullptr) VRMLNode_release(node);
    return OXU_OK;
  }
  // The old node is released only now, so a failed read or a node of the wrong class leaves the
  // field as it was.
  node_free(destination, nullptr, 0);
  *destination = node;  // the statement's reference goes to the field
  return OXU_OK;
}

int32_t read_sf(VrmlParser* p, int32_t type, const void* extra, void* out) {
  switch (type) {
    case kSFBool: return read_bool(p, static_cast<int32_t*>(out));
    case kSFInt32: {
      int32_t rc = vrml_read_int(p, static_cast<int32_t*>(out));
      return rc == OXU_NO_MORE ? OXU_E_ARGUMENT : rc;
    }
    case kSFFloat: case kSFTime: return read_doubles(p, 1, static_cast<double*>(out));
    case kSFVec2f: return read_doubles(p, 2, static_cast<double*>(out));
    case kSFColor: case kSFVec3f: return read_doubles(p, 3, static_cast<double*>(out));
    case kSFRotation: return read_doubles(p, 4, static_cast<double*>(out));
    case kSFMatrix: return read_doubles(p, 16, static_cast<double*>(out));
    case kSFEnum: return read_enum(p, extra, static_cast<int32_t*>(out));
    case kSFBitMask: return read_bitmask(p, extra, static_cast<int32_t*>(out));
    case kSFImage: return OXU_OK;
    case kSFString: {
      char* text = nullptr;
      int32_t rc = vrml_read_string(p, &text, false);
      if (rc != OXU_OK) return rc == OXU_NO_MORE ? OXU_E_ARGUMENT : rc;
      auto** slot = static_cast<char**>(out);
      // The old text goes only after the new one has been read, so the slot must hold null or an
      // allocated string on entry.
      std::free(*slot);
      *slot = text;
      return OXU_OK;
    }
    default: return OXU_E_ARGUMENT;
  }
}

// One element into the array (or dropped): read into a temporary, appended by copy, then freed.
int32_t read_element(VrmlParser* p, int32_t type, const void* extra, DataArray* array) {
  int32_t element = element_of(type);
  if (element == kSFNode) {
    VRMLNode* node = nullptr;
    int32_t rc = read_sf_node(p, extra, &node);
    // A null node adds no element to the list.
    if (rc != OXU_OK || array == nullptr || node == nullptr) {
      if (node != nullptr) VRMLNode_release(node);
      return rc;
    }
    // The array takes its own reference through node_copy, so the one held here is released
    // whether or not the append worked.
    rc = DataArray_append(array, &node);
    VRMLNode_release(node);
    return rc < 0 ? OXU_E_MEMORY : OXU_OK;
  }
  alignas(double) unsigned char temporary[16 * sizeof(double)];
  vrml_value_init(element, temporary);
  int32_t rc = read_sf(p, element, extra, temporary);
  if (rc == OXU_OK && array != nullptr) {
    // Doubling the room keeps a long list linear; the array itself grows by one. The numbers of the
    // plain types are copied in as they are, into room that needs no start values.
    const bool plain = element != kSFString;
    // An array with no room goes to 16 elements, then to 32, 64 and so on. The limit is tested
    // before doubling because room * 2 would overflow an int32_t.
    if (array->high - array->low + 1 == array->capacity) {
      int32_t room = array->capacity < 8 ? 8 : array->capacity;
      if (room > INT32_MAX / 2 ||
          (plain ? DataArray_resize(array, room * 2, 0) : DataArray_reserve(array, room * 2)) != OXU_OK)
        rc = OXU_E_MEMORY;
    }
    if (rc == OXU_OK && (plain ? DataArray_append_raw(array, temporary) : DataArray_append(array, temporary)) < 0)
      rc = OXU_E_MEMORY;
    if (rc == OXU_OK && plain) return OXU_OK;  // nothing of the value to free
  }
  // Reached by strings, which the array has copied, and by values that were dropped or failed.
  vrml_value_free(element, temporary);
  return rc;
}

// The old list is freed before reading, so after an error the array holds the elements read up to
// that point. A value without "[" is a list of one: "coordIndex 5" stores a single 5. A null array
// reads and drops the elements.
int32_t read_mf(VrmlParser* p, int32_t type, const void* extra, DataArray* array) {
  if (array != nullptr) DataArray_free(array);
  if (vrml_skip_space(p) != '[') return read_element(p, type, extra, array);
  const int32_t rc = vrml_read_list_items(p, [&](VrmlParser* q) { return read_element(q, type, extra, array); });
  // The room doubled past the list is given back.
  const int32_t count = array != nullptr ? array->high - array->low + 1 : 0;
  // 17 elements sit in room for 32 at this point and are cut back to 17.
  if (rc == OXU_OK && count > 0 && array->capacity > count) DataArray_resize(array, count, count);
  return rc;
}

// Whether the next word is "IS"; the position and line are put back when it is not.
bool next_is_is(VrmlParser* p) {
  // Reading a word may pass line ends, so the line count has to be restored along with the
  // position, or later error messages would name the wrong line.
  int64_t position = p->stream->tell();
  int32_t line = p->line;
  char word[kVrmlWordLength + 1];
  if (vrml_read_word(p, word, true) == OXU_OK && std::strcmp(word, "IS") == 0) return true;
  p->stream->seek(position);
  p->line = line;
  return false;
}
}  // namespace

// "IS" is looked for first because it can stand in place of a value of any type. With a null
// destination the value is still parsed in full, so that the stream ends up right behind it.
int32_t vrml_read_field_value(VrmlParser* p, int32_t type, const void* extra, void* destination) {
  if (next_is_is(p)) return vrml_read_is(p, type, extra, destination);
  if (is_mf(type)) {
    if (destination != nullptr) return read_mf(p, type, extra, static_cast<DataArray*>(destination));
    return read_mf(p, type, extra, nullptr);
  }
  // Must come before the calls of read_sf, which refuses node types.
  if (type == kSFNode) return read_sf_node(p, extra, static_cast<VRMLNode**>(destination));
  if (destination != nullptr) return read_sf(p, type, extra, destination);
  alignas(double) unsigned char temporary[16 * sizeof(double)];
  vrml_value_init(type, temporary);
  int32_t rc = read_sf(p, type, extra, temporary);
  vrml_value_free(type, temporary);
  return rc;
}
