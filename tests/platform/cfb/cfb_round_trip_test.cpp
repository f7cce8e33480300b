// Files written by the library and read back by it.
#include <gtest/gtest.h>

#include "platform/cfb/cfb_test_support.h"
#include "platform/cfb/compound_header.h"
#include "platform/cfb/element_enumerator.h"
#include "platform/cfb/element_name.h"
#include "platform/cfb/memory_file_io.h"

namespace {

using namespace cfbtest;
using cfb::Storage;
using cfb::Stream;

// The tree is compared twice over: Listing covers the whole tree at once, while the checks after
// it pick out class ids by hand. The root's class id is compared directly, and a nested one is
// reached by walking down by name.
TEST(CfbRoundTrip, EverySizeAndNestingReadsBackIdentically) {
  TempDir dir;
  const TreeNode tree = SampleTree();
  WriteTreeFile(dir.File("a.cfb"), tree);
  const TreeNode back = ReadTreeFile(dir.File("a.cfb"));
  EXPECT_EQ(Listing(back), Listing(tree));
  EXPECT_EQ(back.clsid, tree.clsid);
  // The class id of a nested storage survives too.
  const TreeNode& level1 = *std::find_if(back.children.begin(), back.children.end(),
                                         [](const TreeNode& n) { return n.name == u"Level1"; });
  const TreeNode& level2 = *std::find_if(level1.children.begin(), level1.children.end(),
                                         [](const TreeNode& n) { return n.name == u"Level2"; });
  EXPECT_EQ(level2.children.at(0).name, u"Empty");  // sibling order: shorter names first
  // Only the last of the sixteen class id bytes is looked at, so an id cut short on its way
  // through the file would show here.
  EXPECT_EQ(level2.children.at(1).clsid.bytes[15], 0xCD);
}

// Two files made by the same calls must match byte for byte, so nothing that varies between runs,
// such as a clock reading or a random value, may get into the output. The header checks then pin
// the format version.
TEST(CfbRoundTrip, SameCallsGiveTheSameBytes) {
  TempDir dir;
  WriteTreeFile(dir.File("a.cfb"), SampleTree());
  WriteTreeFile(dir.File("b.cfb"), SampleTree());
  const Bytes a = ReadFileBytes(dir.File("a.cfb"));
  EXPECT_EQ(a, ReadFileBytes(dir.File("b.cfb")));
  cfb::CompoundHeader h;
  std::uint8_t head[512];
  std::copy(a.begin(), a.begin() + 512, head);
  ASSERT_EQ(cfb::ParseHeader(head, &h), S_OK);
  EXPECT_EQ(h.major_version, 3);
  EXPECT_EQ(h.minor_version, 0x3E);
  // Version 3 files use 512-byte sectors and the header fills the first 512 bytes, so a complete
  // file is a whole number of such blocks. A last sector written without its padding would break
  // this.
  EXPECT_EQ(a.size() % 512, 0u);
}

TEST(CfbRoundTrip, ManyStreamsSpreadTheDirectoryOverManySectors) {
  TempDir dir;
  TreeNode root;
  // 37 shares no factor with 1000, so the 700 names are distinct although they come out of order:
  // i = 27 gives S999 and i = 28 gives S36. Lengths run from 0 to 400 bytes, which mixes empty
  // streams with ones short enough for the mini stream. With 128-byte directory entries, four to a
  // sector, 701 entries need 176 sectors.
  for (int i = 0; i < 700; ++i) {
    root.children.push_back(StreamNode(u"S" + win::Utf8ToUtf16(std::to_string(i * 37 % 1000)),
                                       Pattern(static_cast<std::size_t>(i % 9) * 50, static_cast<std::uint32_t>(i))));
  }
  WriteTreeFile(dir.File("many.cfb"), root);
  EXPECT_EQ(Listing(ReadTreeFile(dir.File("many.cfb"))), Listing(root));
}

// Thousands of children in one storage, names in several scripts: each is
// found by its other-case spelling in the writer and the reader, a create
// in another case is refused, and enumeration keeps sibling order.
TEST(CfbRoundTrip, ManyChildrenAreFoundWithoutRegardToCase) {
  TempDir dir;
  const std::u16string stems[] = {u"part", u"\u03b1\u03c1\u03b8\u03c1\u03bf", u"\u0447\u0430\u0441\u0442\u044c",
                                  u"\uff50\uff41\uff52\uff54", std::u16string(24, u'z')};
  // Works on its own copy, one UTF-16 unit at a time, so the result has as many units as the name.
  // It uses the library's own case mapping, which reaches the Greek, Cyrillic and full-width stems
  // too.
  auto upper = [](std::u16string n) {
    for (char16_t& c : n) c = cfb::UpperCaseUnit(c);
    return n;
  };
  std::vector<std::u16string> names;
  // 7919 is not a multiple of the prime 3001, so the 3000 remainders are distinct and lie between
  // 0 and 3000; i = 1 gives 7919 - 2 * 3001 = 1917 behind the Greek stem. The longest name has 24
  // + 4 = 28 units, inside the limit of 31. Were two names equal, the later create would replace
  // the earlier stream and the index check below would fail.
  for (int i = 0; i < 3000; ++i) names.push_back(stems[i % 5] + win::Utf8ToUtf16(std::to_string(i * 7919 % 3001)));
  const std::string path = dir.File("names.cfb");
  {
    std::shared_ptr<Storage> file;
    ASSERT_EQ(cfb::CreateCompoundFile(path, kCreate, &file), S_OK);
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::shared_ptr<Stream> s;
      ASSERT_EQ(file->CreateStream(names[i], kCreate, &s), S_OK);
      // Each stream holds its own index, so a lookup that lands on the wrong child is caught by
      // content and not only by a missing name.
      const auto n = static_cast<std::uint32_t>(i);
      ASSERT_EQ(s->Write(&n, 4, nullptr), S_OK);
    }
    for (const std::u16string& name : names) {
      std::shared_ptr<Stream> s;
      // Without STGM_CREATE an existing name is an error and not a request to replace, so this
      // call shows that the other-case spelling was matched and leaves the stream untouched.
      EXPECT_EQ(file->CreateStream(upper(name), cfb::STGM_WRITE | cfb::STGM_SHARE_EXCLUSIVE, &s),
                STG_E_FILEALREADYEXISTS);
    }
    ASSERT_EQ(file->Close(), S_OK);
  }
  std::shared_ptr<Storage> file;
  ASSERT_EQ(cfb::OpenCompoundFile(path, kReadFile, &file), S_OK);
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::shared_ptr<Stream> s;
    ASSERT_EQ(file->OpenStream(upper(names[i]), kRead, &s), S_OK) << i;
    std::uint32_t n = 0;
    ASSERT_EQ(s->Read(&n, 4, nullptr), S_OK);
    EXPECT_EQ(n, i);
  }
  std::shared_ptr<Stream> none;
  // The numbers are remainders modulo 3001, so 3000 is the highest that can occur and this name
  // was not made.
  EXPECT_EQ(file->OpenStream(u"part3001", kRead, &none), STG_E_FILENOTFOUND);
  std::unique_ptr<cfb::ElementEnumerator> it;
  ASSERT_EQ(file->EnumElements(&it), S_OK);
  std::vector<std::u16string> listed;
  cfb::StatInfo st;
  while (it->Next(&st) == S_OK) listed.push_back(st.name);
  // The expected order comes from sorting with CompareNames, the library's own sibling order, in
  // which a shorter name precedes a longer one. A plain string sort would give a different
  // sequence.
  std::vector<std::u16string> sorted = names;
  std::sort(sorted.begin(), sorted.end(), [](const std::u16string& a, const std::u16string& b) {
    return cfb::CompareNames(a, b) < 0;
  });
  EXPECT_EQ(listed, sorted);
}

