/*
 * Computes the name hash in two stages, so a caller holding a prefix's hash can go on from it.
 */
#include "container/hash_name.h"

#include <algorithm>

std::uint32_t HashName(std::string_view name) {
  const std::size_t head = std::min<std::size_t>(name.size(), 4);
  std::uint32_t h = 0;
  for (std::size_t i = 0; i < head; ++i) {
    // Later bytes land higher: "AB" gives 0x42410000, with 'A' shifted by 16 and 'B' by 24.
    h |= static_cast<std::uint32_t>(static_cast<unsigned char>(name[i])) << (8 * (4 - head + i));
  }
  return name.size() > 4 ? HashNameContinue(h, name.substr(4)) : h;
}

std::uint32_t HashNameContinue(std::uint32_t h, std::string_view more) {
  for (const char byte : more) {
    const auto c = static_cast<std::int32_t>(static_cast<signed char>(byte));
    // Folds the top four bits into bits 4 to 7 before the shift below drops them.
    h ^= (h >> 24) & 0xF0u;
    h = (h << 4) + static_cast<std::uint32_t>(c);
  }
  return h;
}
