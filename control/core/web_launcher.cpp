#include "control/core/web_launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include "kernel/text_case.h"

extern char** environ;

namespace lumen::control {

bool IsWebAddress(std::string_view address) {
  size_t scheme = 0;
  if (lumen::EqualsNoCase(address.substr(0, 7), "http://")) {
    scheme = 7;
  } else if (lumen::EqualsNoCase(address.substr(0, 8), "https://")) {
    scheme = 8;
  } else {
    return false;
  }
  for (unsigned char c : address) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  // A host must follow; "http:///etc" names none.
  return address.size() > scheme && address[scheme] != '/' && address[scheme] != '?' && address[scheme] != '#';
}

bool OpenWebAddress(std::string_view address) {
  if (!IsWebAddress(address)) return false;
  const char* chosen = std::getenv("LUMEN_URL_OPENER");
  const std::string program = chosen && *chosen ? chosen : "xdg-open";
  const std::string argument(address);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int failed = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  // The opener may stay until the browser ends; it is reaped aside so that it leaves no zombie.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace lumen::control
