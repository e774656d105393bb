/*
 * Walks a compound file through the library's public functions and turns it into text that can be
 * compared. DumpTree opens the file read-only and lets DumpStorage recurse from the root,
 * gathering one line per entry in a shared list. Each stream is read to its end to get its size
 * and checksum. The first failure stops the walk, and the lines gathered so far are dropped in
 * favour of the error code.
 */
#include "storage/cfb_dump.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "kernel/unicode.h"
#include "storage/cfb.h"

namespace lumen::cfb {

// Passing an earlier result as crc continues it, so data fed in pieces gives the same value as in
// one call. The inversions at both ends make this work: the second undoes the first of the next
// call.
uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
  static const auto table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  const auto* p = static_cast<const uint8_t*>(data);
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

const char* ResultText(int32_t code) {
  switch (code) {
    case CFB_OK:
      return "no error";
    case CFB_ERR_OPEN:
      return "cannot be opened";
    case CFB_ERR_NOT_COMPOUND:
      return "not a compound file";
    case CFB_ERR_IO:
      return "cannot be read (an input/output error, or too short for a compound file)";
    case CFB_ERR_MEMORY:
      return "out of memory";
    case CFB_ERR_DAMAGED:
    case CFB_ERR_NOT_STORAGE:
    case CFB_ERR_NOT_STREAM:
      return "a damaged compound file";
    default:
      return "cannot be listed";
  }
}

namespace {

std::string PrintableName(const char16_t* name) {
  std::string out;
  for (char c : Utf16ToUtf8(std::u16string_view(name))) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and be
    // escaped as control characters.
    if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

int32_t DumpStorage(CfbStorage* storage, const std::string& prefix, std::vector<std::string>* lines) {
  CfbEntryInfo* list = nullptr;
  int32_t count = 0;
  if (int32_t rc = cfb_list_entries(storage, &list, &count); rc != CFB_OK) return rc;
  int32_t rc = CFB_OK;
  std::vector<uint8_t> buffer(1 << 16);
  for (int32_t i = 0; i < count && rc == CFB_OK; ++i) {
    std::string path = prefix + PrintableName(list[i].name);
    if (list[i].kind == CFB_KIND_STORAGE) {
      lines->push_back("D " + path);
      CfbStorage* child = nullptr;
      if ((rc = cfb_open_storage(storage, list[i].name, &child)) == CFB_OK) {
        rc = DumpStorage(child, path + "/", lines);
        cfb_close_storage(&child);
      }
      continue;
    }
    CfbStream* stream = nullptr;
    if ((rc = cfb_open_stream(storage, list[i].name, &stream)) != CFB_OK) break;
    uint64_t size = 0;
    uint32_t crc = 0;
    for (;;) {
      uint32_t n = static_cast<uint32_t>(buffer.size());
      int32_t r = cfb_read(stream, buffer.data(), &n);
      // Bytes are counted before the result is examined, so data delivered together with an error
      // or end code is not lost. 70000 bytes arrive as 65536 and 4464.
      crc = Crc32(buffer.data(), n, crc);
      size += n;
      if (r == CFB_ERR_END_OF_STREAM) break;
      if (r != CFB_OK) {
        rc = r;
        break;
      }
    }
    cfb_close_stream(&stream);
    // A stream that yields another size than its entry says is damaged.
    if (rc == CFB_OK && size != list[i].size) rc = CFB_ERR_DAMAGED;
    char tail[64];
    std::snprintf(tail, sizeof tail, " %llu %08x", static_cast<unsigned long long>(size), crc);
    lines->push_back("S " + path + tail);
  }
  cfb_free_entry_list(&list, count);
  return rc;
}

}  // namespace

std::string DumpTree(const std::string& path) {
  CfbFile* file = nullptr;
  std::u16string wide = Utf8ToUtf16(path);
  if (int32_t rc = cfb_open_file(wide.c_str(), CFB_MODE_READ, &file); rc != CFB_OK) return "error " + std::to_string(rc);
  CfbStorage* root = nullptr;
  cfb_get_root_storage(file, &root);
  std::vector<std::string> lines;
  int32_t rc = DumpStorage(root, "", &lines);
  cfb_close_file(&file);
  if (rc != CFB_OK) return "error " + std::to_string(rc);
  // Whole lines are compared, leading letter included, so D lines come before S lines.
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

}  // namespace lumen::cfb
