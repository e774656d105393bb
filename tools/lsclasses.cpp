// lsclasses [--progid NAME]: lists the in-process classes of the registry, one per line, sorted by
// class id, as tab-separated fields: CLSID, ProgID, module path, description. With --progid, resolves
// one ProgID and prints the line of its class. Exit codes: 0 done, 1 bad arguments, 2 an unknown
// option, or the ProgID or its class is not registered.
#include <cstdio>
#include <string>
#include <string_view>

#include "com/class_registry.h"
#include "kernel/command_usage.h"
#include "registry/registry_location.h"

namespace {

enum ExitCode : int { kOk = 0, kBadArguments = 1, kNotRegistered = 2 };

// Tabs and line breaks inside a registry text would break the one-line-per-class form.
std::string Field(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

void PrintClass(const lumen::RegisteredClass& c) {
  std::printf("%s\t%s\t%s\t%s\n", lumen::FormatGuid(c.clsid).c_str(), Field(c.progId).c_str(),
              Field(c.modulePath).c_str(), Field(c.description).c_str());
}

constexpr const char* kUsage =
    "Usage: lsclasses [--progid NAME]\n"
    "  Lists CLSID, ProgID, module path and description of every registered in-process class.\n"
    "  --progid NAME  show only the class that the ProgID NAME names\n";

void PrintUsage(std::FILE* to) { std::fputs(kUsage, to); }

}  // namespace

int main(int argc, char** argv) {
  if (int answer = lumen::AnswerHelpOrUnknownOption(argc, argv, {"--progid"}, {"-h"}, kUsage); answer >= 0)
    return answer;
  const char* progId = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return kOk;
    }
    if (arg == "--progid" && i + 1 < argc && !progId) {
      progId = argv[++i];
      continue;
    }
    std::fprintf(stderr, "lsclasses: unexpected argument \"%s\"\n", argv[i]);
    PrintUsage(stderr);
    return kBadArguments;
  }

  if (!progId) {
    const auto classes = lumen::ListRegisteredClasses();
    for (const lumen::RegisteredClass& c : classes) PrintClass(c);
    if (classes.empty()) {
      std::fprintf(stderr, "lsclasses: no classes are registered in %s\n",
                   lumen::registry::HiveFilePath(HKEY_LOCAL_MACHINE).c_str());
    }
    return kOk;
  }
  CLSID clsid{};
  HRESULT hr = lumen::CLSIDFromProgID(progId, &clsid);
  if (FAILED(hr)) {
    std::fprintf(stderr, "lsclasses: the ProgID \"%s\" is not registered (0x%08X)\n", progId,
                 static_cast<unsigned>(hr));
    return kNotRegistered;
  }
  auto found = lumen::FindRegisteredClass(clsid);
  if (!found) {
    std::fprintf(stderr, "lsclasses: the ProgID \"%s\" names the class %s, which is not registered (0x%08X)\n",
                 progId, lumen::FormatGuid(clsid).c_str(), static_cast<unsigned>(REGDB_E_CLASSNOTREG));
    return kNotRegistered;
  }
  PrintClass(*found);
  return kOk;
}
