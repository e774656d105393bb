// lumen-ghostscript FOLDER SECONDS MEMORY-BYTES FILE-BYTES ARGUMENT...
// The child the document filter runs Ghostscript (libgs) in: a program of its own, started fresh, so
// that the interpreter never runs in a copy of a process with other threads. It works in FOLDER
// (which also takes the interpreter's temporary files), holds itself to the limits given (CPU time,
// address space, file size), dies with the process that started it, and writes what the interpreter
// says to its standard output. Exit status: 0 when the interpreter ended well, 1 when it failed, 3
// when it could not be started, 2 for bad arguments.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <ghostscript/gserrors.h>
#include <ghostscript/iapi.h>

#include "kernel/files.h"

namespace {

constexpr const char* kUsage = "usage: lumen-ghostscript FOLDER SECONDS MEMORY-BYTES FILE-BYTES ARGUMENT...\n";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

int WriteMessages(void*, const char* text, int length) {
  if (length > 0) lumen::WriteAllToDescriptor(1, text, static_cast<size_t>(length));
  return length;
}

int ReadNothing(void*, char*, int) { return 0; }

bool Number(const char* text, unsigned long long* value) {
  char* end = nullptr;
  *value = std::strtoull(text, &end, 10);
  return end != text && *end == '\0';
}

void Limit(int resource, unsigned long long soft, unsigned long long hard) {
  rlimit limit{soft, hard};
  setrlimit(resource, &limit);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  unsigned long long seconds = 0, memory = 0, fileBytes = 0;
  if (argc < 6 || !Number(argv[2], &seconds) || !Number(argv[3], &memory) || !Number(argv[4], &fileBytes)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The interpreter goes with the viewer, however the viewer ends.
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) return 3;
  // Band files of large pages land in the private folder, and go with it.
  if (chdir(argv[1]) != 0) return 3;
  setenv("TMPDIR", argv[1], 1);
  setenv("TEMP", argv[1], 1);
  // The sanitizers reserve more address space than any limit would allow.
  if (!kSanitized && memory) Limit(RLIMIT_AS, memory, memory);
  if (fileBytes) Limit(RLIMIT_FSIZE, fileBytes, fileBytes);
  Limit(RLIMIT_CPU, seconds + 1, seconds + 2);
  signal(SIGXFSZ, SIG_DFL);

  std::vector<char*> arguments;
  static char program[] = "gs";
  arguments.push_back(program);
  for (int i = 5; i < argc; ++i) arguments.push_back(argv[i]);
  arguments.push_back(nullptr);

  void* instance = nullptr;
  if (gsapi_new_instance(&instance, nullptr) < 0) return 3;
  gsapi_set_stdio(instance, ReadNothing, WriteMessages, WriteMessages);
  gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
  int code = gsapi_init_with_args(instance, static_cast<int>(arguments.size() - 1), arguments.data());
  const int exitCode = gsapi_exit(instance);
  if (code == 0 || code == gs_error_Quit) code = exitCode;
  gsapi_delete_instance(instance);
  return code == 0 || code == gs_error_Quit ? 0 : 1;
}
