// Books and the open command: a book made, filled, saved and opened again
// with the same list; the open command on a book, a document (every open a
// new document) and a foreign file an import provider takes; close never
// saves; the document-open signal reaching the responders in order, one of
// them passed over.
#include "host/books/books.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/books/book_commands.h"
#include "host/books/book_file.h"
#include "host/books/export_provider.h"
#include "host/core/create_object.h"
#include "host/values/afile.h"
#include "host/books/open_commands.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/document.h"
#include "host/document/document_file.h"
#include "host/document/document_interfaces.h"
#include "host/objects/file_links.h"
#include "host/plugins/plugin_host.h"
#include "host/plugins/service_registry.h"
#include "host/plugins/signals.h"
#include "host/session/session_interfaces.h"
#include "host/ui/action_component.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

namespace fs = std::filesystem;

// The factory creates the import provider from a boss alone, so a test cannot hand it a vector.
// The fixture points this at its own list instead, and it is null outside a test.
std::vector<std::string>* gImported = nullptr;

// Stands in for an import filter: it takes "a.qdx" and opens the "a.indd" beside it, so the
// open-file command gets a real document back without any conversion.
class TestImport final : public CPMUnknown<IImportProvider> {
 public:
  using CPMUnknown::CPMUnknown;
  std::int32_t CanImportThisFile(const ImportCandidate& c) override {
    PMString ext("kExtensionKey");
    // Has to come before the comparison, which would otherwise be made with the key and not with
    // the extension it translates to.
    ext.Translate();
    // A file must have no known file type as well as the right extension. The answer 2 claims it
    // and 0 declines, so "notes.txt" is left without a taker.
    return c.GetFileType() == kNullFileType && c.GetExtension() == ext ? 2 : 0;
  }
  ErrorCode ImportThis(IDataBase*, IPMStream* stream, std::int32_t, UIDRef* result, UIDRef*, PMString*) override {
    InterfacePtr<IStreamFile> file(stream, kIID_StreamFile);
    // Records the path behind the stream, which shows that the command opened the stream on the
    // requested file.
    if (gImported) gImported->push_back(file ? file->GetFile().GetPath() : "?");
    // The import opens a document of its own through the open-document command.
    *result = SDKLayoutHelper().OpenDocument(IDFile(fs::path(file->GetFile().GetPath()).replace_extension(".indd").string()));
    // Success depends on the document having been opened, not merely on the call having been made.
    return result->IsSet() ? kSuccess : kFailure;
  }
};

// Answers a signal by having another responder passed over. Its log entries, together with those
// of the signal manager, give the order that the signal test compares.
class TestResponder final : public CResponder {
 public:
  using CResponder::CResponder;
  void Respond(ISignalMgr* signal) override {
    host::Session::Current()->Events().Add("signal", "test responder responds to " + FormatHostId(signal->GetServiceID()));
    // Marking and applying are two steps with a log entry each: first the mark on 0x2D82, then
    // "pass-over marks applied (1)". The responder is passed over after both.
    signal->PassOverResponder(host::kOtherResponderPassedOver);
    signal->ApplyPassOverMarks();
  }
};

// An export provider with fixed answers that writes nothing. It is there so that the registry has
// exactly one to find and a caller can query it.
class TestExport final : public CExportProvider {
 public:
  using CExportProvider::CExportProvider;
  void ExportToFile(const IDFile&, IDocument*, IPMUnknown*, const PMString&, UIFlags) override {}
  void ExportToStream(IPMStream*, IDocument*, IPMUnknown*, const PMString&, UIFlags) override {}
  bool16 CanExportToFile() const override { return kTrue; }
  bool16 CanExportThisFormat(IDocument*, IPMUnknown*, const PMString& f) override { return f == PMString("Test"); }
  bool16 CanExportToStream() const override { return kTrue; }
  std::uint32_t GetFlavor() const override { return kTEXTFlavor; }
  std::int32_t GetFormatCount() const override { return 0; }
  bool16 CanExportSelection(std::int32_t) const override { return kFalse; }
  std::int32_t GetExportOptions(IDocument*, IPMUnknown*) const override { return 0; }
  std::int32_t PrepareExport(IPMUnknown*, std::int16_t, IPMUnknown*) override { return 1; }
  bool16 ShowsOptionsDialog() const override { return kTrue; }
  PMString GetFormatName(std::int32_t) const override { return PMString("Test"); }
  PMString GetExtension(std::int32_t) const override { return PMString("tst"); }
  // Returns the caller's own variable, so the reference stays good after the call.
  std::int32_t& GetExportResult(std::int32_t& result, std::int32_t, std::int32_t) override {
    result = 0;
    return result;
  }
};

