/*
 * Carries a file from an open command's data view to the session, the book manager or an import
 * provider. Set stores the file on the command before it is processed, and the run function reads
 * it back through the same interface. Both commands share one path for documents, so the ref they
 * leave and the signal they raise are alike; the two ways of closing share a function too.
 * RegisterOpenViews ties the views and run functions to their classes and has to come before a
 * command is created.
 */
#include "host/books/open_commands.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "host/books/book_file.h"
#include "host/books/books.h"
#include "host/books/export_provider.h"
#include "host/core/class_ids.h"
#include "host/core/class_registry.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/document/document_interfaces.h"
#include "host/objects/file_links.h"
#include "host/plugins/service_registry.h"
#include "host/plugins/signals.h"
#include "host/session/session.h"

namespace host {

namespace {

// Keeps the file for the run function; the flags and the three other values go into the event text
// and are not stored.
class OpenFileDataView final : public View<IOpenFileCmdData, CommandBoss> {
 public:
  using View::View;
  void Set(const IDFile& file, std::int32_t uiFlags, std::int32_t a, std::int32_t b, std::int32_t c) override {
    m_File = file;
    Owner().GetSession().Events().Add("command", "open data: " + file.GetPath() + " (" + std::to_string(uiFlags) +
                                                     ", " + std::to_string(a) + ", " + std::to_string(b) + ", " +
                                                     std::to_string(c) + ")");
  }
  IDFile GetFile() const override { return m_File; }

