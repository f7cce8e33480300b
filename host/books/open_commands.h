#pragma once
// Opening and closing. The open-file command (class 0x730B) looks at a
// file's content: a document opens as a new, separate document (every open
// makes one), a book opens in the book manager, anything else goes to the
// import providers (the highest candidate answer wins) and the winner's
// ImportThis gets a read stream on the file. The open-document command
// (class 0xE05) opens documents only. The opened document's ref is the
// command's item list (empty on failure); each document opened raises the
// document-open signal (0xE0E). Closing never saves.
#include <cstdint>

#include "host/core/command.h"
#include "host/core/data_base.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/plugins/front_ids.h"
#include "host/session/pm_stream.h"
#include "host/values/id_file.h"
#include "host/values/pm_string.h"

class IOpenFileCmdData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_OpenFileCmdData;
  // op3: the file, the UI flags and three values the host records.
  virtual void Set(const IDFile& file, std::int32_t uiFlags = 0, std::int32_t a = 0, std::int32_t b = 0,
                   std::int32_t c = 0) = 0;
  virtual IDFile GetFile() const = 0;
};

// What the import providers are asked about: a file the host does not know.
class ImportCandidate {
 public:
  ImportCandidate(IDFile file, std::uint32_t type) : m_File(std::move(file)), m_Type(type) {}
  // slot 5: the file's type code; 'null' (0x6E756C6C) for a kind the host does not know.
  std::uint32_t GetFileType() const { return m_Type; }
  // slot 7: the file's extension as it stands, without the dot.
  PMString GetExtension() const { return m_File.GetExtension(); }
  const IDFile& GetFile() const { return m_File; }

 private:
  IDFile m_File;
  std::uint32_t m_Type;
};
constexpr std::uint32_t kNullFileType = 0x6E756C6C;  // 'null'

class IImportProvider : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ImportProvider;
  // slot 12: 0 no, higher is surer.
  virtual std::int32_t CanImportThisFile(const ImportCandidate& candidate) = 0;
  // slot 14: imports from stream into a new document; its ref in *result.
  virtual ErrorCode ImportThis(IDataBase* db, IPMStream* stream, std::int32_t uiFlags, UIDRef* result,
                               UIDRef* reserved, PMString* message) = 0;
};

class IDocFileHandler : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_DocFileHandler;
  // slot 12: closes the document without saving; kSuccess.
  virtual ErrorCode Close(const UIDRef& document, std::int32_t uiFlags = 0, bool16 allowCancel = kFalse,
                          std::int32_t mode = 1) = 0;
};

class IDocFileHandlerUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_DocFileHandlerUtils;
  // slot 13: the handler for the document, with a reference.
  virtual IDocFileHandler* QueryFileHandler(const UIDRef& document) = 0;
};

// 0x15E of the open-file service object (0x7304): which way a book opens.
class IOpenMode : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_OpenMode;
  virtual bool16 OpenOriginal() const = 0;  // first question
  virtual bool16 OpenCopy() const = 0;      // second question
};
class IOpenFileService : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_OpenFileService;
};

// Utility: the documents open in the session, as the application's document
// list gives them (this runtime's own number).
constexpr PMIID kIID_OpenDocuments{0x7F000324};
class IOpenDocuments : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_OpenDocuments;
  // The first opened document whose file is file (also through another path
  // or a link); an empty ref when none is open.
  virtual UIDRef FindByFile(const IDFile& file) const = 0;
};

// The layout helper of the host's examples.
class SDKLayoutHelper {
 public:
  // A new, separate document from file; an empty ref on failure.
  UIDRef OpenDocument(const IDFile& file, std::int32_t uiFlags = 0);
  // Never saves; kSuccess for an open document.
  ErrorCode CloseDocument(const UIDRef& document, bool16 save = kFalse, std::int32_t uiFlags = 0,
                          bool16 allowCancel = kFalse, std::int32_t mode = 1);
  // The layer at layerIndex of the spread's document (layers are the whole
  // document's here, so every spread has each of them); a ref with UID 0 when
  // spreadRef names no spread or the index is out of range.
  UIDRef GetSpreadLayerRef(const UIDRef& spreadRef, std::int32_t layerIndex, bool16 wantGuideLayer = kFalse);
};

// The links of a document: this runtime's documents have none.
class LinkQuery {
 public:
  explicit LinkQuery(std::int32_t kind = 0x101) : m_Kind(kind) {}
  std::int32_t Kind() const { return m_Kind; }

 private:
  std::int32_t m_Kind;
};
class ILinkManager : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_LinkManager;
  // The links the query matches, appended to links; their count.
  virtual std::int32_t QueryLinks(const LinkQuery& query, UIDList& links) const = 0;
  // The resource of a link, with a reference; null when none.
  virtual IPMUnknown* QueryResourceOfLink(UID link) const = 0;
};
