// Dexport's export provider as the host finds it, by its service: its rows,
// its can-export test, an export whose file stream cannot be made, and the
// container it writes, byte for byte the driver's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "export/walk/quillon_text_export.h"
#include "host/books/export_provider.h"
#include "host/core/class_ids.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/plugins/plugin_host.h"
#include "host/plugins/service_registry.h"
#include "host/session/session_interfaces.h"
#include "tests/support/host_fixture.h"

namespace {

namespace fs = std::filesystem;
// Most tests here load the plug-ins folder into the fixture's session, take the first export
// provider from the service registry and drive it through IExportProvider alone. What a call did
// is judged from outside: by the files in a temporary folder, the bytes behind a memory stream,
// and the texts in the session's event log. SetUp must finish before a test touches the provider,
// and Open must succeed before a document is passed to it. The last test does without the fixture
// and compares two sessions, one with plug-ins and one with none.
constexpr std::uint32_t P = 0xb4f00;
const std::string kExample = QDX_SOURCE_DIR "/examples/brochure.indd";

// A file that cannot be opened gives an empty vector, not an error, so a caller has to check the
// size before it compares.
std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The document's container as the driver writes it into a stream.
std::vector<std::uint8_t> DirectExport(host::Document* opened) {
  IDataBase* db = opened->GetDataBase();
  InterfacePtr<IDocument> doc(db, db->GetRootUID(), kIID_Document);
  auto sink = std::make_shared<std::vector<std::uint8_t>>();
  InterfacePtr<IPMStream> stream(StreamUtil::CreateMemoryStreamWrite(sink));
  QuillonTextExport job{stream.get(), doc.get(), 130};
  // An ASSERT does not compile in a function that returns a value, so a failed export is recorded
  // here and the bytes written so far are still returned.
  EXPECT_TRUE(job.Export(IDFile()));
  return *sink;
}

class ExportProvider : public hosttest::HostFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.Part<host::PluginHost>().LoadFolder(QDX_PLUGINS_DIR).empty());
    InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), kIID_ServiceRegistry);
    // Exactly one provider is demanded, so index 0 below can only be this one, with implementation
    // ID 0xb4f02.
    ASSERT_EQ(registry->GetServiceProviderCount(kService_ExportProvider), 1);
    EXPECT_EQ(registry->GetServiceProviderImplementationID(kService_ExportProvider, 0), ImplementationID(P + 0x02));
    InterfacePtr<IPMUnknown> object(registry->QueryNthServiceProvider(kService_ExportProvider, 0));
    provider = InterfacePtr<IExportProvider>(object, kIID_ExportProvider);
    ASSERT_TRUE(provider);
    // The process ID keeps test processes that run side by side apart. Tests within one process
    // share the name, so TearDown has to delete the folder.
    dir = fs::temp_directory_path() / ("export_provider_test." + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  // Members are destroyed only after TearDown has returned, so both interfaces are emptied by hand
  // to let them go before the base class tears down.
  void TearDown() override {
    provider = InterfacePtr<IExportProvider>();
    document = InterfacePtr<IDocument>();
    fs::remove_all(dir);
    HostFixture::TearDown();
  }
  // The raw pointer returned is held by the document member, so it is good until the next Open or
  // TearDown. On failure the result is null, which callers must check.
  IDocument* Open() {
    host::Document* opened = session.OpenDocument(IDFile(kExample));
    EXPECT_TRUE(opened);
    if (!opened) return nullptr;
    document = InterfacePtr<IDocument>(opened->GetDataBase(), opened->GetDataBase()->GetRootUID(), kIID_Document);
    return document.get();
  }
  // Counts the logged commands that save a copy of the document. The driver saves one during an
  // export, so an unchanged count shows that it was not reached. The log covers the whole session,
  // hence the comparison with an earlier count.
  std::size_t SavedCopies() {
    std::size_t n = 0;
    for (const std::string& t : session.Events().Texts("command")) n += t.find("save a copy of ") != std::string::npos;
    return n;
  }

  InterfacePtr<IExportProvider> provider;
  InterfacePtr<IDocument> document;
  fs::path dir;
};

