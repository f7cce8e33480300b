#pragma once
// Where the walk's upper levels hand over to the processors of the levels
// below them: the paragraphs set of a story, a table cell or a footnote, the
// text variables, the index document and a story's tables. The walk asks the
// context's processors for each; an empty answer means the level is not
// read. A later level comes in by answering here, without changing the walk.
#include <cstdint>
#include <memory>

#include "host/core/uid_ref.h"
#include "import/reader/qdx_in_nodes.h"

class ITextModel;
class QDX_DocumentInfo;

// What the paragraphs set of one story, cell or footnote is given.
struct QDX_ParagraphsSetArgs {
  ITextModel* m_TextModel = nullptr;
  std::int32_t m_StoryNumber = 0;
  std::int32_t m_End = 0;
  std::int32_t m_Begin = 0;
  std::int32_t m_TableID = -1;
};

class QDX_ImportProcessors {
 public:
  virtual ~QDX_ImportProcessors() = default;

  // "ParagraphsSet/" of a story, a table cell or a footnote.
  virtual std::unique_ptr<QDX_InFolderProcessor> ParagraphsSet(QDX_DocumentInfo& context,
                                                               const QDX_ParagraphsSetArgs& args);
  // "TextVariablesSet/" of the document.
  virtual std::unique_ptr<QDX_InFolderProcessor> TextVariableSet(QDX_DocumentInfo& context);
  // "Document[]/" #1, the index document.
  virtual std::unique_ptr<QDX_InFolderProcessor> IndexDocument(QDX_DocumentInfo& context);
  // The tables the story's paragraphs met (m_StoryTables), after them; the
  // story's own "Story[]/" node is given for the objects pool's sets.
  virtual void ProcessStoryTables(QDX_DocumentInfo& context, const UIDRef& story, std::int32_t storyNumber);

  // The processors of a walk with none of the levels below built.
  static QDX_ImportProcessors& None();
};