 private:
  IDFile m_File;
};

// Gives an empty file when the command does not answer the data interface, so callers need no null
// check.
IDFile FileOf(CommandBoss& cmd) {
  InterfacePtr<IOpenFileCmdData> data(cmd.Self(), kIID_OpenFileCmdData);
  return data ? data->GetFile() : IDFile();
}

// The ref is in the item list before the signal goes out, and a failed open leaves the list and
// the signal untouched.
ErrorCode OpenAsDocument(CommandBoss& cmd, const IDFile& file) {
  Session& session = cmd.GetSession();
  Document* doc = session.OpenDocument(file);
  if (!doc) return kFailure;
  cmd.Items().Append(doc->RootRef());
  RaiseSignal(session, kService_DocumentOpenSignal);
  return kSuccess;
}

// Judges by the extension alone: "txt" gives 0x54455854. One outside the table gives
// kNullFileType, and the file is still offered to the providers.
std::uint32_t TypeCode(const IDFile& file) {
  PMString ext = file.GetExtension();
  static const std::pair<const char16_t*, std::uint32_t> kKnown[] = {
      {u"pdf", 0x50444620}, {u"txt", 0x54455854}, {u"rtf", 0x52544620}, {u"jpg", 0x4A504547}, {u"png", 0x504E4720}};
  for (const auto& [e, code] : kKnown) {
    if (ext.Compare(kFalse, PMString(e)) == 0) return code;
  }
  return kNullFileType;
}

ErrorCode OpenThroughImport(CommandBoss& cmd, const IDFile& file) {
  Session& session = cmd.GetSession();
  auto& registry = session.Part<ServiceRegistry>();
  const ImportCandidate candidate(file, TypeCode(file));
  InterfacePtr<IImportProvider> best;
  // Starting at 0 with a strict comparison drops providers that answer 0 and lets the earlier one
  // win a tie: answers 2, 5, 5 choose the second provider.
  std::int32_t bestAnswer = 0;
  for (const auto& p : registry.ProvidersOf(kService_ImportProvider)) {
    Boss* object = registry.ObjectOf(p.cls);
    InterfacePtr<IImportProvider> provider(object ? object->Self() : nullptr, kIID_ImportProvider);
    if (!provider) continue;
    const std::int32_t answer = provider->CanImportThisFile(candidate);
    if (answer > bestAnswer) {
      bestAnswer = answer;
      best = provider;
    }
  }
  if (!best) {
    session.Events().Add("error", "cannot open " + file.GetPath() + ": not a document, a book or a file an import provider takes");
    return kFailure;
  }
  // Opened after the choice is made, so a file that no provider takes is never opened for reading
  // here.
  InterfacePtr<IPMStream> stream(StreamUtil::CreateFileStreamRead(file));
  if (!stream) {
    session.Events().Add("error", "cannot read " + file.GetPath());
    return kFailure;
  }
  UIDRef result;
  UIDRef reserved;
  PMString message;
  session.Events().Add("command", "import " + file.GetPath() + " by class " + FormatHostId(best->GetBoss().GetClass()));
  const ErrorCode code = best->ImportThis(nullptr, stream, 0, &result, &reserved, &message);
  // Closed before the code is looked at, so a failed import does not leave the stream open.
  stream->Close();
  if (code != kSuccess) return code;
  // A provider may succeed without setting a result; the command then succeeds with an empty item
  // list.
  if (result.IsSet()) cmd.Items().Append(result);
  return kSuccess;
}

// The content is checked before the session is asked, so a book or a foreign file ends in a logged
// error.
ErrorCode RunOpenDocument(CommandBoss& cmd) {
  const IDFile file = FileOf(cmd);
  if (SniffFileKind(file.GetPath()) != "document") {
    cmd.GetSession().Events().Add("error", "cannot open " + file.GetPath() + ": not a document");
    return kFailure;
  }
  return OpenAsDocument(cmd, file);
}

ErrorCode RunOpenFile(CommandBoss& cmd) {
  const IDFile file = FileOf(cmd);
  const std::string kind = SniffFileKind(file.GetPath());
  if (kind == "document") return OpenAsDocument(cmd, file);
  // A book adds nothing to the item list, even when it opens.
  if (kind == "book") return cmd.GetSession().Part<BookManager>().Open(file) ? kSuccess : kFailure;
  return OpenThroughImport(cmd, file);
}

// Compares databases and ignores the UID, so a ref to any object of a document finds that
// document.
Document* DocumentOf(Session& session, const UIDRef& ref) {
  for (Document* d : session.Documents()) {
    if (d->GetDataBase() == ref.GetDataBase()) return d;
  }
  return nullptr;
}

// Returns kFailure for a ref that matches no open document; otherwise the session's own result is
// passed on.
ErrorCode CloseWithoutSaving(Session& session, const UIDRef& ref) {
  Document* doc = DocumentOf(session, ref);
  if (!doc) return kFailure;
  return session.CloseDocument(*doc);
}

class DocFileHandlerView final : public View<IDocFileHandler> {
 public:
  using View::View;
  ErrorCode Close(const UIDRef& document, std::int32_t, bool16, std::int32_t) override {
    return CloseWithoutSaving(Owner().GetSession(), document);
  }
};

class DocFileHandlerUtilsView final : public View<IDocFileHandlerUtils> {
 public:
  using View::View;
  IDocFileHandler* QueryFileHandler(const UIDRef&) override {
    // The new object starts with a count of zero and Query adds the caller's reference, so the
    // caller's Release deletes it. The handler is not bound to a document: Close is given the ref.
    auto* boss = new Boss(Owner().GetSession(), kClass_DocFileHandler, BossLifetime::kReleasedAtZero);
    return dynamic_cast<IDocFileHandler*>(boss->Query(kIID_DocFileHandler));
  }
};

class OpenModeView final : public View<IOpenMode> {
 public:
  using View::View;
  bool16 OpenOriginal() const override { return kFalse; }
  bool16 OpenCopy() const override { return kFalse; }
};
class OpenFileServiceView final : public View<IOpenFileService> {
 public:
  using View::View;
};

class OpenDocumentsView final : public View<IOpenDocuments> {
 public:
  using View::View;
  UIDRef FindByFile(const IDFile& file) const override {
    if (file.IsEmpty()) return {};
    for (Document* d : Owner().GetSession().Documents()) {
      // A document without a file cannot match, and its empty path is kept away from the file
      // system.
      if (d->File().IsEmpty()) continue;
      std::error_code ec;
      // The plain comparison comes first; equivalent then catches another path or a link to the
      // same file. With ec, a path that no longer exists counts as no match instead of throwing.
      if (d->File() == file || std::filesystem::equivalent(d->File().GetPath(), file.GetPath(), ec)) return d->RootRef();
    }
    return {};
  }
};

class LinkManagerView final : public View<ILinkManager, ObjectBoss> {
 public:
  using View::View;
  // Appends to what the list already holds but counts this call's links: a list of 2 refs and a
  // document with 3 links give 5 refs and a return of 3.
  std::int32_t QueryLinks(const LinkQuery&, UIDList& links) const override {
    const std::vector<UID> all = DocumentLinks(Owner().Doc().Data());
    for (UID uid : all) links.Append(UIDRef(Owner().GetDataBase(), uid));
    return static_cast<std::int32_t>(all.size());
  }
  IPMUnknown* QueryResourceOfLink(UID link) const override {
    const UID resource = ResourceOfLink(Owner().Doc().Data(), link);
    return resource == kInvalidUID ? nullptr : Owner().GetDataBase()->Instantiate(resource, kIID_LinkResource);
  }
};

}  // namespace

// Declared here because RegisterOpenViews calls it before its definition further down.
void RegisterFileNamingViews(ClassRegistry& classes);

void RegisterOpenViews(ClassRegistry& classes) {
  // Both commands get the same base and data view; they differ in the run function registered
  // below.
  for (const ClassID cls : {kClass_OpenFileCmd, kClass_OpenDocumentCmd}) {
    classes.Inherit(cls, kClass_GenericCommand);
    classes.Define<OpenFileDataView>(cls, kIID_OpenFileCmdData);
  }
  RegisterCommandClass(kClass_OpenFileCmd, "OpenFile", &RunOpenFile);
  RegisterCommandClass(kClass_OpenDocumentCmd, "OpenDocument", &RunOpenDocument);
  classes.Define<DocFileHandlerView>(kClass_DocFileHandler, kIID_DocFileHandler);
  classes.Define<DocFileHandlerUtilsView>(kClass_Utilities, kIID_DocFileHandlerUtils);
  classes.Define<OpenModeView>(kClass_OpenFileService, kIID_OpenMode);
  classes.Define<OpenFileServiceView>(kClass_OpenFileService, kIID_OpenFileService);
  classes.Define<LinkManagerView>(kClass_Document, kIID_LinkManager);
  classes.Define<OpenDocumentsView>(kClass_Utilities, kIID_OpenDocuments);
  RegisterFileNamingViews(classes);
}

}  // namespace host

