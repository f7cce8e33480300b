#include "import/engine/qdx_paragraphs_set_in.h"

#include <algorithm>
#include <cstdio>

#include "host/core/class_ids.h"
#include "host/core/interface_ptr.h"
#include "host/text/strands.h"
#include "host/text/compose_scanner.h"
#include "host/text/drawing_style.h"
#include "host/text/style_interfaces.h"
#include "import/reader/qdx_in_records.h"
#include "host/text/text_model.h"
#include "import/engine/qdx_document_info.h"
#include "host/core/data_base.h"
#include "host/core/object_access.h"
#include "host/objects/table_model.h"
#include "host/objects/thread_dictionary.h"
#include "import/engine/qdx_paragraph_processor_in.h"
#include "import/engine/qdx_walk_processors.h"

namespace {

// The break kind of the style run at `at` (0 without one), and its first unit.
std::int32_t BreakKindAt(IComposeScanner* scanner, std::int32_t at, char16_t* first = nullptr) {
  TextIterator chunk;
  IDrawingStyle* raw = nullptr;
  std::int32_t len = 0;
  // The text is copied only when its first unit is asked for.
  scanner->QueryDataAt(first ? &chunk : nullptr, at, &raw, &len);
  InterfacePtr<IDrawingStyle> style(raw);
  if (first) *first = len > 0 && !chunk.IsEnd() ? *chunk : 0;
  InterfacePtr<ICompositionStyle> settings(style.get(), kIID_CompositionStyle);
  return settings ? settings->GetBreakKind() : kBreakNone;
}

}  // namespace

std::uint32_t StyleNameRef(QDX_DocumentInfo& context, UID style) {
  InterfacePtr<IStyleTable> table(context.GetDocumentObject(), kIID_ParagraphStyleTable);
  InterfacePtr<IStyleGroup> root(table ? table->QueryRootGroup() : nullptr);
  QDX_StringsMap* strings = context.GetStringsMap();
  if (!root || !strings) return kQDX_None;
  InterfacePtr<IStyleName> name(GetDataBase(root.get()), style, kIID_StyleName);
  if (!name) return kQDX_None;
  PMString text;
  name->GetName(text);
  return strings->AddString(text.GrabUTF16Buffer());
}

std::int32_t QDX_ParagraphsSetProcessor::JoinedLength(IComposeScanner* scanner, IStrand* paragraphs,
                                                      IAttributeStrand* styles, std::int32_t len) {
  if (!scanner) return len;
  // The first paragraph's style name only once its return breaks: most do not.
  std::uint32_t first = kQDX_None;
  bool firstKnown = false;
  bool more = true;
  // Cut as the export cut: a paragraph whose return breaks to the next
  // column goes on into the next paragraph of the same style.
  while (len > 0 && m_CurrPos + len <= m_StoryLength && more) {
    const std::int32_t before = len;
    const std::int32_t at = m_CurrPos + len;
    // The first look-up takes the unit too: the paragraph's text end.
    char16_t last = 0;
    const bool firstLook = m_LastUnitAt < 0;
    const std::int32_t kind = BreakKindAt(scanner, at - 1, firstLook ? &last : nullptr);
    if (firstLook) {
      m_LastUnitAt = at - 1;
      m_LastUnit = last;
    }
    if (kind != kBreakColumn) break;
    if (!firstKnown) {
      first = StyleNameRef(*m_Context, styles->GetStyleUID(m_CurrPos));
      firstKnown = true;
    }
    std::int32_t count = 0;
    const UID next = styles->GetStyleUID(at, &count);
    const bool same = first == StyleNameRef(*m_Context, next);
    if (same) m_Context->m_JoinedParagraph = 1;
    if (count == 1) {
      // The next paragraph is its return alone.
      char16_t unit = 0;
      if (BreakKindAt(scanner, at, &unit) == kBreakColumn) {
        len += 1;
        more = false;
      } else if (same) {
        len += paragraphs->GetParagraphLength(at);
        if (unit == u'\r') {
          len -= 1;
          more = false;
        }
      } else {
        more = false;
        if (unit == u'\r') len += 1;
      }
    } else if (same) {
      len += paragraphs->GetParagraphLength(at);
    } else {
      more = false;
    }
    if (more && len <= before) more = false;
  }
  return std::min(len, m_StoryLength - m_CurrPos);
}

