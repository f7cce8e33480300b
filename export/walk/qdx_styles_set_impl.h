#pragma once
// "StylesSet/": the paragraph and character styles as "StyleInfo[]/" items.
// For now the set is written without items.
#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_set_out.h"

class QDX_StylesSet_Impl final : public QDX_StylesSet_Out {
 public:
  explicit QDX_StylesSet_Impl(QDX_DocumentInfo* context) : m_DocInfo(context) {}
  void Process(QDX_OutFolder&) override {}

 private:
  [[maybe_unused]] QDX_DocumentInfo* m_DocInfo;
};
