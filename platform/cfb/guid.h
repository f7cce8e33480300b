#pragma once
// A class id: the 16 bytes exactly as a directory entry stores them.
#include <array>
#include <cstdint>

namespace cfb {

struct Guid {
  std::array<std::uint8_t, 16> bytes{};
  friend bool operator==(const Guid&, const Guid&) = default;
};

}  // namespace cfb
