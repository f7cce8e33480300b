#pragma once
// Scalar types and error codes of the OS calls the plug-ins make, with the
// host platform's values. Wide characters are UTF-16 (char16_t): the 260-unit
// buffers of those calls count UTF-16 units, and wchar_t is 32-bit here.
#include <cstdint>

using WCHAR = char16_t;
using DWORD = std::uint32_t;
using BYTE = std::uint8_t;
using LONG = std::int32_t;
using BOOL = std::int32_t;
using REGSAM = DWORD;
using HMODULE = const void*;  // any address inside the module
using HINSTANCE = HMODULE;
using LPVOID = void*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr DWORD MAX_PATH = 260;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_PATH_NOT_FOUND = 3;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_FILE_EXISTS = 80;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_CANTWRITE = 1013;

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// The last error of this thread, as the OS calls leave it.
DWORD GetLastError();
void SetLastError(DWORD code);
