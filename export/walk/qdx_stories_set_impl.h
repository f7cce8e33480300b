#pragma once
// "StoriesSet/" of "Document[]/" 0: the written stories as "Story[]/"
// items. For now the set is written without items.
#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_set_out.h"

class QDX_StoriesSet_Impl final : public QDX_StoriesSet_Out {
 public:
  QDX_StoriesSet_Impl(QDX_DocumentInfo* context, IStoryList* stories, IDocument* document)
      : m_DocInfo(context), m_Stories(stories), m_Document(document) {}
  void Process(QDX_OutFolder&) override {}

 private:
  [[maybe_unused]] QDX_DocumentInfo* m_DocInfo;
  [[maybe_unused]] IStoryList* m_Stories;
  [[maybe_unused]] IDocument* m_Document;
};
