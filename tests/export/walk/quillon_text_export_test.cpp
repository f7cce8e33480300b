/*
 * Exports documents through the whole driver and reads the resulting container back, both with the
 * import reader and with outside tools. A successful export with a target delivers the same bytes
 * to the host stream and the file, and its private storage holds a compressed copy of the
 * document. The failure tests break one stage at a time, be it the arguments, the save, the
 * storage, the host stream or the target path. They check that the export reports it and leaves no
 * temporary file, and that an older target, where there was one, is kept.
 */
#include "export/walk/quillon_text_export.h"

#include <gtest/gtest.h>

#include "container/ole_storage.h"
#include "container/ole_stream.h"
#include "host/core/class_ids.h"
#include "host/core/fault_injector.h"
#include "import/reader/qdx_in_storage.h"
#include "platform/cfb/posix_file_io.h"
#include "platform/cfb/space_limited_file_io.h"
#include "tests/export/walk/export_test_support.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using walktest::ExportDocument;
using walktest::FileBytes;

// Returns the builder, not a document, so that each test opens it in its own session, after
// choosing a feature set if it needs one. The one document page applies the master, which gives
// the walk pages of both kinds but no text.
hosttest::DocumentBuilder PagesWithoutStories() {
  hosttest::DocumentBuilder b;
  const UID master = b.MasterSpread(u"A-Master");
  b.Page(master, PMRect(0, 0, 600, 800));
  const UID spread = b.Spread();
  b.Page(spread, PMRect(0, 0, 600, 800), {}, master);
  return b;
}

