// The Windows registry: HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_USERS, kept in
// text files of the registry-export format, one per hive. Names and string data are UTF-8; keys are
// case-insensitive and keep the case they were created with. Calls return Win32 error codes.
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
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LONG RegOpenKeyEx(HKEY key, LPCSTR sub_key, DWORD options, REGSAM sam, PHKEY result);
LONG RegOpenKey(HKEY key, LPCSTR sub_key, PHKEY result);
LONG RegCreateKeyEx(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options, REGSAM sam,
                    void* security, PHKEY result, LPDWORD disposition);
LONG RegCreateKey(HKEY key, LPCSTR sub_key, PHKEY result);
LONG RegCloseKey(HKEY key);
LONG RegFlushKey(HKEY key);

// data may be null to ask for the size; a too-small buffer gives ERROR_MORE_DATA and the size needed.
LONG RegQueryValueEx(HKEY key, LPCSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD data_size);
LONG RegSetValueEx(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data, DWORD data_size);
// The default value of a sub key, REG_SZ only.
LONG RegQueryValue(HKEY key, LPCSTR sub_key, LPSTR data, LONG* data_size);
LONG RegSetValue(HKEY key, LPCSTR sub_key, DWORD type, LPCSTR data, DWORD data_size);
LONG RegDeleteValue(HKEY key, LPCSTR value_name);
// Fails with ERROR_ACCESS_DENIED when the key still has sub keys, as on Windows NT.
LONG RegDeleteKey(HKEY key, LPCSTR sub_key);
LONG RegDeleteTree(HKEY key, LPCSTR sub_key);

// Enumeration by index, in the order of the names (case-insensitive); ERROR_NO_MORE_ITEMS past the end.
LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD name_chars, LPDWORD reserved, LPSTR key_class,
                  LPDWORD class_chars, FILETIME* last_write);
LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD name_chars);
LONG RegEnumValue(HKEY key, DWORD index, LPSTR value_name, LPDWORD name_chars, LPDWORD reserved, LPDWORD type,
                  LPBYTE data, LPDWORD data_size);
LONG RegQueryInfoKey(HKEY key, LPSTR key_class, LPDWORD class_chars, LPDWORD reserved, LPDWORD sub_keys,
                     LPDWORD max_sub_key_len, LPDWORD max_class_len, LPDWORD values, LPDWORD max_value_name_len,
                     LPDWORD max_value_len, LPDWORD security_descriptor, FILETIME* last_write);
