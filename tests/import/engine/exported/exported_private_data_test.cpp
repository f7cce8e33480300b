// The private-data reader on containers the export walk writes: every byte
// the export put into "InDesignPrivate" is read, and the fields written
// back in the export's layout give the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "container/ole_storage.h"
#include "container/ole_stream.h"
#include "import/engine/private_data_reader.h"
#include "import/engine/source_data_type.h"
#include "import/reader/qdx_in_storage.h"
#include "tests/export/walk/export_test_support.h"
#include "tests/import/engine/private_bytes.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using importtest::PrivateBytes;

// Opens the container, the private storage in it and the named stream, and closes all three on
// return, so the caller can open the same container again.
std::vector<unsigned char> PrivateStream(const std::string& container, const char16_t* name) {
  OLEStorage file(container.c_str(), kOleReadMode, nullptr);
  OLEStorage priv(file, u"QuillonPluginPrivateData", kOleReadMode);
  OLEStream stream(priv, name, kOleReadMode);
  std::vector<unsigned char> bytes(stream.GetSize());
  // An empty stream is not read, as an empty vector has no buffer to offer.
  if (!bytes.empty()) stream.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

// The book's strings map and source_data_type, as the import has them when
// it reads the private data.
struct Book final : QDX_Book_In {
  std::u16string source;
  QDX_PrivateDataFields fields;
  // This and the version are input: ReadBack fills both before the storage is processed, because
  // Process uses them at once. The source and the fields are the results.
  std::vector<unsigned char> privateBytes;
  std::uint32_t version = 0;
  bool Process(QDX_InFolder&) override {
    // The attribute's text is null when the book does not have it; the source is then empty.
    const char16_t* v = Attrs().GetAttribute(u"source_data_type", StringsMap());
    source = v ? v : u"";
    // The texts in the fields are numbers into this book's strings map, so the fields can be
    // written back only together with that map.
    ReadPrivateData(fields, StringsMap(), version, ParseSourceDataType(source).m_Build, privateBytes);
    return true;
  }
};

void PutString(PrivateBytes& b, const QDX_StringsMap& strings, std::int32_t ref) {
  // A negative number means no text, written as a length word of 0xFFFFFFFF. This keeps a missing
  // text apart from an empty one, which goes through Str.
  const char16_t* text = ref < 0 ? nullptr : strings.GetString(static_cast<std::uint32_t>(ref));
  if (!text) {
    b.U32(0xFFFFFFFFu);
    return;
  }
  b.Str(text);
}

// The export's layout (export/walk/private_data.h) of what was read.
std::vector<unsigned char> Rewrite(const QDX_PrivateDataFields& f, const QDX_StringsMap& s) {
  // Eleven sections in a fixed order, each starting with its count except the paragraph total,
  // which is a single word. With all lists empty that makes 11 words, 44 bytes.
  PrivateBytes b;
  b.U32(static_cast<std::uint32_t>(f.m_PrivateAttrs.size()));
  // Entries are written in the order the fields hold them; the byte comparison passes only if that
  // is also the export's order.
  for (const auto& [key, rec] : f.m_PrivateAttrs) {
    b.U32(key);
    PutString(b, s, rec.m_First);
    PutString(b, s, rec.m_Second);
    // No count goes before the slots, nor before the colour components further down.
    for (std::int32_t slot : rec.m_Slots) PutString(b, s, slot);
  }
  auto vec = [&](const std::vector<std::uint32_t>& v) {
    b.U32(static_cast<std::uint32_t>(v.size()));
    for (std::uint32_t x : v) b.U32(x);
  };
  vec(f.m_InlineKinds);
  vec(f.m_IndexEntryQueue);
  vec(f.m_IndexMarkUIDs);
  b.U32(static_cast<std::uint32_t>(f.m_TableInfo.size()));
  for (const auto& [key, t] : f.m_TableInfo) {
    // The casts keep the bits, so a -1 that was read goes out again as 0xFFFFFFFF.
    b.U32(key).U32(static_cast<std::uint32_t>(t.m_First)).U32(static_cast<std::uint32_t>(t.m_Second));
  }
  b.U32(static_cast<std::uint32_t>(f.m_RgbColours.size()));
  for (const auto& [name, c] : f.m_RgbColours) {
    PutString(b, s, name);
    for (std::int32_t x : c) b.U32(static_cast<std::uint32_t>(x));
  }
  b.U32(static_cast<std::uint32_t>(f.m_CmykColours.size()));
  for (const auto& [name, c] : f.m_CmykColours) {
    PutString(b, s, name);
    for (std::int32_t x : c) b.U32(static_cast<std::uint32_t>(x));
  }
  b.U32(f.m_ParagraphTotal);
  vec(f.m_FootnoteUIDs);
  b.U32(static_cast<std::uint32_t>(f.m_InlineIds.size()));
  for (const auto& [key, uid] : f.m_InlineIds) b.U32(key).U32(uid);
  vec(f.m_EndnoteUIDs);
  return b.Get();
}

class ExportedPrivateData : public hosttest::HostFixture {
 protected:
  // Exports the document, reads its private data back as the import does.
  void ReadBack(host::Document& doc, Book& book, const char* seed = nullptr) {
    // Declared first and so destroyed last, after the storage and the file below have let go of
    // the container.
    walktest::TempFolder temp;
    const std::string target = temp.File("Doc.qdx");
    // A failed ASSERT leaves ReadBack but not the test that called it, which then goes on with a
    // book that is not filled.
    ASSERT_TRUE(walktest::ExportDocument(doc, target).ok);
    const std::vector<unsigned char> version = PrivateStream(target, u"InDesignPlnVersion");
    ASSERT_EQ(version.size(), 4u);
    // Lowest byte first: 0F 00 00 00 gives 15. The size check above keeps the four reads within
    // the stream.
    book.version = static_cast<std::uint32_t>(version[0] | version[1] << 8 | version[2] << 16 | version[3] << 24);
    book.privateBytes = PrivateStream(target, u"InDesignPrivate");
    OLEStorage file(target.c_str(), kOleReadMode, nullptr);
    ReferredPtr<QDX_InStorage> storage(QDX_InStorage::Create(file));
    ASSERT_TRUE(storage->ProcessRoot(book));
    // Reached only once the data has been read, so a container that fails to read leaves no seed.
    if (seed) SaveSeed(book, seed);
  }
  // With QDX_WRITE_SEEDS set, the fuzz target's input for this container
  // goes into its corpus.
  void SaveSeed(const Book& book, const char* name) {
    if (!std::getenv("QDX_WRITE_SEEDS")) return;
    const std::filesystem::path dir = std::filesystem::path(QDX_FUZZ_CORPUS) / "private_data_reader";
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    PrivateBytes v;
    // A seed is the version in four bytes, lowest first, followed by the private stream unchanged.
    // EverySeedReads takes it apart the same way.
    v.U32(book.version);
    out.write(reinterpret_cast<const char*>(v.Get().data()), 4);
    out.write(reinterpret_cast<const char*>(book.privateBytes.data()),
              static_cast<std::streamsize>(book.privateBytes.size()));
  }
};

TEST_F(ExportedPrivateData, TheExampleIsReadBackAsWritten) {
  host::Document* doc = session.OpenDocument(IDFile(std::string(QDX_SOURCE_DIR) + "/examples/brochure.indd"));
  ASSERT_NE(doc, nullptr);
  Book book;
  ReadBack(*doc, book, "brochure");
  EXPECT_EQ(book.version, 15u);
  EXPECT_EQ(ParseSourceDataType(book.source).m_Build, 245);
  // The lists must hold something, or the byte comparison at the end would prove little about how
  // they are read.
  EXPECT_FALSE(book.fields.m_PrivateAttrs.empty());
  EXPECT_FALSE(book.fields.m_InlineKinds.empty());
  EXPECT_FALSE(book.fields.m_FootnoteUIDs.empty());
  EXPECT_FALSE(book.fields.m_EndnoteUIDs.empty());
  EXPECT_FALSE(book.fields.m_TableInfo.empty());
  // A field read wrongly or a byte left over would make the two streams differ.
  EXPECT_EQ(Rewrite(book.fields, book.StringsMap()), book.privateBytes);
}

TEST_F(ExportedPrivateData, AnEmptyDocumentIsReadBackAsWritten) {
  hosttest::DocumentBuilder b;
  host::Document& doc = b.Open(session);
  Book book;
  ReadBack(doc, book, "empty-document");
  EXPECT_TRUE(book.fields.m_PrivateAttrs.empty());
  EXPECT_EQ(Rewrite(book.fields, book.StringsMap()), book.privateBytes);
}

TEST_F(ExportedPrivateData, TheExporterWritesOnlyTextsTheSourceCheckTakes) {
  hosttest::DocumentBuilder b;
  host::Document& doc = b.Open(session);
  Book book;
  ReadBack(doc, book);
  const QDX_SourceDataType source = ParseSourceDataType(book.source);
  EXPECT_TRUE(source.m_WellFormed) << ::testing::PrintToString(book.source);
  EXPECT_TRUE(source.m_Accepted);
  EXPECT_TRUE(source.m_CC2018);
}

// The fuzz target's seeds (exported containers' private data and a few
// older versions) read without damage.
TEST(PrivateDataSeeds, EverySeedReads) {
  const std::filesystem::path dir = std::filesystem::path(QDX_FUZZ_CORPUS) / "private_data_reader";
  std::size_t seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stops at a seed without a whole version, before its bytes are indexed.
    ASSERT_GE(bytes.size(), 4u) << entry.path();
    const std::uint32_t version = static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24);
    QDX_PrivateDataFields fields;
    QDX_StringsMap strings;
    // A seed holds no build, so 245 is passed for all of them, the build the example document
    // gives. The strings map is new for each seed, so none sees the texts of another.
    EXPECT_NO_THROW(ReadPrivateData(fields, strings, version, 245, std::vector<unsigned char>(bytes.begin() + 4, bytes.end())))
        << entry.path();
    ++seeds;
  }
  // Without a lower limit an empty corpus folder would pass, as the loop would have nothing to
  // check.
  EXPECT_GE(seeds, 5u);
}

}  // namespace
