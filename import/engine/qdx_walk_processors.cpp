/*
 * Walks from the documents set through the document and its stories to each story's paragraphs;
 * table cells and footnotes join at the last step with text ranges of their own. The levels share
 * the context: a story sets its current-story, table-list, flag and footnote fields before its
 * paragraphs are read. Failure and cancellation travel through the context too, not through the
 * return values, which mostly stay true.
 */
#include "import/engine/qdx_walk_processors.h"

#include <memory>

#include "host/core/interface_ptr.h"
#include "host/layout/composition_interfaces.h"
#include "host/layout/page_geometry.h"
#include "host/objects/footnote.h"
#include "host/text/story_kind.h"
#include "host/text/text_model.h"
#include "import/engine/qdx_document_info.h"
#include "import/engine/qdx_import_processors.h"
#include "import/engine/recompose.h"

namespace {

// The common last step of stories, cells and footnotes. The paragraphs processor lives only for
// this call, and a context that supplies none gives false, just like an absent node.
bool ProcessParagraphs(QDX_DocumentInfo& context, QDX_Story_In& story, QDX_InFolder& folder,
                       const QDX_ParagraphsSetArgs& args) {
  std::unique_ptr<QDX_InFolderProcessor> paragraphs = context.Processors().ParagraphsSet(context, args);
  if (!paragraphs) return false;
  return story.ProcessChild(folder, *paragraphs, "ParagraphsSet/");
}

// A missing interface or a build below 225 answers false, so such a story is processed and takes
// up an item number.
bool IsSkippedKind(const QDX_DocumentInfo& context, const UIDRef& story) {
  InterfacePtr<IStoryKind> kind(story, kIID_StoryKind);
  if (!kind) return false;
  InterfacePtr<IKindID> id(kind.get(), kIID_KindID);
  if (!id || context.m_ExporterBuild < 225) return false;
  std::uint32_t value = 0;
  id->GetKindID(value);
  return value == kStoryKind_Skipped;
}

}  // namespace

// Each missing link in the chain from model to first frame answers false.
bool IsStoryPlaced(const UIDRef& story) {
  InterfacePtr<ITextModel> model(story, kIID_TextModel);
  if (!model) return false;
  InterfacePtr<IFrameList> frames(model->QueryFrameList());
  if (!frames) return false;
  InterfacePtr<ITextFrame> frame(frames->QueryNthFrame(0));
  if (!frame) return false;
  InterfacePtr<IGeometry> geometry(frame.get(), kIID_Geometry);
  UID uid = kInvalidUID;
  frame->GetFrameUID(&uid);
  return geometry && uid != kInvalidUID;
}

bool QDX_DocumentsSet_Impl::Process(QDX_InFolder& folder) {
  QDX_Document_Impl document(m_Context, m_Document);
  ProcessItem(folder, document, 0);
  if (std::unique_ptr<QDX_InFolderProcessor> index = m_Context->Processors().IndexDocument(*m_Context)) {
    ProcessItem(folder, *index, 1);
  }
  // Comes after both items, so that composition is redone once over the finished text.
  if (m_Context->m_Settings.m_RecomposeAllStories) RecomposeAllStories(m_Document);
  return true;
}

bool QDX_Document_Impl::Process(QDX_InFolder& folder) {
  if (std::unique_ptr<QDX_InFolderProcessor> variables = m_Context->Processors().TextVariableSet(*m_Context)) {
    ProcessChild(folder, *variables, "TextVariablesSet/");
  }
  // This reference must last through ProcessChild, since the set below keeps only the raw pointer.
  InterfacePtr<IStoryList> stories(m_Document, kIID_StoryList);
  QDX_StoriesSet_Impl set(m_Context, stories.get(), m_Document);
  return ProcessChild(folder, set, "StoriesSet/");
}

// Two counters run here: i is the story's place in the document, item its place in the container,
// which moves only for processed stories. If story 1 of 0, 1, 2 is skipped, story 2 reads
// "Story[]/" #1 but keeps story number 2.
bool QDX_StoriesSet_Impl::Process(QDX_InFolder& folder) {
  if (!m_Stories) return true;
  std::uint32_t item = 0;
  const std::int32_t count = m_Stories->GetStoryCount();
  for (std::int32_t i = 0; i < count; ++i) {
    const UIDRef story = m_Stories->GetNthStoryUIDRef(i);
    if (!story.IsSet()) continue;
    // Containers of version 2 and lower count unplaced stories as well, so skipping them there
    // would shift the numbers that follow.
    if (m_Context->Version() > 2 && !IsStoryPlaced(story)) continue;
    m_Context->m_CurrentStory = story;
    if (IsSkippedKind(*m_Context, story)) continue;
    QDX_StoryProcessor processor(m_Context, story, i);
    ProcessItem(folder, processor, item);
    ++item;
    if (m_Context->m_Failed || m_Context->Cancelled()) break;
  }
  return true;
}

