#pragma once
// One container "Paragraph[]/" over one paragraph of the new document: the
// document's source runs are deleted and the container's runs written in
// their place, run by run, while the objects of the source text (inline
// objects, tables, notes, markers) stay where they are and are matched one
// by one with the container's object runs. Every way out goes through the
// end of the paragraph: the "*" placeholder is removed and m_Consumed is the
// paragraph's final length, so the next paragraph starts where this ends.
#include <cstdint>
#include <utility>

#include "import/engine/qdx_processors_in.h"
#include "import/engine/run_record.h"

class QDX_ParagraphProcessor final : public QDX_InFolderProcessor {
 public:
  QDX_ParagraphProcessor(QDX_DocumentInfo* context, std::int32_t story, std::int32_t paragraph, RunRecord para,
                         std::int32_t tableID, bool lastParagraph)
      : m_Context(context), m_Story(story), m_Paragraph(paragraph), m_para(std::move(para)), m_TableID(tableID),
        m_LastParagraph(lastParagraph) {}
  bool Process(QDX_InFolder& folder) override;

  std::int32_t Consumed() const { return m_Consumed; }
  RunRecord& Record() { return m_para; }
  std::int32_t Story() const { return m_Story; }
  std::int32_t Paragraph() const { return m_Paragraph; }
  std::int32_t TableID() const { return m_TableID; }

  std::int32_t m_TextRun = -1;
  std::int32_t m_NumberTextRun = -1;

 private:
  // The end of the text to rewrite: the paragraph's return stays.
  std::int32_t TextEnd() const;
  // Deletes n units at the current position (objects there stay).
  void Delete(std::int32_t n);
  // Steps over the object (1 unit) or table at the current position.
  std::int32_t StepOver(bool table);
  void OrderViolated();
  // A return before the paragraph's last unit: the column break of a joined
  // paragraph, which stays where it is. Answered from the last
  // NextTRFromSource, just after it.
  bool InnerReturn() const;
  void KeepReturn(QDX_InFolder& node);
  // At the table a footnote begins with: what stands in place of its
  // placeholder (m_AnchorIndex up to the table) goes.
  void DropTablePlaceholder();
  // A matched object's own stories: a footnote's text at once, a table's
  // cells after the story (its pool folder remembered).
  void Matched(std::int32_t folderID, bool footnote, bool table);

  QDX_DocumentInfo* m_Context;
  std::int32_t m_Story;
  std::int32_t m_Paragraph;
  RunRecord m_para;
  std::int32_t m_Consumed = 0;
  std::int32_t m_TableID;
  [[maybe_unused]] bool m_LastParagraph;
};
