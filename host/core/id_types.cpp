/*
 * Writes IDs in upper-case hex without leading zeros: 591 gives "0x24F".
 */
#include "host/core/id_types.h"

#include <cstdio>

std::string FormatHostId(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(value));
  return buffer;
}
