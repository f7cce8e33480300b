#pragma once
// The upper levels of the import's walk, in container order: the documents
// set, the document, its stories set and each story, the stories of a
// table's cells and of a footnote, each down to its "ParagraphsSet/", which
// the context's processors (qdx_import_processors.h) read.
#include <cstdint>

#include "host/core/uid_ref.h"
#include "host/document/document_interfaces.h"
#include "import/engine/qdx_processors_in.h"
#include "import/reader/qdx_in_records.h"

class IFootnote;
class ITextModel;
class QDX_DocumentInfo;

// A story the import rewrites: it has a text model whose first frame has a
// geometry and a UID.
bool IsStoryPlaced(const UIDRef& story);

class QDX_DocumentsSet_Impl final : public QDX_DocumentsSet_In {
 public:
  QDX_DocumentsSet_Impl(QDX_DocumentInfo* context, IDocument* document) : m_Context(context), m_Document(document) {}
  bool Process(QDX_InFolder& folder) override;

 private:
  QDX_DocumentInfo* m_Context;
  IDocument* m_Document;
};

class QDX_Document_Impl final : public QDX_Document_In {
 public:
  QDX_Document_Impl(QDX_DocumentInfo* context, IDocument* document) : m_Context(context), m_Document(document) {}
  bool Process(QDX_InFolder& folder) override;

 private:
  QDX_DocumentInfo* m_Context;
  IDocument* m_Document;
};

class QDX_StoriesSet_Impl final : public QDX_StoriesSet_In {
 public:
  QDX_StoriesSet_Impl(QDX_DocumentInfo* context, IStoryList* stories, IDocument* document)
      : m_Context(context), m_Stories(stories), m_Document(document) {}
  bool Process(QDX_InFolder& folder) override;

 private:
  QDX_DocumentInfo* m_Context;
  IStoryList* m_Stories;
  [[maybe_unused]] IDocument* m_Document;
};

// Reads a story's "Attrs{}" until layer_process "no", which clears the flag.
class QDX_StoryAttrsBundleProcessor final : public QDX_InBundleProcessor {
 public:
  QDX_StoryAttrsBundleProcessor(QDX_DocumentInfo* context, std::int32_t flag) : m_Context(context), m_Flag(flag) {}
  bool Process(QDX_InBundle& bundle) override;
  std::int32_t Flag() const { return m_Flag; }

 private:
  QDX_DocumentInfo* m_Context;
  std::int32_t m_Flag;
};

class QDX_StoryProcessor final : public QDX_Story_In {
 public:
  QDX_StoryProcessor(QDX_DocumentInfo* context, const UIDRef& story, std::int32_t storyNumber)
      : m_Context(context), m_Story(story), m_StoryNumber(storyNumber) {}
  bool Process(QDX_InFolder& folder) override;

 private:
  QDX_DocumentInfo* m_Context;
  UIDRef m_Story;
  std::int32_t m_StoryNumber;
};

// The stories of one table's cells ("StoriesSet/" of "ObjectsPool/"): one
// "Story[]/" per cell, numbered by the cell.
class QDX_TableStoriesSet_Impl final : public QDX_StoriesSet_In {
 public:
  struct Cell {
    std::int32_t m_Number = 0;
    std::int32_t m_Row = 0;
    std::int32_t m_Column = 0;
    std::int32_t m_Length = 0;
    std::int32_t m_Begin = 0;
  };
  QDX_TableStoriesSet_Impl(QDX_DocumentInfo* context, ITextModel* tableText, const UIDRef& story,
                           std::int32_t storyNumber, std::int32_t tableID)
      : m_Context(context), m_TableText(tableText), m_Story(story), m_StoryNumber(storyNumber), m_TableID(tableID) {}
  // The cells come from the table's iteration, through ProcessCell.
  bool Process(QDX_InFolder& folder) override;
  void SetCells(std::vector<Cell> cells) { m_Cells = std::move(cells); }
  void ProcessCell(QDX_InFolder& folder, const Cell& cell);

 private:
  QDX_DocumentInfo* m_Context;
  ITextModel* m_TableText;
  UIDRef m_Story;
  std::int32_t m_StoryNumber;
  std::int32_t m_TableID;
  std::vector<Cell> m_Cells;
};

class QDX_TableStoryProcessor final : public QDX_Story_In {
 public:
  QDX_TableStoryProcessor(QDX_DocumentInfo* context, ITextModel* tableText, const UIDRef& story,
                          const QDX_TableStoriesSet_Impl::Cell& cell, std::int32_t tableID)
      : m_Context(context), m_TableText(tableText), m_Story(story), m_Cell(cell), m_TableID(tableID) {}
  bool Process(QDX_InFolder& folder) override;

 private:
  QDX_DocumentInfo* m_Context;
  ITextModel* m_TableText;
  [[maybe_unused]] UIDRef m_Story;
  QDX_TableStoriesSet_Impl::Cell m_Cell;
  std::int32_t m_TableID;
};

// The one story of a footnote ("StoriesSet/" of "ObjectsPool/").
class QDX_FootnoteStoriesSet_Impl final : public QDX_StoriesSet_In {
 public:
  QDX_FootnoteStoriesSet_Impl(QDX_DocumentInfo* context, std::int32_t storyNumber, IFootnote* footnote,
                              std::uint32_t footnoteUID)
      : m_Context(context), m_StoryNumber(storyNumber), m_Footnote(footnote), m_FootnoteUID(footnoteUID) {}
  bool Process(QDX_InFolder& folder) override;

 private:
  QDX_DocumentInfo* m_Context;
  std::int32_t m_StoryNumber;
  IFootnote* m_Footnote;
  [[maybe_unused]] std::uint32_t m_FootnoteUID;
};

class QDX_FootnoteStoryProcessor final : public QDX_Story_In {
 public:
  QDX_FootnoteStoryProcessor(QDX_DocumentInfo* context, std::int32_t storyNumber, IFootnote* footnote)
      : m_Context(context), m_StoryNumber(storyNumber), m_Footnote(footnote) {}
  bool Process(QDX_InFolder& folder) override;

 private:
  QDX_DocumentInfo* m_Context;
  std::int32_t m_StoryNumber;
  IFootnote* m_Footnote;
};
