// Hand-damaged files: each must give its result code at once, without a
// crash, a hang or an allocation sized by the damage; harmless oddities
// of real writers must still open.
#include <gtest/gtest.h>

#include <functional>

#include "platform/cfb/cfb_test_support.h"
#include "platform/cfb/compound_format.h"
#include "platform/cfb/compound_header.h"
#include "platform/cfb/little_endian.h"
#include "platform/cfb/memory_file_io.h"

namespace {

using namespace cfbtest;

// A small file written by the library and the places of its structures.
struct Damageable {
  Bytes bytes;
  // Parsed from the undamaged bytes and not refreshed, so the position helpers still work after a
  // case has overwritten header fields.
  cfb::CompoundHeader header;

  // The memory buffer is shared with the file object, which lets the finished bytes be copied out
  // once Close has succeeded.
  explicit Damageable(const TreeNode& tree) {
    const auto mem = std::make_shared<Bytes>();
    std::shared_ptr<cfb::Storage> file;
    EXPECT_EQ(cfb::CreateCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(mem), u"m", kCreate, &file), S_OK);
    WriteChildren(*file, tree);
    EXPECT_EQ(file->Close(), S_OK);
    bytes = *mem;
    std::uint8_t head[512];
    std::copy_n(bytes.begin(), 512, head);
    EXPECT_EQ(cfb::ParseHeader(head, &header), S_OK);
  }
  std::uint8_t* At(std::size_t offset) { return bytes.data() + offset; }
  // The header fills the first 512 bytes, so sector 0 starts at 512 and sector 3 at 2048. Widening
  // before the addition keeps large sector numbers from wrapping in 32 bits.
  static std::size_t Sector(std::uint32_t s) { return (std::size_t{s} + 1) * 512; }
  // A FAT sector holds 128 four-byte entries. Sector 300 is entry 44 of the third FAT sector, 176
  // bytes into it. Only FAT sectors listed in the header itself can be found this way.
  std::size_t FatEntry(std::uint32_t s) { return Sector(header.difat[s / 128]) + 4 * (s % 128); }
  std::uint32_t Fat(std::uint32_t s) { return cfb::LoadU32(At(FatEntry(s))); }
  // Four 128-byte entries fit in a directory sector, so id 4 is one link along the chain at offset
  // 0. The links are read from the current bytes, so take the offset before damaging the directory
  // chain.
  std::size_t Entry(std::uint32_t id) {
    std::uint32_t s = header.first_dir_sector;
    for (std::uint32_t i = 0; i < id / 4; ++i) s = Fat(s);
    return Sector(s) + 128 * (id % 4);
  }
  // Looks only in the first mini FAT sector, so m must be below 128.
  std::size_t MiniFatEntry(std::uint32_t m) { return Sector(header.first_minifat_sector) + 4 * m; }
  void Put32(std::size_t offset, std::uint32_t v) { cfb::StoreU32(At(offset), v); }
  // The result is a mini sector number for streams kept in the mini stream, and a regular sector
  // number otherwise.
  std::uint32_t StartOf(std::uint32_t id) { return cfb::LoadU32(At(Entry(id) + 116)); }
};

// Entry ids follow creation order: 1 Big (5000 bytes, sectors 0-9),
// 2 Small (100 bytes, mini), 3 Sub, 4 Sub/Inner (3000 bytes, mini).
TreeNode BaseTree() {
  // With the root this makes five entries, so the directory needs a second sector. Small takes 2
  // mini sectors of 64 bytes and Inner 47, so the mini stream has to cover 49.
  TreeNode t;
  t.children = {StreamNode(u"Big", Pattern(5000, 1)), StreamNode(u"Small", Pattern(100, 2)),
                StorageNode(u"Sub", {StreamNode(u"Inner", Pattern(3000, 3))})};
  return t;
}

