// cfbdump FILE...: lists each compound file's storages and streams with sizes and CRC-32s. A file
// that cannot be listed is named on standard error with the reason, and the status becomes 1.
#include "kernel/command_usage.h"
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/path_check.h"
#include "storage/cfb_dump.h"

namespace {

bool DumpOne(const char* path, bool named) {
  if (lumen::PathProblem problem = lumen::CheckFileToRead(path); problem != lumen::PathProblem::kNone) {
    std::fprintf(stderr, "cfbdump: %s: %s\n", path, lumen::PathProblemText(problem));
    return false;
  }
  std::string listing = lumen::cfb::DumpTree(path);
  if (listing.rfind("error ", 0) == 0) {
    const int code = std::atoi(listing.c_str() + 6);
    std::fprintf(stderr, "cfbdump: %s: %s (error %d)\n", path, lumen::cfb::ResultText(code), code);
    return false;
  }
  if (named) std::printf("%s:\n", path);
  std::fputs(listing.c_str(), stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "usage: cfbdump FILE...\n";
  if (int answer = lumen::AnswerHelpOrUnknownOption(argc, argv, {}, {}, kUsage); answer >= 0) return answer;
  if (argc < 2) return lumen::AnswerUsage(kUsage, false);
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    if (!DumpOne(argv[i], argc > 2)) status = 1;
  }
  return status;
}