// Create and Destroy give each class plain functions whose addresses a FactoryRecord can hold.
template <class T>
IPMUnknown* Create(IPMUnknown* boss) {
  return new T(boss);
}
template <class T>
IPMUnknown* Destroy(IPMUnknown* object) {
  // The cast is right only for an object made by Create with the same T, so each record below must
  // name one class in both functions.
  delete static_cast<T*>(object);
  return nullptr;
}
std::size_t Size() { return 1; }

// The head shared by the three records and the plug-in. Objects of one file are constructed from
// top to bottom, so the records exist before gPlugIn is built on them.
FactoryRecord* gRecords = nullptr;
// The numbers given to the records are the implementation IDs that the registry reports back:
// 0x7E202 and 0x7E203 are compared in the tests below, so a change here must be made there too.
FactoryRecord gImport(gRecords, 0x7E201, &Create<TestImport>, &Destroy<TestImport>, &Size);
FactoryRecord gResponder(gRecords, 0x7E202, &Create<TestResponder>, &Destroy<TestResponder>, &Size);
FactoryRecord gExport(gRecords, 0x7E203, &Create<TestExport>, &Destroy<TestExport>, &Size);
PlugIn gPlugIn(&gRecords);

// Gives each test a new folder holding two documents, "docs/a.indd" and "docs/b.indd", and a
// session in which the test plug-in is loaded and started.
class Books : public hosttest::HostFixture {
 protected:
  // The process number in the name keeps test programs that run at the same time out of each
  // other's folder.
  Books() : dir(fs::temp_directory_path() / ("qdx-books-" + std::to_string(::getpid()))) {
    // Clears what an earlier run with the same process number may have left, since several tests
    // count or compare files they expect to have made themselves.
    fs::remove_all(dir);
    fs::create_directories(dir / "docs");
    gImported = &imported;
    std::string problem;
    // Must come before StartLoadedPlugins, which starts what has been added. EXPECT is used
    // because ASSERT does not work in a constructor; the reason for a failure is printed from
    // `problem`.
    EXPECT_TRUE(session.Part<host::PluginHost>().AddPlugIn(gPlugIn, QDX_SOURCE_DIR "/tests/host/books/open_test.rsrc", &problem)) << problem;
    host::StartLoadedPlugins(session);
    hosttest::DocumentBuilder b;
    b.Story().Text(u"text");
    for (const char* name : {"a.indd", "b.indd"}) host::WriteDocumentFile(b.Build(), In(std::string("docs/") + name));
  }
  ~Books() override {
    // `imported` goes away with the fixture, so the global must let go of it first.
    gImported = nullptr;
    fs::remove_all(dir);
  }
  std::string In(const std::string& rel) const { return (dir / rel).string(); }
  // Binary mode keeps the bytes as stored, which the comparisons before and after a close rely on.
  // A file that cannot be opened reads as an empty string.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  InterfacePtr<IBookManager> Manager() { return InterfacePtr<IBookManager>(GetExecutionContextSession(), kIID_BookManager); }
  // Runs the open-file command; its item list's first ref.
  UIDRef OpenFile(const std::string& path, ErrorCode* code = nullptr) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_OpenFileCmd));
    InterfacePtr<IOpenFileCmdData> data(cmd, kIID_OpenFileCmdData);
    data->Set(IDFile(path), 2, 2, 0, 0);
    const ErrorCode c = CmdUtils::ProcessCommand(cmd);
    if (code) *code = c;
    // The list is filled by processing the command, so it is read last. If it is empty, the result
    // is an unset UIDRef, which is how the callers see that no document came of it.
    return cmd->GetItemListReference().GetRef(0);
  }

  fs::path dir;
  std::vector<std::string> imported;
};

