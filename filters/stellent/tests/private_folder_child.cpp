// A process of its own for the tests of the private folders' signal handling, so that the handler
// that runs is the one these folders were made under (a test program also loads the filter's module,
// which holds a copy of its own). It prints its process id, then:
//   private_folder_child moment        makes a folder through the call and one by hand, named as the
//                                      call names it (a moment before the signal), then raises SIGTERM
//   private_folder_child two-temps DIR makes a folder, sets TMPDIR to DIR, makes another, then raises
//                                      SIGTERM
// Exit status 2: a step failed; 3: the signal did not end the process.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/files.h"
#include "private_folder.h"

int main(int argc, char** argv) {
  std::printf("%d\n", static_cast<int>(getpid()));
  std::fflush(stdout);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (lumen::stellent::MakePrivateFolder().empty()) return 2;
  if (mode == "moment") {
    const std::string just_made = lumen::TempFolder() + "wren-" + std::to_string(getpid()) + "-Zz99Yy";
    if (mkdir(just_made.c_str(), 0700) != 0) return 2;
  } else if (mode == "two-temps" && argc > 2) {
    setenv("TMPDIR", argv[2], 1);
    if (lumen::stellent::MakePrivateFolder().empty()) return 2;
  } else {
    return 2;
  }
  raise(SIGTERM);
  return 3;
}
