// One VRML file read with a reader: the header ("#VRML", version, encoding, the rest of the line),
// the statements to the end, and what the parse leaves behind freed.
#include <limits.h>
#include <stdlib.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "vrml_parser.h"

namespace {
constexpr uint32_t kReportError = 256;
constexpr int32_t kMessageVersion = 41693;
constexpr int32_t kMessageEncoding = 41701;
constexpr int32_t kMessageOtherVersion = 41709;
constexpr int32_t kMessageFailedAt = 41706;
constexpr const char* kVersions[2] = {"V1.0", "V2.0"};
constexpr const char* kEncodings[2] = {"ascii", "utf8"};

// "%99s": white space skipped, then at most 99 bytes up to the next white space. False at the end.
bool scan_word(VrmlSource* s, std::string& word) {
  int c;
  while ((c = s->get()) >= 0 && std::isspace(c)) {
  }
  if (c < 0) return false;
  word.clear();
  while (c >= 0 && !std::isspace(c) && word.size() < 99) {
    word += static_cast<char>(c);
    c = s->get();
  }
  // Puts back the byte that ended the word. After the encoding this may be the line end, which
  // scan_rest_of_line has to see to report an empty rest.
  if (c >= 0) s->unget();
  return true;
}

// "%999[^\n\r]%*[^\n\r]": 1 with the text, 0 when the line ends at once, -1 at the end of input.
int scan_rest_of_line(VrmlSource* s, std::string& rest) {
  int c = s->get();
  if (c < 0) return -1;
  if (c == '\n' || c == '\r') {
    s->unget();
    return 0;
  }
  rest.clear();
  while (c >= 0 && c != '\n' && c != '\r') {
    // Bytes past the 999th are read and dropped, so a long comment can't spill over into the
    // statements.
    if (rest.size() < 999) rest += static_cast<char>(c);
    c = s->get();
  }
  if (c >= 0) s->unget();
  return 1;
}

bool keep_copy(char** field, const std::string& text) {
  std::free(*field);
  *field = oxu_strdup(text.c_str());
  return *field != nullptr;
}
}  // namespace

// The first header read with a reader fixes its version; a later one must match it and stores
// nothing. A negative reader->version means that no header has been accepted so far.
int32_t vrml_read_header(VrmlSource* s, VRMLInput* reader) {
  char magic[5];
  for (char& m : magic) {
    int c = s->get();
    if (c < 0) return OXU_FAIL;
    m = static_cast<char>(c);
  }
  if (std::memcmp(magic, "#VRML", 5) != 0) return OXU_FAIL;
  std::string version, encoding, rest;
  if (!scan_word(s, version)) return OXU_FAIL;
  int32_t index = version == kVersions[0] ? 0 : version == kVersions[1] ? 1 : -1;
  if (index < 0) return vrml_report(kReportError, kMessageVersion, version.c_str()), OXU_FAIL;
  bool first = reader->version < 0;
  if (!first && index != reader->version) return vrml_report(kReportError, kMessageOtherVersion), OXU_FAIL;
  if (!scan_word(s, encoding)) return OXU_FAIL;
  // The encoding is tied to the version, so "V2.0 ascii" is refused.
  if (encoding != kEncodings[index]) return vrml_report(kReportError, kMessageEncoding, encoding.c_str()), OXU_FAIL;
  int items = scan_rest_of_line(s, rest);
  if (items < 0) return OXU_FAIL;
  if (first) {
    if (!keep_copy(&reader->version_text, version) || !keep_copy(&reader->encoding_text, encoding)) return OXU_E_MEMORY;
    if (items == 1 && !keep_copy(&reader->header_comment, rest)) return OXU_E_MEMORY;
    // Set last, so a failed copy leaves the reader as if no header had been read.
    reader->version = index;
  }
  // A later file (an EXTERNPROTO or Inline target) may carry a comment after its encoding too: it is
  // taken as one and dropped.
  return OXU_OK;
}