TEST_F(Books, ABookMadeFilledAndSavedOpensAgainWithTheSameList) {
  InterfacePtr<IBookManager> manager = Manager();
  ASSERT_TRUE(manager);
  IBook* book = manager->NewBook(IDFile(In("Guide.indb")));
  ASSERT_TRUE(book);
  EXPECT_EQ(book->GetBookTitleName(), PMString("Guide"));
  {
    InterfacePtr<IBookContentMgr> contents(book, kIID_BookContentMgr);
    contents->AddContent(IDFile(In("docs/b.indd")));
    // Position 0 puts this one in front of the document added before it, and the next is appended,
    // so the order becomes a, b, c.
    contents->AddContent(IDFile(In("docs/a.indd")), 0);
    // Lies outside the book's folder and need not exist. It comes back below with the same
    // absolute path.
    contents->AddContent(IDFile("/elsewhere/c.indd"));
  }
  // An empty file means the book's own file: the text is read from "Guide.indb" next.
  ASSERT_EQ(book->Save(IDFile()), kSuccess);
  // rfind with start 0 matches only at the beginning, so this is a prefix check. A document inside
  // the book's folder is stored relative to it, here as "docs/a.indd".
  EXPECT_EQ(Read(In("Guide.indb")).rfind("{\n  \"format\": \"qdxhost-book\",\n  \"version\": 1,\n  \"documents\": [\n    \"docs/a.indd\",", 0), 0u)
      << Read(In("Guide.indb"));
  // `book` is not used after this; with no other book open there is no current one either.
  EXPECT_TRUE(manager->CloseBook(book));
  EXPECT_EQ(manager->GetBookCount(), 0);
  EXPECT_EQ(manager->GetCurrentBook(), nullptr);

  IBook* again = manager->OpenBook(IDFile(In("Guide.indb")));
  ASSERT_TRUE(again);
  InterfacePtr<IBookContentMgr> list(again, kIID_BookContentMgr);
  ASSERT_EQ(list->GetContentCount(), 3);
  InterfacePtr<IBookUtils> utils(UtilsBoss::Query<IBookUtils>());
  std::vector<std::string> paths;
  // Turns the stored entries back into full paths, so "docs/a.indd" is again compared as a path in
  // the test folder.
  for (std::int32_t i = 0; i < list->GetContentCount(); ++i) paths.push_back(utils->GetContentFile(list->GetDataBase(), list->GetNthContent(i)).GetPath());
  EXPECT_EQ(paths, (std::vector<std::string>{In("docs/a.indd"), In("docs/b.indd"), "/elsewhere/c.indd"}));
  InterfacePtr<IBookContent> first(list->GetDataBase(), list->GetNthContent(0), kIID_BookContent);
  EXPECT_EQ(first->GetShortName(), PMString("a.indd"));
  // The list has the indexes 0 to 2; one past the end gives the invalid UID and no error.
  EXPECT_EQ(list->GetNthContent(3), kInvalidUID);
}

TEST_F(Books, TheCurrentBookIsTheLastOpened) {
  host::WriteBookFile(In("one.indb"), {});
  host::WriteBookFile(In("two.indb"), {});
  InterfacePtr<IBookManager> manager = Manager();
  IBook* one = manager->OpenBook(IDFile(In("one.indb")));
  IBook* two = manager->OpenBook(IDFile(In("two.indb")));
  EXPECT_EQ(manager->GetCurrentBook(), two);
  EXPECT_EQ(manager->OpenBook(IDFile(In("one.indb"))), one);  // open already: the same book, now current
  EXPECT_EQ(manager->GetCurrentBook(), one);
  EXPECT_EQ(manager->GetBookCount(), 2);
  // Closing the current book makes the one still open current again.
  manager->CloseBook(one);
  EXPECT_EQ(manager->GetCurrentBook(), two);
}

