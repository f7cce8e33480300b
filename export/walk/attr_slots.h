#pragma once
// The slot tables in which the attribute writer collects a node's values
// before writing them: every slot is a strings-map reference, -1 for none.
#include <array>
#include <cstdint>

constexpr std::int32_t kNoSlotValue = -1;
constexpr std::size_t kStandardSlotCount = 15;
constexpr std::size_t kPrivateSlotCount = 41;

struct StandardAttrSlots {
  std::array<std::int32_t, kStandardSlotCount> m_Slots;
  StandardAttrSlots() { m_Slots.fill(kNoSlotValue); }
};

inline void ResetStandardAttrSlots(StandardAttrSlots& slots) { slots.m_Slots.fill(kNoSlotValue); }

// The slots of one style, as the styles set records them.
struct RunAttrSlots {
  std::int32_t m_BaseStyleRef = kNoSlotValue;
  std::array<std::int32_t, kPrivateSlotCount> m_Private;
  StandardAttrSlots m_Standard;
  RunAttrSlots() { m_Private.fill(kNoSlotValue); }
};
