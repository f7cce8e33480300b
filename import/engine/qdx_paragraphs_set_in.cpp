#include "import/engine/qdx_paragraphs_set_in.h"

#include <algorithm>

#include "host/core/class_ids.h"
#include "host/core/interface_ptr.h"
#include "host/text/strands.h"
#include "host/text/text_model.h"
#include "import/engine/qdx_document_info.h"
#include "import/engine/qdx_paragraph_processor_in.h"

bool QDX_ParagraphsSetProcessor::Process(QDX_InFolder& folder) {
  if (!m_TextModel) return true;
  auto paragraphs = InterfacePtr<IStrand>::Adopt(
      static_cast<IStrand*>(m_TextModel->QueryStrand(kClass_ParagraphAttrStrand, kIID_Strand)));
  auto styles = InterfacePtr<IAttributeStrand>::Adopt(
      static_cast<IAttributeStrand*>(m_TextModel->QueryStrand(kClass_ParagraphAttrStrand, kIID_AttributeStrand)));
  if (!paragraphs || !styles) return true;

  for (std::uint32_t n = 0;; ++n) {
    std::int32_t len = 0;
    if (m_CurrPos < m_StoryLength) {
      // A paragraph never reaches past the text of its own thread.
      len = std::min(paragraphs->GetParagraphLength(m_CurrPos), m_StoryLength - m_CurrPos);
      if (len <= 0) len = 0;
    }
    RunRecord record(m_Context, m_TextModel, m_CurrPos + len, m_CurrPos);
    QDX_ParagraphProcessor paragraph(m_Context, m_Story, static_cast<std::int32_t>(n), record, m_TableID,
                                     m_CurrPos + len >= m_StoryLength);
    m_Context->m_PendingRunKinds.clear();
    m_Context->m_PendingTableSizes.clear();
    const std::int32_t totalBefore = m_TextModel->GetTotalLength();
    const bool found = folder.ProcessSubFolder(paragraph, "Paragraph[]/", n);
    // The end of this thread's text moves by what the paragraph changed.
    m_StoryLength += m_TextModel->GetTotalLength() - totalBefore;
    if (m_Context->m_Failed || m_Context->Cancelled()) break;
    if (!found) break;
    ++m_Count;
    m_CurrPos += paragraph.Consumed();
    if (m_Context->m_BreakReplaced) {
      m_CurrPos -= 1;
      m_Context->m_BreakReplaced = 0;
    }
  }
  m_Context->m_SecondColumnBreak = 0;
  return true;
}

std::unique_ptr<QDX_InFolderProcessor> QDX_TextImportProcessors::ParagraphsSet(QDX_DocumentInfo& context,
                                                                               const QDX_ParagraphsSetArgs& args) {
  return std::make_unique<QDX_ParagraphsSetProcessor>(&context, args);
}