TEST_F(Books, DamagedBookFilesAreRefused) {
  // Pairs of file text and a part of the message it must cause. The second case has the right
  // members in the wrong order, "version" before "format", and is refused for it.
  const std::pair<const char*, const char*> cases[] = {
      {"not json", "no JSON"},
      {"{\"version\": 1, \"format\": \"qdxhost-book\", \"documents\": []}", "is not a book"},
      {"{\"format\": \"qdxhost-book\", \"version\": 2, \"documents\": []}", "unknown book version"},
      {"{\"format\": \"qdxhost-book\", \"version\": 1, \"documents\": [\"../../etc/x.indd\"]}", "outside the book's folder"},
      {"{\"format\": \"qdxhost-book\", \"version\": 1, \"documents\": [7]}", "not a path"},
      {"{\"format\": \"qdxhost-book\", \"version\": 1, \"documents\": [], \"x\": 1}", "unknown member"},
  };
  for (const auto& [text, fault] : cases) {
    // The stream is a temporary that closes at the end of the statement, so the whole text is in
    // the file before it is read.
    std::ofstream(In("bad.indb"), std::ios::trunc) << text;
    try {
      host::ReadBookFile(In("bad.indb"));
      // Reached only if the read did not throw, which means that the bad text was accepted.
      ADD_FAILURE() << "accepted " << text;
    } catch (const host::BookError& e) {
      EXPECT_NE(std::string(e.what()).find(fault), std::string::npos) << e.what();
    }
    // The same file through the manager: the fault arrives as a null book and not as an exception.
    EXPECT_EQ(Manager()->OpenBook(IDFile(In("bad.indb"))), nullptr);
  }
}

TEST_F(Books, TheOpenCommandDispatchesByContent) {
  host::WriteBookFile(In("docs.indb"), {In("docs/a.indd")});
  // A document under a foreign extension, so that the name cannot be what decides.
  fs::copy_file(In("docs/a.indd"), In("docs/a-as-tmp.TMP"));
  std::ofstream(In("docs/a.qdx")) << "container bytes";
  std::ofstream(In("docs/notes.txt")) << "text";

  // A document, by content whatever its name; every open a new one.
  const UIDRef first = OpenFile(In("docs/a-as-tmp.TMP"));
  const UIDRef second = OpenFile(In("docs/a-as-tmp.TMP"));
  ASSERT_TRUE(first.IsSet());
  ASSERT_TRUE(second.IsSet());
  // Different databases show that the second open did not hand out the first document again.
  EXPECT_NE(first.GetDataBase(), second.GetDataBase());
  EXPECT_EQ(session.Documents().size(), 2u);
  // A book goes to the book manager.
  ErrorCode code = kFailure;
  // A book gives no document reference, so an unset result is no failure here. `code` begins as
  // kFailure, so that the success checked next must have been written by the call.
  EXPECT_FALSE(OpenFile(In("docs.indb"), &code).IsSet());
  EXPECT_EQ(code, kSuccess);
  EXPECT_EQ(Manager()->GetBookCount(), 1);
  // A file the import provider takes: ImportThis with a read stream on it.
  const UIDRef fromImport = OpenFile(In("docs/a.qdx"), &code);
  EXPECT_EQ(code, kSuccess);
  EXPECT_TRUE(fromImport.IsSet());
  // One entry means that the provider was asked to import once, and for this file only; the
  // documents and the book opened before did not reach it.
  EXPECT_EQ(this->imported, std::vector<std::string>{In("docs/a.qdx")});
  // The import leaves its source file as it was.
  EXPECT_EQ(Read(In("docs/a.qdx")), "container bytes");
  // One nobody takes fails with an empty item list.
  EXPECT_FALSE(OpenFile(In("docs/notes.txt"), &code).IsSet());
  EXPECT_NE(code, kSuccess);
  // Pins down what OpenFile relies on: the first reference of an empty list is the unset one.
  EXPECT_EQ(UIDList().GetRef(0), UIDRef());
  // The open-document command opens documents only.
  EXPECT_FALSE(SDKLayoutHelper().OpenDocument(IDFile(In("docs.indb"))).IsSet());

  for (host::Document* d : session.Documents()) {
    const UIDRef ref = InterfacePtr<IDocument>(d->RootRef(), kIID_Document)->GetDocumentRef();
    EXPECT_EQ(SDKLayoutHelper().CloseDocument(ref), kSuccess);
  }
  EXPECT_TRUE(session.Documents().empty());
}

