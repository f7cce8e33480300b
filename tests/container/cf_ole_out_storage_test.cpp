/*
 * Writes code files through CF_OLEOutStorage and reads the raw bytes back with CodeFileLayout, to
 * pin the order of chunk lists, names and directory entries and the choice of compression. Streams
 * are created under a name and number, written and closed, and Finish then completes the file. The
 * other tests cover what breaks that path: keys in use, streams dropped while open, failed writes
 * and calls after the finish. MessageOf turns an expected exception into its text, with "<no
 * FilterException>" standing for none.
 */
#include "container/cf_ole_out_storage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "container/cf_ole_out_stream.h"
#include "container/code_file_test_support.h"
#include "container/test_streams.h"
#include "platform/cfb/posix_file_io.h"
#include "platform/cfb/space_limited_file_io.h"

namespace {

using cftest::Bytes;
using cftest::ChunkRecord;
using cftest::CodeFileLayout;
using cftest::ContainerFile;
using cftest::Pattern;
using qdx_test::MessageOf;
using Storage = std::shared_ptr<CF_OLEOutStorage>;

void Put(const Storage& s, const char* name, std::uint32_t number, const Bytes& data,
         std::uint32_t mode = kCF_Choose) {
  auto stream = s->CreateStream(name, number, mode);
  cftest::WriteBytes(*stream, data);
  stream->Close();
}

// The buffer has one byte more than expected, so data that inflate to more than size show up as a
// wrong length or an error, and an empty result still has a buffer. n goes in as the capacity and
// comes back as the length.
Bytes Inflate(const Bytes& stored, std::size_t size) {
  Bytes out(size + 1);
  uLongf n = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &n, stored.data(), static_cast<uLong>(stored.size())), Z_OK);
  out.resize(n);
  return out;
}

