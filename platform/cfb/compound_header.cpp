/*
 * Converts the 512-byte header between its bytes on disk and CompoundHeader, with the same offsets
 * in both directions. Fields with one permitted value are checked on reading and written as
 * constants, so they have no member. Sector numbers and counts are passed on unchecked; the loader
 * bounds them against the file's size.
 */
#include "platform/cfb/compound_header.h"

#include <cstring>

#include "platform/cfb/little_endian.h"

namespace cfb {

// On an error the header may be partly filled and must not be used.
HRESULT ParseHeader(const std::uint8_t (&b)[kHeaderSize], CompoundHeader* h) {
  if (std::memcmp(b, kSignature, sizeof kSignature) != 0) return STG_E_FILEALREADYEXISTS;
  h->minor_version = LoadU16(b + 24);  // writers disagree on it; not checked
  h->major_version = LoadU16(b + 26);
  if (h->major_version != 3 && h->major_version != 4) return STG_E_OLDFORMAT;
  if (LoadU16(b + 28) != kByteOrderMark) return STG_E_DOCFILECORRUPT;
  h->sector_shift = LoadU16(b + 30);
  // The version must be known first, as it fixes the shift: 9 for version 3, 12 for version 4. The
  // loader computes its sector size as 1 << shift, so it gets 512 or 4096.
  if (h->sector_shift != (h->major_version == 3 ? kSectorShiftV3 : kSectorShiftV4)) return STG_E_DOCFILECORRUPT;
  if (LoadU16(b + 32) != kMiniSectorShift) return STG_E_DOCFILECORRUPT;
  h->num_dir_sectors = LoadU32(b + 40);
  h->num_fat_sectors = LoadU32(b + 44);
  h->first_dir_sector = LoadU32(b + 48);
  if (LoadU32(b + 56) != kMiniStreamCutoff) return STG_E_DOCFILECORRUPT;
  h->first_minifat_sector = LoadU32(b + 60);
  h->num_minifat_sectors = LoadU32(b + 64);
  h->first_difat_sector = LoadU32(b + 68);
  h->num_difat_sectors = LoadU32(b + 72);
  // The 109 entries fill the header exactly to its end: 76 + 4 * 109 = 512.
  for (std::uint32_t i = 0; i < kHeaderDifatEntries; ++i) h->difat[i] = LoadU32(b + 76 + 4 * i);
  return S_OK;
}

void SerializeHeader(const CompoundHeader& h, std::uint8_t (&b)[kHeaderSize]) {
  // Bytes that get no store below, 8 to 23 and 34 to 39, are written as zeros.
  std::memset(b, 0, sizeof b);
  std::memcpy(b, kSignature, sizeof kSignature);
  StoreU16(b + 24, h.minor_version);
  StoreU16(b + 26, h.major_version);
  StoreU16(b + 28, kByteOrderMark);
  StoreU16(b + 30, h.sector_shift);
  StoreU16(b + 32, kMiniSectorShift);
  StoreU32(b + 40, h.num_dir_sectors);
  StoreU32(b + 44, h.num_fat_sectors);
  StoreU32(b + 48, h.first_dir_sector);
  StoreU32(b + 52, 0);  // transaction signature
  StoreU32(b + 56, kMiniStreamCutoff);
  StoreU32(b + 60, h.first_minifat_sector);
  StoreU32(b + 64, h.num_minifat_sectors);
  StoreU32(b + 68, h.first_difat_sector);
  StoreU32(b + 72, h.num_difat_sectors);
  for (std::uint32_t i = 0; i < kHeaderDifatEntries; ++i) StoreU32(b + 76 + 4 * i, h.difat[i]);
}

}  // namespace cfb
