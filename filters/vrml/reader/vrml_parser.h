// The VRML parser's state and readers: a buffered byte source with positions (the look-aheads, the
// string's two passes and the PROTO body seeks all go through it), the lexical readers, and the
// statement, body and value readers every node class reads through.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "vrml_reader.h"

// Bounds on what a file can make the parser nest: node statements (and so brackets), PROTO
// instances, and the chain of files (EXTERNPROTO and Inline targets) open on the current path.
inline constexpr int32_t kVrmlMaxNesting = 200;
inline constexpr int32_t kVrmlMaxProtoDepth = 32;
inline constexpr int32_t kVrmlMaxFileChain = 16;
inline constexpr size_t kVrmlWordLength = 50;

class VrmlSource {
 public:
  explicit VrmlSource(FILE* file) : file_(file) {}
  int get() {  // a byte, or -1 at the end; inline, as the lexer takes every byte of a file through it
    if (position_ == length_ && !fill()) return -1;
    return buffer_[position_++];
  }
  void unget();
  int64_t tell() const { return start_ + static_cast<int64_t>(position_); }
  bool seek(int64_t position);
  FILE* file() const { return file_; }

 private:
  bool fill();
  FILE* file_;
  unsigned char buffer_[65536];
  int64_t start_ = 0;  // file position of buffer_[0]
  size_t length_ = 0, position_ = 0;
};

struct VrmlDefTable {
  std::map<std::string, VRMLNode*> names;  // each node with one reference
};
void vrml_def_table_free(VrmlDefTable* table);

struct VrmlProto {
  char* name;
  DataArray urls;  // EXTERNPROTO: owned strings
  int64_t body_position;  // -1 for EXTERNPROTO
  int32_t body_line;
  VrmlField* fields;  // owned names; null when the interface declares none
  int32_t field_count, field_capacity;
  size_t block_size, block_capacity;
  unsigned char* values;
  VrmlProto* next;
};

struct VrmlExternalFile {
  InputFile* file;
  VrmlProto* protos;
  VrmlExternalFile* next;
};

struct VrmlParser {
  const char* file_name;
  VrmlSource* stream;
  int32_t line;
  VRMLInput* reader;
  VrmlExternalFile* externals;
  VRMLNode* parent;
  VrmlDefTable* defs;
  VrmlProto* protos;
  const VrmlField* proto_interface;
  unsigned char* proto_values;
  int32_t nesting;      // node statements open on the stack
  int32_t proto_depth;  // PROTO instances open on the stack
  std::set<std::string>* open_files;  // the real paths of the files read on the current path
};

// ---- Lexical readers (0, 100 at the end of input, -105 syntax) ----------------------------------
int vrml_skip_space(VrmlParser* p);  // the next byte (left unread), or -1
// A word of at most 50 stored bytes into `word` (51 bytes); with `no_digit` a leading digit, "+" or
// "-" is refused (pushed back, -105).
int32_t vrml_read_word(VrmlParser* p, char* word, bool no_digit);
int32_t vrml_read_double(VrmlParser* p, double* value);
int32_t vrml_read_int(VrmlParser* p, int32_t* value);
// A quoted string into a new allocation (`skip`: read over it only, *text untouched).
int32_t vrml_read_string(VrmlParser* p, char** text, bool skip);
// Locale-independent conversions of a whole text, as "%lf" and "%i" take it (hex, octal, signs).
bool vrml_parse_double_text(const char* text, double* value);
bool vrml_parse_int_text(const char* text, int32_t* value);

// The items of the bracketed list whose "[" is next: reads the "[", then `item(p)` for each item up to
// the "]", which is read too (OXU_OK). The first item answering other than OXU_OK ends the list with that
// answer; the end of the input inside the list is OXU_E_ARGUMENT.
template <typename Item>
int32_t vrml_read_list_items(VrmlParser* p, Item&& item) {
  p->stream->get();
  for (;;) {
    int c = vrml_skip_space(p);
    if (c < 0) return OXU_E_ARGUMENT;
    if (c == ']') {
      p->stream->get();
      return OXU_OK;
    }
    int32_t rc = item(p);
    if (rc != OXU_OK) return rc;
  }
}

// ---- Statements, bodies and values ------------------------------------------------------------------
int32_t vrml_read_node(VrmlParser* p, VRMLNode** node);
int32_t vrml_read_node_body(VrmlParser* p, const VrmlField* table, unsigned char* base, DataArray* children);
int32_t vrml_read_field_value(VrmlParser* p, int32_t type, const void* extra, void* destination);
int32_t vrml_skip_body(VrmlParser* p, bool register_defs);
int32_t vrml_read_route(VrmlParser* p);
int32_t vrml_read_proto(VrmlParser* p, bool external);
// Frees the records of `list` in front of `stop` (those a nested scope declared).
void vrml_protos_free_until(VrmlProto* list, VrmlProto* stop);
int32_t vrml_instantiate_proto(VrmlParser* p, VrmlProto* proto, VRMLNode** node);
// "IS name" inside a PROTO body: the interface value of that name into the destination.
int32_t vrml_read_is(VrmlParser* p, int32_t type, const void* extra, void* destination);
void vrml_report(uint32_t flags, int32_t message, ...);
// vrml_parse_file with the set of the real paths of the files open on the current path (a file
// already in it fails with -105).
int32_t vrml_parse_file_on_path(InputFile* file, VRMLInput* reader, DataArray* top_level, VrmlProto** protos,
                                std::set<std::string>* open_files);
// The header of one file (magic, version, encoding, rest of the line) checked against the reader's.
int32_t vrml_read_header(VrmlSource* source, VRMLInput* reader);