// Works on its own copy of the bytes. The result is that of the open alone, so damage has to be
// noticed there and not at a later read.
HRESULT OpenBytes(const Bytes& bytes, TreeNode* tree = nullptr) {
  std::shared_ptr<cfb::Storage> file;
  const HRESULT hr = cfb::OpenCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(std::make_shared<Bytes>(bytes)),
                                             u"damaged", kReadFile, &file);
  if (Succeeded(hr) && tree) ReadChildren(*file, tree);
  return hr;
}

// The damage function edits a private copy of a good file, and the label is printed when the
// result differs.
struct Case {
  const char* what;
  std::function<void(Damageable&)> damage;
  HRESULT expect;
};

TEST(CfbDamagedFiles, GiveTheRightResultCode) {
  constexpr HRESULT kCorrupt = STG_E_DOCFILECORRUPT;
  // Bytes that are no compound file at all give STG_E_FILEALREADYEXISTS, an unsupported major
  // version gives STG_E_OLDFORMAT, and the rest count as corrupt. Sizes are chosen to just miss:
  // 5200 bytes need 11 sectors where Big has 10, and a mini stream of 1024 bytes covers 16 mini
  // sectors where 49 are in use.
  const Case cases[] = {
      {"empty file", [](Damageable& d) { d.bytes.clear(); }, STG_E_FILEALREADYEXISTS},
      {"text file", [](Damageable& d) { d.bytes.assign(5000, 'x'); }, STG_E_FILEALREADYEXISTS},
      {"header cut short", [](Damageable& d) { d.bytes.erase(d.bytes.begin() + 300, d.bytes.end()); }, kCorrupt},
      {"major version 5", [](Damageable& d) { d.At(26)[0] = 5; }, STG_E_OLDFORMAT},
      {"byte order", [](Damageable& d) { d.At(28)[0] = 0xFF; }, kCorrupt},
      {"4096-byte sectors in version 3", [](Damageable& d) { d.At(30)[0] = 12; }, kCorrupt},
      {"mini sector shift", [](Damageable& d) { d.At(32)[0] = 7; }, kCorrupt},
      {"mini stream cutoff", [](Damageable& d) { d.Put32(56, 8192); }, kCorrupt},
      {"FAT count beyond the file", [](Damageable& d) { d.Put32(44, 0x7FFFFFFF); }, kCorrupt},
      {"FAT sector past the end", [](Damageable& d) { d.Put32(76, 100000); }, kCorrupt},
      {"FAT loop in a stream", [](Damageable& d) { d.Put32(d.FatEntry(5), 2); }, kCorrupt},
      {"FAT loop in the directory", [](Damageable& d) {
         // The directory has two sectors; linking the second to itself replaces the end marker
         // with an endless chain.
         const std::uint32_t second = d.Fat(d.header.first_dir_sector);
         d.Put32(d.FatEntry(second), second);
       }, kCorrupt},
      {"chain into a sector past the end", [](Damageable& d) { d.Put32(d.FatEntry(3), 5000); }, kCorrupt},
      {"chain into a free marker", [](Damageable& d) { d.Put32(d.FatEntry(3), cfb::kFreeSect); }, kCorrupt},
      {"chain shorter than the stream", [](Damageable& d) { d.Put32(d.FatEntry(4), cfb::kEndOfChain); }, kCorrupt},
      {"two chains share sectors", [](Damageable& d) { d.Put32(d.Entry(0) + 116, d.StartOf(1)); }, kCorrupt},
      {"truncated file", [](Damageable& d) { d.bytes.erase(d.bytes.begin() + 6000, d.bytes.end()); }, kCorrupt},
      {"directory: child is its own storage", [](Damageable& d) { d.Put32(d.Entry(3) + 76, 3); }, kCorrupt},
      {"directory: sibling points to the root", [](Damageable& d) {
         // Offset 68 is the left sibling link, and entry 0 is the root, which may not appear
         // inside its own tree.
         d.Put32(d.Entry(4) + 68, 0);
       }, kCorrupt},
      {"directory: an entry in two places", [](Damageable& d) { d.Put32(d.Entry(3) + 76, 1); }, kCorrupt},
      {"directory: sibling id past the entries", [](Damageable& d) { d.Put32(d.Entry(4) + 72, 1000); }, kCorrupt},
      {"directory: no directory", [](Damageable& d) { d.Put32(48, cfb::kEndOfChain); }, kCorrupt},
      {"root entry is a storage", [](Damageable& d) { d.At(d.Entry(0) + 66)[0] = 1; }, kCorrupt},
      {"unknown entry type", [](Damageable& d) { d.At(d.Entry(3) + 66)[0] = 3; }, kCorrupt},
      {"unused entry in the tree", [](Damageable& d) { d.At(d.Entry(4) + 66)[0] = 0; }, kCorrupt},
      {"second root entry", [](Damageable& d) { d.At(d.Entry(2) + 66)[0] = 5; }, kCorrupt},
      {"name length 66", [](Damageable& d) { cfb::StoreU16(d.At(d.Entry(1) + 64), 66); }, kCorrupt},
      {"odd name length", [](Damageable& d) { cfb::StoreU16(d.At(d.Entry(1) + 64), 7); }, kCorrupt},
      {"huge stream size", [](Damageable& d) { d.Put32(d.Entry(1) + 120, 0xFFFFFFF0u); }, kCorrupt},
      {"regular stream bigger than its chain", [](Damageable& d) { d.Put32(d.Entry(1) + 120, 5200); }, kCorrupt},
      {"huge mini stream", [](Damageable& d) { d.Put32(d.Entry(0) + 120, 0x7FFFFFFF); }, kCorrupt},
      {"mini stream smaller than its streams", [](Damageable& d) { d.Put32(d.Entry(0) + 120, 1024); }, kCorrupt},
      {"mini sector past the mini stream", [](Damageable& d) { d.Put32(d.Entry(2) + 116, 500); }, kCorrupt},
      {"mini FAT loop", [](Damageable& d) {
         // Relies on Inner's mini sectors lying in a row: the sixth is linked back to the second,
         // so the chain never reaches its end.
         const std::uint32_t inner = d.StartOf(4);
         d.Put32(d.MiniFatEntry(inner + 5), inner + 1);
       }, kCorrupt},
      {"two mini chains share mini sectors", [](Damageable& d) { d.Put32(d.Entry(4) + 116, d.StartOf(2)); }, kCorrupt},
      {"mini FAT chain loops", [](Damageable& d) {
         // The 49 mini sectors need a single mini FAT sector, so its FAT entry should be an end
         // marker; here it names itself.
         d.Put32(d.FatEntry(d.header.first_minifat_sector), d.header.first_minifat_sector);
       }, kCorrupt},
  };
  const Damageable base(BaseTree());
  // The untouched file must open first, or the failures below would prove nothing about the
  // damage.
  ASSERT_EQ(OpenBytes(base.bytes), S_OK);
  for (const Case& c : cases) {
    Damageable d = base;
    c.damage(d);
    EXPECT_EQ(OpenBytes(d.bytes), c.expect) << c.what;
  }
}