TEST_F(Books, CloseNeverSavesAndSaveAsMovesTheDocument) {
  // Taken before the document is opened, so that SaveAs and the close can both be checked against
  // it.
  const std::string before = Read(In("docs/a.indd"));
  const UIDRef ref = SDKLayoutHelper().OpenDocument(IDFile(In("docs/a.indd")));
  ASSERT_TRUE(ref.IsSet());
  {
    InterfacePtr<IDocument> doc(ref, kIID_Document);
    doc->SetName("Renamed");
    PMString name;
    doc->GetName(name);
    EXPECT_EQ(name, PMString("Renamed"));
    EXPECT_EQ(doc->SaveAs(IDFile(In("docs/copy.indd"))), kSuccess);
    // After SaveAs the document belongs to the new file, while "a.indd" keeps its old bytes, as
    // checked at the end.
    EXPECT_EQ(doc->GetFile().GetPath(), In("docs/copy.indd"));
    session.Documents()[0]->Edit();  // modified, and never saved by a close
  }
  // Read after the edit and before the close, so a close that saved would show as a difference.
  const std::string copy = Read(In("docs/copy.indd"));
  InterfacePtr<IDocFileHandlerUtils> utils(UtilsBoss::Query<IDocFileHandlerUtils>());
  InterfacePtr<IDocFileHandler> handler(utils->QueryFileHandler(ref));
  // The interface on the document was released at the end of the block above, so the test holds
  // none while the document closes.
  EXPECT_EQ(handler->Close(ref, 0, kTrue, 1), kSuccess);
  EXPECT_EQ(Read(In("docs/a.indd")), before);
  EXPECT_EQ(Read(In("docs/copy.indd")), copy);
  EXPECT_TRUE(session.Documents().empty());
}

TEST_F(Books, OpeningADocumentSignalsTheRespondersInOrderWithAPassOver) {
  ASSERT_TRUE(SDKLayoutHelper().OpenDocument(IDFile(In("docs/a.indd"))).IsSet());
  // The whole sequence is compared, not just its members: the test responder runs first and can
  // therefore still stop 0x2D82, and the last responder is reached all the same.
  EXPECT_EQ(session.Events().Texts("signal"),
            (std::vector<std::string>{"raise 0xE0E", "test responder responds to 0xE0E", "mark 0x2D82 to be passed over",
                                      "pass-over marks applied (1)", "pass over 0x2D82",
                                      "responder of class 0x7F000331 responds to 0xE0E"}));
  // The registry lists them in that order for the responder's own look-ups.
  InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), kIID_ServiceRegistry);
  // Passing over affects the delivery of a signal, not the registration, so the one passed over is
  // still counted and listed at index 1.
  ASSERT_EQ(registry->GetServiceProviderCount(kService_DocumentOpenSignal), 3);
  EXPECT_EQ(registry->GetServiceProviderImplementationID(kService_DocumentOpenSignal, 0), ImplementationID(0x7E202));
  EXPECT_EQ(registry->GetServiceProviderImplementationID(kService_DocumentOpenSignal, 1), ImplementationID(0x2D82));
  // Index 3 is past the last of the three and gives an empty ID.
  EXPECT_EQ(registry->GetServiceProviderImplementationID(kService_DocumentOpenSignal, 3), ImplementationID());
}

