#pragma once
// A page's bounds (left, top, right, bottom, 0) or a frame's or paragraph's
// geometry (x, y, width, height, angle), with the page number it belongs to.
#include <array>
#include <cstdint>

struct PageRecord {
  std::uint8_t m_Valid = 0;
  std::int32_t m_PageNumber = 0;
  std::array<double, 5> m_Values{};
  friend bool operator==(const PageRecord&, const PageRecord&) = default;
};