std::vector<unsigned char> StreamBytes(const std::string& container, const char16_t* name) {
  OLEStorage file(container.c_str(), kOleReadMode, nullptr);
  OLEStorage priv(file, u"QuillonPluginPrivateData", kOleReadMode);
  OLEStream stream(priv, name, kOleReadMode);
  std::vector<unsigned char> bytes(stream.GetSize());
  // An empty vector may give a null data pointer, so an empty stream is not read at all.
  if (!bytes.empty()) stream.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

// Reads the book attributes and the documents of the container back.
struct BookReader final : QDX_Book_In {
  std::u16string sourceDataType, internalVersion, deleteSpecObject, maxUniqueID;
  bool skipHidden = false;
  bool document0 = false, document1 = false, document2 = false;
  // mainHasAttrs starts as true, the opposite of the expected answer, so its check passes when the
  // reader really looked for the bundle. The flags expected to become true start as false for the
  // same reason.
  bool mainSets = false, mainHasAttrs = true, indexStories = false;
  std::u16string indexType;
  bool Process(QDX_InFolder& folder) override {
    // A missing attribute becomes a marker text, so it cannot be mistaken for an empty value and
    // shows up in the failure message.
    auto get = [&](const char16_t* name) {
      const char16_t* v = Attrs().GetAttribute(name, StringsMap());
      return v ? std::u16string(v) : std::u16string(u"<none>");
    };
    sourceDataType = get(u"source_data_type");
    internalVersion = get(u"internal_version");
    deleteSpecObject = get(u"delete_spec_object");
    maxUniqueID = get(u"maxuniqID");
    skipHidden = Attrs().GetAttribute(u"skip_hidden_conditional_text", StringsMap()) != nullptr;
    struct Documents final : QDX_InFolderProcessor {
      // A local struct cannot use the local variables of the function around it, so the nested
      // readers carry a pointer to the book. It must be set before the folder is processed.
      BookReader* r;
      bool Process(QDX_InFolder& set) override {
        // Accepts a folder without looking inside; the result of ProcessSubFolder then tells
        // whether the folder is there.
        struct Nothing final : QDX_InFolderProcessor {
          bool Process(QDX_InFolder&) override { return true; }
        } nothing;
        struct Main final : QDX_InFolderProcessor {
          BookReader* r;
          bool Process(QDX_InFolder& document) override {
            struct Nothing final : QDX_InFolderProcessor {
              bool Process(QDX_InFolder&) override { return true; }
            } nothing;
            r->mainSets = document.ProcessSubFolder(nothing, "StylesSet/", 0) &&
                          document.ProcessSubFolder(nothing, "TextVariablesSet/", 0) &&
                          document.ProcessSubFolder(nothing, "StoriesSet/", 0);
            QDX_AttrsSet_In attrs;
            r->mainHasAttrs = attrs.ReadBundle(document, "Attrs{}", r->StringsMap());
            return true;
          }
        } main;
        main.r = r;
        struct Index final : QDX_InFolderProcessor {
          BookReader* r;
          bool Process(QDX_InFolder& document) override {
            struct Nothing final : QDX_InFolderProcessor {
              bool Process(QDX_InFolder&) override { return true; }
            } nothing;
            QDX_AttrsSet_In attrs;
            if (attrs.ReadBundle(document, "Attrs{}", r->StringsMap())) {
              const char16_t* type = attrs.GetAttribute(u"story_type", r->StringsMap());
              r->indexType = type ? type : u"<none>";
            }
            r->indexStories = document.ProcessSubFolder(nothing, "StoriesSet/", 0);
            return true;
          }
        } index;
        index.r = r;
        r->document0 = set.ProcessSubFolder(main, "Document[]/", 0);
        r->document1 = set.ProcessSubFolder(index, "Document[]/", 1);
        // Asking for a third document proves that the set ends after two.
        r->document2 = set.ProcessSubFolder(nothing, "Document[]/", 2);
        return true;
      }
    } documents;
    documents.r = this;
    folder.ProcessSubFolder(documents, "DocumentsSet/", 0);
    return true;
  }
};

void ReadBook(const std::string& container, BookReader& book) {
  OLEStorage file(container.c_str(), kOleReadMode, nullptr);
  ReferredPtr<QDX_InStorage> root(QDX_InStorage::Create(file));
  // The book fills its fields while ProcessRoot runs. A failed assertion here ends this helper
  // alone; the calling test goes on with whatever was read so far.
  ASSERT_TRUE(root->ProcessRoot(book));
}

class ExportDriverTest : public hosttest::HostFixture {
 protected:
  walktest::TempFolder temp;
};

TEST_F(ExportDriverTest, ADocumentWithPagesAndNoStories) {
  host::Document& doc = PagesWithoutStories().Open(session);
  const std::string target = temp.File("out.qdx");
  const auto r = ExportDocument(doc, target);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(temp.TempFileCount(), 0u);
  EXPECT_EQ(*r.stream, FileBytes(target));

  EXPECT_EQ(StreamBytes(target, u"InDesignPlnVersion"), (std::vector<unsigned char>{0x0F, 0, 0, 0}));
  // Every section of an empty walk is a zero count, the item number too.
  EXPECT_EQ(StreamBytes(target, u"InDesignPrivate"), std::vector<unsigned char>(44, 0));

  BookReader book;
  ReadBook(target, book);
  EXPECT_EQ(book.sourceDataType, u"InDesign CC_2018[13.0.24.245]");
  EXPECT_EQ(book.internalVersion, book.sourceDataType);
  EXPECT_EQ(book.deleteSpecObject, u"off");
  EXPECT_EQ(book.maxUniqueID, u"0");
  EXPECT_FALSE(book.skipHidden);
  EXPECT_TRUE(book.document0);
  EXPECT_TRUE(book.document1);
  EXPECT_FALSE(book.document2);
  EXPECT_TRUE(book.mainSets);
  // The main document has no attribute bundle; the index document does, and its story_type tells
  // it apart.
  EXPECT_FALSE(book.mainHasAttrs);
  EXPECT_EQ(book.indexType, u"index_table");
  EXPECT_TRUE(book.indexStories);

  // The embedded copy inflates to exactly what the host saves, and opens again.
  const std::string saved = temp.File("saved.indd");
  ASSERT_EQ(session.SaveACopy(doc, IDFile(saved)), kSuccess);
  const std::string inflated = temp.File("inflated.indd");
  {
    const auto deflated = StreamBytes(target, u"InDesignDocument");
    walktest::PutFile(temp.File("deflated"), std::string(deflated.begin(), deflated.end()));
  }
  // Skipping returns from the test, so the gsf and 7zz checks below are left out as well; the
  // checks above have run by then.
  if (!cfbtest::HaveProgram("/usr/bin/python3")) GTEST_SKIP() << "no python3";
  // Python opens the container with none of the project's own code, so an error shared by the
  // writer and the reader above would show. It needs the olefile module; if that is missing, the
  // import fails and the status check with it.
  const auto py = cfbtest::RunProgram(
      {"/usr/bin/python3", "-c",
       "import sys, zlib, olefile\n"
       "ole = olefile.OleFileIO(sys.argv[1])\n"
       "data = ole.openstream('QuillonPluginPrivateData/InDesignDocument').read()\n"
       "open(sys.argv[2], 'wb').write(zlib.decompress(data))\n"
       "print(ole.openstream('QuillonPluginPrivateData/InDesignPlnVersion').read().hex())\n",
       target, inflated});
  ASSERT_EQ(py.status, 0) << py.err;
  EXPECT_EQ(py.out, "0f000000\n");
  // Byte equality relies on the host writing the same bytes each time it saves an unchanged
  // document.
  EXPECT_EQ(FileBytes(inflated), FileBytes(saved));
  std::string error;
  host::Document* reopened = session.OpenDocument(IDFile(inflated), &error);
  ASSERT_NE(reopened, nullptr) << error;
  EXPECT_TRUE(reopened->Data() == doc.Data());

  if (cfbtest::HaveProgram("/usr/bin/gsf")) {
    const auto gsf = cfbtest::RunProgram({"/usr/bin/gsf", "list", target});
    EXPECT_EQ(gsf.status, 0) << gsf.err;
    EXPECT_NE(gsf.out.find("QuillonPluginPrivateData/InDesignDocument"), std::string::npos) << gsf.out;
  }
  if (cfbtest::HaveProgram("/usr/bin/7zz")) {
    const auto sz = cfbtest::RunProgram({"/usr/bin/7zz", "t", target});
    EXPECT_EQ(sz.status, 0) << sz.out << sz.err;
  }
}

TEST_F(ExportDriverTest, JapaneseFeatureSetAddsJ) {
  session.SetFeatureSet(host::kJapaneseFeatureSet);
  host::Document& doc = PagesWithoutStories().Open(session);
  const std::string target = temp.File("out.qdx");
  ASSERT_TRUE(ExportDocument(doc, target).ok);
  BookReader book;
  ReadBook(target, book);
  EXPECT_EQ(book.sourceDataType, u"InDesign CC_2018J[13.0.24.245]");
}

TEST_F(ExportDriverTest, WithoutATargetOnlyTheHostStreamGetsTheContainer) {
  host::Document& doc = PagesWithoutStories().Open(session);
  const auto r = ExportDocument(doc, "");
  ASSERT_TRUE(r.ok);
  // Guards the four-byte compare below and asks for more than the 512-byte header of a compound
  // file. The four bytes are the start of that format's signature.
  ASSERT_GT(r.stream->size(), 512u);
  EXPECT_EQ(std::vector<unsigned char>(r.stream->begin(), r.stream->begin() + 4),
            (std::vector<unsigned char>{0xD0, 0xCF, 0x11, 0xE0}));
  EXPECT_EQ(temp.TempFileCount(), 0u);
}

TEST_F(ExportDriverTest, NullStreamOrDocumentFailsWithoutTemporaryFiles) {
  host::Document& doc = PagesWithoutStories().Open(session);
  InterfacePtr<IDocument> document(doc.GetDataBase(), doc.GetDataBase()->GetRootUID(), kIID_Document);
  auto sink = std::make_shared<std::vector<std::uint8_t>>();
  InterfacePtr<IPMStream> out(StreamUtil::CreateMemoryStreamWrite(sink));
  QuillonTextExport noStream{nullptr, document.get(), 130};
  EXPECT_FALSE(noStream.Export(IDFile(temp.File("a.qdx"))));
  QuillonTextExport noDocument{out.get(), nullptr, 130};
  EXPECT_FALSE(noDocument.Export(IDFile(temp.File("a.qdx"))));
  EXPECT_EQ(temp.TempFileCount(), 0u);
  EXPECT_FALSE(std::filesystem::exists(temp.File("a.qdx")));
}

TEST_F(ExportDriverTest, AFailedSaveFailsTheExportAndKeepsTheTarget) {
  host::Document& doc = PagesWithoutStories().Open(session);
  const std::string target = temp.File("out.qdx");
  walktest::PutFile(target, "good container of an earlier run");
  // The fault is set once the document is open and the old target in place, so the save of the
  // embedded copy is the step that breaks. The empty host stream shows that nothing is sent before
  // the save has succeeded.
  session.Faults().FailCommand(kClass_SaveACopyCmd);
  const auto r = ExportDocument(doc, target);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.stream->empty());
  EXPECT_EQ(temp.TempFileCount(), 0u);
  const auto kept = FileBytes(target);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "good container of an earlier run");
}

