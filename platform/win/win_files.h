#pragma once
// The host platform's temporary-file and delete calls, as the plug-ins make
// them. Paths are UTF-16; '\' is read as '/'. GetTempPathW gives the
// temporary folder (temp_file.h) with its trailing separator; a buffer too
// small gets nothing and the size needed (its NUL counted) is returned.
// GetTempFileNameW with unique 0 creates the file exclusively under
// prefix (its first 3 units) + 4 hexadecimal digits + ".TMP", trying the
// next number when a name is taken, and fails after all 65535; with a
// unique number it only makes the name.
#include "platform/win/win_types.h"

using UINT = std::uint32_t;

DWORD GetTempPathW(DWORD size, WCHAR* buffer);
// out receives up to MAX_PATH units; 0 on failure (the last error set).
UINT GetTempFileNameW(const WCHAR* folder, const WCHAR* prefix, UINT unique, WCHAR* out);
BOOL DeleteFileW(const WCHAR* path);
