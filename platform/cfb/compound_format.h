#pragma once
// On-disk constants of the compound file format (MS-CFB).
#include <cstdint>

namespace cfb {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

constexpr std::uint32_t kHeaderSize = 512;
constexpr std::uint16_t kMinorVersion = 0x003E;
constexpr std::uint16_t kByteOrderMark = 0xFFFE;
constexpr std::uint16_t kSectorShiftV3 = 9;   // 512-byte sectors
constexpr std::uint16_t kSectorShiftV4 = 12;  // 4096-byte sectors
constexpr std::uint16_t kMiniSectorShift = 6;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint32_t kMiniStreamCutoff = 4096;
constexpr std::uint32_t kHeaderDifatEntries = 109;
constexpr std::uint32_t kDirEntrySize = 128;

// Sector numbers with a meaning of their own.
constexpr std::uint32_t kMaxRegSect = 0xFFFFFFFAu;
constexpr std::uint32_t kDifSect = 0xFFFFFFFCu;
constexpr std::uint32_t kFatSect = 0xFFFFFFFDu;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr std::uint32_t kFreeSect = 0xFFFFFFFFu;
constexpr std::uint32_t kNoStream = 0xFFFFFFFFu;

// Directory entry object types and colours.
constexpr std::uint8_t kTypeUnused = 0;
constexpr std::uint8_t kTypeStorage = 1;
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;
constexpr std::uint8_t kColourRed = 0;
constexpr std::uint8_t kColourBlack = 1;

// Version 3 streams and files stay below 2 GiB.
constexpr std::uint64_t kMaxStreamSizeV3 = 0x7FFFFFFFu;
constexpr std::uint64_t kMaxFileSizeV3 = 0x7FFFFFFFu;

// Storages nest at most this deep below the root, in files written and read.
constexpr std::uint32_t kMaxStorageDepth = 64;

}  // namespace cfb
