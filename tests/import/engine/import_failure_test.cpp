// The import's failure paths: whatever fails, no document is returned, both
// opened documents are closed again, no temporary file is left and nothing
// is written beside the container.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

#include "host/core/class_ids.h"
#include "host/plugins/front_ids.h"
#include "import/engine/import_procedure.h"
#include "tests/import/engine/import_round_trip_support.h"
#include "tests/support/document_builder.h"

namespace {

using importtest::RoundTrip;

// compressBound gives the worst-case size, so one compress2 call has room enough. That call
// overwrites size with the length really used, and the resize below cuts the unused tail off;
// without it the stream would end in zero bytes.
std::string Deflated(const std::string& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                      static_cast<uLong>(bytes.size()), 9),
            Z_OK);
  out.resize(size);
  return out;
}

// Replaces every UTF-16 occurrence of `from` by `to` (of the same length).
void ReplaceUtf16(std::string& bytes, std::u16string_view from, std::u16string_view to) {
  // Each unit is laid out low byte first, since the search runs over raw stream bytes and not over
  // characters.
  std::string f, t;
  for (char16_t c : from) f += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  for (char16_t c : to) t += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  // The search goes on behind the inserted text, so a replacement that contains the pattern is not
  // matched again. Equal lengths keep every later offset in the stream as it was.
  for (std::size_t at = bytes.find(f); at != std::string::npos; at = bytes.find(f, at + t.size()))
    bytes.replace(at, f.size(), t);
}

// Every test starts from the same state: one open source document of two paragraphs and its intact
// container. The tests damage a copy, or make a command fail.
class ImportFailure : public RoundTrip {
 protected:
  // The base SetUp comes first: it loads the plug-ins that Export looks up and makes m_Dir, where
  // the container is written.
  void SetUp() override {
    RoundTrip::SetUp();
    hosttest::DocumentBuilder b;
    const UID spread = b.Spread();
    const UID page = b.Page(spread, PMRect(0, 0, 600, 800));
    auto story = b.Story();
    story.Para(u"Hello world", b.BasicParagraph()).Para(u"Second", b.BasicParagraph());
    b.Frame(story, page, PMRect(0, 0, 300, 700));
    m_Source = &b.Open(session);
    m_Container = Export(*m_Source);
  }
  // Opens the rewritten container and checks that nothing is left of it.
  void ExpectNoDocument(const qdxtest::ContainerRewrite& rewrite) {
    const std::string damaged = (m_Dir / "damaged.qdx").string();
    qdxtest::RewriteContainer(m_Container, damaged, rewrite);
    // Listed after the damaged copy is written, so that file is in both lists and a difference can
    // only come from the open. Callers queue the expected alert before they call this.
    const std::vector<std::string> before = DirFiles();
    EXPECT_EQ(Open(damaged), nullptr);
    EXPECT_EQ(session.Documents().size(), 1u) << "an opened document stays open";
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ(DirFiles(), before);
  }
  host::Document* m_Source = nullptr;
  std::string m_Container;
};

TEST_F(ImportFailure, AMissingEmbeddedDocumentEndsBeforeAnyOpen) {
  qdxtest::ContainerRewrite rewrite;
  rewrite.privateStreams[u"InDesignDocument"] = std::nullopt;
  answers.ExpectAlert(host::AlertKind::kInformation, u"");
  ExpectNoDocument(rewrite);
}

TEST_F(ImportFailure, AnEmbeddedDocumentOverTheCapIsRefused) {
  qdxtest::ContainerRewrite rewrite;
  // 67,108,864 + 1 spaces, one byte over the cap. They deflate to a tiny stream, so only the
  // inflated size can exceed the limit.
  rewrite.privateStreams[u"InDesignDocument"] = Deflated(std::string((64u << 20) + 1, ' '));
  answers.ExpectAlert(host::AlertKind::kInformation, u"The embedded document is larger than 64 MiB");
  ExpectNoDocument(rewrite);
}