bool QDX_ParagraphsSetProcessor::Process(QDX_InFolder& folder) {
  if (!m_TextModel) return true;
  auto paragraphs = InterfacePtr<IStrand>::Adopt(
      static_cast<IStrand*>(m_TextModel->QueryStrand(kClass_ParagraphAttrStrand, kIID_Strand)));
  auto styles = InterfacePtr<IAttributeStrand>::Adopt(
      static_cast<IAttributeStrand*>(m_TextModel->QueryStrand(kClass_ParagraphAttrStrand, kIID_AttributeStrand)));
  if (!paragraphs || !styles) return true;

  // The room of the last paragraph's seen units and attributes goes to the
  // next, and so do the story's views it asked for.
  WideString spareSeen;
  RunAttrs spareAttrs;
  // The join of paragraphs reads through the same scanner, asked for once.
  RunRecord spareViews(m_Context, m_TextModel, 0, 0);
  for (std::uint32_t n = 0;; ++n) {
    std::int32_t len = 0;
    if (m_CurrPos < m_StoryLength) {
      // A paragraph never reaches past the text of its own thread.
      len = std::min(paragraphs->GetParagraphLength(m_CurrPos), m_StoryLength - m_CurrPos);
      if (len <= 0) len = 0;
      m_Context->m_JoinedParagraph = 0;
      m_LastUnitAt = -1;
      if (len > 0 && m_Context->m_ExporterBuild >= 227)
        len = JoinedLength(spareViews.Scanner(), paragraphs.get(), styles.get(), len);
    }
    RunRecord record(m_Context, m_TextModel, m_CurrPos + len, m_CurrPos);
    record.TakeViews(spareViews);
    if (len > 0 && m_LastUnitAt == m_CurrPos + len - 1) {
      // The text end as TextEnd would find it, known without reading again.
      record.m_TextEnd = m_LastUnit == u'\r' ? m_LastUnitAt : m_LastUnitAt + 1;
      record.m_TextEndFor = record.m_ParaEnd;
      record.m_TextEndTotal = record.Total();
    }
    record.m_SeenUnits = std::move(spareSeen);
    record.m_SeenUnits.clear();
    record.m_Attrs = std::move(spareAttrs);
    record.m_Attrs.clear();
    QDX_ParagraphProcessor paragraph(m_Context, m_Story, static_cast<std::int32_t>(n), std::move(record), m_TableID,
                                     m_CurrPos + len >= m_StoryLength);
    m_Context->m_PendingRunKinds.clear();
    m_Context->m_PendingTableSizes.clear();
    const bool found = folder.ProcessSubFolder(paragraph, "Paragraph[]/", n);
    spareSeen = std::move(paragraph.Record().m_SeenUnits);
    spareAttrs = std::move(paragraph.Record().m_Attrs);
    spareViews.TakeViews(paragraph.Record());
    // The end of this thread's text moves by what the paragraph itself
    // changed (a footnote's text, after it, is not this thread's).
    if (found && len > 0) m_StoryLength += paragraph.Consumed() - len;
    if (m_Context->m_Failed || m_Context->Cancelled()) break;
    if (!found) break;
    ++m_Count;
    // A repaired break keeps the paragraph's length, and its length is
    // taken after the repair: the next paragraph starts where it ends.
    m_CurrPos += paragraph.Consumed();
    m_Context->m_BreakReplaced = 0;
  }
  m_Context->m_SecondColumnBreak = 0;
  return true;
}

