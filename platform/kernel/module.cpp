#include "module.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "module_exports.h"
#include "paths.h"
#include "text_case.h"
#include "unicode.h"

namespace {
thread_local DWORD t_lastError = 0;
thread_local std::string t_loaderError;

// References this layer holds on each module handle; 0 for handles it only handed out
// (GetModuleHandle), which FreeLibrary must not release.
struct ModuleTable {
  std::mutex mutex;
  std::unordered_map<void*, int> references;
};

ModuleTable& Modules() {
  static ModuleTable* table = new ModuleTable;
  return *table;
}

void* MainProgram() {
  static void* handle = dlopen(nullptr, RTLD_LAZY);
  return handle;
}

std::string ProgramPath() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

std::string Absolute(std::string path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof(cwd))) return path;
  if (path.rfind("./", 0) == 0) path.erase(0, 2);
  return std::string(cwd) + "/" + path;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether `handle` is the handle of a loaded object: a made-up handle is refused instead of being
// given to the loader, which would follow it.
bool IsLoadedHandle(void* handle) {
  if (!handle) return false;
  if (handle == MainProgram()) return true;
  {
    ModuleTable& table = Modules();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.references.find(handle);
    if (it != table.references.end() && it->second > 0) return true;  // held by us, so still loaded
  }
  // The first byte of every loaded object; dladdr is only called after the walk, which holds a
  // loader lock of its own.
  std::vector<void*> starts;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            static_cast<std::vector<void*>*>(data)->push_back(
                reinterpret_cast<void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr));
            break;
          }
        }
        return 0;
      },
      &starts);
  for (void* start : starts) {
    Dl_info dl;
    link_map* map = nullptr;
    if (dladdr1(start, &dl, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) && map == handle) return true;
  }
  return false;
}

link_map* LinkMapOf(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
  return map;
}

// A symbol of the module itself: dlsym also searches the libraries the module uses, which Windows'
// export lookup does not.
void* OwnSymbol(void* handle, const char* name) {
  dlerror();
  void* symbol = dlsym(handle, name);
  if (!symbol) return nullptr;
  Dl_info info;
  link_map* owner = nullptr;
  if (!dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP)) return nullptr;
  return owner == LinkMapOf(handle) ? symbol : nullptr;
}

void Remember(void* handle, int references) {
  ModuleTable& table = Modules();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.references[handle] += references;
}

HMODULE Open(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    t_loaderError = why ? why : "";
    return nullptr;
  }
  Remember(handle, 1);
  return handle;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The first existing file among a folder's candidates, found without regard to case.
std::string FindIn(const std::string& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    std::string path = lumen::NativePath(folder + "/" + name);
    if (IsFile(path)) return path;
  }
  return {};
}

HMODULE LoadModule(const char* name, const void* caller) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string_view text = name;
  std::vector<std::string> names = lumen::NativeModuleNames(text);
  bool has_folder = text.find_first_of("\\/") != std::string_view::npos || (text.size() >= 2 && text[1] == ':');
  std::string found;
  if (has_folder) {
    std::string native = lumen::NativePath(text);
    if (IsFile(native)) {
      found = native;
    } else {
      std::string_view folder = text.substr(0, text.size() - lumen::FileNamePart(text).size());
      std::string native_folder = folder.empty() ? "." : lumen::NativePath(folder);
      if (!native_folder.empty()) found = FindIn(native_folder, names);
    }
  } else {
    std::vector<std::string> folders;
    for (std::string folder : {lumen::ModuleFolderOf(caller), FolderOf(ProgramPath()),
                               lumen::ModuleFolderOf(reinterpret_cast<const void*>(&LoadModule))}) {
      if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    for (const std::string& folder : folders) {
      found = FindIn(folder, names);
      if (!found.empty()) break;
    }
    if (found.empty()) {
      for (const std::string& candidate : names) {
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
          Remember(handle, 1);
          return handle;
        }
      }
    }
  }
  if (found.empty()) {
    t_loaderError = std::string(name) + ": no such module";
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  HMODULE handle = Open(found);
  if (!handle) SetLastError(ERROR_MOD_NOT_FOUND);
  return handle;
}