TEST_F(ExportDriverTest, AStorageFailureKeepsTheTargetAndLeavesNoTemporaryFile) {
  host::Document& doc = PagesWithoutStories().Open(session);
  const std::string target = temp.File("out.qdx");
  walktest::PutFile(target, "good container of an earlier run");
  // The compound file's disk fills up after a few sectors; other files are untouched.
  cfb::FileOpener previous = cfb::SetFileOpener(nullptr);
  // The opener is shared state, so the old one is put back right after the export and before the
  // first check; a later test would otherwise meet the same limit. The replacement opens the real
  // file first and passes a failure on; otherwise it wraps the file with a limit of 2048 bytes.
  cfb::SetFileOpener([](const cfb::FileOpenRequest& request, std::unique_ptr<cfb::FileIo>* out) {
    std::unique_ptr<cfb::FileIo> inner;
    const HRESULT hr = cfb::OpenPosixFile(request, &inner);
    if (Failed(hr)) return hr;
    *out = std::make_unique<cfb::SpaceLimitedFileIo>(std::move(inner), 2048);
    return S_OK;
  });
  const auto r = ExportDocument(doc, target);
  cfb::SetFileOpener(previous);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.stream->empty());
  EXPECT_EQ(temp.TempFileCount(), 0u);
  const auto kept = FileBytes(target);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "good container of an earlier run");
}

}  // namespace

