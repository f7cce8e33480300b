/*
 * Walks the tables of a story and the cells of a table, and writes each cell as a story of its own
 * with attributes and paragraphs. Both walks report through callbacks: the table walk fills a
 * TableIterationContext and calls ProcessTable, and during that call the cell walk reads the same
 * context. The cells of a table share one text model, and each cell's thread tells which part of
 * it is the cell's text.
 */
#include "export/walk/qdx_table_stories.h"

#include "container/debug_trace.h"
#include "container/number_format.h"
#include "export/walk/container_node_names.h"
#include "export/walk/qdx_paragraphs_set_processor.h"
#include "export/walk/qdx_story_processor.h"
#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/layout/parcel_list.h"
#include "host/objects/table_model.h"
#include "host/objects/thread_dictionary.h"
#include "host/text/text_model.h"

void IterateAllTablesInStory(TableIterationContext* out, const UIDRef& story, QDX_TableProcess* callback) {
  if (!story.GetDataBase() && story.GetUID() == kInvalidUID) return;
  InterfacePtr<ITextModel> model(story, kIID_TextModel);
  if (!model) return;
  InterfacePtr<IThreadDictHierarchy> hierarchy(model.get(), kIID_ThreadDictHierarchy);
  if (!hierarchy) return;
  IDataBase* db = GetDataBase(hierarchy.get());
  // The walk starts at the hierarchy's own UID; dictionaries without a table model are passed
  // over, while a UID that gives no dictionary ends the walk.
  UID uid = GetUIDRef(hierarchy.get()).GetUID();
  while (uid != kInvalidUID && db) {
    InterfacePtr<IThreadDictionary> dictionary(db, uid, kIID_ThreadDictionary);
    if (!dictionary) break;
    InterfacePtr<ITableModel> table(dictionary.get(), kIID_TableModel);
    if (table) {
      InterfacePtr<ITableTextContainer> container(dictionary.get(), kIID_TableTextContainer);
      InterfacePtr<ITextModel> cells(container ? container->QueryTextModel() : nullptr);
      if (cells) {
        // These are borrowed pointers whose owners are released at the end of this pass, so the
        // callback must finish with them before it returns.
        out->m_ThreadDictionary = dictionary.get();
        out->m_TextModel = cells.get();
        out->m_TableModel = table.get();
        callback->ProcessTable(uid);
      } else {
        // The later tables of the story are named by placeholders already.
        DebugTrace("table %u has no text container\n", uid);
      }
    }
    uid = hierarchy->NextUID(uid);
  }
}

void IterateAllCell(TableIterationContext* table, void* context1, void* context2, QDX_TableCellProcess* callback,
                    bool measure) {
  ITableModel* model = table->m_TableModel;
  if (!model) return;
  // Passing a context1 switches measuring on by itself, which is why QDX_TableStoriesSet_Impl gets
  // widths although it passes false.
  const bool measuring = context1 != nullptr || measure;
  std::int32_t cellIndex = 0;
  for (auto it = model->begin(), end = model->end(); !(it == end); ++it) {
    const GridAddress address = *it;
    std::int32_t width = 0;
    if (measuring) {
      InterfacePtr<IPMUnknown> content(model->QueryCellContent(address));
      InterfacePtr<IParcelList> parcels(content.get(), kIID_ParcelList);
      if (parcels) {
        const std::int32_t count = parcels->GetParcelCount();
        for (std::int32_t n = 0; n < count; ++n) {
          PMRect bounds;
          if (parcels->GetNthParcelBounds(n, &bounds) == kFalse) break;
          // Each parcel replaces the width before it, so the last one read counts: parcels 120.8
          // and 90.2 wide give 90. A failed read keeps the width found so far, and a cell without
          // parcels has width 0.
          width = TruncateCoordinate(static_cast<double>(bounds.Right() - bounds.Left()));
        }
      }
    }
    // A length of -1 tells the callback that the cell has no text thread; an empty thread would
    // report its own length.
    std::int32_t length = -1;
    std::int32_t start = 0;
    InterfacePtr<ITextStoryThread> thread(
        table->m_ThreadDictionary ? table->m_ThreadDictionary->QueryThread(model->GetGridID(address)) : nullptr);
    if (thread) {
      start = thread->GetTextStart();
      length = thread->GetTextSpan();
    }
    callback->ProcessCell(context1, context2, cellIndex, address.row, address.col, length, start, width);
    // Counts every cell the model yields, with or without text, so the element numbers have no
    // gaps.
    ++cellIndex;
  }
}

// The folder travels as context1, and ProcessCell casts it back to the same type; the two have to
// be changed together.
void QDX_TableStoriesSet_Impl::Process(QDX_OutFolder& folder) { IterateAllCell(m_Table, &folder, nullptr, this, false); }

void QDX_TableStoriesSet_Impl::ProcessCell(void* context1, void*, std::int32_t cellIndex, std::int32_t row,
                                           std::int32_t column, std::int32_t textLength, std::int32_t textStart,
                                           std::int32_t cellWidth) {
  // The cell lives on the stack, which is enough because AddItem runs its Process before
  // returning.
  QDX_TableStoryProcessor cell(m_DocInfo, m_Table->m_TextModel, m_Story, cellIndex, row, column, textLength,
                               textStart, m_TableIndex, m_StoryIndex, cellWidth, m_Page);
  AddItem(*static_cast<QDX_OutFolder*>(context1), cell, static_cast<std::uint32_t>(cellIndex));
}

void QDX_TableStoryProcessor::Process(QDX_OutFolder& folder) {
  QDX_StringsMap& strings = *m_DocInfo->GetStringsMap();
  auto setLong = [&](const char16_t* name, std::int32_t value) {
    char16_t text[32];
    FormatLong(static_cast<std::uint32_t>(value), 32, text, false);
    Attrs().SetAttribute(name, text, strings);
  };
  Attrs().SetAttribute(u"story_type", u"table_cell", strings);
  setLong(u"row_id", m_Row);
  setLong(u"cell_id", m_Column);
  setLong(u"cell_width", m_CellWidth);
  // The attributes go out before the paragraphs, as they do for a frame's story.
  Attrs().WriteBundle(folder, qdx_nodes::kAttrs);
  // The end comes before the start in this argument list: a cell starting at 40 with length 12
  // covers 40 up to but not including 52. The cell index takes the place of the story index, and
  // the story index is passed as the cell value.
  QDX_ParagraphsSetProcessor paragraphs(m_DocInfo, m_TextModel, static_cast<std::uint32_t>(m_CellIndex),
                                        m_TextStart + m_TextLength, m_TextStart,
                                        static_cast<std::int32_t>(m_TableIndex),
                                        static_cast<std::int32_t>(m_StoryIndex), m_Page,
                                        static_cast<double>(m_CellWidth));
  AddChild(folder, paragraphs, qdx_nodes::kParagraphsSet);
}
