#pragma once
// "Document[]/" 1, the index document: "Attrs{}" with story_type
// "index_table", then "StoriesSet/" with the see stories of the index
// (none written yet).
#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_document_out.h"

class QDX_IndexDocument_Impl final : public QDX_Document_Out {
 public:
  explicit QDX_IndexDocument_Impl(QDX_DocumentInfo* context) : m_DocInfo(context) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
};
