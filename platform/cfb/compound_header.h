#pragma once
// The 512-byte file header.
#include <array>
#include <cstdint>

#include "platform/cfb/compound_format.h"
#include "platform/win/hresult.h"

namespace cfb {

struct CompoundHeader {
  std::uint16_t minor_version = kMinorVersion;
  std::uint16_t major_version = 3;
  std::uint16_t sector_shift = kSectorShiftV3;
  std::uint32_t num_dir_sectors = 0;  // version 4 only
  std::uint32_t num_fat_sectors = 0;
  std::uint32_t first_dir_sector = kEndOfChain;
  std::uint32_t first_minifat_sector = kEndOfChain;
  std::uint32_t num_minifat_sectors = 0;
  std::uint32_t first_difat_sector = kEndOfChain;
  std::uint32_t num_difat_sectors = 0;
  std::array<std::uint32_t, kHeaderDifatEntries> difat{};

  CompoundHeader() { difat.fill(kFreeSect); }
};

// Checks and reads a header. STG_E_FILEALREADYEXISTS: no compound file at
// all (wrong signature); STG_E_OLDFORMAT: a version other than 3 and 4;
// STG_E_DOCFILECORRUPT: fields that no valid file has.
HRESULT ParseHeader(const std::uint8_t (&bytes)[kHeaderSize], CompoundHeader* header);
void SerializeHeader(const CompoundHeader& header, std::uint8_t (&bytes)[kHeaderSize]);

}  // namespace cfb
