#pragma once
// The root of the import's walk. The reader opens "Book/" (its strings map,
// attributes and "ObjectsPool/") and calls Process with it: the document
// setting is switched off, the context built and the log opened, the
// container's source checked, the private data read, the new document
// prepared (bookmarks, condition states with every condition shown, XML
// tags, links), "DocumentsSet/" walked; then the setting, the condition
// states and the links are put back, cross-reference texts rewritten and
// the log closed. The setting, the states and the links are put back on
// every path once they were changed: a refused container, a failing
// restore and an exception of the reader included.
#include <cstdint>

#include "host/document/document_interfaces.h"
#include "host/values/id_file.h"
#include "import/reader/qdx_book_in.h"
#include "import/reader/qdx_in_records.h"

class DocumentRestorer;
class InStream;
class QDX_DocumentInfo;
class QDX_ImportProcessors;

// The book attributes, in record order.
class QDX_SimpleAttrsBundleProcessor final : public QDX_InBundleProcessor {
 public:
  QDX_SimpleAttrsBundleProcessor(QDX_DocumentInfo* context, IDocument* document)
      : m_Context(context), m_Document(document) {}
  bool Process(QDX_InBundle& bundle) override;
  bool Accepted() const { return m_Accepted; }
  bool DeleteSpecObject() const { return m_DeleteSpecObject; }
  bool SkipHiddenConditionalText() const { return m_SkipHidden; }

 private:
  void Record(const std::u16string& name, const char16_t* value);

  QDX_DocumentInfo* m_Context;
  IDocument* m_Document;
  bool m_Accepted = false;
  bool m_SourceSeen = false;
  bool m_DeleteSpecObject = false;
  bool m_SkipHidden = false;
};

class QDX_Book_In_Impl : public QDX_Book_In {
 public:
  enum class Outcome {
    kNotRun,        // no document object, or the setting command failed
    kRefused,       // "Invalid file"
    kWalked,        // the walk ran and everything was put back
    kRestoreFailed  // the setting could not be switched on again
  };

  QDX_Book_In_Impl(IDocument* newDocument, InStream* privateStream, std::uint32_t version, IDocument* referenceCopy,
                   const IDFile& containerFile);
  bool Process(QDX_InFolder& folder) override;

  // The processors of the levels below the stories (none by default).
  void SetProcessors(QDX_ImportProcessors* processors) { m_Processors = processors; }
  Outcome Result() const { return m_Outcome; }

 protected:
  // Called once the context is built, before anything reads its settings.
  virtual void PrepareContext(QDX_DocumentInfo&) {}

 private:
  void Walk(QDX_InFolder& folder, QDX_DocumentInfo& context, IDocumentObject* documentObject,
            DocumentRestorer& restorer);

  IDocument* m_Document;
  InStream* m_PrivateStream;
  std::uint32_t m_Version;
  IDocument* m_ReferenceCopy;
  IDFile m_ContainerFile;
  QDX_ImportProcessors* m_Processors = nullptr;
  Outcome m_Outcome = Outcome::kNotRun;
};