namespace {

// One table's "StoriesSet/": every cell's range is looked up when its turn
// comes, since the cells before it may have changed length.
class TableCells final : public QDX_InFolderProcessor {
 public:
  TableCells(QDX_DocumentInfo* context, IThreadDictionary* dictionary, ITableModel* table, ITextModel* text,
             const UIDRef& story, std::int32_t storyNumber, std::int32_t tableID)
      : m_Context(context), m_Dictionary(dictionary), m_Table(table), m_Text(text), m_Story(story),
        m_StoryNumber(storyNumber), m_TableID(tableID) {}
  bool Process(QDX_InFolder& folder) override {
    QDX_TableStoriesSet_Impl set(m_Context, m_Text, m_Story, m_StoryNumber, m_TableID);
    std::int32_t index = 0;
    for (auto it = m_Table->begin(), end = m_Table->end(); !(it == end); ++it, ++index) {
      const GridAddress address = *it;
      InterfacePtr<ITextStoryThread> thread(m_Dictionary->QueryThread(m_Table->GetGridID(address)));
      if (!thread) continue;
      QDX_TableStoriesSet_Impl::Cell cell;
      cell.m_Number = index;
      cell.m_Row = address.row;
      cell.m_Column = address.col;
      cell.m_Begin = thread->GetTextStart();
      cell.m_Length = thread->GetTextSpan();
      set.ProcessCell(folder, cell);
      if (m_Context->m_Failed || m_Context->Cancelled()) break;
    }
    return true;
  }

 private:
  QDX_DocumentInfo* m_Context;
  IThreadDictionary* m_Dictionary;
  ITableModel* m_Table;
  ITextModel* m_Text;
  UIDRef m_Story;
  std::int32_t m_StoryNumber;
  std::int32_t m_TableID;
};

}  // namespace

void QDX_TextImportProcessors::ProcessStoryTables(QDX_DocumentInfo& context, const UIDRef& story,
                                                  std::int32_t storyNumber) {
  QDX_InFolder* pool = context.ObjectsPool();
  InterfacePtr<ITextModel> model(story, kIID_TextModel);
  if (!pool || !model) return;
  InterfacePtr<IThreadDictHierarchy> hierarchy(model.get(), kIID_ThreadDictHierarchy);
  if (!hierarchy) return;
  IDataBase* db = story.GetDataBase();
  // The story's tables in text order, as their placeholders were met.
  std::size_t next = 0;
  for (UID uid = GetUIDRef(hierarchy.get()).GetUID(); uid != kInvalidUID && next < context.m_StoryTables.size();
       uid = hierarchy->NextUID(uid)) {
    InterfacePtr<IThreadDictionary> dictionary(db, uid, kIID_ThreadDictionary);
    InterfacePtr<ITableModel> table(dictionary.get(), kIID_TableModel);
    if (!dictionary || !table) continue;
    InterfacePtr<ITableTextContainer> container(dictionary.get(), kIID_TableTextContainer);
    InterfacePtr<ITextModel> cells(container ? container->QueryTextModel() : nullptr);
    const auto folder = context.m_StoryTables[next++];
    if (!cells) continue;
    TableCells set(&context, dictionary.get(), table.get(), cells.get(), story, storyNumber,
                   static_cast<std::int32_t>(folder));
    pool->ProcessSubFolder(set, "StoriesSet/", folder);
    if (context.m_Failed || context.Cancelled()) break;
  }
}

namespace {

// The set, and what it left in the context noted afterwards.
class NotedSet final : public QDX_InFolderProcessor {
 public:
  NotedSet(QDX_TextImportProcessors& owner, QDX_DocumentInfo& context, const QDX_ParagraphsSetArgs& args)
      : m_Owner(owner), m_Context(context), m_Set(&context, args) {}
  bool Process(QDX_InFolder& folder) override {
    m_Set.Process(folder);
    m_Owner.Note(m_Context);
    return true;
  }

 private:
  QDX_TextImportProcessors& m_Owner;
  QDX_DocumentInfo& m_Context;
  QDX_ParagraphsSetProcessor m_Set;
};

}  // namespace

void QDX_TextImportProcessors::Note(const QDX_DocumentInfo& context) {
  if (context.m_Failed) m_Failed = true;
  if (context.Cancelled()) m_Cancelled = true;
}

std::unique_ptr<QDX_InFolderProcessor> QDX_TextImportProcessors::ParagraphsSet(QDX_DocumentInfo& context,
                                                                               const QDX_ParagraphsSetArgs& args) {
  return std::make_unique<NotedSet>(*this, context, args);
}
