// Memory and file streams, and the lazy ones.
#include "host/session/pm_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/core/interface_ptr.h"
#include "tests/support/host_fixture.h"

namespace {

// Gives each test an empty directory, so that counting its entries shows files made too early or
// left behind.
class Streams : public hosttest::HostFixture {
 protected:
  Streams() : dir(std::filesystem::temp_directory_path() / ("qdxhost-stream-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
  }
  ~Streams() override { std::filesystem::remove_all(dir); }
  // Makes a path only; nothing is created on disk.
  IDFile File(const char* name) const { return IDFile((dir / name).string()); }
  // A file that cannot be opened gives an empty string, the same as an empty file.
  static std::string Read(const IDFile& f) {
    std::ifstream in(f.GetPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The temporary stream is destroyed at the end of the statement, so the bytes are in the file
  // before the next line runs.
  static void Write(const IDFile& f, const std::string& text) { std::ofstream(f.GetPath(), std::ios::binary) << text; }
  std::size_t Entries() const { return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {})); }

  std::filesystem::path dir;
};

// Lets a string serve as the buffer for both directions. Nothing is copied, so the string must be
// at least as long as the count passed with it.
std::uint8_t* Bytes(std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); }

TEST_F(Streams, MemoryStreams) {
  // Shared with the stream, so the bytes can still be read after the stream is gone.
  auto sink = std::make_shared<std::vector<std::uint8_t>>();
  {
    InterfacePtr<IPMStream> out(StreamUtil::CreateMemoryStreamWrite(sink));
    ASSERT_TRUE(out);
    std::string text = "hello";
    EXPECT_EQ(out->XferByte(Bytes(text), 5), 5u);
    // Overwriting from 1 with "he" turns "hello" into "h" + "he" + "lo", which is "hhelo"; the
    // length stays 5.
    EXPECT_EQ(out->Seek(1, kSeekFromStart), 1);
    EXPECT_EQ(out->Write(Bytes(text), 2), 2u);
    std::string buffer = "zz";
    EXPECT_EQ(out->Read(Bytes(buffer), 2), 0u);  // a write stream reads nothing
    // A memory stream has no file behind it, and asking for the file interface gives null.
    EXPECT_FALSE(InterfacePtr<IStreamFile>(out, kIID_StreamFile));
  }
  EXPECT_EQ(std::string(sink->begin(), sink->end()), "hhelo");
  InterfacePtr<IPMStream> in(StreamUtil::CreateMemoryStreamRead({'a', 'b', 'c'}));
  std::string buffer(5, '.');
  // Five bytes are asked for and three exist: the count says how many came, and the rest of the
  // buffer keeps its dots.
  EXPECT_EQ(in->XferByte(Bytes(buffer), 5), 3u);
  EXPECT_EQ(buffer, "abc..");
  EXPECT_EQ(in->GetStreamState(), kStreamStateEOF);
  EXPECT_EQ(in->Seek(-1, kSeekFromEnd), 2);
  EXPECT_EQ(in->Write(Bytes(buffer), 1), 0u);  // a read stream writes nothing
  // The position is 2, so -9 would lead to -7. A seek before the start is refused with -1.
  EXPECT_EQ(in->Seek(-9, kSeekFromCurrent), -1);
}

TEST_F(Streams, ALazyReadStreamOpensLateAndNeverWrites) {
  Write(File("doc.indd"), "original");
  InterfacePtr<IPMStream> in(StreamUtil::CreateManagedFileStreamReadLazy(File("doc.indd"), 1, 0x3F3F3F3F, 0x3F3F3F3F));
  ASSERT_TRUE(in);
  InterfacePtr<IStreamFile> file(in, kIID_StreamFile);
  ASSERT_TRUE(file);
  // The file is known from the start, before a byte has been read.
  EXPECT_EQ(file->GetFile(), File("doc.indd"));
  std::string data = "container bytes";
  EXPECT_EQ(in->Write(Bytes(data), 15), 0u);
  // Released before the checks, so that anything the end of the stream might do to the file has
  // been done.
  in.reset();
  EXPECT_EQ(Read(File("doc.indd")), "original");
  EXPECT_EQ(Entries(), 1u);
  // A missing file makes a lazy read stream that fails at its first read.
  InterfacePtr<IPMStream> missing(StreamUtil::CreateManagedFileStreamReadLazy(File("none.indd")));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->XferByte(Bytes(data), 4), 0u);
  // The lazy stream is not null for a missing file; the failure shows in the state after the first
  // read. The eager call below returns null instead.
  EXPECT_EQ(missing->GetStreamState(), kStreamStateFailure);
  EXPECT_FALSE(StreamUtil::CreateFileStreamRead(File("none.indd")));
}

