// The writer's containers read back through the reader, through the
// compound-file library on disk.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "container/cf_out_folder.h"
#include "container/code_file_test_support.h"
#include "container/test_streams.h"
#include "import/reader/cf_in_folder.h"
#include "import/reader/cf_ole_in_storage.h"

namespace {

using cftest::Bytes;
using cftest::ContainerFile;
using qdx_test::MessageOf;
using Storage = std::shared_ptr<CF_OLEOutStorage>;

// Opens a finished container from disk for reading. sub is opened from file, so file has to stay
// declared first: members are built in declaration order and destroyed in reverse, which also
// closes sub before the file it lies in.
struct OpenedContainer {
  explicit OpenedContainer(const std::string& path)
      : file(path.c_str(), kOleReadMode, nullptr), sub(file, u"QuillonTextAndCode", kOleReadMode) {}
  std::shared_ptr<CF_OLEInStorage> Reader() { return CF_OLEInStorage::Create(sub); }
  OLEStorage file;
  OLEStorage sub;
};

// The streams of one test tree: folder path (names and numbers) to streams.
struct Tree {
  struct StreamData {
    std::string name;
    std::uint32_t number;
    Bytes data;
  };
  struct Folder {
    std::vector<std::pair<std::string, std::uint32_t>> path;
    std::vector<StreamData> streams;
  };
  std::vector<Folder> folders;
};

// Builds 25 stories of 12 paragraphs with 10 streams each, 3000 in all, the total CheckTree
// expects. The generator is seeded, so the same seed gives the same tree on every run.
Tree MakeTree(std::uint32_t seed) {
  std::mt19937 rng(seed);
  Tree tree;
  for (std::uint32_t s = 0; s < 25; ++s) {
    for (std::uint32_t p = 0; p < 12; ++p) {
      Tree::Folder f;
      f.path = {{"Story[]/", s}, {"ParagraphsSet/", 0}, {"Paragraph[]/", p}};
      for (std::uint32_t r = 0; r < 10; ++r) {
        // About one stream in 16 may reach 11999 bytes; the rest stay under 300, and a size of 0
        // is possible. The data is then either a pattern or one repeated byte, so compression
        // meets both kinds.
        const std::size_t size = rng() % 16 == 0 ? rng() % 12000 : rng() % 300;
        Bytes data = rng() % 2 ? cftest::Pattern(size, static_cast<std::uint32_t>(rng())) : Bytes(size, static_cast<unsigned char>('a' + r));
        // Each name is used five times in a folder, with numbers 0 to 4, so a lookup has to match
        // the number as well as the name: r = 6 gives "!1:Unicodes" 3 and r = 7 gives "StyleRef"
        // 3.
        f.streams.push_back({r % 2 ? "StyleRef" : "!1:Unicodes", r / 2, std::move(data)});
      }
      tree.folders.push_back(std::move(f));
    }
  }
  return tree;
}

// Writes every folder's streams interleaved: all open at once, in small pieces.
void WriteTree(const Storage& s, const Tree& tree) {
  auto root = CreateRootFolder(s);
  // Story folders stay open in this map until all paragraphs are written, while the set below them
  // is closed and created anew for each paragraph.
  std::map<std::pair<std::string, std::uint32_t>, std::unique_ptr<CF_OutFolder>> stories;
  for (const Tree::Folder& f : tree.folders) {
    auto& story = stories[f.path[0]];
    if (!story) story = root->CreateFolder(f.path[0].first.c_str(), f.path[0].second);
    auto set = story->CreateFolder(f.path[1].first.c_str(), f.path[1].second);  // again and again: continued
    auto paragraph = set->CreateFolder(f.path[2].first.c_str(), f.path[2].second);
    std::vector<std::unique_ptr<CF_OutStream>> open;
    for (const auto& st : f.streams) open.push_back(paragraph->CreateStream(st.name.c_str(), st.number, kCF_Choose));
    std::vector<std::size_t> done(open.size(), 0);
    for (bool more = true; more;) {
      more = false;
      for (std::size_t i = 0; i < open.size(); ++i) {
        const Bytes& d = f.streams[i].data;
        // The piece size depends on the stream, from 97 bytes for the first to 376 for the tenth,
        // so the streams run out at different times. n becomes 0 for a finished stream, which is
        // then skipped; an empty stream gets no Write at all, only a Close.
        const std::size_t n = std::min<std::size_t>(97 + 31 * i, d.size() - done[i]);
        if (n) open[i]->Write(d.data() + done[i], static_cast<std::uint32_t>(n));
        done[i] += n;
        more = more || done[i] < d.size();
      }
    }
    for (auto& o : open) o->Close();
    paragraph->Close();
    set->Close();
  }
  // Closing runs from the inside out: streams, paragraph and set above, then the stories, the
  // root, and Finish last.
  for (auto& [key, story] : stories) story->Close();
  root->Close();
  s->Finish();
}

// Reads the tree back and compares it stream by stream. The caller passes the same storage twice,
// as a reference for the properties and as the shared pointer for the folders. A failed ASSERT
// leaves only this function, so the calling test still goes on to its count.
void CheckTree(CF_OLEInStorage& reader, const std::shared_ptr<CF_OLEInStorage>& shared, const Tree& tree) {
  auto root = CreateRootInFolder(shared);
  std::size_t streams = 0;
  for (const Tree::Folder& f : tree.folders) {
    std::unique_ptr<CF_InFolder> folder;
    CF_InFolder* at = root.get();
    // Keeps every folder on the path alive while the ones below it are in use; at merely borrows
    // the last one.
    std::vector<std::unique_ptr<CF_InFolder>> chain;
    for (const auto& [name, number] : f.path) {
      chain.push_back(at->OpenFolder(name.c_str(), number));
      ASSERT_NE(chain.back(), nullptr) << name << " " << number;
      at = chain.back().get();
    }
    // Read all streams of the folder interleaved.
    std::vector<std::unique_ptr<CF_InStream>> open;
    std::vector<Bytes> got(f.streams.size());
    for (const auto& st : f.streams) {
      open.push_back(at->OpenStream(st.name.c_str(), st.number));
      ASSERT_NE(open.back(), nullptr);
    }
    // Ends after a pass in which no stream returned a byte. Short streams are therefore read again
    // past their end and must keep returning 0. The 211-byte buffer does not line up with the
    // sizes used for writing.
    for (bool more = true; more;) {
      more = false;
      for (std::size_t i = 0; i < open.size(); ++i) {
        unsigned char buf[211];
        const std::uint32_t n = open[i]->Read(buf, sizeof buf);
        got[i].insert(got[i].end(), buf, buf + n);
        more = more || n > 0;
      }
    }
    for (std::size_t i = 0; i < open.size(); ++i) {
      ASSERT_EQ(got[i], f.streams[i].data) << f.streams[i].name << " " << f.streams[i].number;
      ++streams;
    }
  }
  EXPECT_EQ(streams, 3000u);
  EXPECT_EQ(reader.GetProperty(3001).AsInteger(), 1);
  EXPECT_EQ(reader.GetProperty(3000).AsInteger(), 1);
}

TEST(CodeFileRoundTrip, ThousandsOfInterleavedStreamsInNestedFolders) {
  for (const bool compression : {false, true}) {
    const Tree tree = MakeTree(compression ? 2 : 1);
    ContainerFile file;
    file.Write(compression, [&](const Storage& s) { WriteTree(s, tree); });
    OpenedContainer opened(file.Path());
    auto reader = opened.Reader();
    CheckTree(*reader, reader, tree);
    // Every stream is listed: 3000 members, 1 + 25 + 25 + 300 indexes.
    struct Count final : CF_EnumerableInStorage::IdentifierReceiver {
      // Counts the stream, then returns true through the comma operator. The total of 3351 can
      // only be reached if the enumeration runs to its end.
      bool Receive(const char*, std::uint32_t) override { return ++n, true; }
      int n = 0;
    } count;
    reader->EnumerateStreams(count);
    // One index each for the root, the 25 stories, their 25 sets and the 300 paragraphs. A set
    // created 12 times over must still count once.
    EXPECT_EQ(count.n, 3000 + 1 + 25 + 25 + 300);
  }
}

TEST(CodeFileRoundTrip, EmptyContainersAndFolders) {
  ContainerFile none;
  // Finish without a root folder still gives a container that Reader() opens; the failure comes
  // later, when the root folder is asked for.
  none.Write(false, [](const Storage& s) { s->Finish(); });
  OpenedContainer a(none.Path());
  auto reader = a.Reader();
  EXPECT_EQ(MessageOf([&] { CreateRootInFolder(reader); }), "The code file is corrupt");  // no root index

  ContainerFile empty;
  empty.Write(true, [](const Storage& s) {
    auto root = CreateRootFolder(s);
    root->CreateFolder("Book/", 0)->Close();
    root->Close();
    s->Finish();
  });
  OpenedContainer b(empty.Path());
  auto root = CreateRootInFolder(b.Reader());
  auto book = root->OpenFolder("Book/", 0);
  ASSERT_NE(book, nullptr);
  // A missing folder is reported as null, not by an exception, and an empty one such as "Book/"
  // still opens.
  EXPECT_EQ(book->OpenFolder("ObjectsPool/", 0), nullptr);
}

// Two folder objects for the same name and number are open at once, and each gets a different
// subfolder. Both subfolders must then be found under the one story, whichever object is closed
// first.
TEST(CodeFileRoundTrip, FoldersOpenedTwiceKeepTheirStreamsApart) {
  ContainerFile file;
  file.Write(false, [](const Storage& s) {
    auto root = CreateRootFolder(s);
    auto first = root->CreateFolder("Story[]/", 3);
    auto second = root->CreateFolder("Story[]/", 3);
    for (auto& [folder, name] : {std::pair{first.get(), "A/"}, std::pair{second.get(), "B/"}}) {
      auto sub = folder->CreateFolder(name, 0);
      auto stream = sub->CreateStream("data", 0, kCF_Choose);
      // The stream holds its own folder's name, so data that ended up under the other folder would
      // show in the comparison.
      stream->Write(name, 2);
      stream->Close();
      sub->Close();
    }
    second->Close();
    first->Close();
    root->Close();
    s->Finish();
  });
  OpenedContainer opened(file.Path());
  // The root folder is a temporary that dies at the end of this statement, so the story has to
  // work without it.
  auto story = CreateRootInFolder(opened.Reader())->OpenFolder("Story[]/", 3);
  ASSERT_NE(story, nullptr);
  for (const char* name : {"A/", "B/"}) {
    auto sub = story->OpenFolder(name, 0);
    ASSERT_NE(sub, nullptr) << name;
    auto stream = sub->OpenStream("data", 0);
    EXPECT_EQ(cftest::ReadAll(*stream), Bytes(name, name + 2));
  }
}

TEST(CodeFileRoundTrip, OpeningFailures) {
  cfbtest::TempDir dir;
  const std::string path = dir.File("f.qdx");
  // Rewrites the same path with a chosen set of streams; empty properties leave the property
  // stream out. The inner braces close the streams and the sub-storage before the file itself is
  // closed.
  auto make = [&](const Bytes& properties, bool codeFile) {
    OLEStorage file(path.c_str(), kOleCreateMode, nullptr);
    {
      OLEStorage sub(file, u"QuillonTextAndCode", kOleCreateMode);
      if (codeFile) {
        OLEStream code(sub, u"QuillonCodeFile", kOleCreateMode);
        // An empty code file: no entries, the directory at offset 8, and there a name table with a
        // count of 0. The length is given because the literal contains zero bytes.
        code.Write("\0\0\0\0\x08\0\0\0\0\0\0\0", 12);
      }
      if (!properties.empty()) {
        OLEStream set(sub, u"\x0005QuillonSummaryInformation", kOleCreateMode);
        set.Write(properties.data(), static_cast<std::uint32_t>(properties.size()));
      }
    }
    file.Close();
  };
  make(Bytes(27, 0), true);
  {
    OpenedContainer o(path);
    EXPECT_EQ(MessageOf([&] { o.Reader(); }), "Can not read the stream QuillonSummaryInformation");
  }
  make({}, true);
  {
    OpenedContainer o(path);
    EXPECT_NE(MessageOf([&] { o.Reader(); }).find("QuillonSummaryInformation"), std::string::npos);
  }
  // The property bytes are as unreadable as in the first case, yet the message must name the code
  // file, so its absence has to be noticed first.
  make(Bytes(27, 0), false);
  {
    OpenedContainer o(path);
    EXPECT_NE(MessageOf([&] { o.Reader(); }).find("QuillonCodeFile"), std::string::npos);
  }
}

}  // namespace
