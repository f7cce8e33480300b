#pragma once
// The book attribute source_data_type: which exporter wrote the container.
// Only the texts the export writes are taken: "InDesign " + a host name
// (with "J" for the Japanese feature set) + "[a.b.c.build]", four decimal
// numbers. Of those, containers of the 1.5 and CC_2018 hosts are accepted,
// and those whose version tag's first number is below 13 (older hosts).
#include <cstdint>
#include <string_view>

struct QDX_SourceDataType {
  bool m_WellFormed = false;  // a text the export writes
  bool m_Accepted = false;
  bool m_CC2018 = false;      // the CC_2018 host (also its Japanese form)
  std::int32_t m_Build = -1;  // the tag's last number, whole
  std::int32_t m_HostVersion = 0;  // ten times the tag's first number
};

QDX_SourceDataType ParseSourceDataType(std::u16string_view text);
