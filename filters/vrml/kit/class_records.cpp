// Class records and the root class, the class registry, dynamic methods by name, and the kit's
// string helpers.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "oxu_kit_private.h"

OXU_WORD(OxuClassRecord, parent, 0);
OXU_WORD(OxuClassRecord, dyn_table_length, 4);
OXU_WORD(OxuClassRecord, is_a, 12);

// ---- Strings -----------------------------------------------------------------------------------------
char* oxu_str_lower(char* s) {
  for (char* p = s; p != nullptr && *p != '\0'; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return s;
}
char* oxu_str_upper(char* s) {
  for (char* p = s; p != nullptr && *p != '\0'; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return s;
}
char* oxu_strdup(const char* s) {
  if (s == nullptr) return nullptr;
  size_t n = std::strlen(s) + 1;
  auto* copy = static_cast<char*>(oxu_malloc(n));
  if (copy != nullptr) std::memcpy(copy, s, n);
  return copy;
}
char* oxu_str_replace(char** field, const char* s) {
  std::free(*field);
  *field = oxu_strdup(s);
  return *field;
}

namespace {
bool same_ignoring_case(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

int32_t oxu_strcasecmp(const char* a, const char* b) {
  size_t la = std::strlen(a);
  return la == std::strlen(b) && same_ignoring_case(a, b, la) ? 0 : 1;
}
int32_t oxu_strncasecmp(const char* a, const char* b, size_t n) {
  size_t la = std::strlen(a), lb = std::strlen(b);
  if (n >= la && n >= lb) return oxu_strcasecmp(a, b);
  if (n > la || n > lb) return 1;
  return same_ignoring_case(a, b, n) ? 0 : 1;
}

// ---- Registry ----------------------------------------------------------------------------------------
namespace {
OxuPointerArray class_registry;
OxuPointerArray method_names;
}  // namespace

int32_t oxu_register_class(OxuClassRecord* record) {
  return oxu_pointer_array_append(&class_registry, record, 50, 10);
}
void oxu_unregister_class(const OxuClassRecord* record) {
  for (int32_t i = 0; i < class_registry.count; ++i)
    if (class_registry.items[i] == record) class_registry.items[i] = nullptr;
}
size_t oxu_registered_class_count() { return static_cast<size_t>(class_registry.count); }
const OxuClassRecord* oxu_registered_class(size_t index) {
  return index < oxu_registered_class_count() ? static_cast<const OxuClassRecord*>(class_registry.items[index]) : nullptr;
}
void oxu_classes_shutdown() {
  for (int32_t i = class_registry.count - 1; i >= 0; --i) {
    auto* record = const_cast<OxuClassRecord*>(static_cast<const OxuClassRecord*>(class_registry.items[i]));
    if (record != nullptr && record->class_cleanup != nullptr) record->class_cleanup(record);
  }
  oxu_pointer_array_clear(&class_registry);
  for (int32_t i = 0; i < method_names.count; ++i) std::free(const_cast<void*>(method_names.items[i]));
  oxu_pointer_array_clear(&method_names);
}

// ---- Root class ----------------------------------------------------------------------------------------
namespace {
OxuClassRecord root_record;
bool root_ready = false;

void OxuObject_class_cleanup(OxuClassRecord* record) {
  std::free(static_cast<void*>(record->dyn_table));
  record->dyn_table = nullptr;
  record->dyn_table_length = 0;
}
}  // namespace

const OxuClassRecord* OxuObject_class() {
  if (root_ready) return &root_record;
  root_record = OxuClassRecord{};
  root_record.class_name = "OxuObject";
  root_record.instance_size = sizeof(OxuObject);
  if (oxu_register_class(&root_record) != OXU_OK) return nullptr;
  root_record.class_cleanup = OxuObject_class_cleanup;
  root_record.init = OxuObject_init;
  root_record.new_object = OxuObject_new;
  root_record.copy = OxuObject_copy;
  root_record.clone = OxuObject_clone;
  root_record.destroy = OxuObject_destroy;
  root_record.delete_object = OxuObject_delete;
  root_record.is_a = OxuObject_is_a;
  root_ready = true;
  return &root_record;
}

void oxu_object_set_class(OxuObject* object, const OxuClassRecord* record) { object->klass = record; }

int32_t OxuObject_init(OxuObject* object) {
  const OxuClassRecord* record = OxuObject_class();
  if (record == nullptr) return OXU_E_MEMORY;
  object->klass = record;
  return OXU_OK;
}

OxuObject* oxu_object_new(const OxuClassRecord* record) {
  if (record == nullptr) return nullptr;
  auto* object = static_cast<OxuObject*>(oxu_calloc(1, record->instance_size));
  if (object == nullptr) return nullptr;
  if (record->init(object) != OXU_OK) {
    std::free(object);
    return nullptr;
  }
  return object;
}

OxuObject* OxuObject_new() { return oxu_object_new(OxuObject_class()); }

int32_t OxuObject_copy(OxuObject* destination, const OxuObject* source) {
  std::memcpy(static_cast<void*>(destination), source, destination->klass->instance_size);
  return OXU_OK;
}

OxuObject* OxuObject_clone(OxuObject* object) {
  auto* copy = static_cast<OxuObject*>(oxu_calloc(1, object->klass->instance_size));
  if (copy == nullptr) return nullptr;
  copy->klass = object->klass;
  object->klass->copy(copy, object);
  return copy;
}

void OxuObject_destroy(OxuObject*) {}

void OxuObject_delete(OxuObject* object) {
  if (object == nullptr) return;
  object->klass->destroy(object);
  std::free(object);
}

int32_t OxuObject_is_a(const OxuObject* object, const OxuClassRecord* record, int32_t depth) {
  return oxu_record_is_a(object->klass, record, depth);
}

int32_t oxu_record_is_a(const OxuClassRecord* record, const OxuClassRecord* target, int32_t depth) {
  for (int32_t step = 0; record != nullptr && step <= depth; ++step, record = record->parent)
    if (record == target) return 1;
  return 0;
}

// ---- Dynamic methods -----------------------------------------------------------------------------------
int32_t oxu_method_index(const char* name) {
  for (int32_t i = 0; i < method_names.count; ++i)
    if (std::strcmp(static_cast<const char*>(method_names.items[i]), name) == 0) return i;
  char* copy = oxu_strdup(name);
  if (copy == nullptr) return OXU_E_MEMORY;
  if (oxu_pointer_array_append(&method_names, copy, 20, 10) != OXU_OK) {
    std::free(copy);
    return OXU_E_MEMORY;
  }
  return method_names.count - 1;
}

int32_t oxu_method_set(OxuClassRecord* record, int32_t number, OxuDynMethod method) {
  if (number < 0) return OXU_E_ARGUMENT;
  auto index = static_cast<size_t>(number);
  if (index >= record->dyn_table_length) {
    size_t length = index + 5;
    void* grown = oxu_realloc(static_cast<void*>(record->dyn_table), length * sizeof(OxuDynMethod));
    if (grown == nullptr) return OXU_E_MEMORY;
    auto* table = static_cast<OxuDynMethod*>(grown);
    for (size_t i = record->dyn_table_length; i < length; ++i) table[i] = nullptr;
    record->dyn_table = table;
    record->dyn_table_length = length;
  }
  record->dyn_table[index] = method;
  return OXU_OK;
}

OxuDynMethod oxu_method_find(const OxuClassRecord* record, int32_t number) {
  if (number < 0) return nullptr;
  for (; record != nullptr; record = record->parent)
    if (static_cast<size_t>(number) < record->dyn_table_length && record->dyn_table[number] != nullptr)
      return record->dyn_table[number];
  return nullptr;
}

int32_t oxu_method_exists(const OxuObject* object, int32_t number) {
  return oxu_method_find(object->klass, number) != nullptr ? 1 : 0;
}

int32_t oxu_method_call(OxuObject* object, int32_t number, ...) {
  OxuDynMethod method = oxu_method_find(object->klass, number);
  if (method == nullptr) return OXU_E_NO_METHOD;
  va_list arguments;
  va_start(arguments, number);
  int32_t result = method(object, &arguments);
  va_end(arguments);
  return result;
}

int32_t oxu_not_implemented(const char* name) {
  return oxu_stub_zero(kSeverityReport, kMessageNotImplemented, name);
}