// A child is known the moment it is made, whatever the size of its
// storage's index (new names are entered in batches and answered first by
// a filter): right after each create, in two storages filled in turn, the
// name in another case is refused for a create and found for an open, and
// a name never made is not found; at the end every child still is.
TEST(CfbRoundTrip, EachNewChildIsKnownAtOnce) {
  const auto bytes = std::make_shared<Bytes>();
  std::shared_ptr<Storage> root;
  ASSERT_EQ(cfb::CreateCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(bytes), u"m", kCreate, &root), S_OK);
  std::shared_ptr<Storage> sub;
  ASSERT_EQ(root->CreateStorage(u"Sub", kCreate, &sub), S_OK);
  // These are borrowed pointers: root and sub have to stay held until the last loop is done, which
  // is why sub is reset only after it.
  Storage* const parents[] = {root.get(), sub.get()};
  // 7 and 1301 share no factor, so the 1300 names are distinct; i = 185 gives Child1295 and i =
  // 186 gives Child1. Even values of i go to the root and odd ones to Sub, so a given name exists
  // in just one of the two.
  const auto name = [](int i) { return u"Child" + win::Utf8ToUtf16(std::to_string(i * 7 % 1301)); };
  // Swaps the case of ASCII letters in both directions, so Child1 becomes cHILD1. The result
  // differs from the stored name in each letter, and neither an all-upper nor an all-lower
  // spelling would do that.
  const auto other_case = [](std::u16string n) {
    for (char16_t& c : n) {
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
      else if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    return n;
  };
  constexpr std::uint32_t kMustBeNew = cfb::STGM_WRITE | cfb::STGM_SHARE_EXCLUSIVE;
  for (int i = 0; i < 1300; ++i) {
    Storage& parent = *parents[i % 2];
    std::shared_ptr<Stream> s;
    ASSERT_EQ(parent.CreateStream(name(i), kMustBeNew, &s), S_OK) << i;
    // The handle must go before the name is opened again below, because an element that is still
    // open is refused with STG_E_ACCESSDENIED.
    s.reset();
    ASSERT_EQ(parent.CreateStream(other_case(name(i)), kMustBeNew, &s), STG_E_FILEALREADYEXISTS) << i;
    ASSERT_EQ(parent.OpenStream(other_case(name(i)), kRead, &s), S_OK) << i;
    s.reset();
    EXPECT_EQ(parent.OpenStream(name(i) + u"x", kRead, &s), STG_E_FILENOTFOUND) << i;
    // The sibling storage must not know the name: an index or filter shared between storages
    // without regard to the parent would fail here.
    EXPECT_EQ(parents[1 - i % 2]->OpenStream(name(i), kRead, &s), STG_E_FILENOTFOUND) << i;
  }
  // The second pass runs after all the batches have been entered, so it catches a child that was
  // found right after its creation but lost when the index grew.
  for (int i = 0; i < 1300; ++i) {
    std::shared_ptr<Stream> s;
    EXPECT_EQ(parents[i % 2]->OpenStream(other_case(name(i)), kRead, &s), S_OK) << i;
  }
  sub.reset();
  EXPECT_EQ(root->Close(), S_OK);
}

