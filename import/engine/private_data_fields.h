#pragma once
// What the private data ("InDesignPrivate") gives the import: the fields the
// private-data reader fills, kept apart from the rest of the import context
// so the reader can run without a host (the fuzz target).
#include <array>
#include <cstdint>
#include <map>
#include <vector>

// The private attributes of one run or paragraph: two strings-map references
// and up to 41 slots, -1 where the record did not carry a value.
struct QDX_PrivateAttrIn {
  static constexpr std::size_t kSlotCount = 41;
  std::uint32_t m_Key = 0;
  std::int32_t m_First = -1;
  std::int32_t m_Second = -1;
  std::array<std::int32_t, kSlotCount> m_Slots;
  QDX_PrivateAttrIn() { m_Slots.fill(-1); }
};

// One entry of the old position lists (versions below 7).
struct QDX_PositionEntry {
  std::uint32_t m_Key = 0;
  std::array<std::int32_t, 5> m_Values{-1, -1, -1, -1, -1};
  std::int32_t m_Kind = 3;
};

struct QDX_TableInfoEntry {
  std::int32_t m_First = -1;
  std::int32_t m_Second = -1;
};

using QDX_PositionMap = std::map<std::uint32_t, QDX_PositionEntry>;

struct QDX_PrivateDataFields {
  std::map<std::uint32_t, QDX_PrivateAttrIn> m_PrivateAttrs;
  QDX_PositionMap m_EtalonFonts;
  QDX_PositionMap m_ObjectPositions;
  QDX_PositionMap m_TablePositions;
  QDX_PositionMap m_MarkerPositions;
  QDX_PositionMap m_HyperLinkPositions;
  std::uint8_t m_AnyKindMode = 0;
  std::vector<std::array<std::uint32_t, 6>> m_AllObjects;
  std::vector<std::uint32_t> m_InlineKinds;
  std::vector<std::uint32_t> m_InlineKindQueue;
  std::vector<std::uint32_t> m_IndexEntryQueue;
  std::vector<std::uint32_t> m_IndexMarkUIDs;
  std::map<std::uint32_t, QDX_TableInfoEntry> m_TableInfo;
  // Under the strings-map reference of the colour's name.
  std::map<std::int32_t, std::array<std::int32_t, 3>> m_RgbColours;
  std::map<std::int32_t, std::array<std::int32_t, 4>> m_CmykColours;
  std::uint32_t m_ParagraphTotal = 0;
  std::vector<std::uint32_t> m_FootnoteUIDs;
  std::map<std::uint32_t, std::uint32_t> m_InlineIds;
  std::vector<std::uint32_t> m_EndnoteUIDs;
};