TEST(CF_OLEOutStorage, AnEmptyCodeFileIs12Bytes) {
  ContainerFile file;
  file.Write(false, [](const Storage& s) { s->Finish(); });
  EXPECT_EQ(file.CodeFile(), (Bytes{0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(CF_OLEOutStorage, ChunkListsListTheLastChunkFirst) {
  // The sizes sit on and around the 4096-byte chunk limit, where the number of chunks changes.
  for (const std::size_t size : {0u, 4095u, 4096u, 4097u, 8192u}) {
    ContainerFile file;
    const Bytes data = Pattern(size, 3);
    file.Write(true, [&](const Storage& s) {
      Put(s, "s", 0, data, kCF_Store);
      s->Finish();
    });
    const CodeFileLayout layout(file.CodeFile());
    ASSERT_EQ(layout.entryCount, 1u);
    const auto& entry = layout.directory[0];
    EXPECT_EQ(entry.compressed, 0);
    EXPECT_EQ(entry.chunkListOffset, 8 + size) << size;
    std::vector<ChunkRecord> expected;
    // The loop includes i == size / 4096, so the last chunk is always a partial one, empty at a
    // multiple of 4096. 4097 bytes give {4104, 1}, {8, 4096}; 4096 bytes give {4104, 0}, {8,
    // 4096}; no bytes give {8, 0}. Inserting at the front puts the last chunk first.
    for (std::size_t i = 0; i <= size / 4096; ++i) {
      expected.insert(expected.begin(), {static_cast<std::uint32_t>(8 + 4096 * i),
                                         static_cast<std::uint32_t>(i == size / 4096 ? size % 4096 : 4096)});
    }
    EXPECT_EQ(layout.ChunkList(entry.chunkListOffset), expected) << size;
    EXPECT_EQ(layout.Stored(entry), data);
    // The data start at 8 and the chunk list follows them, with 4 bytes ahead of its 8-byte
    // records. For 4097 bytes and two chunks the directory is at 8 + 4097 + 4 + 16 = 4125.
    EXPECT_EQ(layout.directoryOffset, 8 + size + 4 + 8 * expected.size());
  }
}

TEST(CF_OLEOutStorage, NamesAreOrderedByHashAndIdsByFirstUse) {
  ContainerFile file;
  file.Write(false, [](const Storage& s) {
    Put(s, "ab", 0, {1});
    Put(s, "b", 0, {2});
    Put(s, "abcd\x10", 0, {3});
    Put(s, "abcd\x80", 0, {4});
    Put(s, "ab", 7, {5});  // the same name keeps its id
    s->Finish();
  });
  const CodeFileLayout layout(file.CodeFile());
  ASSERT_EQ(layout.nameCount, 4u);
  ASSERT_EQ(layout.names.size(), 4u);
  // 0x80 hashes as a negative byte, so it comes before 0x10.
  EXPECT_EQ(layout.names[0].name, "abcd\x80");
  // Ids count from 0 in the order of first use, whatever the place in the sorted table: this name
  // came fourth.
  EXPECT_EQ(layout.names[0].nameId, 3u);
  EXPECT_EQ(layout.names[1].name, "abcd\x10");
  EXPECT_EQ(layout.names[2].name, "b");  // 0x62 before 0x61 0x62
  EXPECT_EQ(layout.names[2].nameId, 1u);
  EXPECT_EQ(layout.names[3].name, "ab");
  EXPECT_EQ(layout.names[3].nameId, 0u);
}

TEST(CF_OLEOutStorage, DirectoryIsOrderedBySignedElementNumberThenNameId) {
  ContainerFile file;
  file.Write(false, [](const Storage& s) {
    Put(s, "y", 5, {});
    Put(s, "x", 0, {});
    Put(s, "x", 0x80000000u, {});
    Put(s, "y", 0, {});
    s->Finish();
  });
  const CodeFileLayout layout(file.CodeFile());
  ASSERT_EQ(layout.entryCount, 4u);
  // "y" was used first and has id 0, "x" has id 1. 0x80000000 is the lowest signed number and
  // leads; the two entries numbered 0 are then ordered by id, and 5 comes last.
  const std::pair<std::uint32_t, std::uint32_t> expected[] = {{1, 0x80000000u}, {0, 0}, {1, 0}, {0, 5}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(layout.directory[i].nameId, expected[i].first) << i;
    EXPECT_EQ(layout.directory[i].elementNumber, expected[i].second) << i;
  }
}

TEST(CF_OLEOutStorage, CompressionDecisions) {
  struct Case {
    const char* name;
    Bytes data;
    std::uint32_t mode;
    bool allowed;
    std::uint8_t flag;
  };
  // Where compression is not allowed, even kCF_Deflate stores the bytes as they are. Where it is,
  // kCF_Deflate compresses 3 bytes that cannot gain by it, and kCF_Choose keeps the smaller form
  // for short data: 1000 equal bytes are deflated, 100 random ones are not. A mode that is none of
  // the known ones stores.
  const std::vector<Case> cases = {
      {"random 1024", Pattern(1024, 1), kCF_Choose, true, 1},  // a full front buffer: no trial
      {"random 5000", Pattern(5000, 2), kCF_Choose, true, 1},
      {"zeros 8", Bytes(8, 0), kCF_Choose, true, 0},  // a finished zlib stream takes 8 bytes at least
      {"empty", {}, kCF_Choose, true, 0},
      {"equal 1000", Bytes(1000, 'e'), kCF_Choose, true, 1},
      {"random 100", Pattern(100, 3), kCF_Choose, true, 0},
      {"forced", Pattern(3, 4), kCF_Deflate, true, 1},
      {"not allowed", Bytes(5000, 'e'), kCF_Choose, false, 0},
      {"not allowed forced", Bytes(5000, 'e'), kCF_Deflate, false, 0},
      {"unknown mode", Bytes(5000, 'e'), 7, true, 0},
  };
  for (const Case& c : cases) {
    ContainerFile file;
    file.Write(c.allowed, [&](const Storage& s) {
      Put(s, "s", 0, c.data, c.mode);
      s->Finish();
    });
    const CodeFileLayout layout(file.CodeFile());
    ASSERT_EQ(layout.entryCount, 1u);
    EXPECT_EQ(layout.directory[0].compressed, c.flag) << c.name;
    const Bytes stored = layout.Stored(layout.directory[0]);
    EXPECT_EQ(c.flag ? Inflate(stored, c.data.size()) : stored, c.data) << c.name;
    if (c.flag) {
      // The high half of a zlib stream's first byte is the base-2 logarithm of the window size
      // less 8, so 2 means a window of 1024 bytes.
      EXPECT_EQ(stored[0] >> 4, 2) << c.name;  // window bits 10
    }
  }
}

TEST(CF_OLEOutStorage, ASecondStreamWithAKeyInUseIsRefused) {
  ContainerFile file;
  file.Write(false, [](const Storage& s) {
    // The literal is split because a hex escape takes in every hex digit after it: "\x010" would
    // be the single character 0x10, and "\x01A" the single character 0x1A.
    auto first = s->CreateStream("\x01" "0\x01" "Attrs", 2, kCF_Choose);
    first->Write("first", 5);
    // The key is taken from CreateStream on, not from Close, so the second request fails both
    // while the first stream is open and after it is closed. The message spells control characters
    // as escapes.
    EXPECT_EQ(MessageOf([&] { s->CreateStream("\x01" "0\x01" "Attrs", 2, kCF_Choose); }),
              "The code file already holds the stream '\\x010\\x01Attrs' number 2");
    first->Close();
    EXPECT_EQ(MessageOf([&] { s->CreateStream("\x01" "0\x01" "Attrs", 2, kCF_Choose); }),
              "The code file already holds the stream '\\x010\\x01Attrs' number 2");
    Put(s, "\x01" "0\x01" "Attrs", 3, {});  // another number is another stream
    s->Finish();
  });
  const CodeFileLayout layout(file.CodeFile());
  ASSERT_EQ(layout.entryCount, 2u);
  // The refused requests must not have touched the first stream's bytes.
  const Bytes stored = layout.Stored(*layout.Find("\x01" "0\x01" "Attrs", 2));
  EXPECT_EQ(std::string(stored.begin(), stored.end()), "first");
}

TEST(CF_OLEOutStorage, FinishClosesOpenStreamsWithoutTakingThemFromTheCaller) {
  ContainerFile file;
  // Declared outside the callback so that the stream object outlives the storage's finish.
  std::unique_ptr<CF_OutStream> kept;
  const Bytes data = Pattern(5000, 9);
  file.Write(false, [&](const Storage& s) {
    kept = s->CreateStream("open", 0, kCF_Choose);
    cftest::WriteBytes(*kept, data);
    s->Finish();
  });
  // The caller's stream is still a valid object: inert, but safe to use and free.
  EXPECT_EQ(MessageOf([&] { kept->Write("x", 1); }), "Write to a closed stream of the code file");
  kept->Close();
  kept.reset();
  const CodeFileLayout layout(file.CodeFile());
  ASSERT_EQ(layout.entryCount, 1u);
  // Finish closed the stream itself, so the bytes written before it are complete and listed in the
  // directory.
  EXPECT_EQ(layout.Stored(layout.directory[0]), data);
}

TEST(CF_OLEOutStorage, AStreamKeepsItsStorageAlive) {
  ContainerFile file;
  file.Write(false, [&](const Storage& s) {
    std::weak_ptr<CF_OLEOutStorage> weak = s;
    auto stream = s->CreateStream("late", 0, kCF_Choose);
    Storage copy = s;
    stream->Write("abc", 3);
    stream->Close();
    EXPECT_FALSE(weak.expired());
    copy->Finish();
  });
  const CodeFileLayout layout(file.CodeFile());
  EXPECT_EQ(layout.entryCount, 1u);
}

TEST(CF_OLEOutStorage, AStreamGivenUpWithoutCloseLeavesTheFileIncomplete) {
  ContainerFile file;
  file.Write(false, [](const Storage& s) {
    {
      // Leaving this block destroys the stream without Close. That alone marks the storage failed,
      // and Finish then refuses to complete a file that lacks some of its data.
      auto lost = s->CreateStream("lost", 0, kCF_Choose);
      lost->Write("data", 4);
    }
    EXPECT_TRUE(s->IsFailed());
    EXPECT_EQ(MessageOf([&] { s->Finish(); }), "The code file is incomplete");
    EXPECT_FALSE(s->IsFinished());
  });
  // Nothing was completed: no header, no property set.
  const Bytes code = file.CodeFile();
  // A complete file has a value other than 0 at offset 4, as the 8 in the 12-byte empty file; here
  // Finish threw before it was filled in.
  EXPECT_TRUE(code.size() < 8 || GetU32(&code[4]) == 0);
  EXPECT_NE(MessageOf([&] { file.PropertySetBytes(); }), "<no FilterException>");
}

TEST(CF_OLEOutStorage, AFailedWriteLeavesTheFileIncomplete) {
  cfbtest::TempDir dir;
  // The opener is a global setting, so the previous one is kept and put back at the end for the
  // tests that follow. The replacement opens the real file and wraps it in one that runs out of
  // space.
  const cfb::FileOpener previous = cfb::SetFileOpener(
      [](const cfb::FileOpenRequest& request, std::unique_ptr<cfb::FileIo>* out) -> HRESULT {
        std::unique_ptr<cfb::FileIo> disk;
        if (HRESULT hr = cfb::OpenPosixFile(request, &disk); Failed(hr)) return hr;
        *out = std::make_unique<cfb::SpaceLimitedFileIo>(std::move(disk), 2000);
        return S_OK;
      });
  {
    // The objects of this block build on one another in the order declared and are destroyed in
    // reverse, all of them before the opener is put back.
    OLEStorage root(dir.File("full.qdx").c_str(), kOleCreateMode, nullptr);
    OLEStorage sub(root, u"QuillonTextAndCode", kOleCreateMode);
    const Storage s = CF_OLEOutStorage::Create(sub, false);
    auto stream = s->CreateStream("big", 0, kCF_Choose);
    const Bytes data = Pattern(100000, 5);
    // The data are far more than the limit lets through, so the error appears while the stream is
    // being written. Which text it has is left open; only the later calls have fixed messages.
    EXPECT_NE(MessageOf([&] { cftest::WriteBytes(*stream, data); }), "<no FilterException>");
    EXPECT_EQ(MessageOf([&] { stream->Write("x", 1); }), "Write fault");
    EXPECT_EQ(MessageOf([&] { s->Finish(); }), "The code file is incomplete");
  }
  cfb::SetFileOpener(previous);
}

TEST(CF_OLEOutStorage, NothingIsTakenAfterTheFinish) {
  ContainerFile file;
  file.Write(false, [](const Storage& s) {
    auto stream = s->CreateStream("s", 0, kCF_Choose);
    stream->Close();
    s->Finish();
    EXPECT_EQ(MessageOf([&] { s->CreateStream("t", 0, kCF_Choose); }), "The code file is already complete");
    EXPECT_EQ(MessageOf([&] { s->SetProperty(1, Variant(true)); }), "The code file is already complete");
    s->Finish();  // a second Finish does nothing
  });
}

TEST(CF_OLEOutStorage, VersionPropertiesAreWrittenAtTheFinish) {
  ContainerFile file;
  file.Write(false, [](const Storage& s) {
    // Finish sets this property itself, so the caller's 7 must not survive.
    s->SetProperty(3000, Variant(static_cast<std::uint16_t>(7)));
    s->Finish();
  });
  const Bytes set = file.PropertySetBytes();
  // A property set with one section has 48 bytes of headers, then the section's size and count.
  // Two pairs of id and offset follow from 56 and two 8-byte values from 72, each with a 4-byte
  // type first: 48 + 8 + 16 + 16 = 88, with the numbers at 76 and 84.
  ASSERT_EQ(set.size(), 88u);
  EXPECT_EQ(GetU32(&set[56]), 3000u);
  EXPECT_EQ(GetU16(&set[76]), 1u);  // 7 was overwritten
  EXPECT_EQ(GetU16(&set[84]), 1u);

  // The skip comes after the byte checks, so those count even without Python; the rest has an
  // independent reader confirm the same values.
  if (!cfbtest::HaveProgram("/usr/bin/python3")) GTEST_SKIP() << "no python3";
  const auto r = cfbtest::RunProgram(
      {"/usr/bin/python3", "-c",
       "import sys, olefile\n"
       "ole = olefile.OleFileIO(sys.argv[1])\n"
       "p = ole.getproperties(['QuillonTextAndCode', '\\x05QuillonSummaryInformation'])\n"
       "print(sorted(p.items()))\n",
       file.Path()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[(3000, 1), (3001, 1)]\n");
}

TEST(CF_OLEOutStorage, RenameGivesAnOpenStreamANewKey) {
  ContainerFile file;
  file.Write(true, [](const Storage& s) {
    auto stream = s->CreateStream("old", 1, kCF_Choose);
    stream->Write("renamed", 7);
    Put(s, "taken", 0, {});
    EXPECT_EQ(MessageOf([&] { s->RenameStream("old", 1, "taken", 0); }),
              "The code file already holds the stream 'taken' number 0");
    // "taken" is in the file but already closed, and only an open stream can be renamed.
    EXPECT_EQ(MessageOf([&] { s->RenameStream("taken", 0, "x", 0); }),
              "The code file has no open stream 'taken' number 0");
    EXPECT_EQ(MessageOf([&] { s->RenameStream("none", 0, "x", 0); }), "The code file has no open stream 'none' number 0");
    s->RenameStream("old", 1, "new", 4);
    stream->Close();
    s->Finish();
  });
  const CodeFileLayout layout(file.CodeFile());
  ASSERT_EQ(layout.entryCount, 2u);
  ASSERT_EQ(layout.names.size(), 2u);  // "old" is registered but never used
  const auto* renamed = layout.Find("new", 4);
  ASSERT_NE(renamed, nullptr);
  // "old" took id 0 and "taken" id 1. The refused renames to "x" used up no id, so "new" gets 2.
  EXPECT_EQ(renamed->nameId, 2u);
  const Bytes stored = layout.Stored(*renamed);
  EXPECT_EQ(std::string(stored.begin(), stored.end()), "renamed");
}

// A key given up by a rename is free again, the new key is taken, and every
// stream ends in the directory under the key it had last.
TEST(CF_OLEOutStorage, KeysFreedByRenamesTakeNewStreams) {
  ContainerFile file;
  file.Write(true, [](const Storage& s) {
    auto first = s->CreateStream("a", 1, kCF_Store);
    first->Write("first", 5);
    s->RenameStream("a", 1, "b", 2);
    auto second = s->CreateStream("a", 1, kCF_Store);
    second->Write("second", 6);
    // The second stream now holds the key the first one gave up, so the first cannot return to it.
    EXPECT_EQ(MessageOf([&] { s->RenameStream("b", 2, "a", 1); }), "The code file already holds the stream 'a' number 1");
    s->RenameStream("b", 2, "c", 3);
    Put(s, "b", 2, {'t', 'h', 'i', 'r', 'd'}, kCF_Store);
    first->Close();
    second->Close();
    s->Finish();
  });
  const CodeFileLayout layout(file.CodeFile());
  ASSERT_EQ(layout.entryCount, 3u);
  // Bytes stay with the stream object, not with the key: the first stream went from a 1 through b
  // 2 to c 3, and later streams took the two keys it left. Each key here is paired with the text
  // at the same place in texts.
  const std::pair<const char*, std::uint32_t> keys[] = {{"c", 3}, {"a", 1}, {"b", 2}};
  const char* const texts[] = {"first", "second", "third"};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto* entry = layout.Find(keys[i].first, keys[i].second);
    ASSERT_NE(entry, nullptr) << keys[i].first;
    const Bytes stored = layout.Stored(*entry);
    EXPECT_EQ(std::string(stored.begin(), stored.end()), texts[i]);
  }
}

TEST(CF_OLEOutStorage, NamesLongerThanTheTableCanHoldAreRefused) {
  ContainerFile file;
  file.Write(false, [](const Storage& s) {
    const std::string name(65536, 'n');
    // 65535 bytes is the longest name taken. The refusal happens in CreateStream and does not mark
    // the storage failed, so the next stream and Finish still work.
    EXPECT_NE(MessageOf([&] { s->CreateStream(name.c_str(), 0, kCF_Choose); }).find("too long"), std::string::npos);
    Put(s, std::string(65535, 'n').c_str(), 0, {1});
    s->Finish();
  });
  const CodeFileLayout layout(file.CodeFile());
  EXPECT_EQ(layout.names.at(0).name.size(), 65535u);
}

}  // namespace
