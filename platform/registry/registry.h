// The Windows registry: HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_USERS, kept in
// text files of the registry-export format, one per hive. Names and string data are UTF-8; keys are
// case-insensitive and keep the case they were created with. Calls return Win32 error codes.
// HKEY_CLASSES_ROOT merges HKEY_CURRENT_USER\Software\Classes over HKEY_LOCAL_MACHINE\Software\Classes.
// Where the hives live and how tests move them: registry_location.h.
#pragma once

#include <string>

#include "kernel/wintypes.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u)))

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
// Accepted and ignored: there is one view of the registry.
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Sub key paths are separated by '\' ('/' is an ordinary character of a name); a null or empty sub key
// opens a new handle to `key`. Handles carry the access asked for: a call that needs a right the handle
// lacks fails with ERROR_ACCESS_DENIED. A handle whose key was deleted gives ERROR_KEY_DELETED.
LONG RegOpenKeyEx(HKEY key, LPCSTR sub_key, DWORD options, REGSAM sam, PHKEY result);
LONG RegOpenKey(HKEY key, LPCSTR sub_key, PHKEY result);
// Creates the missing keys of the path (or opens the key when it exists, with REG_OPENED_EXISTING_KEY).
// Only REG_OPTION_NON_VOLATILE is taken: there are no volatile keys (ERROR_INVALID_PARAMETER). The class
// text and security are ignored. Under HKEY_CLASSES_ROOT a new key goes to the per-user classes when
// the key it is made in is a per-user key, else to the machine classes.
LONG RegCreateKeyEx(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options, REGSAM sam,
                    void* security, PHKEY result, LPDWORD disposition);
LONG RegCreateKey(HKEY key, LPCSTR sub_key, PHKEY result);
// Closing a predefined key succeeds and does nothing; a closed or unknown handle gives ERROR_INVALID_HANDLE.
LONG RegCloseKey(HKEY key);
LONG RegFlushKey(HKEY key);

// data may be null to ask for the size; a too-small buffer gives ERROR_MORE_DATA and the size needed.
// A null or empty value name is the default value. Text values (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ)
// are stored with their terminating NUL(s), added when the caller left them out, and sizes count them.
// Names must be UTF-8 without control characters (key names 1-255 characters, value names up to 16383)
// and data at most 16 MiB; others give ERROR_INVALID_PARAMETER.
LONG RegQueryValueEx(HKEY key, LPCSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD data_size);
LONG RegSetValueEx(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data, DWORD data_size);
// The default value of a sub key as text (empty when the key has none); RegSetValue takes REG_SZ only,
// creates the sub key and takes the length from the text.
LONG RegQueryValue(HKEY key, LPCSTR sub_key, LPSTR data, LONG* data_size);
LONG RegSetValue(HKEY key, LPCSTR sub_key, DWORD type, LPCSTR data, DWORD data_size);
LONG RegDeleteValue(HKEY key, LPCSTR value_name);
// Fails with ERROR_ACCESS_DENIED when the key still has sub keys, as on Windows NT, and for the keys
// every registry has (HKEY_LOCAL_MACHINE\SOFTWARE, ...\SOFTWARE\Classes, HKEY_CURRENT_USER\Software,
// HKEY_USERS\.DEFAULT). An empty sub key deletes the key of the handle itself.
LONG RegDeleteKey(HKEY key, LPCSTR sub_key);
// Deletes the sub key and everything below it; with a null sub key, empties `key` itself.
LONG RegDeleteTree(HKEY key, LPCSTR sub_key);

// Enumeration by index: sub keys in the order of their names (case-insensitive), values in the order
// they were first set; ERROR_NO_MORE_ITEMS past the end. A name buffer too small for the name and its
// NUL gives ERROR_MORE_DATA with the size needed (NUL included) written back; on success the count
// written back excludes the NUL. Keys have no class text: it reads as empty.
LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD name_chars, LPDWORD reserved, LPSTR key_class,
                  LPDWORD class_chars, FILETIME* last_write);
LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD name_chars);
LONG RegEnumValue(HKEY key, DWORD index, LPSTR value_name, LPDWORD name_chars, LPDWORD reserved, LPDWORD type,
                  LPBYTE data, LPDWORD data_size);
LONG RegQueryInfoKey(HKEY key, LPSTR key_class, LPDWORD class_chars, LPDWORD reserved, LPDWORD sub_keys,
                     LPDWORD max_sub_key_len, LPDWORD max_class_len, LPDWORD values, LPDWORD max_value_name_len,
                     LPDWORD max_value_len, LPDWORD security_descriptor, FILETIME* last_write);

namespace lumen::registry {

// Holds the saves of this process's changes for its life: each hive changed meanwhile is written
// once, atomically, when the outermost batch ends, in place of once per change. Until then other
// processes see none of the changes and wait for the hive's lock, so a batch covers a burst of writes
// (the preferences of a closing control), never a wait for the user. Calls made meanwhile see the
// changes.
class WriteBatch {
 public:
  WriteBatch();
  ~WriteBatch() { End(); }
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;
  // Saves what changed (once; the destructor does it otherwise). The first save error, whose hive
  // then goes back to what its file holds.
  LONG End();

 private:
  bool open_ = true;
  uint64_t registry_ = 0;  // the registry it was opened on, which a Reset replaces
};

}  // namespace lumen::registry