// A directory entry has room for 32 UTF-16 units including the terminating null, so 31 is the
// longest name and 32 is the first length refused. The name is judged before any lookup: opening
// an overlong one gives STG_E_INVALIDNAME, not STG_E_FILENOTFOUND. The final Close shows that a
// refused name does not spoil the file.
TEST(CfbRoundTrip, NamesOf32UnitsAndReservedCharactersAreRefused) {
  TempDir dir;
  std::shared_ptr<Storage> file;
  ASSERT_EQ(cfb::CreateCompoundFile(dir.File("n.cfb"), kCreate, &file), S_OK);
  std::shared_ptr<Stream> s;
  EXPECT_EQ(file->CreateStream(std::u16string(32, u'x'), kCreate, &s), STG_E_INVALIDNAME);
  EXPECT_EQ(file->CreateStream(u"a/b", kCreate, &s), STG_E_INVALIDNAME);
  std::shared_ptr<Storage> sub;
  EXPECT_EQ(file->CreateStorage(u"", kCreate, &sub), STG_E_INVALIDNAME);
  EXPECT_EQ(file->OpenStream(std::u16string(32, u'x'), kRead, &s), STG_E_INVALIDNAME);
  EXPECT_EQ(file->Close(), S_OK);
}

// Several streams growing at once, by pieces of odd sizes, across the cutoff.
TEST(CfbRoundTrip, InterleavedGrowingStreams) {
  TempDir dir;
  std::shared_ptr<Storage> file;
  ASSERT_EQ(cfb::CreateCompoundFile(dir.File("i.cfb"), kCreate, &file), S_OK);
  std::shared_ptr<Storage> sub;
  ASSERT_EQ(file->CreateStorage(u"Sub", kCreate, &sub), S_OK);
  std::vector<std::shared_ptr<Stream>> streams(4);
  std::vector<Bytes> want(4);
  ASSERT_EQ(file->CreateStream(u"A", kCreate, &streams[0]), S_OK);
  ASSERT_EQ(file->CreateStream(u"B", kCreate, &streams[1]), S_OK);
  ASSERT_EQ(sub->CreateStream(u"C", kCreate, &streams[2]), S_OK);
  ASSERT_EQ(sub->CreateStream(u"D", kCreate, &streams[3]), S_OK);
  // Round r writes piece[k] + r bytes. A ends at 820 bytes and stays small. B has 4062 bytes after
  // twelve writes and 4407 after thirteen, so it passes the 4096-byte cutoff midway, while C
  // passes it on its second write. D stops after four writes at 777 * 4 + 6 = 3114 bytes.
  const std::size_t piece[4] = {1, 333, 4000, 777};
  for (int round = 0; round < 40; ++round) {
    for (std::size_t k = 0; k < 4; ++k) {
      if (k == 3 && round > 3) continue;  // D stays in the mini stream
      // The second argument differs for each round and stream, so a piece put into the wrong
      // stream or at the wrong place changes the comparison.
      const Bytes b = Pattern(piece[k] + static_cast<std::size_t>(round), static_cast<std::uint32_t>(round) * 4u + static_cast<std::uint32_t>(k));
      std::uint32_t done = 0;
      ASSERT_EQ(streams[k]->Write(b.data(), static_cast<std::uint32_t>(b.size()), &done), S_OK);
      EXPECT_EQ(done, b.size());
      want[k].insert(want[k].end(), b.begin(), b.end());
    }
  }
  ASSERT_EQ(file->Close(), S_OK);
  const TreeNode back = ReadTreeFile(dir.File("i.cfb"));
  TreeNode expect;
  expect.children = {StreamNode(u"A", want[0]), StreamNode(u"B", want[1]),
                     StorageNode(u"Sub", {StreamNode(u"C", want[2]), StreamNode(u"D", want[3])})};
  EXPECT_EQ(Listing(back), Listing(expect));
}