bool QDX_StoryAttrsBundleProcessor::Process(QDX_InBundle& bundle) {
  QDX_StringsMap* strings = m_Context->GetStringsMap();
  QDX_Attr_In record;
  while (bundle.ReadRecord(record)) {
    const char16_t* name = strings ? strings->GetString(record.m_NameRef) : nullptr;
    const char16_t* value = strings ? strings->GetString(record.m_ValueRef) : nullptr;
    // The null tests must come first, because a string_view cannot be built from a null pointer.
    if (name && value && std::u16string_view(name) == u"layer_process" && std::u16string_view(value) == u"no") {
      m_Flag = 0;
      break;
    }
  }
  return true;
}

// Prepares the context, rewrites the paragraphs, then the tables. The order matters: the table
// list is emptied first and is tested only after the paragraphs were read.
bool QDX_StoryProcessor::Process(QDX_InFolder& folder) {
  m_Context->m_FootnoteSeen = 0;
  InterfacePtr<ITextModel> model(m_Story, kIID_TextModel);
  if (!model) return true;
  // Starts at 1, so a story without "Attrs{}" keeps the flag set.
  QDX_StoryAttrsBundleProcessor attrs(m_Context, 1);
  folder.ProcessBundle(attrs, QDX_Attr_In(), "Attrs{}", 0);
  m_Context->m_StoryTables.clear();
  m_Context->m_StoryProcessFlag = attrs.Flag();

  QDX_ParagraphsSetArgs args;
  args.m_TextModel = model.get();
  args.m_StoryNumber = m_StoryNumber;
  args.m_End = model->GetStoryLength();
  args.m_Begin = 0;
  args.m_TableID = -1;
  ProcessParagraphs(*m_Context, *this, folder, args);
  // Back to 1 before the tables, so a story's "no" does not reach their cells or the next story.
  m_Context->m_StoryProcessFlag = 1;

  if (!m_Context->m_StoryTables.empty() && !m_Context->m_Failed && !m_Context->Cancelled()) {
    m_Context->Processors().ProcessStoryTables(*m_Context, m_Story, m_StoryNumber);
  }
  m_Context->m_FootnoteSeen = 0;
  return true;
}

bool QDX_TableStoriesSet_Impl::Process(QDX_InFolder& folder) {
  for (const Cell& cell : m_Cells) ProcessCell(folder, cell);
  return true;
}

// A negative number is dropped because the cast would turn -1 into item 4294967295.
void QDX_TableStoriesSet_Impl::ProcessCell(QDX_InFolder& folder, const Cell& cell) {
  if (cell.m_Number < 0) return;
  QDX_TableStoryProcessor story(m_Context, m_TableText, m_Story, cell, m_TableID);
  ProcessItem(folder, story, static_cast<std::uint32_t>(cell.m_Number));
}

bool QDX_TableStoryProcessor::Process(QDX_InFolder& folder) {
  QDX_ParagraphsSetArgs args;
  args.m_TextModel = m_TableText;
  // Here the story number is the cell's number, not that of the story around the table.
  args.m_StoryNumber = m_Cell.m_Number;
  // The end is a position, not a length: a cell at 40 with 12 units ends at 52.
  args.m_End = m_Cell.m_Begin + m_Cell.m_Length;
  args.m_Begin = m_Cell.m_Begin;
  args.m_TableID = m_TableID;
  return ProcessParagraphs(*m_Context, *this, folder, args);
}

bool QDX_FootnoteStoriesSet_Impl::Process(QDX_InFolder& folder) {
  QDX_FootnoteStoryProcessor story(m_Context, m_StoryNumber, m_Footnote);
  return ProcessItem(folder, story, 0);
}

bool QDX_FootnoteStoryProcessor::Process(QDX_InFolder& folder) {
  if (!m_Footnote) return true;
  TextIndex begin = 0;
  std::int32_t length = 0;
  m_Footnote->GetTextRange(&begin, &length);
  // The paragraphs start two units into the footnote's range: begin 100 and length 10 give 102 to
  // 110. A shorter range than two would put the start behind the end.
  if (length < 2) return true;
  InterfacePtr<ITextModel> model(m_Footnote->QueryTextModel());
  if (!model) return true;
  QDX_ParagraphsSetArgs args;
  args.m_TextModel = model.get();
  args.m_StoryNumber = m_StoryNumber;
  args.m_End = begin + length;
  args.m_Begin = begin + 2;
  args.m_TableID = 0;
  return ProcessParagraphs(*m_Context, *this, folder, args);
}
