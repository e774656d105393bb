// GzipFile: the wrapper of a file that begins with the gzip signature 1F 8B, whatever its name. The
// file is inflated into a private temporary copy (removed with the wrapper) that readers then read;
// a corrupt or cut stream, or one that inflates past kGzipInflatedLimit, is not wrapped.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include "oxu_kit_private.h"

namespace {
WrappedFileRecord gzip_record;
bool gzip_ready = false;


bool starts_with_signature(FILE* in) {
  unsigned char magic[2] = {0, 0};
  bool gzip = std::fread(magic, 1, 2, in) == 2 && magic[0] == 0x1F && magic[1] == 0x8B;
  std::rewind(in);
  return gzip;
}

// Inflates every member of the stream into `out`; false on damage, a cut or a size past the limit.
bool inflate_all(FILE* in, FILE* out) {
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return false;
  unsigned char input[65536], output[65536];
  uint64_t written = 0;
  int rc = Z_OK;
  bool ok = true;
  while (ok) {
    if (z.avail_in == 0) {
      z.avail_in = static_cast<uInt>(std::fread(input, 1, sizeof input, in));
      z.next_in = input;
      if (z.avail_in == 0) break;  // the end of the file: fine only right after a member's end
    }
    z.next_out = output;
    z.avail_out = sizeof output;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) ok = false;
    size_t produced = sizeof output - z.avail_out;
    written += produced;
    if (written > kGzipInflatedLimit || std::fwrite(output, 1, produced, out) != produced) ok = false;
    if (ok && rc == Z_STREAM_END && inflateReset(&z) != Z_OK) ok = false;  // a following member
  }
  bool ended = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return ok && ended && !std::ferror(in);
}

int32_t gzip_wrap(WrappedFile* w, InputFile* inner) {
  const char* path = file_record(inner)->read_path(inner);
  FILE* in = path != nullptr ? std::fopen(path, "rb") : nullptr;
  if (in == nullptr) return OXU_E_FILE;
  if (!starts_with_signature(in)) {
    std::fclose(in);
    return OXU_E_NOT_FOUND;
  }
  FILE* out = WrappedFile_create_temp(w, "inflated.wrl");
  bool inflated = out != nullptr && inflate_all(in, out);
  std::fclose(in);
  if (out != nullptr && std::fclose(out) != 0) inflated = false;
  if (!inflated) return OXU_E_FILE;  // the wrapper's delete removes the partial copy
  return WrappedFile_class()->wrap(w, inner);
}

int32_t gzip_init(OxuObject* o) {
  const WrappedFileRecord* record = GzipFile_class();
  if (record == nullptr) return OXU_E_MEMORY;
  int32_t rc = WrappedFile_class()->file.root.init(o);
  if (rc == OXU_OK) oxu_object_set_class(o, &record->file.root);
  return rc;
}
OxuObject* gzip_new() { return oxu_object_new(&GzipFile_class()->file.root); }
}  // namespace

const WrappedFileRecord* GzipFile_class() {
  if (gzip_ready) return &gzip_record;
  if (oxu_class_begin(gzip_record, WrappedFile_class(), "GzipFile", sizeof(WrappedFile)) != OXU_OK) return nullptr;
  gzip_record.file.root.init = gzip_init;
  gzip_record.file.root.new_object = gzip_new;
  gzip_record.wrap = gzip_wrap;
  gzip_ready = true;
  return &gzip_record;
}
