// A second process for the registry tests. It uses the registry that LUMEN_REGISTRY_ROOT names.
//   registry_child set-dwords <HKCU sub key> <prefix> <count>   one RegSetValueEx per value
//   registry_child dump <HKLM|HKCU|HKU|HKCR> <sub key>          values as name|type|hex, then sub keys
//   registry_child set-text <HKLM|HKCU|HKU|HKCR> <sub key> <name> <text>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "registry/registry.h"

namespace {

// Runs one registry command per process and reports through its exit code and output: 0 for done,
// 1 for a failed write command, 2 for a command line that fits no form. main picks the command by
// its word and exact argument count, and Root turns the root's name into a predefined key for the
// dump and set-text forms. The write commands create the key if it is absent, while a dump only
// opens it.
HKEY Root(const std::string& name) {
  if (name == "HKLM") return HKEY_LOCAL_MACHINE;
  if (name == "HKCU") return HKEY_CURRENT_USER;
  if (name == "HKU") return HKEY_USERS;
  return HKEY_CLASSES_ROOT;
}

int SetDwords(const char* path, const std::string& prefix, int count) {
  HKEY key;
  if (LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)) {
    std::fprintf(stderr, "create failed: %d\n", rc);
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    std::string name = prefix + std::to_string(i);
    DWORD value = static_cast<DWORD>(i);
    // The value is laid out low byte first, as REG_DWORD data is stored: i = 300 gives 2c 01 00
    // 00.
    BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), 0, 0};
    if (LONG rc = RegSetValueEx(key, name.c_str(), 0, REG_DWORD, bytes, 4)) {
      std::fprintf(stderr, "set %s failed: %d\n", name.c_str(), rc);
      return 1;
    }
  }
  RegCloseKey(key);
  return 0;
}

int Dump(HKEY root, const char* path) {
  HKEY key;
  if (LONG rc = RegOpenKeyEx(root, path, 0, KEY_READ, &key)) {
    // A failed open is part of the dump: it goes to standard output with exit code 0, so a caller
    // tells a missing key by the text.
    std::printf("open failed %d\n", rc);
    return 0;
  }
  for (DWORD i = 0;; ++i) {
    char name[512];
    // RegEnumValue overwrites both lengths with what it returned, so they must be set back to the
    // full buffer sizes on every pass.
    DWORD name_chars = sizeof name, type = 0;
    BYTE data[4096];
    DWORD size = sizeof data;
    if (RegEnumValue(key, i, name, &name_chars, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    std::printf("%s|%u|", name, type);
    for (DWORD b = 0; b < size; ++b) std::printf("%02x", data[b]);
    std::printf("\n");
  }
  for (DWORD i = 0;; ++i) {
    char name[512];
    if (RegEnumKey(key, i, name, sizeof name) != ERROR_SUCCESS) break;
    std::printf("key %s\n", name);
  }
  RegCloseKey(key);
  return 0;
}

int SetText(HKEY root, const char* path, const char* name, const char* text) {
  HKEY key;
  if (RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) return 1;
  // The stored size counts the terminating zero, so "ab" is written as 3 bytes.
  LONG rc = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // args leaves out the program name, so args[i] is argv[i + 1]; the path comes from argv because
  // the functions take C strings.
  if (args.size() == 4 && args[0] == "set-dwords") return SetDwords(argv[2], args[2], std::stoi(args[3]));
  if (args.size() == 3 && args[0] == "dump") return Dump(Root(args[1]), argv[3]);
  if (args.size() == 5 && args[0] == "set-text") return SetText(Root(args[1]), argv[3], argv[4], argv[5]);
  std::fprintf(stderr, "usage: registry_child set-dwords|dump|set-text ...\n");
  return 2;
}
