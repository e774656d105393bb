// cfbdump FILE...: lists each compound file's storages and streams with sizes and CRC-32s.
#include <cstdio>

#include "storage/cfb_dump.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: cfbdump FILE...\n");
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::string listing = lumen::cfb::DumpTree(argv[i]);
    if (argc > 2) std::printf("%s:\n", argv[i]);
    std::fputs(listing.c_str(), stdout);
    if (listing.rfind("error ", 0) == 0) {
      std::fputc('\n', stdout);
      status = 1;
    }
  }
  return status;
}
