#pragma once
// The private attributes of one run or paragraph: values the translation
// tool never sees but the import needs. Every value is a strings-map
// reference, 0xFFFFFFFF for none.
#include <array>
#include <cstdint>

#include "export/walk/attr_slots.h"

struct PrivateAttrRecord {
  static constexpr std::size_t kParaStyle = 0;
  static constexpr std::size_t kCharStyle = 1;
  static constexpr std::size_t kNestedStyle = 2;
  static constexpr std::size_t kFirstSlot = 3;
  static constexpr std::size_t kSize = kFirstSlot + kPrivateSlotCount;  // 44

  std::array<std::uint32_t, kSize> m_Values;
  PrivateAttrRecord() { m_Values.fill(0xFFFFFFFFu); }

  std::uint32_t& Slot(std::size_t k) { return m_Values[kFirstSlot + k]; }
  std::uint32_t Slot(std::size_t k) const { return m_Values[kFirstSlot + k]; }
};
