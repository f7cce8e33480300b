#pragma once
// A stream's Read may deliver fewer bytes than asked; this one keeps reading
// until count bytes or the end, and never counts more than it asked for.
#include <cstdint>

#include "container/byte_streams.h"

std::uint32_t ReadUpTo(InStream& in, void* buffer, std::uint32_t count);

inline bool ReadFully(InStream& in, void* buffer, std::uint32_t count) {
  return ReadUpTo(in, buffer, count) == count;
}