namespace {

class ExportDriverFailureTest : public hosttest::HostFixture {
 protected:
  walktest::TempFolder temp;
};

TEST_F(ExportDriverFailureTest, AHostStreamThatTakesNoBytesFailsTheExport) {
  host::Document& doc = PagesWithoutStories().Open(session);
  InterfacePtr<IDocument> document(doc.GetDataBase(), doc.GetDataBase()->GetRootUID(), kIID_Document);
  // A stream opened for reading over no bytes acts as a host that refuses the output. The target
  // path itself can be written, so its absence shows that a failure on the host side also
  // withholds the file.
  InterfacePtr<IPMStream> readOnly(StreamUtil::CreateMemoryStreamRead({}));
  QuillonTextExport job{readOnly.get(), document.get(), 130};
  const std::string target = temp.File("out.qdx");
  EXPECT_FALSE(job.Export(IDFile(target)));
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(temp.TempFileCount(), 0u);
}

TEST_F(ExportDriverFailureTest, ATargetThatCannotBeWrittenFailsTheExport) {
  host::Document& doc = PagesWithoutStories().Open(session);
  // The parent folder does not exist, so the path cannot be opened for writing. The export must
  // report that, even though the host stream is able to take the container.
  const auto r = ExportDocument(doc, temp.File("no-such-folder/out.qdx"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(temp.TempFileCount(), 0u);
}

}  // namespace