namespace {
// Each entry owns its protos and a reference to its file. The link is fetched before the entry is
// deleted.
void free_externals(VrmlExternalFile* list) {
  while (list != nullptr) {
    VrmlExternalFile* next = list->next;
    vrml_protos_free(list->protos);
    oxu_record_of<InputFileRecord>(list->file)->release(list->file);
    delete list;
    list = next;
  }
}

int32_t read_statements(VrmlParser* p, DataArray* top_level) {
  int32_t statements = 0;
  for (;;) {
    VRMLNode* node = nullptr;
    int32_t rc = vrml_read_node(p, &node);
    // Handled before rc is looked at, so a node that comes with an error is released too. The list
    // takes its own reference when the node is appended.
    if (node != nullptr) {
      if (top_level != nullptr && DataArray_append(top_level, &node) < 0) rc = OXU_E_MEMORY;
      VRMLNode_release(node);
    }
    if (rc == OXU_NO_MORE) return OXU_OK;
    // A VRML 1.0 file holds one scene: whatever follows the first statement may be anything.
    if (rc != OXU_OK) return p->reader->version == 0 && statements > 0 ? OXU_OK : rc;
    ++statements;
  }
}

// Resolves links and relative parts so that different spellings of a path give the same key. A
// path that can't be resolved is used as it stands.
std::string real_path(const char* path) {
  char resolved[PATH_MAX];
  return realpath(path, resolved) != nullptr ? std::string(resolved) : std::string(path);
}

int32_t parse_open_stream(FILE* stream, InputFile* file, VRMLInput* reader, DataArray* top_level, VrmlProto** protos,
                          std::set<std::string>* open_files) {
  auto* source = new (std::nothrow) VrmlSource(stream);
  if (source == nullptr) return OXU_E_MEMORY;
  int32_t rc = vrml_read_header(source, reader);
  if (rc == OXU_OK) rc = vrml_register_node_classes();
  // Nothing but the source exists yet, so it is all there is to free.
  if (rc != OXU_OK) {
    delete source;
    return rc;
  }
  VrmlDefTable defs;
  const char* name = oxu_record_of<InputFileRecord>(file)->display_name(file);
  // Filled by position: a member added to or moved within VrmlParser has to be matched here.
  VrmlParser p{name != nullptr ? name : "", source, 1, reader, nullptr, nullptr, &defs, nullptr, nullptr, nullptr,
               0, 0, open_files};
  rc = read_statements(&p, top_level);
  vrml_def_table_free(&defs);
  // The protos are handed over even when the parse failed, so a caller that passes "protos" must
  // free the list in either case.
  if (protos != nullptr) *protos = p.protos;
  else vrml_protos_free(p.protos);
  free_externals(p.externals);
  if (rc != OXU_OK && p.line > 1) vrml_report(kReportError, kMessageFailedAt, p.line, p.file_name);
  delete source;
  return rc;
}
}  // namespace

// open_files holds the files being read at this moment, from the outermost to this one. A key is
// entered before the parse and removed after it, so two references to a file one after the other
// are fine, but a file that includes itself is refused, as is a chain of kVrmlMaxFileChain files
// that would grow by one more.
int32_t vrml_parse_file_on_path(InputFile* file, VRMLInput* reader, DataArray* top_level, VrmlProto** protos,
                                std::set<std::string>* open_files) {
  // Cleared first, so the early returns leave the caller a null list.
  if (protos != nullptr) *protos = nullptr;
  const char* path = file != nullptr ? oxu_record_of<InputFileRecord>(file)->read_path(file) : nullptr;
  if (path == nullptr) return OXU_E_FILE;
  const char* shown = oxu_record_of<InputFileRecord>(file)->path(file);
  std::string key = real_path(shown != nullptr ? shown : path);
  if (open_files->count(key) != 0 || open_files->size() >= static_cast<size_t>(kVrmlMaxFileChain))
    return OXU_E_ARGUMENT;  // a file that refers back to one being read
  FILE* stream = std::fopen(path, "rb");
  if (stream == nullptr) return OXU_E_FILE;
  int32_t rc = OXU_E_MEMORY;
  // The strings and the set allocate and may throw; caught here, that becomes an error code and
  // the stream is still closed below.
  try {
    open_files->insert(key);
    rc = parse_open_stream(stream, file, reader, top_level, protos, open_files);
    open_files->erase(key);
  } catch (const std::bad_alloc&) {
    rc = OXU_E_MEMORY;
  }
  std::fclose(stream);
  return rc;
}

// Starts a new chain with an empty set. A file reached from within another has to go through
// vrml_parse_file_on_path with the same set, or a cycle would go unnoticed.
int32_t vrml_parse_file(InputFile* file, VRMLInput* reader, DataArray* top_level, VrmlProto** protos) {
  std::set<std::string> open_files;
  return vrml_parse_file_on_path(file, reader, top_level, protos, &open_files);
}