TEST(CfbRoundTrip, SeekPastTheEndLeavesZerosAndOverwritesStay) {
  TempDir dir;
  std::shared_ptr<Storage> file;
  // The file and its streams need read access as well, because the test reads through the writing
  // handle before the close; kCreate alone gives write-only handles.
  ASSERT_EQ(cfb::CreateCompoundFile(dir.File("s.cfb"), kCreateReadWrite, &file), S_OK);
  // Three distances for the same steps: Small stays below the cutoff at 104 bytes, Cross jumps
  // over it in one write from 4 to 5004 bytes, and Far leaves a gap of nearly 3 MiB to be filled
  // with zeros.
  struct Case {
    const char16_t* name;
    std::uint64_t gap;  // where the second write lands
  } cases[] = {{u"Small", 100}, {u"Cross", 5000}, {u"Far", 3u << 20}};
  for (const Case& c : cases) {
    std::shared_ptr<Stream> s;
    ASSERT_EQ(file->CreateStream(c.name, kCreateReadWrite, &s), S_OK);
    std::uint32_t done = 0;
    ASSERT_EQ(s->Write("head", 4, &done), S_OK);
    std::uint64_t pos = 0;
    ASSERT_EQ(s->Seek(static_cast<std::int64_t>(c.gap), cfb::STREAM_SEEK_SET, &pos), S_OK);
    ASSERT_EQ(s->Write("tail", 4, &done), S_OK);
    ASSERT_EQ(s->Seek(1, cfb::STREAM_SEEK_SET, &pos), S_OK);
    ASSERT_EQ(s->Write("EA", 2, &done), S_OK);  // overwrite inside
    // The stream is gap + 4 bytes long, so two back from the end is gap + 2, the second half of
    // "tail". Writing "IL" there brings the position back to the end, and six back from that is
    // gap - 2: for Small the positions are 102, 104 and 98.
    ASSERT_EQ(s->Seek(-2, cfb::STREAM_SEEK_END, &pos), S_OK);
    EXPECT_EQ(pos, c.gap + 2);
    ASSERT_EQ(s->Write("IL", 2, &done), S_OK);
    ASSERT_EQ(s->Seek(-6, cfb::STREAM_SEEK_CUR, &pos), S_OK);
    EXPECT_EQ(pos, c.gap - 2);
    // Read back before the close, through the same handle.
    char four[4];
    ASSERT_EQ(s->Read(four, 4, &done), S_OK);
    EXPECT_EQ(done, 4u);
    // The four bytes straddle the end of the gap: two zeros that no caller wrote, then the start
    // of the tail. The explicit length is needed because a plain C string would end at the first
    // zero.
    EXPECT_EQ(std::string(four, 4), std::string("\0\0ta", 4));
  }
  ASSERT_EQ(file->Close(), S_OK);
  const TreeNode back = ReadTreeFile(dir.File("s.cfb"));
  for (const Case& c : cases) {
    // Starts as all zeros, so the gap is checked in full once the two overwritten words are placed
    // at its ends.
    Bytes want(c.gap + 4, 0);
    std::copy_n("hEAd", 4, want.begin());
    std::copy_n("taIL", 4, want.begin() + static_cast<std::ptrdiff_t>(c.gap));
    const auto it = std::find_if(back.children.begin(), back.children.end(),
                                 [&](const TreeNode& n) { return n.name == c.name; });
    ASSERT_NE(it, back.children.end());
    // Comparing inside EXPECT_TRUE makes a failure print the stream's name and not megabytes of
    // content.
    EXPECT_TRUE(it->data == want) << win::Utf16ToUtf8(c.name);
  }
}

