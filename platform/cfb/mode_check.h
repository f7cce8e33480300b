#pragma once
// Internal: which mode words each kind of opening accepts.
#include <cstdint>

#include "platform/win/hresult.h"

namespace cfb::detail {

enum class ModeUse { kCreateFile, kOpenFile, kCreateChild, kOpenChild };

// STG_E_INVALIDFLAG for combinations that mean nothing, STG_E_INVALIDFUNCTION
// for what exists on the host but is not supported here (transacted,
// priority, convert, simple mode; changing an existing file in place).
HRESULT CheckMode(std::uint32_t mode, ModeUse use);

inline bool CanRead(std::uint32_t mode) { return (mode & 0x3u) != 0x1u; }
inline bool CanWrite(std::uint32_t mode) { return (mode & 0x3u) != 0x0u; }

}  // namespace cfb::detail