TEST_F(Streams, ALazyWriteStreamMakesItsFileOnlyWithTheFirstByte) {
  { InterfacePtr<IPMStream> out(StreamUtil::CreateFileStreamWriteLazy(File("unused.qdx"), 10, 0x3F3F3F3F, 0x3F3F3F3F)); }
  // A stream that ends without a byte written leaves no file at all.
  EXPECT_EQ(Entries(), 0u);
  Write(File("out.qdx"), "previous");
  {
    InterfacePtr<IPMStream> out(StreamUtil::CreateFileStreamWriteLazy(File("out.qdx")));
    std::string data = "new";
    EXPECT_EQ(out->XferByte(Bytes(data), 3), 3u);
    EXPECT_EQ(Read(File("out.qdx")), "previous");  // replaced when the stream ends well
  }
  EXPECT_EQ(Read(File("out.qdx")), "new");
  // One entry means that nothing besides out.qdx is left once it has been replaced.
  EXPECT_EQ(Entries(), 1u);
  {
    InterfacePtr<IPMStream> out(StreamUtil::CreateFileStreamWrite(File("eager.qdx")));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Close(), kSuccess);
  }
  // Unlike the lazy kind, an eager write stream that is closed without a byte is expected to
  // succeed; its file reads as empty.
  EXPECT_EQ(Read(File("eager.qdx")), "");
  InterfacePtr<IPMStream> nowhere(StreamUtil::CreateFileStreamWriteLazy(IDFile((dir / "no" / "x.qdx").string())));
  std::string data = "x";
  EXPECT_EQ(nowhere->XferByte(Bytes(data), 1), 0u);
  // The directory "no" does not exist. That surfaces at the first write, which takes 0 bytes, and
  // closing then reports the failure again.
  EXPECT_EQ(nowhere->Close(), kFailure);
}

TEST_F(Streams, FileReadStreamReadsAndSeeks) {
  Write(File("f.bin"), "0123456789");
  InterfacePtr<IPMStream> in(StreamUtil::CreateFileStreamRead(File("f.bin")));
  ASSERT_TRUE(in);
  // Four back from the end of ten bytes is position 6, so the read of 8 below gets the 4 bytes
  // "6789" and ends at 10.
  EXPECT_EQ(in->Seek(-4, kSeekFromEnd), 6);
  std::string buffer(8, '.');
  EXPECT_EQ(in->XferByte(Bytes(buffer), 8), 4u);
  EXPECT_EQ(buffer.substr(0, 4), "6789");
  EXPECT_EQ(in->Position(), 10);
}

