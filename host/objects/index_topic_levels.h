#pragma once
// The buffer the index (0x13004) and index marks (0x13007) fill with the
// levels of one topic: a level count, then room for four levels.
#include <array>
#include <cstdint>

#include "host/values/pm_string.h"

struct IndexTopicLevel {
  std::int32_t number = 0;  // filled by the host: the level's number from 0
  WideString display;
  WideString sort;
  std::uint16_t flags = 256;  // left as constructed
};

struct IndexTopicLevels {
  static constexpr std::uint16_t kMaxLevels = 4;
  std::uint16_t count = 0;
  std::array<IndexTopicLevel, kMaxLevels> levels{};
};