TEST(CfbRoundTrip, SeekRefusesPositionsBeforeTheStartAndUnknownOrigins) {
  TempDir dir;
  std::shared_ptr<Storage> file;
  ASSERT_EQ(cfb::CreateCompoundFile(dir.File("s.cfb"), kCreate, &file), S_OK);
  std::shared_ptr<Stream> s;
  ASSERT_EQ(file->CreateStream(u"S", kCreate, &s), S_OK);
  ASSERT_EQ(s->Write("abc", 3, nullptr), S_OK);
  std::uint64_t pos = 99;
  // The stream is 3 bytes long, so -4 from the end would be position -1. The next call uses origin
  // 3, one above the three defined ones. Both must leave the caller's variable at 99 and the
  // stream's own position at 3, which the seek by zero then reads out.
  EXPECT_EQ(s->Seek(-4, cfb::STREAM_SEEK_END, &pos), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(s->Seek(0, 3, &pos), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(pos, 99u);
  EXPECT_EQ(s->Seek(0, cfb::STREAM_SEEK_CUR, &pos), S_OK);
  EXPECT_EQ(pos, 3u);
  EXPECT_EQ(s->Seek(0xFFFFFFFFll, cfb::STREAM_SEEK_SET, &pos), S_OK);
  EXPECT_EQ(pos, 0xFFFFFFFFu);
  // A write up there would make the stream 4 GiB: the file refuses it, for good.
  EXPECT_EQ(s->Write("x", 1, nullptr), STG_E_MEDIUMFULL);
  // The failed write sticks to the file: Close reports the same error and not success, so a caller
  // who ignored the result of Write still learns of it.
  EXPECT_EQ(file->Close(), STG_E_MEDIUMFULL);
}

TEST(CfbRoundTrip, ClonesKeepTheirOwnPositionAndStatTellsNameModeAndClass) {
  TempDir dir;
  const std::string path = dir.File("c.cfb");
  {
    std::shared_ptr<Storage> file;
    ASSERT_EQ(cfb::CreateCompoundFile(path, kCreate, &file), S_OK);
    std::shared_ptr<Storage> sub;
    ASSERT_EQ(file->CreateStorage(u"Sub", kCreate, &sub), S_OK);
    cfb::Guid g;
    g.bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_EQ(sub->SetClass(g), S_OK);
    std::shared_ptr<Stream> s;
    ASSERT_EQ(sub->CreateStream(u"Data", kCreate, &s), S_OK);
    ASSERT_EQ(s->Write("0123456789", 10, nullptr), S_OK);
    std::shared_ptr<Stream> clone;
    ASSERT_EQ(s->Clone(&clone), S_OK);
    ASSERT_EQ(clone->Seek(2, cfb::STREAM_SEEK_SET, nullptr), S_OK);
    // The clone writes over bytes 2 and 3 and the original appends at 10, both to the same data:
    // 0123456789 becomes 01ab456789XY, 12 bytes long.
    ASSERT_EQ(clone->Write("ab", 2, nullptr), S_OK);
    ASSERT_EQ(s->Write("XY", 2, nullptr), S_OK);  // still at 10
    cfb::StatInfo st;
    ASSERT_EQ(s->Stat(&st), S_OK);
    EXPECT_EQ(st.name, u"Data");
    EXPECT_EQ(st.size, 12u);
    EXPECT_EQ(st.type, cfb::STGTY_STREAM);
    EXPECT_EQ(st.mode, kCreate);
    ASSERT_EQ(sub->Stat(&st), S_OK);
    EXPECT_EQ(st.clsid, g);
    EXPECT_EQ(st.type, cfb::STGTY_STORAGE);
    ASSERT_EQ(file->Stat(&st), S_OK);
    // The root storage reports the path it was created with as its name, whereas a child reports
    // its element name.
    EXPECT_EQ(win::Utf16ToUtf8(st.name), path);
    ASSERT_EQ(file->Close(), S_OK);
  }
  std::shared_ptr<Storage> file;
  ASSERT_EQ(cfb::OpenCompoundFile(path, kReadFile, &file), S_OK);
  std::shared_ptr<Storage> sub;
  ASSERT_EQ(file->OpenStorage(u"SUB", kRead, &sub), S_OK);  // names match without case
  std::shared_ptr<Stream> s;
  ASSERT_EQ(sub->OpenStream(u"data", kRead, &s), S_OK);
  char buf[4];
  std::uint32_t done = 0;
  ASSERT_EQ(s->Read(buf, 4, &done), S_OK);
  std::shared_ptr<Stream> clone;
  // The clone starts at the original's current position, 4, so both read 4567. The clone's read
  // does not move the original, which would otherwise read 89XY next.
  ASSERT_EQ(s->Clone(&clone), S_OK);
  ASSERT_EQ(clone->Read(buf, 4, &done), S_OK);
  EXPECT_EQ(std::string(buf, 4), "4567");
  ASSERT_EQ(s->Read(buf, 4, &done), S_OK);
  EXPECT_EQ(std::string(buf, 4), "4567");
  EXPECT_EQ(ReadAll(*clone), (Bytes{'8', '9', 'X', 'Y'}));
  std::uint64_t pos = 0;
  ASSERT_EQ(s->Seek(0, cfb::STREAM_SEEK_SET, &pos), S_OK);
  EXPECT_EQ(ReadAll(*s), (Bytes{'0', '1', 'a', 'b', '4', '5', '6', '7', '8', '9', 'X', 'Y'}));
}

// Walks one name through the cases that decide a create: refused while a handle is open, refused
// without STGM_CREATE once it is closed, and replaced when the flag is given and nothing is open.
TEST(CfbRoundTrip, CreateReplacesAClosedElementButNotAnOpenOne) {
  TempDir dir;
  const std::string path = dir.File("r.cfb");
  std::shared_ptr<Storage> file;
  ASSERT_EQ(cfb::CreateCompoundFile(path, kCreate, &file), S_OK);
  std::shared_ptr<Stream> s;
  ASSERT_EQ(file->CreateStream(u"Twice", kCreate, &s), S_OK);
  const Bytes big = Pattern(20000, 5);
  ASSERT_EQ(s->Write(big.data(), static_cast<std::uint32_t>(big.size()), nullptr), S_OK);
  std::shared_ptr<Stream> other;
  EXPECT_EQ(file->CreateStream(u"TWICE", kCreate, &other), STG_E_ACCESSDENIED);  // still open
  EXPECT_EQ(file->OpenStream(u"Twice", kCreate & ~cfb::STGM_CREATE, &other), STG_E_ACCESSDENIED);
  s.reset();
  EXPECT_EQ(file->CreateStream(u"Twice", kCreate & ~cfb::STGM_CREATE, &other), STG_E_FILEALREADYEXISTS);
  ASSERT_EQ(file->CreateStream(u"Twice", kCreate, &s), S_OK);
  ASSERT_EQ(s->Write("new", 3, nullptr), S_OK);
  s.reset();
  // A storage with an open stream inside cannot be replaced; once it is closed it can, by a stream.
  std::shared_ptr<Storage> sub;
  ASSERT_EQ(file->CreateStorage(u"Box", kCreate, &sub), S_OK);
  ASSERT_EQ(sub->CreateStream(u"Inner", kCreate, &s), S_OK);
  ASSERT_EQ(s->Write(big.data(), 5000, nullptr), S_OK);
  // Dropping the storage handle is not enough: the stream inside is still held by s, and that
  // alone keeps Box from being replaced.
  sub.reset();
  EXPECT_EQ(file->CreateStream(u"Box", kCreate, &other), STG_E_ACCESSDENIED);
  s.reset();
  ASSERT_EQ(file->CreateStream(u"Box", kCreate, &other), S_OK);
  other.reset();
  ASSERT_EQ(file->Close(), S_OK);

  TreeNode expect;
  expect.children = {StreamNode(u"Box", {}), StreamNode(u"Twice", {'n', 'e', 'w'})};
  EXPECT_EQ(Listing(ReadTreeFile(path)), Listing(expect));
  // The replaced data is gone from the file, not only from the directory.
  const Bytes bytes = ReadFileBytes(path);
  // Both the first Twice and the Inner stream began with these 64 bytes, so the search covers both
  // replacements. 64 bytes fit within one mini sector or sector, so leftovers of either beginning
  // would be found wherever they lay.
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), big.begin(), big.begin() + 64), bytes.end());
}