TEST_F(Books, TheBookCommandsBuildABookAsTheBatchImportDoes) {
  const IDFile bookFile(In("Sub.indb"));
  std::ofstream(bookFile.GetPath()) << "an old book the new-book command replaces";
  {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_NewBookCmd));
    InterfacePtr<INewBookCmdData> data(cmd, kIID_NewBookCmdData);
    data->SetBookFile(bookFile);
    data->SetShowUI(0);
    // The command succeeds with this position and without a dialog being asked for; the file that
    // stood at the path is replaced.
    data->SetInsertPosition(-1);
    data->SetOptions(0);
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  }
  InterfacePtr<IBookManager> manager = Manager();
  // The book has to be open before the commands below run, as the last check of this test shows by
  // leaving it closed.
  IBook* book = manager->OpenBook(bookFile, -1, nullptr, 1, 0);
  ASSERT_TRUE(book);
  book->SetModified(kFalse);
  // The files are given as b, then a, so that the final comparison can tell the given order from a
  // sorted one.
  const K2Vector<IDFile> files = {IDFile(In("docs/b.indd")), IDFile(In("docs/a.indd"))};
  // Made before the command that adds the documents, but processed after it, because its contents
  // are that command's result.
  InterfacePtr<ICommand> second(CmdUtils::CreateCommand(kClass_CommitBookContentsCmd));
  InterfacePtr<IBookContentCmdData> secondData(second, kIID_BookContentCmdData);
  secondData->SetBookFile(bookFile);
  secondData->SetDocumentFiles(files);
  {
    InterfacePtr<ICommand> first(CmdUtils::CreateCommand(kClass_AddDocumentsToBookCmd));
    InterfacePtr<IBookContentCmdData> data(first, kIID_BookContentCmdData);
    data->SetBookFile(bookFile);
    data->SetDocumentFiles(files);
    ASSERT_EQ(CmdUtils::ProcessCommand(first), kSuccess);
    // A reference into `first`, so it is used inside this block, while the command exists. It has
    // one entry for each of the two files.
    const UIDList& list = first->GetItemListReference();
    ASSERT_EQ(list.Length(), 2);
    secondData->SetContents(list);
    // Writes back the value just read, so the commit runs with the position it started with.
    secondData->SetInsertPosition(secondData->GetInsertPosition());
  }
  ASSERT_EQ(CmdUtils::ProcessCommand(second), kSuccess);
  EXPECT_EQ(book->SaveAs(bookFile), kSuccess);
  // With the file gone, the save that follows must write the whole book anew; the final read would
  // fail if it relied on the file being there.
  EXPECT_TRUE(adobe::afl::AFile(bookFile).Delete());
  EXPECT_EQ(book->Save(IDFile(bookFile.GetPath())), kSuccess);
  EXPECT_TRUE(manager->CloseBook(book));
  // ReadBookFile gives full paths although the file stores relative ones, and the order is the one
  // in `files`.
  EXPECT_EQ(host::ReadBookFile(bookFile.GetPath()), (std::vector<std::string>{In("docs/b.indd"), In("docs/a.indd")}));
  // Without the book open the commands fail and change nothing.
  InterfacePtr<ICommand> late(CmdUtils::CreateCommand(kClass_AddDocumentsToBookCmd));
  InterfacePtr<IBookContentCmdData> lateData(late, kIID_BookContentCmdData);
  lateData->SetBookFile(bookFile);
  EXPECT_NE(CmdUtils::ProcessCommand(late), kSuccess);
}

TEST_F(Books, ExportProvidersAreFoundByTheirServiceAndFilesAreNamed) {
  InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), kIID_ServiceRegistry);
  // Only TestExport offers this service, so index 0 must be it.
  ASSERT_EQ(registry->GetServiceProviderCount(kService_ExportProvider), 1);
  EXPECT_EQ(registry->GetServiceProviderImplementationID(kService_ExportProvider, 0), ImplementationID(0x7E203));
  InterfacePtr<IPMUnknown> object(registry->QueryNthServiceProvider(kService_ExportProvider, 0));
  InterfacePtr<IExportProvider> provider(object, kIID_ExportProvider);
  ASSERT_TRUE(provider);
  EXPECT_EQ(provider->GetFormatName(0), PMString("Test"));
  // TestExport does not override this, so the answer comes from the CExportProvider base.
  EXPECT_FALSE(provider->AsynchronousExportToFile());

  auto naming = InterfacePtr<IFileNaming>::Adopt(CreateObject(kClass_FileNaming, kIID_FileNaming));
  ASSERT_TRUE(naming);
  // The file need not exist: only its name is taken, which is the last part of the path.
  EXPECT_EQ(naming->SetFile(IDFile("/t/a.qdx")), kSuccess);
  EXPECT_EQ(naming->GetName(), PMString("a.qdx"));
  // An empty file has no name to give and is refused.
  EXPECT_NE(naming->SetFile(IDFile()), kSuccess);
}

