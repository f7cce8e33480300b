/*
 * Runs the import in a fixed order: the host's stream goes to disk, the embedded document is
 * inflated beside it and opened twice, and the storage walk then drives a QDX_Book_In_Impl over
 * the new document. Trouble shows up as a FilterException from the container code, as an empty
 * reference from the open command, or as a state of the book and the processors after the walk,
 * and ends as a message in the outcome. The guard for the temporary files is declared ahead of the
 * streams that use them, so it is destroyed after them.
 */
#include "import/engine/import_procedure.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "container/copy_stream.h"
#include "container/disk_file.h"
#include "container/filter_exception.h"
#include "container/ini_options.h"
#include "container/little_endian.h"
#include "container/lz_in_stream.h"
#include "container/ole_storage.h"
#include "container/ole_stream.h"
#include "host/books/export_provider.h"
#include "host/books/open_commands.h"
#include "host/core/command.h"
#include "host/core/create_object.h"
#include "host/core/interface_ptr.h"
#include "host/document/document_interfaces.h"
#include "host/session/alerts.h"
#include "host/session/session.h"
#include "host/session/session_interfaces.h"
#include "host/ui/dialog_interfaces.h"
#include "host/ui/message_box.h"
#include "import/engine/import_flags.h"
#include "import/engine/qdx_document_info.h"
#include "import/engine/qdx_book_in_impl.h"
#include "import/engine/qdx_paragraphs_set_in.h"
#include "import/reader/qdx_book_in.h"
#include "import/reader/qdx_in_storage.h"
#include "platform/win/temp_file.h"

namespace {

// Pieces of the copies to the temporary files: large enough that the calls
// cost nothing beside the bytes and the file system takes each in large
// pieces of memory (writing and removing a copy in 64 KiB pieces cost a
// quarter more).
constexpr std::uint32_t kCopyChunk = 1024 * 1024;
// The largest 32-bit count, passed where the whole stream is wanted.
constexpr std::uint32_t kNoByteLimit = 0xFFFFFFFFu;

// Lets CopyStream read from the host's stream. The pointer is borrowed and never released here, so
// the stream must outlive the wrapper.
class PMStreamWrapper final : public InStream {
 public:
  explicit PMStreamWrapper(IPMStream* stream) : m_Stream(stream) {}
  std::uint32_t Read(void* buffer, std::uint32_t count) override {
    return m_Stream->XferByte(static_cast<std::uint8_t*>(buffer), count);
  }

 private:
  IPMStream* m_Stream;
};

// The two temporary files, gone however the import ends.
class TempFiles {
 public:
  TempFiles() = default;
  // A copy would remove the same two files when it went, while the first object still used them.
  TempFiles(const TempFiles&) = delete;
  TempFiles& operator=(const TempFiles&) = delete;
  ~TempFiles() {
    // An empty name means the file was never made, so a Create that stopped half way is cleaned up
    // correctly too.
    if (!m_Document.empty()) std::remove(m_Document.c_str());
    if (!m_Container.empty()) std::remove(m_Container.c_str());
  }
  // When the second file cannot be made, the first name stays in m_Container and the destructor
  // removes that file.
  bool Create() {
    const std::string folder = win::GetTempFolder();
    if (folder.empty()) return false;
    m_Container = win::CreateUniqueFile(folder, "QXI");
    if (m_Container.empty()) return false;
    m_Document = win::CreateUniqueFile(folder, "QXI");
    return !m_Document.empty();
  }
  std::string m_Container;
  std::string m_Document;
};

bool FileExists(const std::string& path) {
  struct stat st {};
  // Success of stat is enough, so a folder of that name counts as existing as well.
  return ::stat(path.c_str(), &st) == 0;
}

// Runs the host's open command on the path and returns the document it opened, or an empty
// reference. The code is kFailure until the command has run, so it is also set when the command or
// its data could not be made.
UIDRef OpenDocumentFile(const std::string& path, std::int32_t uiFlags, ErrorCode* code) {
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_OpenDocumentCmd));
  InterfacePtr<IOpenFileCmdData> data(cmd, kIID_OpenFileCmdData);
  *code = kFailure;
  if (!cmd || !data) return UIDRef();
  data->Set(IDFile(path), uiFlags, 2, 0, 0);
  // Raised just around ProcessCommand, so that the responder can tell the import's own open from
  // one by the user.
  gImportCommandRunning = 1;
  *code = CmdUtils::ProcessCommand(cmd.get());
  gImportCommandRunning = 0;
  if (*code != kSuccess) return UIDRef();
  // The command leaves the opened document as the first item of its list.
  return cmd->GetItemListReference().GetRef(0);
}

