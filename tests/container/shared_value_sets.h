#pragma once
// Property-set streams whose id/offset table points every entry at one
// counted value: small on disk, but a loader that copies the value per
// entry needs entries x value size. Used by the loader's tests and to write
// seeds for the container fuzz target.
#include <cstdint>
#include <vector>

#include "container/little_endian.h"

namespace qdx_test {

// `entries` ids (1, 2, ...) all at one value of type vt (30 VT_LPSTR or
// 71 VT_CF) holding valueSize bytes.
inline std::vector<unsigned char> SharedValueSet(std::uint32_t entries, std::uint32_t vt, std::uint32_t valueSize) {
  const std::uint32_t head = 8 + 8 * entries;
  const std::uint32_t sectionSize = head + 8 + valueSize;
  std::vector<unsigned char> b(48 + sectionSize, 0);
  PutU16(&b[0], 0xFFFE);
  PutU32(&b[4], 0x00020004);
  PutU32(&b[24], 1);
  PutU32(&b[44], 48);
  unsigned char* section = &b[48];
  PutU32(section, sectionSize);
  PutU32(section + 4, entries);
  for (std::uint32_t i = 0; i < entries; ++i) {
    PutU32(section + 8 + 8 * i, i + 1);
    PutU32(section + 12 + 8 * i, head);
  }
  PutU32(section + head, vt);
  PutU32(section + head + 4, valueSize);
  for (std::uint32_t i = 0; i < valueSize; ++i) section[head + 8 + i] = static_cast<unsigned char>('a' + i % 26);
  return b;
}

// 98 KB: 4096 ids at one 64 KB VT_LPSTR.
inline std::vector<unsigned char> SharedTextSet() { return SharedValueSet(4096, 30, 64 << 10); }
// 196 KB: 16384 ids at one 64 KB VT_CF, which the loader collects.
inline std::vector<unsigned char> SharedClipboardSet() { return SharedValueSet(16384, 71, 64 << 10); }

}  // namespace qdx_test
