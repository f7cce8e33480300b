#pragma once
// The registry calls the plug-ins make, over a per-user text file (default
// $XDG_CONFIG_HOME/qdxhost/registry, else ~/.config/qdxhost/registry). Keys
// and value names are caseless as on the host; values keep their types and
// bytes (a text value with its NUL, as written). Every change rewrites the
// file beside itself and renames it over the old one, so a failed write
// leaves the file as it was. A damaged file is never overwritten: every call
// then fails with ERROR_BADDB. Tests can make opens and writes fail.
#include <cstdint>
#include <string>

#include "platform/win/win_types.h"

struct RegistryKey;
using HKEY = RegistryKey*;

HKEY RegistryPredefinedKey(std::uint32_t which);
#define HKEY_CURRENT_USER (RegistryPredefinedKey(0x80000001u))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr LONG ERROR_BADDB = 1009;

// Opens the key, making it (and the keys above it) when missing; all access.
LONG RegCreateKeyW(HKEY parent, const WCHAR* subKey, HKEY* result);
// Opens an existing key; ERROR_FILE_NOT_FOUND when there is none.
LONG RegOpenKeyExW(HKEY parent, const WCHAR* subKey, DWORD options, REGSAM access, HKEY* result);
// The value's type and bytes. data null: only the size. A buffer smaller
// than the value: ERROR_MORE_DATA with the size needed.
LONG RegQueryValueExW(HKEY key, const WCHAR* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueExW(HKEY key, const WCHAR* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegCloseKey(HKEY key);

namespace win {

// The file the calls work on; empty: the default.
void SetRegistryFile(std::string path);
std::string RegistryFile();

// The next `count` opens (create or open) / writes fail with code.
void FailRegistryOpens(LONG code, int count = 1);
void FailRegistryWrites(LONG code, int count = 1);
void ClearRegistryFaults();

// Told of every change ("set HKEY_CURRENT_USER\\...\\Name (REG_SZ, 12 bytes)") and failure; null: nobody.
using RegistryObserver = void (*)(const std::string& line);
void SetRegistryObserver(RegistryObserver observer);

}  // namespace win