// The error code tells the kinds of refusal apart: STG_E_INVALIDFLAG for a mode that makes no
// sense, STG_E_INVALIDFUNCTION for a valid one that is not supported, and STG_E_ACCESSDENIED for a
// call that the mode of an open handle does not allow.
TEST(CfbRoundTrip, AccessFollowsTheModes) {
  TempDir dir;
  const std::string path = dir.File("m.cfb");
  {
    std::shared_ptr<Storage> file;
    // STGM_READ is zero, so a mode with no access bits asks for reading, which does not go with
    // creating.
    EXPECT_EQ(cfb::CreateCompoundFile(path, cfb::STGM_CREATE | cfb::STGM_SHARE_EXCLUSIVE, &file), STG_E_INVALIDFLAG);
    EXPECT_EQ(cfb::CreateCompoundFile(path, kCreate | cfb::STGM_TRANSACTED, &file), STG_E_INVALIDFUNCTION);
    ASSERT_EQ(cfb::CreateCompoundFile(path, kCreate, &file), S_OK);
    std::shared_ptr<Stream> s;
    EXPECT_EQ(file->CreateStream(u"S", cfb::STGM_CREATE | cfb::STGM_WRITE, &s), STG_E_INVALIDFLAG);
    // The access bits read as a number are 0, 1 or 2; or-ing in 3 gives a value that names no
    // access mode.
    EXPECT_EQ(file->CreateStream(u"S", kCreate | 0x3, &s), STG_E_INVALIDFLAG);
    ASSERT_EQ(file->CreateStream(u"S", kCreate, &s), S_OK);
    char c = 0;
    std::uint32_t done = 0;
    EXPECT_EQ(s->Read(&c, 1, &done), STG_E_ACCESSDENIED);  // write-only
    EXPECT_EQ(file->Close(), S_OK);
  }
  std::shared_ptr<Storage> file;
  EXPECT_EQ(cfb::OpenCompoundFile(path, cfb::STGM_READWRITE | cfb::STGM_SHARE_EXCLUSIVE, &file),
            STG_E_INVALIDFUNCTION);
  EXPECT_EQ(cfb::OpenCompoundFile(path, kReadFile | cfb::STGM_CREATE, &file), STG_E_INVALIDFLAG);
  ASSERT_EQ(cfb::OpenCompoundFile(path, kReadFile, &file), S_OK);
  std::shared_ptr<Stream> s;
  EXPECT_EQ(file->CreateStream(u"New", kCreate, &s), STG_E_ACCESSDENIED);
  EXPECT_EQ(file->OpenStream(u"S", cfb::STGM_WRITE | cfb::STGM_SHARE_EXCLUSIVE, &s), STG_E_ACCESSDENIED);
  EXPECT_EQ(file->OpenStream(u"Missing", kRead, &s), STG_E_FILENOTFOUND);
  std::shared_ptr<Storage> sub;
  EXPECT_EQ(file->OpenStorage(u"S", kRead, &sub), STG_E_FILENOTFOUND);  // a stream, not a storage
  ASSERT_EQ(file->OpenStream(u"S", kRead, &s), S_OK);
  EXPECT_EQ(s->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
  EXPECT_EQ(file->SetClass(cfb::Guid{}), STG_E_ACCESSDENIED);
}

// The calls name an element that exists, so the refusal is about the operation and not a failed
// lookup. Close still succeeds afterwards, which shows that these errors, unlike a failed write,
// do not stay with the file.
TEST(CfbRoundTrip, UnsupportedOperationsSaySo) {
  TempDir dir;
  std::shared_ptr<Storage> file;
  ASSERT_EQ(cfb::CreateCompoundFile(dir.File("u.cfb"), kCreate, &file), S_OK);
  std::shared_ptr<Stream> s;
  ASSERT_EQ(file->CreateStream(u"S", kCreate, &s), S_OK);
  EXPECT_EQ(file->DestroyElement(u"S"), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(file->RenameElement(u"S", u"T"), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(file->MoveElementTo(u"S", *file, u"T", 0), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(file->CopyTo(*file), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(file->SetElementTimes(u"S"), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(file->SetStateBits(1, 1), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(file->Revert(), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(s->SetSize(10), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(s->LockRegion(0, 1, 0), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(s->UnlockRegion(0, 1, 0), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(s->Revert(), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(file->Close(), S_OK);
}

TEST(CfbRoundTrip, OnlyCloseMakesAValidFileAndRevertsEveryHandle) {
  TempDir dir;
  const std::string path = dir.File("x.cfb");
  {
    std::shared_ptr<Storage> file;
    ASSERT_EQ(cfb::CreateCompoundFile(path, kCreate, &file), S_OK);
    std::shared_ptr<Stream> s;
    ASSERT_EQ(file->CreateStream(u"S", kCreate, &s), S_OK);
    const Bytes b = Pattern(9000, 1);
    ASSERT_EQ(s->Write(b.data(), 9000, nullptr), S_OK);
    // Commit succeeds but does not finish the file; letting the handles go after it leaves
    // something that cannot be opened.
    ASSERT_EQ(file->Commit(), S_OK);
  }  // released without Close
  std::shared_ptr<Storage> file;
  // This code stands for a file that is there but is not a compound file. That it is not a share
  // violation shows that the abandoned writer no longer holds the file.
  EXPECT_EQ(cfb::OpenCompoundFile(path, kReadFile, &file), STG_E_FILEALREADYEXISTS);

  ASSERT_EQ(cfb::CreateCompoundFile(path, kCreate, &file), S_OK);
  std::shared_ptr<Storage> sub;
  ASSERT_EQ(file->CreateStorage(u"Sub", kCreate, &sub), S_OK);
  std::shared_ptr<Stream> s;
  ASSERT_EQ(sub->CreateStream(u"S", kCreate, &s), S_OK);
  ASSERT_EQ(s->Write("abc", 3, nullptr), S_OK);
  ASSERT_EQ(file->Close(), S_OK);  // streams still open: their data is written
  // After Close the surviving handles answer STG_E_REVERTED, the nested storage included, and so
  // does a second Close.
  EXPECT_EQ(s->Write("d", 1, nullptr), STG_E_REVERTED);
  EXPECT_EQ(sub->CreateStream(u"T", kCreate, &s), STG_E_REVERTED);
  EXPECT_EQ(file->Close(), STG_E_REVERTED);
  TreeNode expect;
  expect.children = {StorageNode(u"Sub", {StreamNode(u"S", {'a', 'b', 'c'})})};
  EXPECT_EQ(Listing(ReadTreeFile(path)), Listing(expect));
}

TEST(CfbRoundTrip, AFileBeingWrittenIsHeldExclusively) {
  TempDir dir;
  const std::string path = dir.File("l.cfb");
  std::shared_ptr<Storage> writer;
  ASSERT_EQ(cfb::CreateCompoundFile(path, kCreate, &writer), S_OK);
  std::shared_ptr<Storage> reader;
  EXPECT_EQ(cfb::OpenCompoundFile(path, kReadFile, &reader), STG_E_SHAREVIOLATION);
  std::shared_ptr<Storage> second;
  EXPECT_EQ(cfb::CreateCompoundFile(path, kCreate, &second), STG_E_SHAREVIOLATION);
  // Close itself gives up the exclusive hold: writer still points to its storage when the readers
  // open the file.
  ASSERT_EQ(writer->Close(), S_OK);
  ASSERT_EQ(cfb::OpenCompoundFile(path, kReadFile, &reader), S_OK);
  ASSERT_EQ(cfb::OpenCompoundFile(path, kReadFile, &second), S_OK);  // readers share
  // Sharing among readers does not extend to a writer, so a create is refused while the two read
  // handles exist, even with STGM_CREATE.
  EXPECT_EQ(cfb::CreateCompoundFile(path, kCreate, &writer), STG_E_SHAREVIOLATION);
  std::shared_ptr<Storage> missing;
  EXPECT_EQ(cfb::OpenCompoundFile(dir.File("none.cfb"), kReadFile, &missing), STG_E_FILENOTFOUND);
  EXPECT_EQ(cfb::CreateCompoundFile(dir.File("no/such/dir.cfb"), kCreate, &missing), STG_E_FILENOTFOUND);
}

TEST(CfbRoundTrip, StreamsOutliveTheirStorageHandles) {
  // The buffer plays the part of the file: the writing and the reading half each wrap it in their
  // own MemoryFileIo, so it has to outlive both.
  const auto bytes = std::make_shared<Bytes>();
  {
    std::shared_ptr<Storage> file;
    ASSERT_EQ(cfb::CreateCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(bytes), u"mem", kCreate, &file), S_OK);
    std::shared_ptr<Stream> s;
    {
      std::shared_ptr<Storage> sub;
      ASSERT_EQ(file->CreateStorage(u"Sub", kCreate, &sub), S_OK);
      ASSERT_EQ(sub->CreateStream(u"S", kCreate, &s), S_OK);
    }
    ASSERT_EQ(s->Write("late", 4, nullptr), S_OK);
    ASSERT_EQ(file->Close(), S_OK);
  }
  std::shared_ptr<Stream> s;
  {
    std::shared_ptr<Storage> file;
    ASSERT_EQ(cfb::OpenCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(bytes), u"mem", kReadFile, &file), S_OK);
    std::shared_ptr<Storage> sub;
    ASSERT_EQ(file->OpenStorage(u"Sub", kRead, &sub), S_OK);
    ASSERT_EQ(sub->OpenStream(u"S", kRead, &s), S_OK);
  }
  // Both storage handles are gone by now, so the stream itself must keep alive whatever it reads
  // through.
  EXPECT_EQ(ReadAll(*s), (Bytes{'l', 'a', 't', 'e'}));
}

}  // namespace
