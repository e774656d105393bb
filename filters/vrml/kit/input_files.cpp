// Input files: the abstract InputFile, LocalFile on the local file system, WrappedFile standing for
// another file (such as a temporary decompressed copy), the file-class registry and oxu_file_open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "kernel/paths.h"
#include "oxu_kit_private.h"

// Builds a class hierarchy by hand: each class is a record of function pointers, filled on first
// use by its own _class function, and calls go through file_record so that a derived class can
// answer. oxu_file_open walks the registry, lets a class that is no wrapper load the path, then
// lets wrapper classes stack themselves on the result. Lifetime runs by reference count: an object
// starts at 0, a successful load or wrap takes the first reference, and the release that brings
// the count back to 0 deletes it. Classes must be registered before a file can be opened.
OXU_WORD(InputFileRecord, load, 13);
OXU_WORD(InputFileRecord, extra, 19);
OXU_WORD(WrappedFileRecord, wrap, 20);

namespace {
InputFile* as_file(OxuObject* o) { return reinterpret_cast<InputFile*>(o); }

// ---- InputFile --------------------------------------------------------------------------------------------
InputFileRecord input_file_record;
// Set only at the end of InputFile_class, so a set-up that failed is tried again on the next call.
// The two flags further down work the same way.
bool input_file_ready = false;

// The parent's init runs first and the class pointer is set after it: each init in the chain sets
// its own class, and the most derived one has to be last. The count starts at 0 because load, not
// creation, takes the first reference.
int32_t InputFile_init(OxuObject* o) {
  const InputFileRecord* record = InputFile_class();
  if (record == nullptr) return OXU_E_MEMORY;
  int32_t rc = OxuObject_init(o);
  if (rc != OXU_OK) return rc;
  oxu_object_set_class(o, &record->root);
  as_file(o)->ref_count = 0;
  return OXU_OK;
}
OxuObject* InputFile_new() { return oxu_object_new(&InputFile_class()->root); }
int32_t InputFile_copy(OxuObject*, const OxuObject*) { return oxu_not_implemented("InputFile_copy"); }
void InputFile_destroy(OxuObject* o) {
  as_file(o)->ref_count = 0;
  OxuObject_destroy(o);
}
int32_t InputFile_load(InputFile*, const char*) {
  oxu_not_implemented("InputFile_load");
  return OXU_E_FILE;
}
int32_t InputFile_add_ref(InputFile* f) {
  ++f->ref_count;
  return OXU_OK;
}
// Deletes through the object's own class pointer, so a derived object is torn down as what it is.
// The caller must not touch f after giving up its reference.
void InputFile_release(InputFile* f) {
  if (--f->ref_count <= 0) f->object.klass->delete_object(&f->object);
}
const char* InputFile_none(InputFile*) { return nullptr; }
}  // namespace

const InputFileRecord* InputFile_class() {
  if (input_file_ready) return &input_file_record;
  const OxuClassRecord* parent = OxuObject_class();
  if (parent == nullptr || oxu_class_begin(input_file_record, parent, "InputFile", sizeof(InputFile)) != OXU_OK)
    return nullptr;
  InputFileRecord& r = input_file_record;
  r.root.init = InputFile_init;
  r.root.new_object = InputFile_new;
  r.root.copy = InputFile_copy;
  r.root.destroy = InputFile_destroy;
  r.load = InputFile_load;
  r.add_ref = InputFile_add_ref;
  r.release = InputFile_release;
  // Null is the answer of these four slots until a derived class puts in its own function.
  r.path = r.display_name = r.read_path = r.extra = InputFile_none;
  input_file_ready = true;
  return &r;
}

// ---- LocalFile -----------------------------------------------------------------------------------------------
namespace {
InputFileRecord local_file_record;
bool local_file_ready = false;

LocalFile* as_local(void* o) { return static_cast<LocalFile*>(o); }

// The path is cleared here so that a LocalFile deleted before a successful load frees a null
// pointer, which does nothing.
int32_t LocalFile_init(OxuObject* o) {
  const InputFileRecord* record = LocalFile_class();
  if (record == nullptr) return OXU_E_MEMORY;
  int32_t rc = InputFile_init(o);
  if (rc != OXU_OK) return rc;
  oxu_object_set_class(o, &record->root);
  as_local(o)->path = nullptr;
  return OXU_OK;
}
OxuObject* LocalFile_new() { return oxu_object_new(&LocalFile_class()->root); }
void LocalFile_destroy(OxuObject* o) {
  std::free(as_local(o)->path);
  as_local(o)->path = nullptr;
  InputFile_destroy(o);
}
// The path is kept as its native form, so that the reader opens what was checked here.
int32_t LocalFile_load(InputFile* f, const char* path) {
  if (path == nullptr || *path == '\0') return OXU_E_FILE;
  std::string native = lumen::NativePath(path);
  struct stat status {};
  if (native.empty() || stat(native.c_str(), &status) != 0) return OXU_E_FILE;
  // Copied before the old path is freed, so running out of memory leaves the object as it was and
  // takes no reference.
  char* copy = oxu_strdup(native.c_str());
  if (copy == nullptr) return OXU_E_MEMORY;
  std::free(as_local(f)->path);
  as_local(f)->path = copy;
  // This is the reference that oxu_file_open passes on to its caller.
  file_record(f)->add_ref(f);
  return OXU_OK;
}
const char* LocalFile_path(InputFile* f) { return as_local(f)->path; }
}  // namespace