TEST(CfbDamagedFiles, HarmlessOdditiesOfOtherWritersAreTolerated) {
  const Case cases[] = {
      {"minor version 0x3B", [](Damageable& d) { d.At(24)[0] = 0x3B; }, S_OK},
      {"all siblings red", [](Damageable& d) {
         // The root, entry 0, keeps its colour; only the entries below it are changed.
         for (std::uint32_t id = 1; id <= 4; ++id) d.At(d.Entry(id) + 67)[0] = cfb::kColourRed;
       }, S_OK},
      {"garbage in the upper half of version 3 sizes", [](Damageable& d) {
         // Offset 124 is the upper half of the eight-byte size field, which has no meaning in
         // version 3 files and must be ignored.
         for (std::uint32_t id = 0; id <= 4; ++id) d.Put32(d.Entry(id) + 124, 0xDEADBEEF);
       }, S_OK},
      {"last sector not padded", [](Damageable& d) { d.bytes.erase(d.bytes.end() - 300, d.bytes.end()); }, S_OK},
      {"timestamps and state bits", [](Damageable& d) {
         for (std::uint32_t id = 0; id <= 4; ++id) {
           // Bytes 96 to 115 hold the state bits and both timestamps. The loop stops short of 116,
           // where the start sector begins.
           for (std::size_t k = 96; k < 116; ++k) d.At(d.Entry(id) + k)[0] = 0x5A;
         }
       }, S_OK},
  };
  const TreeNode tree = BaseTree();
  const Damageable base(tree);
  for (const Case& c : cases) {
    Damageable d = base;
    c.damage(d);
    TreeNode back;
    // Reads the contents back as well, so an oddity that opens but changes names or data is still
    // caught.
    ASSERT_EQ(OpenBytes(d.bytes, &back), S_OK) << c.what;
    EXPECT_EQ(Listing(back), Listing(tree)) << c.what;
  }
}

