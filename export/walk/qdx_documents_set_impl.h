#pragma once
// "DocumentsSet/": registers every page of the document in the context
// (master pages first, then the document's pages, numbered from 1 over all
// of them), then writes "Document[]/" 0, the document, and 1, the index
// document. m_Pages holds one record per page number, so a page that cannot
// be read holds an invalid record and later look-ups stay aligned.
#include <cstdint>

#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_document_out.h"
#include "export/walk/qdx_set_out.h"

class ISpread;

class QDX_DocumentsSet_Impl final : public QDX_DocumentsSet_Out {
 public:
  QDX_DocumentsSet_Impl(QDX_DocumentInfo* context, IDocument* document) : m_DocInfo(context), m_Document(document) {}
  void Process(QDX_OutFolder& folder) override;
  // The pages of one spread; masterName null for a document spread.
  void RecordPages(ISpread* spread, const PMString* masterName);

 private:
  QDX_DocumentInfo* m_DocInfo;
  IDocument* m_Document;
  std::int32_t m_PageCount = 0;
};

// "Document[]/" 0: "StylesSet/", "TextVariablesSet/" and, with a story
// list, "StoriesSet/"; no "Attrs{}".
class QDX_Document_Impl final : public QDX_Document_Out {
 public:
  QDX_Document_Impl(QDX_DocumentInfo* context, IDocument* document) : m_DocInfo(context), m_Document(document) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  IDocument* m_Document;
};
