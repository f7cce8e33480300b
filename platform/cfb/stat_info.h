#pragma once
// What Stat and the element enumerator report about one element.
#include <cstdint>
#include <string>

#include "platform/cfb/guid.h"

namespace cfb {

struct StatInfo {
  std::u16string name;      // element name; for a compound file, its path
  std::uint32_t type = 0;   // STGTY_STORAGE or STGTY_STREAM
  std::uint64_t size = 0;   // streams only
  Guid clsid;               // storages only
  std::uint32_t mode = 0;   // the mode the element was opened with (Stat only)
  std::uint32_t state_bits = 0;
};

}  // namespace cfb
