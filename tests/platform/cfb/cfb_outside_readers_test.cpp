// Files written by the library, read by readers written elsewhere (olefile
// in strict mode, libgsf's gsf, 7-Zip), comparing bytes; and files written
// by gsf, read by the library.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/cfb/cfb_test_support.h"
#include "platform/cfb/compound_header.h"

namespace {

using namespace cfbtest;

const std::string kPython = "/usr/bin/python3";
const std::string kListing = std::string(QDX_SOURCE_DIR) + "/tests/platform/cfb/olefile_listing.py";

// The script has to print the same format as Listing, since its output is compared as one text. A
// failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectOlefileReads(const std::string& path, const TreeNode& tree) {
  ASSERT_TRUE(HaveProgram(kPython));
  const RunResult r = RunProgram({kPython, kListing, path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, Listing(tree));
}

// Flattens the tree into paths such as "Sub/Inner". The map points at the data inside the nodes,
// so the tree must outlive it.
void StreamsOf(const TreeNode& node, const std::string& prefix, std::map<std::string, const Bytes*>* out,
               std::set<std::string>* empty_storages = nullptr) {
  for (const TreeNode& c : node.children) {
    const std::string path = prefix + win::Utf16ToUtf8(c.name);
    if (c.storage) {
      if (empty_storages && c.children.empty()) empty_storages->insert(path);
      StreamsOf(c, path + "/", out, empty_storages);
    } else {
      (*out)[path] = &c.data;
    }
  }
}

// gsf lists every element ("f size path" / "d size path") and cats every stream.
void ExpectGsfReads(const std::string& path, const TreeNode& tree) {
  const RunResult list = RunProgram({"gsf", "list", path});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.err, "");
  std::map<std::string, const Bytes*> streams;
  std::set<std::string> empty_storages;
  StreamsOf(tree, "", &streams, &empty_storages);
  std::map<std::string, std::uint64_t> listed;
  std::istringstream lines(list.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() < 2 || line[0] != 'f' || line[1] != ' ') continue;
    std::istringstream words(line);
    // Fields are taken from the end of the line: "f 5000 Big" gives the path Big and the size
    // 5000. This needs paths without spaces.
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    // gsf's lister shows a storage without children as a file.
    if (empty_storages.count(w.back()) == 0) listed[w.back()] = std::stoull(w[w.size() - 2]);
  }
  // Equal counts here and the lookup of each expected name below together rule out both missing
  // and surplus streams.
  ASSERT_EQ(listed.size(), streams.size()) << list.out;
  for (const auto& [name, data] : streams) {
    EXPECT_EQ(listed[name], data->size()) << name;
    const RunResult cat = RunProgram({"gsf", "cat", path, name});
    EXPECT_EQ(cat.status, 0) << name;
    EXPECT_EQ(cat.err, "") << name;
    // Compared inside EXPECT_TRUE so that a mismatch reports the name and not the contents.
    EXPECT_TRUE(Bytes(cat.out.begin(), cat.out.end()) == *data) << name;
  }
}

// 7-Zip tests the archive and extracts every stream into a folder.
void Expect7zipReads(const std::string& path, const TreeNode& tree) {
  const RunResult test = RunProgram({"7zz", "t", path});
  ASSERT_EQ(test.status, 0) << test.out << test.err;
  // Both the exit status and the closing message are required.
  EXPECT_NE(test.out.find("Everything is Ok"), std::string::npos) << test.out;
  TempDir out;
  // The -y switch answers prompts, so the run cannot wait for input. Storages become folders,
  // which is why the flattened paths also work as file paths below.
  const RunResult x = RunProgram({"7zz", "x", "-y", "-o" + out.Path().string(), path});
  ASSERT_EQ(x.status, 0) << x.out << x.err;
  std::map<std::string, const Bytes*> streams;
  StreamsOf(tree, "", &streams);
  for (const auto& [name, data] : streams) {
    std::string file = name;
    // 7-Zip shows control characters of names as "[n]".
    if (const auto at = file.find('\x05'); at != std::string::npos) file.replace(at, 1, "[5]");
    EXPECT_TRUE(ReadFileBytes((out.Path() / file).string()) == *data) << name;
  }
}

TEST(CfbOutsideReaders, ReadEveryElementOfASampleFileByteForByte) {
  TempDir dir;
  const std::string path = dir.File("sample.cfb");
  TreeNode tree = SampleTree();
  // Sizes run from 0 to 5723 bytes in steps of 97. Up to i = 42 (4074 bytes) a stream lies below
  // the 4096-byte cutoff and goes to the mini stream; from 43 on it gets regular sectors.
  for (int i = 0; i < 60; ++i) {  // a directory of several sectors
    tree.children.push_back(StreamNode(u"Many" + win::Utf8ToUtf16(std::to_string(i)),
                                       Pattern(static_cast<std::size_t>(i) * 97, static_cast<std::uint32_t>(i))));
  }
  WriteTreeFile(path, tree);
  ExpectOlefileReads(path, tree);
  ExpectGsfReads(path, tree);
  Expect7zipReads(path, tree);
}

