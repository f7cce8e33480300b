/*
 * Exports a document by building a complete container in a temporary file and then copying it to
 * the host's stream and, if one is named, to a target file. The container receives the result of
 * the document walk, a private data stream filled during that walk, and a deflated copy of the
 * document itself. Failures inside travel as exceptions up to Export, which turns a
 * FilterException into a message and a false result. Storages and streams are nested, so the inner
 * ones must be closed before the outer ones and all of them before the file is read back.
 */
#include "export/walk/quillon_text_export.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "container/copy_stream.h"
#include "container/disk_file.h"
#include "container/filter_exception.h"
#include "container/ini_options.h"
#include "container/little_endian.h"
#include "container/lz_out_stream.h"
#include "container/ole_storage.h"
#include "container/ole_stream.h"
#include "container/qdx_out_storage.h"
#include "export/walk/qdx_book_out_impl.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/document_save_stream.h"
#include "host/text/track_changes.h"
#include "host/values/file_utils.h"
#include "platform/win/temp_file.h"

namespace {

// The finished container reaches the host stream in large pieces: a few
// hundred calls for a container of many megabytes, not one per KiB.
constexpr std::uint32_t kCopyBlock = 1024 * 1024;
constexpr std::uint32_t kNoByteLimit = 0xFFFFFFFFu;

// The host's output stream as an OutStream: every byte must arrive.
class PMStreamWrapper final : public OutStream {
 public:
  explicit PMStreamWrapper(IPMStream* stream) : m_Stream(stream) {}
  // A short count from the host becomes an exception, which ends the copy and reaches Export as
  // its failure text.
  void Write(const void* buffer, std::uint32_t count) override {
    if (m_Stream->Write(static_cast<const std::uint8_t*>(buffer), count) != count) {
      ThrowFilterException("The container could not be written to the output stream");
    }
  }

 private:
  IPMStream* m_Stream;
};

// The temporary file of the container, deleted however the export ends.
class TempFiles {
 public:
  TempFiles() = default;
  // A copy would delete the same file a second time, perhaps while the first owner still needs it.
  TempFiles(const TempFiles&) = delete;
  TempFiles& operator=(const TempFiles&) = delete;
  ~TempFiles() {
    // An empty path means that Create was not called or did not succeed, so there is nothing to
    // delete.
    if (!m_Container.empty()) std::remove(m_Container.c_str());
  }
  bool Create() {
    const std::string folder = win::GetTempFolder();
    if (folder.empty()) return false;
    m_Container = win::CreateUniqueFile(folder, "QXX");
    return !m_Container.empty();
  }
  const std::string& Container() const { return m_Container; }

 private:
  std::string m_Container;
};

// One story with open changes is enough. A missing story list or utility counts as no changes, and
// unset story references are passed over.
bool HasUnacceptedChanges(IDocument* document) {
  InterfacePtr<IStoryList> stories(document, kIID_StoryList);
  if (!stories) return false;
  const std::int32_t count = stories->GetStoryCount();
  for (std::int32_t i = 0; i < count; ++i) {
    const UIDRef story = stories->GetNthStoryUIDRef(i);
    if (!story.IsSet()) continue;
    InterfacePtr<ITrackChangesUtils> utils = UtilsBoss::Query<ITrackChangesUtils>();
    if (utils && utils->HasUnacceptedChanges(story) != kFalse) return true;
  }
  return false;
}

void RunWalk(QDX_OutStorage& root, IDocument* document, OutStream& privateData, std::uint32_t hostVersion) {
  QDX_Book_Out_Impl book(document, &privateData, hostVersion);
  root.ProcessRoot(book);
}

// The host's saved bytes straight into the deflater. A failure of the
// container's stream is kept and thrown again once the host has returned,
// so no exception passes through the host.
class DeflatingSink final : public IDocumentByteSink {
 public:
  explicit DeflatingSink(OutStream& deflated) : m_Deflated(deflated) {}
  bool Write(const std::uint8_t* bytes, std::size_t count) override {
    try {
      while (count > 0) {
        // The sink takes a 32-bit count but the host passes a size_t, so large blocks are split
        // into pieces of at most 1 GiB: 2.5 GiB goes out as 1, 1 and 0.5.
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(count, 0x40000000u));
        m_Deflated.Write(bytes, n);
        bytes += n;
        count -= n;
      }
      return true;
    } catch (...) {
      m_Failure = std::current_exception();
      return false;
    }
  }
  const std::exception_ptr& Failure() const { return m_Failure; }