void CloseDocument(const UIDRef& document) {
  // An unset reference is passed over, so the failure path can close both documents however far
  // the import came.
  if (document.IsSet()) SDKLayoutHelper().CloseDocument(document, kFalse, 0, kFalse, 1);
}

void Say(const IniOptions& settings, const std::u16string& text) {
  // Silent mode drops the box only; the callers put the same text in the outcome.
  if (!settings.SilentMode) MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK);
}

}  // namespace

std::string FreeDocumentPathBeside(const std::string& containerPath) {
  const std::size_t slash = containerPath.rfind('/');
  const std::size_t dot = containerPath.rfind('.');
  // "/a/doc.qdx" has its slash at 2 and its dot at 6, so the stem is "/a/doc". In "/a/.qdx" the
  // dot directly follows the slash and the whole path is the stem.
  const std::string stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash + 1) ? containerPath.substr(0, dot)
                                                                                   : containerPath;
  std::string path = stem + ".indd";
  // With "doc.indd" and "doc (1).indd" present, n reaches 2 and the result is "doc (2).indd".
  for (int n = 1; FileExists(path); ++n) path = stem + " (" + std::to_string(n) + ").indd";
  return path;
}

QDX_ImportOutcome ImportContainer(IPMStream* stream) {
  QDX_ImportOutcome outcome;
  if (!stream) {
    outcome.m_Message = PMString("no stream to import");
    return outcome;
  }
  const IniOptions settings;
  TempFiles temp;
  if (!temp.Create()) {
    outcome.m_Message = PMString("no temporary file could be made");
    return outcome;
  }
  IDFile containerFile;
  // A stream without this interface leaves containerFile empty; the naming and the coordinates
  // step are then passed over, and messages say "the container".
  if (InterfacePtr<IStreamFile> file(stream, kIID_StreamFile); file) containerFile = file->GetFile();

  UIDRef newDocument;
  UIDRef reference;
  // After the first open nothing but a complete walk makes it the result.
  auto fail = [&](const PMString& message) {
    CloseDocument(reference);
    CloseDocument(newDocument);
    outcome.m_Document = UIDRef();
    outcome.m_Message = message;
    return outcome;
  };
  try {
    {
      // The inner scope ends the writing before OLEStorage opens the same path for reading.
      OutDiskFile copy(temp.m_Container.c_str(), "wb");
      PMStreamWrapper in(stream);
      CopyStream(in, copy, kNoByteLimit, kCopyChunk);
      copy.Close();
    }
    OLEStorage file(temp.m_Container.c_str(), kOleReadMode, nullptr);
    ReferredPtr<QDX_InStorage> storage(QDX_InStorage::Create(file));
    OLEStorage* privateStorage = storage->GetPrivateStorage();
    std::uint32_t version = 0;
    // The version stream may be absent. The inner catch keeps that from ending the import, and an
    // absent or short stream counts as version 0.
    try {
      OLEStream versionStream(*privateStorage, u"InDesignPlnVersion", kOleReadMode);
      unsigned char bytes[4] = {};
      if (versionStream.Read(bytes, 4) == 4) version = GetU32(bytes);
    } catch (const FilterException&) {
      version = 0;
    }
    // Declared outside the inner scopes because the book is given its address and the stream has
    // to live through the walk.
    OLEStream privateData(*privateStorage, u"InDesignPrivate", kOleReadMode);
    {
      OutDiskFile restored(temp.m_Document.c_str(), "wb");
      OLEStream embedded(*privateStorage, u"InDesignDocument", kOleReadMode);
      std::unique_ptr<LZ_InStream> inflated = LZ_InStream::Create(&embedded, 15, kMaxEmbeddedDocument + 1);
      // The limit is one byte above the largest size allowed, so that the two cases can be told
      // apart: 67,108,864 bytes copied is a full-size document and passes, 67,108,865 means there
      // was more.
      const std::uint64_t copied = CopyStream(*inflated, restored, static_cast<std::uint32_t>(kMaxEmbeddedDocument + 1), kCopyChunk);
      if (copied > kMaxEmbeddedDocument) ThrowFilterException("The embedded document is larger than 64 MiB");
      restored.Close();
    }

    ErrorCode code = kFailure;
    // The host's own non-critical alerts stay quiet around the first open only.
    InterfacePtr<IDialogMgr> alerts(GetExecutionContextSession(), kIID_DialogMgr);
    if (settings.HideNonCriticalMessages && alerts) alerts->SetHideNonCriticalAlerts(kTrue);
    newDocument = OpenDocumentFile(temp.m_Document, settings.HideNonCriticalMessages ? 0 : 2, &code);
    // Put back before the result is looked at, so a failed open does not leave the host's alerts
    // hidden.
    if (alerts) alerts->SetHideNonCriticalAlerts(kFalse);
    if (!newDocument.IsSet()) {
      Say(settings, u"Invalid file due of NewDocumentCommand");
      outcome.m_Message = PMString("Invalid file due of NewDocumentCommand");
      // Nothing is open yet, so there is nothing for fail to close.
      return outcome;
    }
    // The same file a second time: the walk changes the first document and is given this one as
    // its reference.
    reference = OpenDocumentFile(temp.m_Document, settings.HideNonCriticalMessages ? 0 : 2, &code);
    if (!reference.IsSet()) {
      PMString message("Invalid file due of OriginalDocumentCommand: ");
      PMString number;
      number.AsNumber(code);
      message.Append(number);
      Say(settings, message.GetUTF16());
      return fail(message);
    }
    InterfacePtr<IDocument> document(newDocument, kIID_Document);
    if (!document) return fail(PMString("the new document cannot be read"));
    if (!containerFile.GetPath().empty()) {
      // The document is named as the host names the container's file.
      auto naming = InterfacePtr<IFileNaming>::Adopt(
          CreateObject(kClass_FileNaming, kIID_FileNaming));
      if (naming && naming->SetFile(containerFile) == kSuccess) {
        std::u16string text = naming->GetName().GetUTF16();
        if (!text.empty()) {
          // "report.qdx" is cut at 6 and becomes "report.indd". A name without ".qdx", or with it
          // at the very start, just gets the new extension added.
          const std::size_t at = text.find(u".qdx");
          if (at != std::u16string::npos && at > 0) text.erase(at);
          text += u".indd";
          document->SetName(PMString(text));
        }
      }
    }
    InterfacePtr<IDocument> referenceDocument(reference, kIID_Document);
    // Declared before the book, which is given its address, so that it is destroyed after the
    // book.
    QDX_TextImportProcessors processors;
    QDX_Book_In_Impl book(document.get(), &privateData, version, referenceDocument.get(), containerFile);
    book.SetProcessors(&processors);
    // The walk returns nothing here; its end is read from the book first and then from the
    // processors. Should both flags of the processors be set, the failure is reported and not the
    // cancelling.
    storage->ProcessRoot(book);
    if (book.Result() == QDX_Book_In_Impl::Outcome::kRefused) return fail(PMString("Invalid file"));
    if (book.Result() == QDX_Book_In_Impl::Outcome::kNotRun) return fail(PMString("the new document cannot be walked"));
    if (processors.Failed()) return fail(PMString("The import failed.\nThe order of objects was violated."));
    if (processors.Cancelled()) return fail(PMString("The import was cancelled"));
  } catch (const FilterException& e) {
    // The copy's name means nothing to the user: the container's does.
    std::string text = e.Message();
    const std::string shown = containerFile.GetPath().empty() ? std::string("the container") : containerFile.GetPath();
    for (std::size_t at = text.find(temp.m_Container); at != std::string::npos; at = text.find(temp.m_Container))
      text.replace(at, temp.m_Container.size(), shown);
    if (!settings.SilentMode) CAlert::InformationAlert(PMString(text.c_str()));
    // Also reached when the exception came before an open; the references are then still unset and
    // only the message is kept.
    return fail(PMString(text.c_str()));
  }
  // The reference copy has served its purpose once the walk is through, and must not stay open in
  // the host.
  CloseDocument(reference);
  reference = UIDRef();
  outcome.m_Document = newDocument;

  if (settings.CreateCoordFile && !containerFile.GetPath().empty()) {
    // Never over an existing file: usually the document that was exported.
    InterfacePtr<IDocument> document(newDocument, kIID_Document);
    // The outcome does not depend on this copy: the open document is already the result.
    if (document) document->SaveACopy(IDFile(FreeDocumentPathBeside(containerFile.GetPath())));
  }
  return outcome;
}