TEST_F(Books, TheOpenFileServiceAndTheSignalObjectAreReachable) {
  InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), kIID_ServiceRegistry);
  InterfacePtr<IPMUnknown> service(registry->QueryServiceProviderByService(kService_OpenFile));
  InterfacePtr<IOpenFileService> open(service, kIID_OpenFileService);
  // Queried from the same object as the service itself, so both interfaces must be present on it.
  // Both of its modes are off to begin with.
  InterfacePtr<IOpenMode> mode(service, kIID_OpenMode);
  ASSERT_TRUE(open);
  ASSERT_TRUE(mode);
  EXPECT_FALSE(mode->OpenOriginal());
  EXPECT_FALSE(mode->OpenCopy());

  // As the book export signals before each document: the object, then op(service), then op(service, 0).
  auto object = InterfacePtr<IPMUnknown>::Adopt(CreateObject(kClass_SignalObject, kIID_Unknown));
  InterfacePtr<ISignalObject> signal(object, kIID_SignalObject);
  ASSERT_TRUE(signal);
  // The service is set on the object first and then named again in the call that signals.
  signal->SetService(kService_DocumentOpenSignal);
  EXPECT_EQ(signal->Signal(kService_DocumentOpenSignal, 0), kSuccess);
  // No document is opened in this test, so the entries come from the signal object alone. The
  // first and the last are enough here, as the full sequence is compared in the test of the
  // responders.
  const auto signals = session.Events().Texts("signal");
  ASSERT_FALSE(signals.empty());
  EXPECT_EQ(signals.front(), "raise 0xE0E");
  EXPECT_EQ(signals.back(), "responder of class 0x7F000331 responds to 0xE0E");
}