TEST_F(ExportProvider, TheFixedRows) {
  EXPECT_TRUE(provider->CanExportToFile());
  EXPECT_TRUE(provider->CanExportToStream());
  EXPECT_EQ(provider->GetFlavor(), kTEXTFlavor);
  // The count is 0, yet GetFormatName and GetExtension still answer for index 0 and others, as the
  // next test shows.
  EXPECT_EQ(provider->GetFormatCount(), 0);
  EXPECT_FALSE(provider->CanExportSelection(0));
  EXPECT_FALSE(provider->CanExportSelection(1));
  EXPECT_EQ(provider->GetExportOptions(nullptr, nullptr), 0);
  EXPECT_EQ(provider->PrepareExport(nullptr, 7, nullptr), 1);
  EXPECT_TRUE(provider->ShowsOptionsDialog());
  // It starts at 5 so that the 0 found later proves the call wrote to it. Comparing addresses
  // proves that the returned reference is the argument itself and not a copy.
  std::int32_t result = 5;
  EXPECT_EQ(&provider->GetExportResult(result, 1, 2), &result);
  EXPECT_EQ(result, 0);
  // The rows the host keeps.
  EXPECT_FALSE(provider->AsynchronousExportToFile());
  EXPECT_EQ(provider->CreateExportJobSpec(), nullptr);
}

TEST_F(ExportProvider, TheFormatNameIsTheUntranslatedKeyAndTheExtensionIsTranslated) {
  // Negative and far too large indexes are included to show that the answer does not depend on the
  // index.
  for (std::int32_t index : {-1, 0, 1, 2, 1000}) {
    EXPECT_EQ(provider->GetFormatName(index), PMString("0xb4f00kTxtExpFormatNameKey")) << index;
    EXPECT_EQ(provider->GetExtension(index), PMString("qdx")) << index;
  }
  PMString translated("0xb4f00kTxtExpFormatNameKey");
  // Translate changes the string in place, so the same object holds the key before and the
  // readable text after.
  translated.Translate();
  EXPECT_EQ(translated, PMString("QDX translation container"));
}

TEST_F(ExportProvider, CanExportOnlyTheUntranslatedKeyWithADocumentAndATarget) {
  IDocument* doc = Open();
  ASSERT_TRUE(doc);
  const PMString key("0xb4f00kTxtExpFormatNameKey");
  // The first row is the accepted call, and each later row changes one thing in it, so a wrong
  // answer points at a single condition.
  struct Case {
    IDocument* document;
    IPMUnknown* target;
    PMString format;
    bool want;
  };
  const Case cases[] = {
      {doc, doc, key, true},
      {doc, doc, PMString("QDX translation container"), false},  // the translated text is not the name
      {doc, doc, PMString(), false},
      {doc, doc, PMString("0xb4f00kTxtExpFileExtensionKey"), false},
      {nullptr, doc, key, false},
      {doc, nullptr, key, false},
  };
  for (const Case& c : cases) {
    // The comparison with kFalse turns the host's boolean into a bool that can be matched with
    // want. In the message the last two digits tell whether document and target were given: 01 is
    // the row without a document.
    EXPECT_EQ(provider->CanExportThisFormat(c.document, c.target, c.format) != kFalse, c.want)
        << c.format.GetPlatformString() << " " << (c.document != nullptr) << (c.target != nullptr);
  }
}

