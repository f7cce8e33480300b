// Version 4 files (4096-byte sectors, 64-bit sizes), built by hand.
#include <gtest/gtest.h>

#include "platform/cfb/cfb_test_support.h"
#include "platform/cfb/compound_header.h"
#include "platform/cfb/directory_entry.h"
#include "platform/cfb/little_endian.h"
#include "platform/cfb/memory_file_io.h"

namespace {

using namespace cfbtest;
constexpr std::size_t kSs = 4096;

// Sectors: 0 FAT, 1 directory, 2 mini FAT, 3 mini stream, 4-5 "BigStream".
struct Version4File {
  // 100 bytes take two 64-byte mini sectors; the 8000 of big take two full-size sectors.
  Bytes small = Pattern(100, 1);
  Bytes big = Pattern(8000, 2);
  // One sector's room for the header and six for sectors 0 to 5.
  Bytes bytes = Bytes(7 * kSs, 0);

  // The header fills a whole sector in version 4, so sector 0 starts at 4096 and sector 5 at
  // 24576.
  std::uint8_t* Sector(std::size_t s) { return bytes.data() + (s + 1) * kSs; }

  Version4File() {
    cfb::CompoundHeader h;
    h.major_version = 4;
    h.sector_shift = cfb::kSectorShiftV4;
    h.num_dir_sectors = 1;
    h.num_fat_sectors = 1;
    h.first_dir_sector = 1;
    h.first_minifat_sector = 2;
    h.num_minifat_sectors = 1;
    h.difat[0] = 0;
    std::uint8_t head[512];
    cfb::SerializeHeader(h, head);
    // The rest of the header's sector keeps the zeros it was made with.
    std::copy_n(head, 512, bytes.begin());

    // Entry i names the sector after i: sector 4 leads to 5, which ends the chain, while 1, 2 and
    // 3 are chains of one. Sector 0 is marked as the FAT itself.
    const std::uint32_t fat[] = {cfb::kFatSect, cfb::kEndOfChain, cfb::kEndOfChain, cfb::kEndOfChain, 5,
                                 cfb::kEndOfChain};
    for (std::size_t i = 0; i < kSs / 4; ++i) cfb::StoreU32(Sector(0) + 4 * i, i < 6 ? fat[i] : cfb::kFreeSect);
    for (std::size_t i = 0; i < kSs / 4; ++i) {
      // Mini sector 0 leads to 1, where the chain of "Small" ends.
      cfb::StoreU32(Sector(2) + 4 * i, i == 0 ? 1 : i == 1 ? cfb::kEndOfChain : cfb::kFreeSect);
    }
    std::copy(small.begin(), small.end(), Sector(3));
    // Runs on from sector 4 into 5, which lie next to each other in the file.
    std::copy(big.begin(), big.end(), Sector(4));

    cfb::DirectoryEntry root;
    root.name = u"Root Entry";
    root.type = cfb::kTypeRoot;
    // Child and right hold directory entry numbers, not sectors: 1 is "Small" and 2 is
    // "BigStream".
    root.child = 1;
    root.start_sector = 3;
    // The length of the mini stream, two mini sectors of 64 bytes, not the 100 bytes used in it.
    root.size = 128;
    cfb::DirectoryEntry s;  // "Small" sorts before "BigStream": the tree's root with a right child
    s.name = u"Small";
    s.type = cfb::kTypeStream;
    s.right = 2;
    s.start_sector = 0;
    s.size = small.size();
    cfb::DirectoryEntry b;
    b.name = u"BigStream";
    b.type = cfb::kTypeStream;
    b.start_sector = 4;
    b.size = big.size();
    cfb::DirectoryEntry unused;
    cfb::SerializeDirectoryEntry(root, Sector(1));
    cfb::SerializeDirectoryEntry(s, Sector(1) + 128);
    cfb::SerializeDirectoryEntry(b, Sector(1) + 256);
    // A sector holds 32 entries of 128 bytes, so entries 3 to 31 are written as unused.
    for (std::size_t i = 3; i < kSs / 128; ++i) cfb::SerializeDirectoryEntry(unused, Sector(1) + 128 * i);
  }
};

TEST(CfbVersion4, IsRead) {
  Version4File v4;
  TempDir dir;
  const std::string path = dir.File("v4.cfb");
  WriteFileBytes(path, v4.bytes);
  TreeNode want;
  want.children = {StreamNode(u"Small", v4.small), StreamNode(u"BigStream", v4.big)};
  EXPECT_EQ(Listing(ReadTreeFile(path)), Listing(want));
  // The hand-made file is valid for an outside reader too.
  const RunResult r = RunProgram({"/usr/bin/python3", std::string(QDX_SOURCE_DIR) + "/tests/platform/cfb/olefile_listing.py", path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Listing(want));
}

TEST(CfbVersion4, SizesAreCheckedInFull64Bits) {
  // The low half of the first size is 8000, the true length, so a reader that dropped the high
  // half would accept it. Rounding the last one up to a sector by adding 4095 would wrap round to
  // 4094.
  for (std::uint64_t size : {std::uint64_t{1} << 32 | 8000, std::uint64_t{1} << 62, ~std::uint64_t{0}}) {
    Version4File v4;
    // Entry 2, "BigStream", starts at 256, and its size is the 8 bytes at 120.
    cfb::StoreU64(v4.Sector(1) + 256 + 120, size);
    std::shared_ptr<cfb::Storage> file;
    EXPECT_EQ(cfb::OpenCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(std::make_shared<Bytes>(v4.bytes)), u"v4",
                                      kReadFile, &file),
              STG_E_DOCFILECORRUPT)
        << size;
  }
}

TEST(CfbVersion4, AFileShorterThanOneSectorIsDamaged) {
  Version4File v4;
  // Keeps the 512 header bytes whole, so only the missing rest of the first 4096-byte sector is
  // wrong.
  v4.bytes.resize(3000);
  std::shared_ptr<cfb::Storage> file;
  EXPECT_EQ(cfb::OpenCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(std::make_shared<Bytes>(v4.bytes)), u"v4",
                                    kReadFile, &file),
            STG_E_DOCFILECORRUPT);
}

}  // namespace
