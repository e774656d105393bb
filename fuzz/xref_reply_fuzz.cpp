// The "FileListXrefs" reply and the reference names it hands on, looked for in a folder of this
// process's own that holds a file and a folder, as the upload of a drawing's references does.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "control/core/server_protocol.h"
#include "control/core/server_upload.h"
#include "fuzz/fuzz_support.h"

namespace {

// "<tmp>/lumen-fuzz-xref-<pid>/doc" with a file "a.dwg" in it, and "lib" beside it.
const std::string& Folder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumen-fuzz-xref-" + std::to_string(getpid());
    mkdir(root.c_str(), 0700);
    mkdir((root + "/doc").c_str(), 0700);
    mkdir((root + "/lib").c_str(), 0700);
    if (FILE* f = std::fopen((root + "/doc/a.dwg").c_str(), "wb")) std::fclose(f);
    if (FILE* f = std::fopen((root + "/lib/b.dwg").c_str(), "wb")) std::fclose(f);
    return root;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> names;
  if (!lumen::control::ReadXrefListReply(reply, &names)) return 0;
  const std::string root = Folder();
  for (const std::string& name : names) {
    std::string found;
    if (!lumen::control::FindXrefFile(root + "/lib", root + "/doc", name, &found)) continue;
    std::replace(found.begin(), found.end(), '\\', '/');  // a path of either separator
    // What is found lies inside one of the folders named, whatever the name said.
    if (found.rfind(root + "/doc/", 0) != 0 && found.rfind(root + "/lib/", 0) != 0) {
      std::fprintf(stderr, "reference %s found outside the folders: %s\n", name.c_str(), found.c_str());
      std::abort();
    }
  }
  return 0;
}
