/*
 * Gives the storage tests two independent text views of one compound file, by a Python script and
 * by the library, together with the inputs to run them on. Which outside programs exist is found
 * out on first use and kept in function statics for the rest of the process. OlefileDump starts
 * whatever OlefilePython answers, so a caller checks that for empty first.
 */
#include "storage_test_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

#include "kernel/unicode.h"
#include "storage/cfb.h"
#include "storage/cfb_dump.h"

namespace lumen::storage_test {

std::u16string Wide(const std::string& utf8) { return Utf8ToUtf16(utf8); }

const std::string& OlefilePython() {
  static const std::string found = [] {
    for (const char* candidate : {"/usr/bin/python3", "python3"}) {
      // A candidate counts only when importing olefile exits with 0, so an interpreter without the
      // module is passed over.
      if (RunCommand({candidate, "-c", "import olefile"}).status == 0) return std::string(candidate);
    }
    return std::string();
  }();
  return found;
}

bool HaveGsf() {
  static const bool found = !testing::FindProgram("gsf").empty();
  return found;
}

std::string OlefileDumpScript() { return std::string(LUMEN_SOURCE_DIR) + "/platform/storage/tests/olefile_dump.py"; }

std::string OlefileDump(const std::string& path) {
  CommandResult r = RunCommand({OlefilePython(), OlefileDumpScript(), path}, {.mergeErrors = true});
  return r.status == 0 ? r.out : "olefile failed: " + r.out;
}

std::vector<std::string> CompoundFilesInCorpus() {
  std::vector<std::string> out;
  // A std::function because the lambda calls itself for subdirectories.
  std::function<void(const std::string&)> walk = [&](const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      std::string path = dir + "/" + name;
      struct stat st;
      if (::stat(path.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        walk(path);
      } else if (S_ISREG(st.st_mode)) {
        std::ifstream in(path, std::ios::binary);
        unsigned char sig[8] = {};
        in.read(reinterpret_cast<char*>(sig), 8);
        static const unsigned char kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        // The count check turns away files shorter than the signature.
        if (in.gcount() == 8 && std::memcmp(sig, kSig, 8) == 0) out.push_back(path);
      }
    }
    ::closedir(d);
  };
  walk(CorpusDir());
  // readdir promises no order; sorting makes runs comparable.
  std::sort(out.begin(), out.end());
  return out;
}

uint32_t Crc32(const std::vector<uint8_t>& bytes) {
  return static_cast<uint32_t>(::crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

std::string DumpName(const std::u16string& name) {
  std::string out;
  for (char c : Utf16ToUtf8(name)) {
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and be
    // escaped too.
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

std::string DumpWithLibrary(const std::string& path) { return cfb::DumpTree(path); }

std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
  std::vector<uint8_t> out(size);
  // Seed 0 starts at x = 1, which the shifts turn into 0x2001 and then 0x42021, so the first byte
  // is 0x21.
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  return out;
}

}  // namespace lumen::storage_test