UIDRef SDKLayoutHelper::OpenDocument(const IDFile& file, std::int32_t uiFlags) {
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_OpenDocumentCmd));
  InterfacePtr<IOpenFileCmdData> data(cmd, kIID_OpenFileCmdData);
  if (!cmd || !data) return {};
  data->Set(file, uiFlags, 0, 0, 0);
  if (CmdUtils::ProcessCommand(cmd) != kSuccess) return {};
  // Item 0 is the document's root ref, which OpenAsDocument appends before it reports success.
  return cmd->GetItemListReference().GetRef(0);
}

ErrorCode SDKLayoutHelper::CloseDocument(const UIDRef& document, bool16, std::int32_t, bool16, std::int32_t) {
  host::Session* session = host::Session::Current();
  return session ? host::CloseWithoutSaving(*session, document) : kFailure;
}

UIDRef SDKLayoutHelper::GetSpreadLayerRef(const UIDRef& spreadRef, std::int32_t layerIndex, bool16) {
  IDataBase* db = spreadRef.GetDataBase();
  if (!db) return {};
  const host::DocumentData& data = db->GetDocument().Data();
  const host::DocumentRecord* root = data.Root();
  // With 3 layers, indexes 0 to 2 pass, while 3 and -1 give UID 0. These failures keep the
  // database in the ref, unlike the empty ref returned when there is none.
  if (!root || !data.Get<host::SpreadRecord>(spreadRef.GetUID()) || layerIndex < 0 ||
      static_cast<std::size_t>(layerIndex) >= root->layers.size()) {
    return UIDRef(db, kInvalidUID);
  }
  return UIDRef(db, root->layers[static_cast<std::size_t>(layerIndex)]);
}

namespace host {

namespace {

class FileNamingView final : public View<IFileNaming> {
 public:
  using View::View;
  // A file without a name is refused before anything is stored, so the name from an earlier call
  // stays.
  ErrorCode SetFile(const IDFile& file) override {
    if (file.GetFileName().IsEmpty()) return kFailure;
    m_Name = file.GetFileName();
    return kSuccess;
  }
  PMString GetName() const override { return m_Name; }

 private:
  PMString m_Name;
};

}  // namespace

void RegisterFileNamingViews(ClassRegistry& classes) {
  classes.Define<FileNamingView>(kClass_FileNaming, kIID_FileNaming);
}

}  // namespace host