DWORD CopyModulePath(const std::string& path, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() + 1 > size) {
    std::memcpy(buffer, path.data(), size - 1);
    buffer[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}

std::string ModuleFile(HMODULE module) {
  if (!module || module == MainProgram()) return ProgramPath();
  if (!IsLoadedHandle(module)) return {};
  link_map* map = LinkMapOf(module);
  if (!map) return {};
  if (!map->l_name || !*map->l_name) return ProgramPath();
  return Absolute(map->l_name);
}

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

__attribute__((noinline)) HMODULE LoadLibrary(const char* path) {
  return LoadModule(path, __builtin_return_address(0));
}

__attribute__((noinline)) HMODULE LoadLibraryA(LPCSTR name) { return LoadModule(name, __builtin_return_address(0)); }

__attribute__((noinline)) HMODULE LoadLibraryW(LPCWSTR name) {
  std::string narrow = name ? lumen::Utf16ToUtf8(name) : std::string();
  return LoadModule(name ? narrow.c_str() : nullptr, __builtin_return_address(0));
}

__attribute__((noinline)) HMODULE LoadLibraryExA(LPCSTR name, HANDLE, DWORD) {
  return LoadModule(name, __builtin_return_address(0));
}

__attribute__((noinline)) HMODULE LoadLibraryExW(LPCWSTR name, HANDLE, DWORD) {
  std::string narrow = name ? lumen::Utf16ToUtf8(name) : std::string();
  return LoadModule(name ? narrow.c_str() : nullptr, __builtin_return_address(0));
}

BOOL FreeLibrary(HMODULE module) {
  if (!module || !IsLoadedHandle(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (module == MainProgram()) return TRUE;
  {
    ModuleTable& table = Modules();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.references.find(module);
    if (it != table.references.end()) {
      if (it->second == 0) return TRUE;  // never taken by a load through this layer
      if (--it->second == 0) table.references.erase(it);
    }
  }
  return dlclose(module) == 0 ? TRUE : FALSE;
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) return MainProgram();
  std::string_view text = name;
  bool has_folder = text.find_first_of("\\/") != std::string_view::npos;
  struct Match {
    std::vector<std::string> names;
    std::string native;
    std::string path;
  } match{lumen::NativeModuleNames(text), has_folder ? lumen::NativePath(text) : std::string(), {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* m = static_cast<Match*>(data);
        if (!info->dlpi_name || !*info->dlpi_name) return 0;
        std::string_view loaded = info->dlpi_name;
        if (!m->native.empty()) {
          if (loaded == m->native) m->path = info->dlpi_name;
        } else {
          std::string_view base = lumen::FileNamePart(loaded);
          for (const std::string& candidate : m->names) {
            if (lumen::EqualsNoCase(base, candidate)) m->path = info->dlpi_name;
          }
        }
        return m->path.empty() ? 0 : 1;
      },
      &match);
  if (match.path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  void* handle = dlopen(match.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  dlclose(handle);  // the module stays: something else holds it
  Remember(handle, 0);
  return handle;
}

HMODULE GetModuleHandleW(LPCWSTR name) {
  std::string narrow = name ? lumen::Utf16ToUtf8(name) : std::string();
  return GetModuleHandleA(name ? narrow.c_str() : nullptr);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (!module || !IsLoadedHandle(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const char* symbol_name = name;
  if (IS_INTRESOURCE(name)) {
    WORD ordinal = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    auto* table = static_cast<const LumenOrdinalEntry*>(OwnSymbol(module, LUMEN_ORDINAL_TABLE_SYMBOL));
    symbol_name = nullptr;
    for (int i = 0; ordinal != 0 && table && i < 0x10000 && table[i].name; ++i) {
      if (table[i].ordinal == ordinal) {
        symbol_name = table[i].name;
        break;
      }
    }
    if (!symbol_name) {
      SetLastError(ERROR_PROC_NOT_FOUND);
      return nullptr;
    }
  }
  void* symbol = OwnSymbol(module, symbol_name);
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  std::string path = ModuleFile(module);
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return CopyModulePath(path, buffer, size);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  std::string path = ModuleFile(module);
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  std::u16string wide = lumen::Utf8ToUtf16(path);
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (wide.size() + 1 > size) {
    std::copy_n(wide.begin(), size - 1, buffer);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::copy(wide.begin(), wide.end(), buffer);
  buffer[wide.size()] = 0;
  return static_cast<DWORD>(wide.size());
}

namespace lumen {

std::string ModulePathOf(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !info.dli_fname) return {};
  if (map && (!map->l_name || !*map->l_name)) return ProgramPath();
  return Absolute(info.dli_fname);
}

std::string ModuleFolderOf(const void* address) {
  std::string path = ModulePathOf(address);
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

HMODULE ModuleHandleOf(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !map) return nullptr;
  if (!map->l_name || !*map->l_name) return MainProgram();
  void* handle = dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return nullptr;
  dlclose(handle);
  Remember(handle, 0);
  return handle;
}

std::vector<std::string> NativeModuleNames(std::string_view name) {
  std::string base(FileNamePart(name));
  while (!base.empty() && base.back() == '.') base.pop_back();  // "name." means no extension
  std::vector<std::string> names;
  if (base.empty()) return names;
  size_t dot = base.find_last_of('.');
  std::string extension = dot == std::string::npos ? std::string() : ToLowerUtf8(base.substr(dot + 1));
  std::string first;
  if (dot == std::string::npos || extension == "dll" || extension == "ocx" || extension == "drv" ||
      extension == "cpl") {
    first = base.substr(0, dot) + ".so";
  } else {
    first = base;  // already a native name ("x.so", "x.so.1") or a file of its own kind
  }
  names.push_back(first);
  if (first.rfind("lib", 0) != 0) names.push_back("lib" + first);
  return names;
}

std::string LastLoaderError() { return t_loaderError; }

}  // namespace lumen