const InputFileRecord* LocalFile_class() {
  if (local_file_ready) return &local_file_record;
  const InputFileRecord* parent = InputFile_class();
  if (parent == nullptr || oxu_class_begin(local_file_record, parent, "LocalFile", sizeof(LocalFile)) != OXU_OK)
    return nullptr;
  // Just the slots that differ are set. add_ref and release, also called through this record, have
  // to come from the parent given to oxu_class_begin.
  InputFileRecord& r = local_file_record;
  r.root.init = LocalFile_init;
  r.root.new_object = LocalFile_new;
  r.root.destroy = LocalFile_destroy;
  r.load = LocalFile_load;
  r.path = r.display_name = r.read_path = LocalFile_path;
  local_file_ready = true;
  return &r;
}

// ---- WrappedFile ---------------------------------------------------------------------------------------------
namespace {
WrappedFileRecord wrapped_file_record;
bool wrapped_file_ready = false;

WrappedFile* as_wrapped(void* o) { return static_cast<WrappedFile*>(o); }

// The assignment keeps the file part that InputFile_init has just set up, with class pointer and
// count, and clears the rest, so that destroy can tell what was never filled in.
int32_t WrappedFile_init(OxuObject* o) {
  const WrappedFileRecord* record = WrappedFile_class();
  if (record == nullptr) return OXU_E_MEMORY;
  int32_t rc = InputFile_init(o);
  if (rc != OXU_OK) return rc;
  oxu_object_set_class(o, &record->file.root);
  *as_wrapped(o) = WrappedFile{as_wrapped(o)->file, nullptr, nullptr, 0};
  return OXU_OK;
}
OxuObject* WrappedFile_new() { return oxu_object_new(&WrappedFile_class()->file.root); }
// Deletes the temporary file only if this wrapper created it, then gives back its hold on the
// inner file, which may delete that in turn. The base destroy comes last, once the wrapper's own
// fields are done with.
void WrappedFile_destroy(OxuObject* o) {
  WrappedFile* w = as_wrapped(o);
  if (w->temp_path != nullptr) {
    if (w->owns_temp) oxu_remove_file(w->temp_path);
    std::free(w->temp_path);
    w->temp_path = nullptr;
  }
  if (w->inner != nullptr) file_record(w->inner)->release(w->inner);
  w->inner = nullptr;
  InputFile_destroy(o);
}
// Takes two references: one on the inner file, dropped in destroy, and one on the wrapper itself
// for whoever opened it. A derived wrap calls this as its last step, as gzip_wrap does, so a
// refused file is left with its count unchanged.
int32_t WrappedFile_wrap(WrappedFile* w, InputFile* inner) {
  w->inner = inner;
  file_record(inner)->add_ref(inner);
  file_record(&w->file)->add_ref(&w->file);
  return OXU_OK;
}
// The path and the display name pass down the chain to the file first opened, while read_path may
// give a temporary copy. Before wrap has run there is no inner file and the answer is null.
const char* WrappedFile_path(InputFile* f) {
  InputFile* inner = as_wrapped(f)->inner;
  return inner != nullptr ? file_record(inner)->path(inner) : nullptr;
}
const char* WrappedFile_display_name(InputFile* f) {
  InputFile* inner = as_wrapped(f)->inner;
  return inner != nullptr ? file_record(inner)->display_name(inner) : nullptr;
}
// The wrapper's own copy wins; without one the question goes to the inner file, which may be a
// wrapper with a copy of its own. This is how a second wrapper gets to read what the first one
// produced.
const char* WrappedFile_read_path(InputFile* f) {
  WrappedFile* w = as_wrapped(f);
  if (w->temp_path != nullptr) return w->temp_path;
  return w->inner != nullptr ? file_record(w->inner)->read_path(w->inner) : nullptr;
}
}  // namespace

const WrappedFileRecord* WrappedFile_class() {
  if (wrapped_file_ready) return &wrapped_file_record;
  const InputFileRecord* parent = InputFile_class();
  if (parent == nullptr || oxu_class_begin(wrapped_file_record, parent, "WrappedFile", sizeof(WrappedFile)) != OXU_OK)
    return nullptr;
  WrappedFileRecord& r = wrapped_file_record;
  r.file.root.init = WrappedFile_init;
  r.file.root.new_object = WrappedFile_new;
  r.file.root.destroy = WrappedFile_destroy;
  r.file.path = WrappedFile_path;
  r.file.display_name = WrappedFile_display_name;
  r.file.read_path = WrappedFile_read_path;
  r.wrap = WrappedFile_wrap;
  wrapped_file_ready = true;
  return &r;
}