// A read stream reads ahead of the caller; whatever the pieces, seeks and
// ends, it hands out what plain reads of the file give, with the same
// positions and states.
TEST_F(Streams, AFileReadInPiecesAndSeeksGivesTheFilesBytes) {
  // 204807 bytes: more than three blocks of 65536, with an end that falls on no round number.
  std::string bytes(200 * 1024 + 7, '\0');
  // Neighbouring bytes differ (0, 221, 187 for i = 0, 1, 2), so a read that is off by one byte
  // shows.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  Write(File("big.bin"), bytes);
  struct Step {
    std::int64_t seek;  // < 0: no seek, read on
    std::uint32_t count;
  };
  // The plans read across multiples of 65536, jump back and forth, and meet the end in different
  // ways. The first ends by asking for 200000 bytes at 138609, where 66198 are left. The third
  // reads exactly to the end and then asks for one byte more. The last seeks to 300000, past the
  // end, gets nothing, and must read normally again from 10.
  const std::vector<std::vector<Step>> plans = {
      {{-1, 1024}, {-1, 1024}, {-1, 70000}, {-1, 1}, {-1, 65536}, {-1, 1024}, {-1, 200000}},
      {{5, 3}, {-1, 65533}, {-1, 65536}, {70000, 10}, {2, 1024}, {-1, 131072}, {204790, 100}, {-1, 4}},
      {{0, 204807}, {-1, 1}, {204800, 7}, {-1, 1}},
      {{300000, 10}, {10, 65536}, {-1, 65536}},
  };
  for (std::size_t p = 0; p < plans.size(); ++p) {
    SCOPED_TRACE(p);
    InterfacePtr<IPMStream> in(StreamUtil::CreateFileStreamRead(File("big.bin")));
    ASSERT_TRUE(in);
    std::size_t at = 0;
    for (const Step& step : plans[p]) {
      if (step.seek >= 0) {
        EXPECT_EQ(in->Seek(step.seek, kSeekFromStart), step.seek);
        at = static_cast<std::size_t>(step.seek);
      }
      std::string got(step.count, '.');
      // Past the end nothing is left; without the test the unsigned subtraction would wrap to a
      // huge number.
      const std::size_t left = at < bytes.size() ? bytes.size() - at : 0;
      const std::size_t want = std::min<std::size_t>(step.count, left);
      ASSERT_EQ(in->XferByte(Bytes(got), step.count), want);
      // substr throws for a start beyond the size, so the start is capped for the plan that seeks
      // to 300000.
      EXPECT_EQ(got.substr(0, want), bytes.substr(std::min(at, bytes.size()), want));
      EXPECT_EQ(got.substr(want), std::string(step.count - want, '.'));
      at += want;
      EXPECT_EQ(in->Position(), static_cast<std::int64_t>(at));
      // Reading exactly up to the end still leaves the state good. It becomes EOF when fewer bytes
      // came than were asked for, as with the one byte asked for after all 204807 were read.
      EXPECT_EQ(in->GetStreamState(), want < step.count ? kStreamStateEOF : kStreamStateGood);
    }
    // A relative seek counts from what the caller has been given, not from how far the stream has
    // read ahead. The last plan stands at 131082 here, so -3 leads to 131079.
    EXPECT_EQ(in->Seek(-3, kSeekFromCurrent), static_cast<std::int64_t>(at) - 3);
    EXPECT_EQ(in->Seek(-2, kSeekFromEnd), static_cast<std::int64_t>(bytes.size()) - 2);
    std::string tail(4, '.');
    EXPECT_EQ(in->XferByte(Bytes(tail), 4), 2u);
    EXPECT_EQ(tail.substr(0, 2), bytes.substr(bytes.size() - 2));
  }
}

// Writes at the end and over bytes already written, also past the end.
TEST_F(Streams, AMemoryWriteStreamAppendsOverwritesAndFillsGaps) {
  auto sink = std::make_shared<std::vector<std::uint8_t>>();
  InterfacePtr<IPMStream> out(StreamUtil::CreateMemoryStreamWrite(sink));
  std::string a = "abcdef", b = "XY";
  EXPECT_EQ(out->XferByte(Bytes(a), 6), 6u);
  EXPECT_EQ(out->Seek(4, kSeekFromStart), 4);
  EXPECT_EQ(out->XferByte(Bytes(a), 4), 4u);  // over "ef" and on
  // The text is "abcdabcd" by now, 8 bytes long, so 3 past the end is 11. The write there fills
  // bytes 8 to 10 with zeros.
  EXPECT_EQ(out->Seek(3, kSeekFromEnd), 11);
  EXPECT_EQ(out->XferByte(Bytes(b), 2), 2u);
  EXPECT_EQ(out->Position(), 13);
  EXPECT_EQ(out->XferByte(Bytes(b), 1), 1u);
  // The length 14 has to be given, since a string made from the literal alone would stop at the
  // first zero byte.
  EXPECT_EQ(std::string(sink->begin(), sink->end()), std::string("abcdabcd\0\0\0XYX", 14));
}

}  // namespace
