// swdump [--hex] FILE: what the SolidWorks toolkit reads of a file: its storages and streams, the file
// version, the summary values, the decoded size of every compressed stream, and the classes named in
// the display lists and the other compressed streams (a drawing's view buckets in "VBLists") with
// their schema and byte offset (where classes that the filter does not read yet are found). --hex
// adds the first decoded bytes of the display lists.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "com/task_memory.h"
#include "display_lists.h"
#include "kernel/command_usage.h"
#include "kernel/path_check.h"
#include "kernel/unicode.h"
#include "oleauto/bstr.h"
#include "storage/cfb_dump.h"
#include "storage_access.h"
#include "summary_properties.h"

using namespace lumen;
using namespace lumen::solidworks;

namespace {

constexpr char kUsage[] = "usage: swdump [--hex] FILE\n";

std::string ValueText(const Variant& value) {
  if (value.vt == VT_I4) return std::to_string(value.lVal);
  if (value.vt == VT_BSTR) {
    std::string quoted = "\"";
    quoted += Utf16ToUtf8(value.bstrVal ? value.bstrVal : u"");
    return quoted += '"';
  }
  return "?";
}

// The new-class records of the stream: a 0xFFFF tag, the schema, a name length up to 63 and a name of
// letters, digits and underscores.
void DumpClasses(const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i + 6 <= bytes.size(); ++i) {
    if (bytes[i] != 0xFF || bytes[i + 1] != 0xFF) continue;
    const unsigned schema = bytes[i + 2] | bytes[i + 3] << 8;
    const size_t length = bytes[i + 4] | bytes[i + 5] << 8;
    if (length < 2 || length > 63 || i + 6 + length > bytes.size()) continue;
    bool name = true;
    for (size_t k = 0; k < length && name; ++k) {
      const char c = static_cast<char>(bytes[i + 6 + k]);
      name = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    if (!name) continue;
    std::printf("  %8zu  %-40.*s schema %u\n", i, static_cast<int>(length),
                reinterpret_cast<const char*>(&bytes[i + 6]), schema);
  }
}

// Every compressed stream below `storage`, with its stored and decoded sizes.
void DumpCompressed(IStorage* storage, const std::string& prefix) {
  ComPtr<IEnumSTATSTG> elements;
  if (FAILED(storage->EnumElements(0, nullptr, 0, elements.put())) || !elements) return;
  STATSTG stat{};
  ULONG fetched = 0;
  while (elements->Next(1, &stat, &fetched) == S_OK && fetched == 1) {
    const std::string name = Utf16ToUtf8(stat.pwcsName ? stat.pwcsName : u"");
    CoTaskMemFree(stat.pwcsName);
    const std::u16string wide = Utf8ToUtf16(name);
    if (stat.type == STGTY_STORAGE) {
      ComPtr<IStorage> sub;
      if (SUCCEEDED(storage->OpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, sub.put())))
        DumpCompressed(sub.get(), prefix + name + "/");
      continue;
    }
    const bool zlib = name.size() > 5 && name.compare(name.size() - 5, 5, "__ZLB") == 0;
    const bool zip = name.size() > 5 && name.compare(name.size() - 5, 5, "__Zip") == 0;
    if (!zlib && !zip) continue;
    ComPtr<IStream> stream;
    std::vector<uint8_t> stored, decoded;
    std::string why;
    if (FAILED(storage->OpenStream(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.put())) ||
        !ReadWholeStream(stream.get(), suStorageAccess_c::kMaxStreamBytes, &stored))
      why = "cannot be read";
    else
      DecodeStream(zlib ? StreamMethod::kZlib : StreamMethod::kImploded, stored, &decoded, &why);
    if (why.empty()) {
      std::printf("  %s%s: %zu bytes, decoded %zu\n", prefix.c_str(), name.c_str(), stored.size(), decoded.size());
      // The display lists get their own section below; other archive streams (a drawing's view
      // buckets in "VBLists") show their classes here.
      if (name.rfind("DisplayLists", 0) != 0) DumpClasses(decoded);
    } else
      std::printf("  %s%s: %zu bytes, not decoded: %s\n", prefix.c_str(), name.c_str(), stored.size(), why.c_str());
  }
}

int Dump(const char* path, bool hex) {
  if (PathProblem problem = CheckFileToRead(path); problem != PathProblem::kNone) {
    std::fprintf(stderr, "swdump: %s: %s\n", path, PathProblemText(problem));
    return 1;
  }
  suStorageAccess_c file;
  if (!file.OpenFile(path)) {
    std::fprintf(stderr, "swdump: %s: not a compound file, or it will not open\n", path);
    return 1;
  }
  std::printf("storages and streams:\n%s", cfb::DumpTree(path).c_str());
  std::printf("file version: %u (display lists %u, model %u)\n", file.FileVersion(), file.DisplayListVersion(),
              file.ModelVersion());
  std::printf("summary:\n");
  ReadSummaryProperties(file.Root(), [](const char* name, const Variant& value) {
    std::printf("  %s = %s\n", name, ValueText(value).c_str());
  });
  std::printf("compressed streams:\n");
  DumpCompressed(file.Root(), "");
  if (!OpenDisplayListStream(file)) {
    std::printf("display lists: %s\n", file.Failure().c_str());
    return file.StreamFound() ? 1 : 0;
  }
  const std::vector<uint8_t>& bytes = file.StreamBytes();
  std::printf("display lists: %s, %llu bytes stored, %zu read\n", file.StreamName().c_str(),
              static_cast<unsigned long long>(file.StoredSize()), bytes.size());
  if (hex) {
    for (size_t i = 0; i < bytes.size() && i < 256; ++i) std::printf("%s%02x", i % 32 ? " " : (i ? "\n  " : "  "), bytes[i]);
    std::printf("\n");
  }
  std::printf("classes named:\n");
  DumpClasses(bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (int answer = lumen::AnswerHelpOrUnknownOption(argc, argv, {}, {"--hex"}, kUsage); answer >= 0) return answer;
  bool hex = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hex") == 0) {
      hex = true;
    } else if (argv[i][0] == '-' || path) {
      std::fputs(kUsage, stderr);
      return 2;
    } else {
      path = argv[i];
    }
  }
  if (!path) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return Dump(path, hex);
}