int32_t WrappedFile_set_temp_path(WrappedFile* wrapper, const char* path) {
  // A null result counts as lack of memory only when there was a path to copy; null is also
  // accepted as a path.
  if (oxu_str_replace(&wrapper->temp_path, path) == nullptr && path != nullptr) return OXU_E_MEMORY;
  // A path set from outside stays the caller's file, so destroy frees the string and leaves the
  // file on disk.
  wrapper->owns_temp = 0;
  return OXU_OK;
}

// Returns a stream that the caller must close; the path goes to the wrapper, which deletes the
// file when it is destroyed. On failure the result is null and the wrapper keeps what it had.
FILE* WrappedFile_create_temp(WrappedFile* wrapper, const char* name) {
  char* path = oxu_temp_name(name);
  if (path == nullptr) return nullptr;
  // O_EXCL makes the call fail if the name already exists, even as a symbolic link, and 0600 keeps
  // other users out of the copy.
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  FILE* stream = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (stream == nullptr) {
    // The file exists once open has succeeded, so a failed fdopen has to remove it as well as
    // close the descriptor.
    if (fd >= 0) {
      close(fd);
      unlink(path);
    }
    std::free(path);
    return nullptr;
  }
  // The earlier copy goes only now that the new stream is open.
  if (wrapper->temp_path != nullptr && wrapper->owns_temp) oxu_remove_file(wrapper->temp_path);
  std::free(wrapper->temp_path);
  wrapper->temp_path = path;
  wrapper->owns_temp = 1;
  return stream;
}

// ---- File-class registry ----------------------------------------------------------------------------------------
namespace {
// Kept in order of registration, which is also the order in which classes are tried: the first
// that accepts a file wins.
OxuPointerArray file_classes;
// A wrapper class that accepts every file would wrap for ever; no real chain is this deep.
constexpr int kWrapRoundLimit = 16;

bool is_wrapper_class(const OxuClassRecord* record) {
  return oxu_record_is_a(record, &WrappedFile_class()->file.root, 9999) != 0;
}
const OxuClassRecord* file_class(int32_t i) { return static_cast<const OxuClassRecord*>(file_classes.items[i]); }

// One round of wrapping: the first wrapper class that accepts the file becomes the current file.
bool wrap_once(InputFile** current) {
  for (int32_t i = 0; i < file_classes.count; ++i) {
    if (!is_wrapper_class(file_class(i))) continue;
    auto* wrapper = reinterpret_cast<WrappedFile*>(file_class(i)->new_object());
    if (wrapper == nullptr) continue;
    if (oxu_record_of<WrappedFileRecord>(wrapper)->wrap(wrapper, *current) >= 0) {
      InputFile* inner = *current;
      // Drops the reference that came with the current file. Its count goes 1, 2 in wrap, and back
      // to 1 here, held by the wrapper alone; releasing before wrap would have deleted the file.
      file_record(inner)->release(inner);  // the wrapper holds the inner file now
      *current = &wrapper->file;
      return true;
    }
    // A refused wrapper was never referenced, so it is deleted directly instead of released. Any
    // partial temporary copy it made goes with it.
    wrapper->file.object.klass->delete_object(&wrapper->file.object);
  }
  return false;
}
}  // namespace

int32_t oxu_file_class_register(const OxuClassRecord* record) {
  return oxu_pointer_array_append(&file_classes, record, 5, 5);
}
void oxu_file_classes_clear() { oxu_pointer_array_clear(&file_classes); }

// On success *file carries one reference that the caller must release; on failure it is null. The
// result is that of the last class tried, or OXU_E_NOT_FOUND if none could be.
int32_t oxu_file_open(const char* path, InputFile** file) {
  *file = nullptr;
  int32_t result = OXU_E_NOT_FOUND;
  InputFile* opened = nullptr;
  for (int32_t i = 0; i < file_classes.count && result < 0; ++i) {
    if (is_wrapper_class(file_class(i))) continue;
    auto* candidate = reinterpret_cast<InputFile*>(file_class(i)->new_object());
    if (candidate == nullptr) {
      result = OXU_E_MEMORY;
      continue;
    }
    result = file_record(candidate)->load(candidate, path);
    if (result < 0) candidate->object.klass->delete_object(&candidate->object);
    else opened = candidate;
  }
  if (result < 0) return result;
  // The work is done in the condition. With GzipFile registered, a file compressed twice is
  // inflated in rounds 0 and 1, and round 2 finds no signature and ends the loop.
  for (int round = 0; round < kWrapRoundLimit && wrap_once(&opened); ++round) {
  }
  *file = opened;
  return result;
}

int32_t oxu_remove_file(const char* path) { return std::remove(path); }
