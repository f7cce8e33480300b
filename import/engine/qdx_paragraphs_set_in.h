#pragma once
// A story's, a table cell's or a footnote's "ParagraphsSet/": the text is cut
// into the document's paragraphs and "Paragraph[]/" #n goes to the paragraph
// processor with the n-th one; the next starts where the rewritten one ends.
// The text to rewrite ends where the story's own text, the cell or the
// footnote ends, and that end moves with the text written before it.
#include <cstdint>
#include <memory>

#include "host/values/base_types.h"
#include "import/engine/qdx_import_processors.h"
#include "import/reader/qdx_in_nodes.h"

class IAttributeStrand;
class IComposeScanner;
class IStrand;
class ITextModel;
class QDX_DocumentInfo;

// Reference, in the book's strings map, of a paragraph style's name.
std::uint32_t StyleNameRef(QDX_DocumentInfo& context, UID style);

class QDX_ParagraphsSetProcessor final : public QDX_InFolderProcessor {
 public:
  QDX_ParagraphsSetProcessor(QDX_DocumentInfo* context, const QDX_ParagraphsSetArgs& args)
      : m_Context(context), m_TextModel(args.m_TextModel), m_Story(args.m_StoryNumber),
        m_StoryLength(args.m_End), m_CurrPos(args.m_Begin), m_TableID(args.m_TableID) {}
  bool Process(QDX_InFolder& folder) override;
  std::int32_t ParagraphCount() const { return m_Count; }
  std::int32_t End() const { return m_StoryLength; }

 private:
  // From build 227: the length of the paragraph at m_CurrPos with the
  // paragraphs it continues into at column breaks.
  std::int32_t JoinedLength(IComposeScanner* scanner, IStrand* paragraphs, IAttributeStrand* styles,
                            std::int32_t len);
  // The unit the join read first (the return of the paragraph at
  // m_CurrPos) and where: the paragraph's text end, known before its edits
  // when the join kept that end. m_LastUnitAt is -1 when nothing was read.
  std::int32_t m_LastUnitAt = -1;
  char16_t m_LastUnit = 0;

  QDX_DocumentInfo* m_Context;
  ITextModel* m_TextModel;
  std::int32_t m_Story;
  std::int32_t m_StoryLength;
  std::int32_t m_CurrPos;
  std::int32_t m_TableID;
  std::int32_t m_Count = 0;
};

// The processors of the text: the paragraphs sets, and the cells of the
// tables a story's paragraphs met (m_StoryTables: their pool folders in text
// order, matched with the story's tables in the same order). The variables
// and the index document are not read yet.
class QDX_TextImportProcessors : public QDX_ImportProcessors {
 public:
  std::unique_ptr<QDX_InFolderProcessor> ParagraphsSet(QDX_DocumentInfo& context,
                                                       const QDX_ParagraphsSetArgs& args) override;
  void ProcessStoryTables(QDX_DocumentInfo& context, const UIDRef& story, std::int32_t storyNumber) override;

  // Whether a paragraph failed (the order of objects) or the user cancelled,
  // as the context said after each set.
  bool Failed() const { return m_Failed; }
  bool Cancelled() const { return m_Cancelled; }
  void Note(const QDX_DocumentInfo& context);

 private:
  bool m_Failed = false;
  bool m_Cancelled = false;
};
