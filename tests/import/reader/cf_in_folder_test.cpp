#include "import/reader/cf_in_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "container/test_streams.h"
#include "import/reader/cf_unfolded_storage.h"
#include "import/reader/code_file_bytes.h"

namespace {

using cfbytes::Bytes;
using cfbytes::CodeFileBytes;
using cfbytes::Of;
using cfbytes::Open;
using cfbytes::ReadAll;
using qdx_test::MessageOf;
using Items = std::vector<std::pair<std::string, std::uint32_t>>;

const char* const kCorrupt = "The code file is corrupt";

Bytes Record(const std::string& name, std::uint32_t number, std::uint32_t folder, std::uint32_t length = 0xFFFFFFFFu) {
  Bytes b;
  cfbytes::U32(b, length == 0xFFFFFFFFu ? static_cast<std::uint32_t>(name.size() + 1) : length);
  b.insert(b.end(), name.begin(), name.end());
  if (length == 0xFFFFFFFFu) b.push_back(0);
  cfbytes::U32(b, number);
  cfbytes::U32(b, folder);
  return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class Collect final : public CF_EnumerableInStorage::IdentifierReceiver {
 public:
  explicit Collect(int stopAfter = -1) : m_StopAfter(stopAfter) {}
  bool Receive(const char* name, std::uint32_t number) override {
    items.push_back({name, number});
    return m_StopAfter < 0 || static_cast<int>(items.size()) < m_StopAfter;
  }
  Items items;

 private:
  int m_StopAfter;
};

// A container whose streams are given as (full name, number, bytes).
std::shared_ptr<CF_OLEInStorage> Container(const std::vector<std::tuple<std::string, std::uint32_t, Bytes>>& streams) {
  CodeFileBytes f;
  std::uint32_t id = 0;
  for (const auto& [name, number, data] : streams) f.Add(name, id++, number, f.Stream(data));
  return Open(f.Build(false));
}

TEST(CF_InFolder, RootIndexAndSubFolders) {
  auto c = Container({
      {"\x02", 0, Concat({Record("Document[]/", 0, 0), Record("Document[]/", 1, 0x1A)})},
      {"\x01" "0\x02", 0, {}},
      {"\x01" "1A\x02", 0, {}},
      {"\x01" "1A\x01" "StyleRef", 0, Of("ref")},
      {"\x01" "top", 0, Of("t")},
  });
  auto root = CreateRootInFolder(c);
  auto zero = root->OpenFolder("Document[]/", 0);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->OpenFolder("x", 0), nullptr);  // an empty index
  auto one = root->OpenEnumerableFolder("Document[]/", 1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(ReadAll(*one->OpenStream("StyleRef", 0)), Of("ref"));
  EXPECT_EQ(one->OpenStream("StyleRef", 1), nullptr);
  EXPECT_EQ(root->OpenFolder("Document[]/", 2), nullptr);
  EXPECT_EQ(ReadAll(*root->OpenStream("top", 0)), Of("t"));
  EXPECT_EQ(root->GetProperty(3001).AsInteger(), 1);

  Collect members;
  EXPECT_TRUE(root->EnumerateStreams(members));
  EXPECT_EQ(members.items, (Items{{"top", 0}}));  // not the sub-folder's members, not the indexes
  Collect sub;
  one->EnumerateStreams(sub);
  EXPECT_EQ(sub.items, (Items{{"StyleRef", 0}}));
  Collect folders(1);
  EXPECT_FALSE(root->EnumerateFolders(folders));
  EXPECT_EQ(folders.items, (Items{{"Document[]/", 0}}));
  Collect all;
  EXPECT_TRUE(root->EnumerateFolders(all));
  EXPECT_EQ(all.items.size(), 2u);

  c.reset();  // folders keep the container alive
  EXPECT_EQ(ReadAll(*one->OpenStream("StyleRef", 0)), Of("ref"));
}

TEST(CF_InFolder, IndexDamage) {
  EXPECT_EQ(MessageOf([&] { CreateRootInFolder(Container({{"\x01" "x", 0, {}}})); }), kCorrupt);
  const Bytes good = Record("a", 0, 0);
  struct Case {
    const char* what;
    Bytes index;
  } cases[] = {
      {"cut in the length", Bytes(good.begin(), good.begin() + 2)},
      {"cut in the name", Bytes(good.begin(), good.begin() + 5)},
      {"cut in the number", Bytes(good.begin(), good.begin() + 8)},
      {"cut in the folder number", Bytes(good.begin(), good.end() - 1)},
      {"same name and number", Concat({good, Record("a", 0, 1)})},
      {"same folder number", Concat({good, Record("b", 0, 0)})},
      {"length beyond the stream", Record("a", 0, 0, 0xFFFFFFF0u)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageOf([&] { CreateRootInFolder(Container({{"\x02", 0, c.index}})); }), kCorrupt) << c.what;
  }
  // A listed sub-folder without its own index.
  auto root = CreateRootInFolder(Container({{"\x02", 0, good}}));
  EXPECT_EQ(MessageOf([&] { root->OpenFolder("a", 0); }), kCorrupt);
}

TEST(CF_InFolder, NamesOfIndexRecords) {
  // A length of 0 is the empty name; the last stored byte is always dropped
  // as the terminator, and the name ends at its first NUL.
  Bytes zero;
  cfbytes::U32(zero, 0);
  cfbytes::U32(zero, 5);
  cfbytes::U32(zero, 1);
  auto c = Container({
      {"\x02", 0, Concat({zero, Record("abX", 0, 2, 3), Record(std::string("c\0dE", 4), 0, 3, 4)})},
      {"\x01" "1\x02", 0, {}},
  });
  auto root = CreateRootInFolder(c);
  Collect folders;
  root->EnumerateFolders(folders);
  EXPECT_EQ(folders.items, (Items{{"", 5}, {"ab", 0}, {"c", 0}}));
  EXPECT_NE(root->OpenFolder("", 5), nullptr);
}

// An index is read a few KiB at a time: records that lie whole in what was
// read and records cut by its end read alike, whatever the name, and a name
// longer than what is read at once too.
TEST(CF_InFolder, IndexRecordsReadAlikeWhereverTheyLie) {
  Bytes zero;
  cfbytes::U32(zero, 0);
  cfbytes::U32(zero, 6);
  cfbytes::U32(zero, 7);
  const Bytes special = Concat({Record("", 5, 1), zero, Record("abX", 0, 2, 3), Record(std::string("c\0dE", 4), 0, 3, 4),
                                Record("name", 9, 4)});
  const std::string longName(5000, 'y');
  for (int shift = 0; shift <= 40; ++shift) {
    SCOPED_TRACE(shift);
    // A first record that ends `shift` bytes before the first 4 KiB.
    const std::string filler(static_cast<std::size_t>(4096 - shift - 13), 'z');
    const bool withLong = shift % 10 == 0;
    const Bytes index = Concat({Record(filler, 0, 8), special, withLong ? Record(longName, 1, 9) : Bytes{}});
    auto root = CreateRootInFolder(Container({{"\x02", 0, index}}));
    Collect folders;
    root->EnumerateFolders(folders);
    Items want{{"", 5}, {"", 6}, {"ab", 0}, {"c", 0}, {"name", 9}};
    if (withLong) want.push_back({longName, 1});
    want.push_back({filler, 0});
    EXPECT_EQ(folders.items, want);
  }
}

// Member names are composed in the folder's own buffer, short or long.
TEST(CF_InFolder, MembersOfAnyNameLength) {
  const std::string names[] = {"", "m", std::string(61, 'a'), std::string(62, 'b'), std::string(63, 'c'),
                               std::string(64, 'd'), std::string(300, 'e')};
  std::vector<std::tuple<std::string, std::uint32_t, Bytes>> streams{{"\x02", 0, {}}};
  for (const std::string& n : names) streams.emplace_back("\x01" + n, 3, Of("<" + n + ">"));
  auto root = CreateRootInFolder(Container(streams));
  for (const std::string& n : names) {
    auto in = root->OpenStream(n.c_str(), 3);
    ASSERT_NE(in, nullptr) << n.size();
    EXPECT_EQ(ReadAll(*in), Of("<" + n + ">")) << n.size();
    EXPECT_EQ(root->OpenStream(n.c_str(), 4), nullptr);
  }
  EXPECT_EQ(root->OpenStream(std::string(65, 'd').c_str(), 3), nullptr);
}

// A folder's prefix grows with its depth: deep folders, whose prefixes and
// index names no longer fit the folder's own buffers, read as the shallow ones.
TEST(CF_InFolder, DeepFoldersReadAsShallowOnes) {
  constexpr int kDepth = 40;
  std::vector<std::tuple<std::string, std::uint32_t, Bytes>> streams;
  std::string prefix;
  for (int level = 0; level <= kDepth; ++level) {
    streams.emplace_back(prefix + "\x02", 0, level < kDepth ? Record("sub", 2, 0x1F) : Bytes{});
    streams.emplace_back(prefix + "\x01" "m", 0, Of("level " + std::to_string(level)));
    prefix += "\x01" "1F";
  }
  std::unique_ptr<CF_EnumerableInFolder> folder = CreateRootInFolder(Container(streams));
  for (int level = 0; level <= kDepth; ++level) {
    SCOPED_TRACE(level);
    ASSERT_NE(folder, nullptr);
    auto in = folder->OpenStream("m", 0);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(ReadAll(*in), Of("level " + std::to_string(level)));
    EXPECT_EQ(folder->OpenEnumerableFolder("sub", 1), nullptr);
    folder = folder->OpenEnumerableFolder("sub", 2);
    if (level == kDepth) {
      EXPECT_EQ(folder, nullptr);
    }
  }
}

// A folder keeps a few sub-folders and their names in place and the rest
// on the heap: indexes of every size around that, in any order and with
// names short and long, list and find what a plain sorted map of the same
// records gives, and a repeated folder number among many is still damage.
TEST(CF_InFolder, IndexesOfAnySizeListAndFindAsASortedMap) {
  struct Case {
    int count;
    std::size_t nameLength;  // of every other name; the rest are short
  } cases[] = {{0, 0}, {1, 1}, {2, 30}, {3, 5}, {4, 14}, {4, 40}, {5, 3}, {6, 70}, {17, 9}, {64, 2}, {65, 20}, {300, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " sub-folders, names of " << c.nameLength);
    std::map<CF_ChildKey, std::uint32_t> model;
    std::vector<Bytes> records;
    for (int i = 0; i < c.count; ++i) {
      // Names shared by several element numbers, signed order included.
      const int k = (i * 7919) % c.count;  // a shuffled order
      std::string name = "n" + std::to_string(k / 3);
      if (k % 2) name += std::string(c.nameLength, static_cast<char>('a' + k % 26));
      const std::uint32_t element = k % 3 == 2 ? 0xFFFFFFF0u + static_cast<std::uint32_t>(k % 5) : static_cast<std::uint32_t>(k);
      const auto number = static_cast<std::uint32_t>(1000 + k);
      model[CF_ChildKey{name, element}] = number;
      records.push_back(Record(name, element, number));
    }
    Bytes index;
    for (const Bytes& r : records) index.insert(index.end(), r.begin(), r.end());
    std::vector<std::tuple<std::string, std::uint32_t, Bytes>> streams{{"\x02", 0, index}};
    for (const auto& [key, number] : model) {
      char hex[9] = {};
      streams.emplace_back("\x01" + std::string(hex, CF_FolderNumberHex(number, hex)) + "\x02", 0, Bytes{});
    }
    auto root = CreateRootInFolder(Container(streams));
    Collect listed;
    EXPECT_TRUE(root->EnumerateFolders(listed));
    Items want;
    for (const auto& [key, number] : model) want.push_back({key.name, key.elementNumber});
    EXPECT_EQ(listed.items, want);
    for (const auto& [key, number] : model) {
      auto* impl = dynamic_cast<CF_InFolderImpl*>(root.get());
      ASSERT_NE(impl, nullptr);
      std::uint32_t found = 0;
      EXPECT_TRUE(impl->FindSubFolder(key.name.c_str(), key.elementNumber, found)) << key.name;
      EXPECT_EQ(found, number);
      // Keys beside it: found exactly when the map holds them.
      for (const CF_ChildKey& near : {CF_ChildKey{key.name, key.elementNumber + 1},
                                      CF_ChildKey{key.name, key.elementNumber - 1}, CF_ChildKey{key.name + "x", 0},
                                      CF_ChildKey{key.name.substr(0, key.name.size() - 1), key.elementNumber}}) {
        EXPECT_EQ(impl->FindSubFolder(near.name.c_str(), near.elementNumber, found), model.count(near) == 1);
      }
      auto sub = root->OpenEnumerableFolder(key.name.c_str(), key.elementNumber);
      ASSERT_NE(sub, nullptr);
      char hex[9] = {};
      EXPECT_EQ(dynamic_cast<CF_InFolderImpl&>(*sub).GetPrefix(),
                "\x01" + std::string(hex, CF_FolderNumberHex(number, hex)));
    }
    if (c.count >= 3) {
      // The last record given the first one's folder number (1000: k is 0
      // for the first record only).
      Bytes twice;
      for (std::size_t i = 0; i + 1 < records.size(); ++i) twice.insert(twice.end(), records[i].begin(), records[i].end());
      Bytes changed(records.back().begin(), records.back().end() - 4);
      cfbytes::U32(changed, 1000);
      twice.insert(twice.end(), changed.begin(), changed.end());
      EXPECT_EQ(MessageOf([&] { CreateRootInFolder(Container({{"\x02", 0, twice}})); }), kCorrupt);
    }
  }
}

TEST(CF_InFolder, FolderOrderIsByBytesThenSignedNumber) {
  auto c = Container({{"\x02", 0,
                       Concat({Record("b", 1, 0), Record("b", 0xFFFFFFFFu, 1), Record("\xC3", 0, 2), Record("a", 7, 3)})}});
  Collect folders;
  CreateRootInFolder(c)->EnumerateFolders(folders);
  EXPECT_EQ(folders.items, (Items{{"a", 7}, {"b", 0xFFFFFFFFu}, {"b", 1}, {"\xC3", 0}}));
}

// The container as seen through another storage: a folder over it opens
// its streams through OpenStream, not in place.
class Forwarding final : public CF_EnumerableInStorage {
 public:
  explicit Forwarding(std::shared_ptr<CF_EnumerableInStorage> inner) : m_Inner(std::move(inner)) {}
  Variant GetProperty(std::uint32_t id) override { return m_Inner->GetProperty(id); }
  std::unique_ptr<CF_InStream> OpenStream(const char* name, std::uint32_t number) override {
    return m_Inner->OpenStream(name, number);
  }
  bool EnumerateStreams(IdentifierReceiver& receiver) override { return m_Inner->EnumerateStreams(receiver); }

 private:
  std::shared_ptr<CF_EnumerableInStorage> m_Inner;
};

// A folder over the code-file reader holds the streams it opens in place,
// over any other storage on the heap: either way a stream reads, counts
// and fails as the one OpenStream gives, and an absent one is empty.
TEST(CF_InFolder, StreamsHeldInPlaceReadAsOpenedOnes) {
  CodeFileBytes f;
  const std::vector<std::pair<std::string, Bytes>> members = {
      {"empty", {}}, {"one", Of("x")}, {"ahead", Bytes(511, 7)}, {"at", Bytes(512, 8)}, {"past", Bytes(513, 9)},
      {"chunks", Bytes(5000, 3)}};
  std::uint32_t id = 0;
  f.Add("\x02", id++, 0, f.Stream({}));
  for (const auto& [name, data] : members) f.Add("\x01" + name, id++, 0, f.Stream(data, name == "chunks" ? 700 : 4096));
  // A chunk past the file's end: fails on its first read.
  f.Add("\x01" "cut", id++, 0, f.List({{0xFFFFFF00u, 10}}));
  // A chunk list past the file's end: fails on opening.
  f.Add("\x01" "nolist", id++, 0, 0xFFFFFF00u);
  const std::shared_ptr<CF_OLEInStorage> code = Open(f.Build(false));
  struct Over {
    const char* what;
    std::shared_ptr<CF_EnumerableInStorage> container;
    bool inPlace;
  } overs[] = {{"the reader", code, true}, {"another storage", std::make_shared<Forwarding>(code), false}};
  for (const Over& o : overs) {
    SCOPED_TRACE(o.what);
    auto root = CreateRootInFolder(o.container);
    auto& folder = dynamic_cast<CF_InFolderImpl&>(*root);
    CF_HeldStream held;
    for (const auto& [name, data] : members) {
      SCOPED_TRACE(name);
      const std::uint64_t before = code->StreamBytes();
      folder.OpenStreamIn(held, name.c_str(), 0);
      ASSERT_TRUE(held);
      EXPECT_NE(held.Code(), nullptr);
      const auto* place = reinterpret_cast<const unsigned char*>(&held);
      const auto* stream = reinterpret_cast<const unsigned char*>(held.get());
      EXPECT_EQ(stream >= place && stream < place + sizeof held, o.inPlace);
      EXPECT_EQ(ReadAll(*held.get(), 100), data);
      const std::uint64_t heldBytes = code->StreamBytes() - before;
      EXPECT_EQ(ReadAll(*folder.OpenStream(name.c_str(), 0), 100), data);
      EXPECT_EQ(code->StreamBytes() - before, 2 * heldBytes);
      folder.OpenStreamIn(held, name.c_str(), 1);
      EXPECT_FALSE(held);
    }
    folder.OpenStreamIn(held, "cut", 0);
    ASSERT_TRUE(held);
    EXPECT_EQ(MessageOf([&] { ReadAll(*held.get()); }), kCorrupt);
    EXPECT_EQ(MessageOf([&] { ReadAll(*folder.OpenStream("cut", 0)); }), kCorrupt);
    EXPECT_EQ(MessageOf([&] { folder.OpenStreamIn(held, "nolist", 0); }), kCorrupt);
    EXPECT_FALSE(held);
    EXPECT_EQ(MessageOf([&] { folder.OpenStream("nolist", 0); }), kCorrupt);
    folder.OpenStreamIn(held, "missing", 0);
    EXPECT_FALSE(held);
  }
}

// An index the code-file reader's chunk list shows to be empty is not
// read as a stream: every index, empty, damaged or not, gives over the
// reader what it gives read through OpenStream.
TEST(CF_InFolder, IndexChunkListsReadAsThroughOpenStream) {
  struct Case {
    const char* what;
    // The index's chunk list, or (atEnd) the file's last 4 bytes (the last
    // name's id, lastId), where no chunk record fits after the count.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> chunks;
    std::uint8_t compressed;
    bool atEnd;
    std::uint32_t lastId;
    bool corrupt;
  } cases[] = {
      {"no chunk", {}, 0, false, 0, false},
      {"one chunk of none, past the file", {{0xFFFFFF00u, 0}}, 0, false, 0, false},
      {"two chunks of none", {{0xFFFFFF00u, 0}, {3, 0}}, 0, false, 0, false},
      {"no chunk, flag 2 (stored)", {}, 2, false, 0, false},
      {"no chunk, compressed", {}, 1, false, 0, false},
      {"one chunk of none, compressed", {{8, 0}}, 1, false, 0, false},
      {"one chunk past the file", {{0xFFFFFF00u, 5}}, 0, false, 0, true},
      {"one chunk longer than the file", {{8, 0xFFFFFFF0u}}, 0, false, 0, true},
      {"a chunk of none, then one past the file", {{0xFFFFFF00u, 0}, {0xFFFFFF00u, 4}}, 0, false, 0, true},
      {"count 0 in the file's last bytes", {}, 0, true, 0, false},
      {"count 1 in the file's last bytes", {}, 0, true, 1, true},
      {"a count past every record", {}, 0, true, 0x7FFFFFFFu, true},
  };
  const Bytes record = Record("a", 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The index is the last entry and its name the last one in the table.
    auto build = [&](std::uint32_t listAt) {
      CodeFileBytes f;
      f.Add("\x01" "0\x02", c.lastId + 1, 0, f.Stream({}));
      const std::uint32_t list = f.List(c.chunks);
      f.Add("\x02", c.lastId, 0, listAt == 0 ? list : listAt, c.compressed);
      return f.Build(false);
    };
    Bytes bytes = build(0);
    if (c.atEnd) bytes = build(static_cast<std::uint32_t>(bytes.size() - 4));
    const std::shared_ptr<CF_OLEInStorage> code = Open(bytes);
    std::string outcome[2];
    const std::shared_ptr<CF_EnumerableInStorage> overs[2] = {code, std::make_shared<Forwarding>(code)};
    for (int k = 0; k < 2; ++k) {
      outcome[k] = MessageOf([&] {
        Collect folders;
        CreateRootInFolder(overs[k])->EnumerateFolders(folders);
        EXPECT_TRUE(folders.items.empty());
      });
    }
    EXPECT_EQ(outcome[0], outcome[1]);
    EXPECT_EQ(outcome[0], c.corrupt ? kCorrupt : "<no FilterException>");
  }
  // An index that holds records is still read, over either.
  auto c = Container({{"\x02", 0, record}, {"\x01" "0\x02", 0, {}}});
  for (const std::shared_ptr<CF_EnumerableInStorage>& over :
       {std::shared_ptr<CF_EnumerableInStorage>(c), std::shared_ptr<CF_EnumerableInStorage>(std::make_shared<Forwarding>(c))}) {
    Collect folders;
    auto root = CreateRootInFolder(over);
    root->EnumerateFolders(folders);
    EXPECT_EQ(folders.items, (Items{{"a", 0}}));
    EXPECT_NE(root->OpenFolder("a", 0), nullptr);
  }
}

TEST(CF_UnfoldedStorage, ShowsOnlyStreamsOutsideFolders) {
  auto c = Container({{"\x02", 0, {}}, {"plain", 3, Of("p")}, {"\x01" "member", 0, Of("m")}});
  auto unfolded = CreateRootInFolder(c)->GetUnfoldedStorage();
  Collect all;
  EXPECT_TRUE(unfolded->EnumerateStreams(all));
  EXPECT_EQ(all.items, (Items{{"plain", 3}}));
  EXPECT_EQ(ReadAll(*unfolded->OpenStream("plain", 3)), Of("p"));
  EXPECT_EQ(unfolded->OpenStream("\x01" "member", 0), nullptr);
  EXPECT_EQ(unfolded->OpenStream("\x02", 0), nullptr);
  EXPECT_EQ(unfolded->GetProperty(3000).AsInteger(), 1);
}

}  // namespace