 private:
  OutStream& m_Deflated;
  std::exception_ptr m_Failure;
};

// The document's copy, deflated as the host saves it: no file is written.
void EmbedDocumentCopy(OLEStorage& privateStorage, IDocument* document) {
  InterfacePtr<IDocumentSaveToStream> save(document, kIID_DocumentSaveToStream);
  if (!save) ThrowFilterException("The document could not be saved for the container");
  OLEStream embedded(privateStorage, u"InDesignDocument", kOleCreateMode);
  std::unique_ptr<LZ_OutStream> deflated = LZ_OutStream::Create(&embedded, -1, 15, 8);
  DeflatingSink sink(*deflated);
  if (save->SaveACopyTo(sink) != kSuccess) {
    // The sink's own exception says more than the host's failure code, so it is preferred; the
    // general message covers failures on the host's side.
    if (sink.Failure()) std::rethrow_exception(sink.Failure());
    ThrowFilterException("The document could not be saved for the container");
  }
  // Finish is called while embedded is still open, since the deflater writes into it. The
  // declaration order also destroys the deflater before its stream.
  deflated->Finish();
}

// Builds the whole container in the file at containerPath.
void BuildContainer(const std::string& containerPath, IDocument* document, std::uint32_t hostVersion) {
  OLEStorage file(containerPath.c_str(), kOleCreateMode, nullptr);
  {
    ReferredPtr<QDX_OutStorage> root(QDX_OutStorage::Create(file));
    OLEStorage* privateStorage = root->GetPrivateStorage();
    {
      OLEStream version(*privateStorage, u"InDesignPlnVersion", kOleCreateMode);
      unsigned char bytes[4];
      PutU32(bytes, kPrivateDataVersion);
      version.Write(bytes, 4);
      // This stream stays open across both steps below, because the walk writes into it whether it
      // runs before or after the document copy.
      OLEStream privateData(*privateStorage, u"InDesignPrivate", kOleCreateMode);

      bool walked = false;
      {
        const IniOptions settings;
        // The walk runs exactly once. It precedes the document copy only if there are unaccepted
        // changes and one of the two settings is on; with changes but both settings off, the copy
        // comes first.
        if (HasUnacceptedChanges(document) && (settings.SilentMode || settings.AcceptAllTrackChanges)) {
          RunWalk(*root, document, privateData, hostVersion);
          walked = true;
        }
      }
      EmbedDocumentCopy(*privateStorage, document);
      if (!walked) RunWalk(*root, document, privateData, hostVersion);
    }
    // The streams above ended with their block. The root is released next, and only then is the
    // file that it was created on closed.
    root.Reset();
  }
  file.Close();
}

}  // namespace

// A false result with an empty failure text means that a precondition, the temporary file or the
// final copy failed; only a FilterException supplies a text.
bool QuillonTextExport::Export(IDFile target) {
  m_FailureText.clear();
  if (!m_OutStream || !m_Document) return false;
  // Declared outside the try block so that the reader of the file is destroyed before the file is
  // deleted.
  TempFiles temp;
  if (!temp.Create()) return false;

  try {
    BuildContainer(temp.Container(), m_Document, m_HostVersion);
    InDiskFile container(temp.Container().c_str(), "rb");
    PMStreamWrapper out(m_OutStream);
    CopyStream(container, out, kNoByteLimit, kCopyBlock);
  } catch (const FilterException& e) {
    m_FailureText = e.Message();
    return false;
  }

  // An empty file name means that no target file is wanted. By this point the host's stream
  // already holds the whole container, even if this copy fails.
  if (!target.GetFileName().IsEmpty() && FileUtils::CopyFileW(IDFile(temp.Container()), target) == kFalse) {
    return false;
  }
  return true;
}