TEST_F(ImportFailure, AnEmbeddedFileThatIsNoDocumentFailsTheFirstOpen) {
  qdxtest::ContainerRewrite rewrite;
  // Properly deflated, so that unpacking succeeds and the failure comes from opening the unpacked
  // file.
  rewrite.privateStreams[u"InDesignDocument"] = Deflated("not a document at all");
  answers.ExpectAlert(host::AlertKind::kMessageBox, u"Invalid file due of NewDocumentCommand");
  ExpectNoDocument(rewrite);
}

TEST_F(ImportFailure, EachOpenFailingGivesNoDocument) {
  struct Case {
    std::int32_t skip;
    const char16_t* message;
  };
  // With skip 0 the first open command fails; with skip 1 the first succeeds and the second fails,
  // so a document that is already open has to be closed again. The message tells which of the two
  // failed.
  for (const Case& c : {Case{0, u"Invalid file due of NewDocumentCommand"},
                        Case{1, u"Invalid file due of OriginalDocumentCommand: "}}) {
    SCOPED_TRACE(c.skip);
    session.Faults().FailCommand(kClass_OpenDocumentCmd, 1, c.skip);
    answers.ExpectAlert(host::AlertKind::kMessageBox, c.message);
    // An empty rewrite changes no stream, which leaves the injected fault as the cause of the
    // failure.
    ExpectNoDocument({});
    session.Faults().Clear();
  }
}

// After both opens: damaged private data, a container of another source.
TEST_F(ImportFailure, AFailureInTheWalkClosesBothDocuments) {
  {
    qdxtest::ContainerRewrite rewrite;
    rewrite.privateStreams[u"InDesignPrivate"] = std::string(64, '\xFF');
    answers.ExpectAlert(host::AlertKind::kInformation, u"The code file is corrupt");
    ExpectNoDocument(rewrite);
  }
  {
    qdxtest::ContainerRewrite rewrite;
    // The blank after "InDesign" counts: both strings have nine units, as ReplaceUtf16 requires.
    // The stream name is ignored, so each stream handed to the function is searched.
    rewrite.stream = [](const std::string&, std::string& bytes) { ReplaceUtf16(bytes, u"InDesign ", u"OutDesign"); };
    answers.ExpectAlert(host::AlertKind::kMessageBox, u"Invalid file");
    ExpectNoDocument(rewrite);
  }
}

TEST_F(ImportFailure, ADamagedContainerSaysItsOwnName) {
  const std::string damaged = (m_Dir / "cut.qdx").string();
  {
    std::ifstream in(m_Container, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Cutting the raw file breaks the container itself, which rewriting single streams can't do.
    // The temporary ofstream is closed at the end of the statement, so the bytes are on disk
    // before Open reads them.
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, 3000);
  }
  answers.ExpectAlert(host::AlertKind::kInformation, u"cut.qdx");
  EXPECT_EQ(Open(damaged), nullptr);
  EXPECT_TRUE(TempFiles().empty());
}

// The document written beside a container never replaces a file there.
TEST(FreeDocumentPath, NeverAnExistingFile) {
  // mkdtemp writes the final name into this array, so it can't be a pointer to a literal.
  char pattern[] = "/tmp/qdx-beside-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  EXPECT_EQ(FreeDocumentPathBeside(dir + "/Book.qdx"), dir + "/Book.indd");
  std::ofstream(dir + "/Book.indd") << "x";
  EXPECT_EQ(FreeDocumentPathBeside(dir + "/Book.qdx"), dir + "/Book (1).indd");
  std::ofstream(dir + "/Book (1).indd") << "x";
  EXPECT_EQ(FreeDocumentPathBeside(dir + "/Book.qdx"), dir + "/Book (2).indd");
  // The dot in the folder name "a.b" must not be taken for the start of an extension: "Book" has
  // none, so ".indd" is appended.
  EXPECT_EQ(FreeDocumentPathBeside(dir + "/a.b/Book"), dir + "/a.b/Book.indd");
  std::filesystem::remove_all(dir);
}

}  // namespace
