/*
 * Checks saving a copy of a document to a byte sink instead of a file. The fixture puts a long,
 * modified document into a session and takes the save interface from its root object; the tests
 * pass in a sink that collects the pieces or refuses one. The collected bytes must equal those of
 * WriteDocument and of a copy saved to a file, and the document must stay modified, unnamed by any
 * file and otherwise as it was.
 */
#include "host/document/document_save_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/core/class_ids.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/document/document_file.h"
#include "host/document/document_interfaces.h"
#include "host/session/session.h"
#include "tests/support/document_builder.h"

namespace {

using namespace host;

// Keeps what it is given; refuses every write from `refuseAt` on.
class Collect final : public IDocumentByteSink {
 public:
  // Writes are counted from 0, so the default of -1 matches none and the sink takes everything.
  explicit Collect(int refuseAt = -1) : m_RefuseAt(refuseAt) {}
  bool Write(const std::uint8_t* bytes, std::size_t count) override {
    // The count goes up for a refused write too. With a refuseAt of 1 the first piece is kept, the
    // second refused, and Writes gives 2.
    if (m_Writes++ == m_RefuseAt) return false;
    bytes_.append(reinterpret_cast<const char*>(bytes), count);
    return true;
  }
  std::string bytes_;
  int Writes() const { return m_Writes; }

 private:
  int m_RefuseAt;
  int m_Writes = 0;
};

class DocumentSaveStreamTest : public ::testing::Test {
 protected:
  DocumentSaveStreamTest() {
    hosttest::DocumentBuilder b;
    // Enough text for the bytes to come in several pieces.
    for (int s = 0; s < 40; ++s) {
      auto story = b.Story();
      for (int p = 0; p < 40; ++p) story.Para(u"The ferry leaves the quay \u00e9\U0001F600 before the tide turns.", b.BasicParagraph());
    }
    doc = &session.NewDocument(b.Build(), u"Tides.indd");
    // Set so that the test can tell whether saving a copy wrongly clears the flag.
    doc->SetModified(true);
    save = InterfacePtr<IDocumentSaveToStream>(doc->GetDataBase(), doc->Data().root, kIID_DocumentSaveToStream);
  }
  bool Logged(const std::string& kind, const std::string& text) {
    for (const HostEvent& e : session.Events().Events()) {
      if (e.kind == kind && e.text.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Declared before save, so it is destroyed after it, and the interface pointer is released while
  // the session and its document still exist.
  Session session;
  Document* doc = nullptr;
  InterfacePtr<IDocumentSaveToStream> save;
};

TEST_F(DocumentSaveStreamTest, GivesTheBytesOfTheSavedFileInPiecesAndLeavesTheDocumentAsItWas) {
  ASSERT_NE(save, nullptr);
  Collect sink;
  ASSERT_EQ(save->SaveACopyTo(sink), kSuccess);
  EXPECT_GT(sink.Writes(), 1);
  EXPECT_EQ(sink.bytes_, WriteDocument(doc->Data()));
  EXPECT_TRUE(Logged("document", "saved a copy of Tides.indd"));

  // The process id keeps test runs going on at the same time from writing to one file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("qdxhost-stream-copy-" + std::to_string(::getpid()) + ".indd");
  InterfacePtr<IDocument> document(doc->GetDataBase(), doc->Data().root, kIID_Document);
  ASSERT_EQ(document->SaveACopy(IDFile(file.string())), kSuccess);
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), sink.bytes_);
  std::filesystem::remove(file);

  EXPECT_EQ(ReadDocument(sink.bytes_, "copy"), doc->Data());
  EXPECT_TRUE(doc->IsModified());
  // Neither copy, to the stream or to the file, becomes the document's own file.
  EXPECT_TRUE(doc->File().IsEmpty());
  EXPECT_EQ(doc->Name(), u"Tides.indd");
}

TEST_F(DocumentSaveStreamTest, ARefusingSinkOrAFailedCommandFailsTheSave) {
  ASSERT_NE(save, nullptr);
  {
    Collect refusing(1);
    EXPECT_EQ(save->SaveACopyTo(refusing), kFailure);
    EXPECT_EQ(refusing.Writes(), 2);  // stopped at the refused piece
    EXPECT_TRUE(Logged("error", "the stream took no more bytes"));
  }
  // Makes the save command itself fail, and the sink must then see no write at all.
  session.Faults().FailCommand(kClass_SaveACopyCmd);
  Collect untouched;
  EXPECT_EQ(save->SaveACopyTo(untouched), kFailure);
  EXPECT_EQ(untouched.Writes(), 0);
}

}  // namespace