// A DIFAT sector whose next link is itself, in a file big enough that the
// FAT count alone does not give the damage away.
TEST(CfbDamagedFiles, DifatLoop) {
  TreeNode tree;
  tree.children = {StreamNode(u"Big", Pattern(200000, 1))};
  Damageable d(tree);
  // Big takes 391 sectors, so sector 300 lies inside its data and exists in the file.
  const std::uint32_t loop = 300;
  // One DIFAT sector lists 127 FAT sectors and uses its last slot as the link, so 128 beyond the
  // header need a second. The total of 237 is still less than the sectors in the file.
  d.Put32(44, cfb::kHeaderDifatEntries + 128);  // needs two DIFAT sectors
  for (std::uint32_t i = 0; i < cfb::kHeaderDifatEntries; ++i) d.Put32(76 + 4 * i, i);
  d.Put32(68, loop);
  d.Put32(72, 2);
  // The numbers 110 to 236 do not repeat those in the header and all lie within the file, which
  // leaves the link as the damage to find.
  for (std::uint32_t i = 0; i < 127; ++i) d.Put32(Damageable::Sector(loop) + 4 * i, 110 + i);
  d.Put32(Damageable::Sector(loop) + 4 * 127, loop);
  EXPECT_EQ(OpenBytes(d.bytes), STG_E_DOCFILECORRUPT);
}

TEST(CfbDamagedFiles, StoragesNestAtMost64Deep) {
  TreeNode tree;
  TreeNode* at = &tree;
  for (int depth = 1; depth <= 64; ++depth) {
    at->children.push_back(StorageNode(u"D" + win::Utf8ToUtf16(std::to_string(depth)), {}));
    // The pointer stays valid because each children list gets just this one element; later
    // additions go into the lists below it.
    at = &at->children.back();
  }
  at->children = {StreamNode(u"Leaf", Pattern(10, 1))};
  Damageable d(tree);
  TreeNode back;
  ASSERT_EQ(OpenBytes(d.bytes, &back), S_OK);
  EXPECT_EQ(Listing(back), Listing(tree));

  std::shared_ptr<cfb::Storage> file;
  ASSERT_EQ(cfb::CreateCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(nullptr), u"m", kCreate, &file), S_OK);
  // Starts with the root, so after the loop the last element is the storage at level 64.
  std::vector<std::shared_ptr<cfb::Storage>> chain{file};
  for (int depth = 1; depth <= 64; ++depth) {
    std::shared_ptr<cfb::Storage> sub;
    ASSERT_EQ(chain.back()->CreateStorage(u"D", kCreate, &sub), S_OK);
    chain.push_back(sub);
  }
  std::shared_ptr<cfb::Storage> too_deep;
  EXPECT_EQ(chain.back()->CreateStorage(u"D", kCreate, &too_deep), STG_E_CANTSAVE);

  // Entries 1..64 are the storages; 65 is the stream. Turning the stream
  // into a storage makes it the 65th level.
  d.At(d.Entry(65) + 66)[0] = cfb::kTypeStorage;
  // Without a child the new storage is simply empty, so no bad link can stand in for the depth as
  // the reason to refuse.
  d.Put32(d.Entry(65) + 76, cfb::kNoStream);
  EXPECT_EQ(OpenBytes(d.bytes), STG_E_DOCFILECORRUPT);
}

}  // namespace