TEST_F(ExportProvider, AFileWhoseStreamCannotBeMadeNeverReachesTheDriver) {
  IDocument* doc = Open();
  ASSERT_TRUE(doc);
  const std::size_t before = SavedCopies();
  provider->ExportToFile(IDFile(), doc, doc, provider->GetFormatName(0), 0);
  EXPECT_EQ(SavedCopies(), before);
  // Nothing written either when the stream or the document is missing.
  provider->ExportToStream(nullptr, doc, doc, provider->GetFormatName(0), 0);
  // This path could be written to, so only the null document can stop the export. The check for an
  // empty folder also catches a file left under another name.
  const fs::path target = dir / "none.qdx";
  provider->ExportToFile(IDFile(target.string()), nullptr, doc, provider->GetFormatName(0), 0);
  EXPECT_EQ(SavedCopies(), before);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ExportProvider, AFailureInsideTheDriverIsSaidWithItsText) {
  IDocument* doc = Open();
  ASSERT_TRUE(doc);
  // Armed without counts, the fault hits one save only: the first export fails and the second, to
  // the same path, succeeds.
  session.Faults().FailCommand(kClass_SaveACopyCmd);
  const fs::path target = dir / "failed.qdx";
  provider->ExportToFile(IDFile(target.string()), doc, doc, provider->GetFormatName(0), 0);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(session.Events().Texts("export"),
            std::vector<std::string>{"failed: The document could not be saved for the container"});
  // A clean export says nothing.
  provider->ExportToFile(IDFile(target.string()), doc, doc, provider->GetFormatName(0), 0);
  EXPECT_TRUE(fs::exists(target));
  // The log is not cleared between the two exports, so a size still at 1 means the second added
  // nothing.
  EXPECT_EQ(session.Events().Texts("export").size(), 1u);
}

TEST_F(ExportProvider, TheContainerIsTheDriversByteForByte) {
  IDocument* doc = Open();
  ASSERT_TRUE(doc);
  const fs::path target = dir / "brochure.qdx";
  provider->ExportToFile(IDFile(target.string()), doc, doc, provider->GetFormatName(0), 0);
  const std::vector<std::uint8_t> through = FileBytes(target);
  // A missing file reads as empty and would equal an empty sink, so the size is checked before the
  // two are compared.
  ASSERT_GT(through.size(), 512u);
  EXPECT_GT(SavedCopies(), 0u);

  auto sink = std::make_shared<std::vector<std::uint8_t>>();
  {
    // The inner block ends the stream's life before the sink is read.
    InterfacePtr<IPMStream> stream(StreamUtil::CreateMemoryStreamWrite(sink));
    provider->ExportToStream(stream.get(), doc, doc, provider->GetFormatName(0), 0);
  }
  EXPECT_EQ(*sink, through);
}

// The settings installed beside Dexport leave the container as it is
// without any plug-in loaded.
TEST(ExportThroughThePlugIn, GivesTheContainerOfTheDirectCall) {
  std::vector<std::uint8_t> direct;
  {
    // The first session is gone before the second is made. GetExecutionContextSession takes no
    // argument that could tell two live sessions apart.
    host::Session session;
    host::Document* opened = session.OpenDocument(IDFile(kExample));
    ASSERT_TRUE(opened);
    direct = DirectExport(opened);
  }
  std::vector<std::uint8_t> through;
  {
    host::Session session;
    ASSERT_TRUE(session.Part<host::PluginHost>().LoadFolder(QDX_PLUGINS_DIR).empty());
    host::Document* opened = session.OpenDocument(IDFile(kExample));
    ASSERT_TRUE(opened);
    InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), kIID_ServiceRegistry);
    InterfacePtr<IPMUnknown> object(registry->QueryNthServiceProvider(kService_ExportProvider, 0));
    InterfacePtr<IExportProvider> provider(object, kIID_ExportProvider);
    ASSERT_TRUE(provider);
    InterfacePtr<IDocument> doc(opened->GetDataBase(), opened->GetDataBase()->GetRootUID(), kIID_Document);
    auto sink = std::make_shared<std::vector<std::uint8_t>>();
    {
      InterfacePtr<IPMStream> stream(StreamUtil::CreateMemoryStreamWrite(sink));
      provider->ExportToStream(stream.get(), doc.get(), doc.get(), provider->GetFormatName(0), 0);
    }
    through = *sink;
  }
  // Two empty results would also be equal, so the direct one must hold something.
  ASSERT_FALSE(direct.empty());
  EXPECT_EQ(through, direct);
}

}  // namespace
