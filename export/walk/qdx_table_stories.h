#pragma once
// Tables of a story as items of "ObjectsPool/": "StoriesSet/" with the
// table's index as element number, one "Story[]/" per cell (its position and
// width as attributes, its text as "ParagraphsSet/"). Two iterations over
// the host's table model report to one-operation callbacks; the import and
// the compare engine use the same contracts.
#include <cstdint>

#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_set_out.h"
#include "export/walk/qdx_story_out.h"

class ITableModel;
class ITextModel;
class IThreadDictionary;

// Filled by IterateAllTablesInStory before each ProcessTable call; the
// pointers are valid only during that call.
struct TableIterationContext {
  IThreadDictionary* m_ThreadDictionary = nullptr;
  ITextModel* m_TextModel = nullptr;
  ITableModel* m_TableModel = nullptr;
};

class QDX_TableProcess {
 public:
  virtual void ProcessTable(std::uint32_t tableUID) = 0;

 protected:
  ~QDX_TableProcess() = default;
};

class QDX_TableCellProcess {
 public:
  virtual void ProcessCell(void* context1, void* context2, std::int32_t cellIndex, std::int32_t row,
                           std::int32_t column, std::int32_t textLength, std::int32_t textStart,
                           std::int32_t cellWidth) = 0;

 protected:
  ~QDX_TableCellProcess() = default;
};

// The tables anchored in the story, in the order of its thread-dictionary
// hierarchy. A table without a text container or text model is passed over.
void IterateAllTablesInStory(TableIterationContext* out, const UIDRef& story, QDX_TableProcess* callback);
// The cells of the table, row by row; widths are measured only with a
// context1 or measure. A cell without a text thread reports length -1 and
// start 0.
void IterateAllCell(TableIterationContext* table, void* context1, void* context2, QDX_TableCellProcess* callback,
                    bool measure);

class QDX_TableStoriesSet_Impl final : public QDX_StoriesSet_Out, public QDX_TableCellProcess {
 public:
  QDX_TableStoriesSet_Impl(QDX_DocumentInfo* context, TableIterationContext* table, const UIDRef* story,
                           std::uint32_t storyIndex, std::uint32_t tableIndex, std::int32_t page)
      : m_DocInfo(context),
        m_Story(story),
        m_StoryIndex(storyIndex),
        m_TableIndex(tableIndex),
        m_Table(table),
        m_Page(page) {}
  void Process(QDX_OutFolder& folder) override;
  void ProcessCell(void* context1, void* context2, std::int32_t cellIndex, std::int32_t row, std::int32_t column,
                   std::int32_t textLength, std::int32_t textStart, std::int32_t cellWidth) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  const UIDRef* m_Story;
  std::uint32_t m_StoryIndex;
  std::uint32_t m_TableIndex;
  TableIterationContext* m_Table;
  std::int32_t m_Page;
};

class QDX_TableStoryProcessor final : public QDX_Story_Out {
 public:
  QDX_TableStoryProcessor(QDX_DocumentInfo* context, ITextModel* textModel, const UIDRef* story,
                          std::int32_t cellIndex, std::int32_t row, std::int32_t column, std::int32_t textLength,
                          std::int32_t textStart, std::uint32_t tableIndex, std::uint32_t storyIndex,
                          std::int32_t cellWidth, std::int32_t page)
      : m_DocInfo(context),
        m_TextModel(textModel),
        m_Story(story),
        m_CellIndex(cellIndex),
        m_TableIndex(tableIndex),
        m_Row(row),
        m_Column(column),
        m_TextLength(textLength),
        m_TextStart(textStart),
        m_StoryIndex(storyIndex),
        m_CellWidth(cellWidth),
        m_Page(page) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  ITextModel* m_TextModel;
  [[maybe_unused]] const UIDRef* m_Story;
  std::int32_t m_CellIndex;
  std::uint32_t m_TableIndex;
  std::int32_t m_Row;
  std::int32_t m_Column;
  std::int32_t m_TextLength;
  std::int32_t m_TextStart;
  std::uint32_t m_StoryIndex;
  std::int32_t m_CellWidth;
  std::int32_t m_Page;
};
