#pragma once
// The OS message box the plug-ins call besides the host's alerts. It goes to
// the answer provider and the event log like an alert; it never blocks.
#include <cstdint>

#include "platform/win/win_types.h"

using HWND = void*;
using UINT = std::uint32_t;
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The button pressed (IDOK, IDCANCEL, IDYES, IDNO). Owner and caption are
// recorded only; a null text shows as empty.
int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);
