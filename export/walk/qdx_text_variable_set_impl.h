#pragma once
// "TextVariablesSet/": the document's text variables as
// "TextVariablesDec[]/" items. For now the set is written without items.
#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_set_out.h"

class QDX_TextVariableSet_Impl final : public QDX_TextVariablesSet_Out {
 public:
  explicit QDX_TextVariableSet_Impl(QDX_DocumentInfo* context) : m_DocInfo(context) {}
  void Process(QDX_OutFolder&) override {}

 private:
  [[maybe_unused]] QDX_DocumentInfo* m_DocInfo;
};