// Writes one big stream in pieces of 1 MiB, with a small one on each side.
TreeNode WriteBigFile(const std::string& path, std::size_t size) {
  TreeNode tree;
  tree.children = {StreamNode(u"Before", Pattern(10, 1)), StreamNode(u"Big", Pattern(size, 2)),
                   StreamNode(u"After", Pattern(5000, 3))};
  std::shared_ptr<cfb::Storage> file;
  EXPECT_EQ(cfb::CreateCompoundFile(path, kCreate, &file), S_OK);
  std::vector<std::shared_ptr<cfb::Stream>> s(3);
  // All three streams are open at once, so their writes can be interleaved.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(file->CreateStream(tree.children[i].name, kCreate, &s[i]), S_OK);
  EXPECT_EQ(s[0]->Write(tree.children[0].data.data(), 10, nullptr), S_OK);
  const Bytes& big = tree.children[1].data;
  for (std::size_t at = 0; at < size; at += 1 << 20) {
    // The last piece is whatever remains: for 7 MiB + 12345 bytes the eighth write carries 12345
    // bytes.
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(size - at, 1 << 20));
    EXPECT_EQ(s[1]->Write(big.data() + at, n, nullptr), S_OK);
    // Writing the third stream after the first MiB of the big one lets its sectors fall in
    // between, so readers have to follow the chain rather than assume one run.
    if (at == 0) {
      EXPECT_EQ(s[2]->Write(tree.children[2].data.data(), 5000, nullptr), S_OK);
    }
  }
  EXPECT_EQ(file->Close(), S_OK);
  return tree;
}

cfb::CompoundHeader HeaderOf(const std::string& path) {
  const Bytes bytes = ReadFileBytes(path);
  std::uint8_t head[512] = {};
  // Copies no more than the file has; a short file leaves zeros, which ParseHeader then has to
  // judge.
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 512), head);
  cfb::CompoundHeader h;
  EXPECT_EQ(cfb::ParseHeader(head, &h), S_OK);
  return h;
}

TEST(CfbOutsideReaders, AStreamAbove7MiBNeedsTheDifat) {
  TempDir dir;
  const std::string path = dir.File("difat.cfb");
  // The 109 FAT sectors the header can list cover 109 * 128 * 512 = 7143424 bytes. This stream
  // alone has 7352377, which takes 14361 sectors and so 113 FAT sectors; one DIFAT sector with
  // room for 127 more is enough.
  const TreeNode tree = WriteBigFile(path, (7u << 20) + 12345);
  const cfb::CompoundHeader h = HeaderOf(path);
  EXPECT_GT(h.num_fat_sectors, 109u);
  EXPECT_EQ(h.num_difat_sectors, 1u);
  EXPECT_EQ(Listing(ReadTreeFile(path)), Listing(tree));
  ExpectOlefileReads(path, tree);
  ExpectGsfReads(path, tree);
  Expect7zipReads(path, tree);
}

TEST(CfbOutsideReaders, A64MiBStream) {
  TempDir dir;
  const std::string path = dir.File("big.cfb");
  const TreeNode tree = WriteBigFile(path, 64u << 20);
  // Seven DIFAT sectors would reach only 109 + 7 * 127 = 998.
  EXPECT_EQ(HeaderOf(path).num_difat_sectors, 8u);  // 1025 FAT sectors: 109 + 8 * 127 covers them
  EXPECT_EQ(Listing(ReadTreeFile(path)), Listing(tree));
  ExpectOlefileReads(path, tree);
  Expect7zipReads(path, tree);
}

TEST(CfbOutsideReaders, FilesWrittenByGsfAreRead) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "in" / "folder" / "deeper");
  // 4095 and 4096 bytes sit on either side of the cutoff, so the first is read from the mini
  // stream and the second from regular sectors.
  const std::pair<std::string, std::size_t> files[] = {
      {"in/empty", 0},        {"in/one", 1},         {"in/mini", 4095},         {"in/cutoff", 4096},
      {"in/regular", 70001},  {"in/folder/a", 300},  {"in/folder/deeper/b", 9000}};
  TreeNode tree;
  TreeNode folder = StorageNode(u"folder", {});
  TreeNode deeper = StorageNode(u"deeper", {});
  std::uint32_t seed = 10;
  for (const auto& [name, size] : files) {
    // A new seed for each file, so that contents are not all drawn from one pattern.
    const Bytes data = Pattern(size, seed++);
    WriteFileBytes(dir.File(name), data);
    const std::u16string leaf = win::Utf8ToUtf16(name.substr(name.rfind('/') + 1));
    // Tested before "folder", because the path "in/folder/deeper/b" contains both words and would
    // otherwise land one level too high.
    if (name.find("deeper") != std::string::npos) {
      deeper.children.push_back(StreamNode(leaf, data));
    } else if (name.find("folder") != std::string::npos) {
      folder.children.push_back(StreamNode(leaf, data));
    } else {
      tree.children.push_back(StreamNode(leaf, data));
    }
  }
  // Nodes are copied when added, so the inner one must be complete before it goes into its parent.
  folder.children.push_back(deeper);
  tree.children.push_back(folder);
  const std::string path = dir.File("gsf.ole");
  std::vector<std::string> args{"gsf", "createole", path};
  // Only top-level names are passed; gsf has to pick up what lies inside the folder by itself.
  for (const char* top : {"empty", "one", "mini", "cutoff", "regular", "folder"}) args.push_back(dir.File("in/") + top);
  const RunResult r = RunProgram(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Listing(ReadTreeFile(path)), Listing(tree));
}

}  // namespace