TEST_F(Books, TheLinkManagerAndLinkUtilityWorkOnTheDocumentsLinks) {
  using namespace host;
  hosttest::DocumentBuilder b;
  DocumentData& d = b.Data();
  // One resource is shared by two links that differ in a single number, 11 and 12. RelinkLink
  // later uses that number to pick one of them.
  const UID image = d.Add(kClass_LinkResource, LinkResourceRecord{u"file:///old/a.tif"});
  const UID first = d.Add(kClass_FileLink, FileLinkRecord{image, true, 11, 0x8C3C, 1});
  const UID second = d.Add(kClass_FileLink, FileLinkRecord{image, true, 12, 0x8C3C, 1});
  // The links must also be entered in the root's list; its order is the one in which they are
  // found below.
  b.RootRecord().links = {first, second};
  host::Document& doc = b.Open(session);
  IDataBase* db = doc.GetDataBase();

  InterfacePtr<ILinkManager> manager(db, db->GetRootUID(), kIID_LinkManager);
  ASSERT_TRUE(manager);
  UIDList found(db);
  // A query with nothing set matches both links.
  EXPECT_EQ(manager->QueryLinks(LinkQuery(), found), 2);
  ASSERT_EQ(found.Length(), 2);
  EXPECT_EQ(found.At(1), second);
  InterfacePtr<ILinkResource> resource(static_cast<ILinkResource*>(manager->QueryResourceOfLink(first)));
  ASSERT_TRUE(resource);
  EXPECT_EQ(resource->GetURI().GetUTF16(), u"file:///old/a.tif");
  // `image` is the UID of a resource and not of a link, so there is nothing to return.
  EXPECT_FALSE(manager->QueryResourceOfLink(image));

  InterfacePtr<ILinkUtils> links(UtilsBoss::Query<ILinkUtils>());
  ASSERT_TRUE(links);
  // Unlinks both, which gives the two relinking calls below something to change.
  ASSERT_EQ(links->UnlinkLinks(found, 0, 1), kSuccess);
  EXPECT_FALSE(doc.Data().Get<FileLinkRecord>(first)->linked);
  std::uint32_t relinked = 0;
  // Finds the link by its three numbers and its resource, and reports its UID through the last
  // argument.
  ASSERT_EQ(links->RelinkLink(db, 11, 0x8C3C, 1, image, kFalse, &relinked), kSuccess);
  EXPECT_EQ(relinked, first);
  EXPECT_TRUE(doc.Data().Get<FileLinkRecord>(first)->linked);
  // No link carries the number 99. The call fails and also sets the output to 0, so the UID from
  // the call before does not linger.
  EXPECT_NE(links->RelinkLink(db, 99, 0x8C3C, 1, image, kFalse, &relinked), kSuccess);
  EXPECT_EQ(relinked, 0u);

  // Relinking the resource relinks both links and tells the responders once per link.
  session.Events().Clear();
  ASSERT_EQ(links->RelinkResource(UIDRef(db, image), "file:///new/a.tif"), kSuccess);
  // The second link was still unlinked up to here. The first was already linked again by
  // RelinkLink, yet it is signalled too, which is why the sequence below is expected twice.
  EXPECT_TRUE(doc.Data().Get<FileLinkRecord>(second)->linked);
  EXPECT_EQ(doc.Data().Get<LinkResourceRecord>(image)->uri, u"file:///new/a.tif");
  const std::vector<std::string> once{"raise 0x8C0B", "responder of class 0x7F000330 responds to 0x8C0B",
                                      "responder of class 0x7F000331 responds to 0x8C0B"};
  std::vector<std::string> twice = once;
  // Appended from `once`, because a vector may not insert a range of its own elements into itself.
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(session.Events().Texts("signal"), twice);

  // A relink that finds nothing to relink raises nothing.
  session.Events().Clear();
  // The first call has no database and the second names a link where a resource is needed. Both
  // must fail before a signal is raised.
  EXPECT_NE(links->RelinkResource(UIDRef(), "file:///x.png"), kSuccess);
  EXPECT_NE(links->RelinkResource(UIDRef(db, first), "file:///x.png"), kSuccess);
  EXPECT_TRUE(session.Events().Texts("signal").empty());
}

}  // namespace

namespace {

TEST_F(Books, TheLayoutHelperGivesASpreadsLayerByIndex) {
  hosttest::DocumentBuilder b;
  // The order of these two calls sets the indexes: Front becomes 0 and Back becomes 1.
  const UID front = b.Layer(u"Front");
  const UID back = b.Layer(u"Back");
  const UID spread = b.Spread();
  const UID master = b.MasterSpread(u"A-Master");
  host::Document& doc = b.Open(session);
  IDataBase* db = doc.GetDataBase();
  SDKLayoutHelper helper;
  EXPECT_EQ(helper.GetSpreadLayerRef(UIDRef(db, spread), 0).GetUID(), front);
  EXPECT_EQ(helper.GetSpreadLayerRef(UIDRef(db, spread), 1).GetUID(), back);
  // A master spread is accepted like any other and uses the same layers and indexes.
  EXPECT_EQ(helper.GetSpreadLayerRef(UIDRef(db, master), 1).GetUID(), back);
  // Out of range, or no spread: UID 0 of the same database.
  for (const auto& [ref, index] : {std::pair{UIDRef(db, spread), 2}, std::pair{UIDRef(db, spread), -1},
                                   std::pair{UIDRef(db, front), 0}, std::pair{UIDRef(db, kInvalidUID), 0}}) {
    // The four cases are an index one past the end, a negative index, a layer in place of a
    // spread, and the invalid UID. The database is still passed through in each.
    const UIDRef layer = helper.GetSpreadLayerRef(ref, index);
    EXPECT_EQ(layer.GetUID(), kInvalidUID) << index;
    EXPECT_EQ(layer.GetDataBase(), db);
  }
  // With no database in the given reference there is none to pass through, so the result has none
  // either.
  EXPECT_FALSE(helper.GetSpreadLayerRef(UIDRef(), 0).GetDataBase());
}

}  // namespace
