// Small helpers shared by the registry tests.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "registry/registry.h"

extern char** environ;

namespace registry_test {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

struct ChildResult {
  int status = -1;
  std::string out;
};

// Starts the helper program with `args`; it inherits the environment (and so the registry root).
inline pid_t StartChild(const std::vector<std::string>& args, int* out_fd) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<std::string> all = {REGISTRY_CHILD};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, REGISTRY_CHILD, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  *out_fd = pipe_fds[0];
  return pid;
}

inline ChildResult FinishChild(pid_t pid, int out_fd) {
  ChildResult result;
  char buffer[4096];
  ssize_t n;
  while ((n = read(out_fd, buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<size_t>(n));
  close(out_fd);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

inline ChildResult RunChild(const std::vector<std::string>& args) {
  int fd;
  pid_t pid = StartChild(args, &fd);
  return FinishChild(pid, fd);
}

inline LONG SetText(HKEY root, const char* path, const char* name, const std::string& text) {
  HKEY key;
  LONG rc = RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
  return rc;
}

// The text of a value, or "<error N>".
inline std::string GetText(HKEY root, const char* path, const char* name) {
  HKEY key;
  LONG rc = RegOpenKeyEx(root, path, 0, KEY_READ, &key);
  if (rc != ERROR_SUCCESS) return "<error " + std::to_string(rc) + ">";
  char buffer[1024];
  DWORD size = sizeof buffer, type = 0;
  rc = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return "<error " + std::to_string(rc) + ">";
  return std::string(buffer, size > 0 ? size - 1 : 0);
}

inline std::vector<BYTE> Bytes(std::string_view s) { return std::vector<BYTE>(s.begin(), s.end()); }

}  // namespace registry_test
