// regsvr [/u] [/s] module...: registers (or with /u unregisters) in-process servers by calling their
// DllRegisterServer (DllUnregisterServer). /s keeps the success messages back; errors always go to
// stderr. Exit codes: 0 done, 1 bad arguments, 3 a module failed to load, 4 it lacks the entry point,
// 5 the entry point failed. With several modules each is tried; the code is that of the first failure.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/command_usage.h"
#include "com/activation.h"
#include "com/self_registration.h"
#include "kernel/files.h"
#include "kernel/module.h"

namespace {

enum ExitCode : int { kOk = 0, kBadArguments = 1, kLoadFailed = 3, kNoEntryPoint = 4, kCallFailed = 5 };

constexpr const char* kUsage =
    "Usage: regsvr [/u] [/s] module...\n"
    "  /u  unregister the modules (DllUnregisterServer)\n"
    "  /s  silent: print no success messages\n";

void PrintUsage(std::FILE* to) { std::fputs(kUsage, to); }

// The server writes the path it was loaded from into the registry, so it must be a full one.
std::string FullPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? path : full.lexically_normal().string();
}

int Process(const std::string& given, bool unregister, bool silent) {
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  const std::string path = FullPath(given);
  HMODULE module = LoadLibrary(path.c_str());
  if (!module) {
    std::fprintf(stderr, "The module \"%s\" failed to load.\n", given.c_str());
    std::string why = lumen::LastLoaderError();
    if (!why.empty()) std::fprintf(stderr, "%s\n", why.c_str());
    return kLoadFailed;
  }
  const lumen::SelfRegistration done = lumen::CallSelfRegistration(module, unregister);
  FreeLibrary(module);
  if (!done.found) {
    std::fprintf(stderr, "The module \"%s\" was loaded but the entry-point %s was not found.\n", given.c_str(), entry);
    return kNoEntryPoint;
  }
  const HRESULT hr = done.result;
  if (FAILED(hr)) {
    std::fprintf(stderr, "The module \"%s\" was loaded but the call to %s failed with error code 0x%08X.\n",
                 given.c_str(), entry, static_cast<unsigned>(hr));
    return kCallFailed;
  }
  if (!silent) std::printf("%s in %s succeeded.\n", entry, given.c_str());
  return kOk;
}

bool IsOption(std::string_view arg) { return arg.size() >= 2 && (arg[0] == '/' || arg[0] == '-') && arg.size() == 2; }

}  // namespace

int main(int argc, char** argv) {
  // Modules that start Qt while they register stay quiet about a missing session.
  lumen::EnsureRuntimeFolder();
  if (int answer = lumen::AnswerHelpOrUnknownOption(argc, argv, {}, {"-u", "-U", "-s", "-S", "-?"}, kUsage);
      answer >= 0)
    return answer;
  bool unregister = false;
  bool silent = false;
  std::vector<std::string> modules;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "/?" || arg == "-?") {
      PrintUsage(stdout);
      return kOk;
    }
    if (IsOption(arg)) {
      char option = static_cast<char>(arg[1] | 0x20);  // /U and /u alike
      if (option == 'u') {
        unregister = true;
        continue;
      }
      if (option == 's') {
        silent = true;
        continue;
      }
      std::fprintf(stderr, "regsvr: unknown option \"%s\"\n", argv[i]);
      PrintUsage(stderr);
      return kBadArguments;
    }
    if (arg.empty()) {
      std::fprintf(stderr, "regsvr: empty module name\n");
      return kBadArguments;
    }
    modules.emplace_back(arg);
  }
  if (modules.empty()) {
    std::fprintf(stderr, "regsvr: no module given\n");
    PrintUsage(stderr);
    return kBadArguments;
  }

  OleInitialize(nullptr);
  int result = kOk;
  for (const std::string& module : modules) {
    int code = Process(module, unregister, silent);
    if (result == kOk) result = code;
  }
  OleUninitialize();
  return result;
}
