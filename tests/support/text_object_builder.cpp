/*
 * Puts footnotes, endnotes, tables, index marks and inline objects into a test document. Each is
 * first made as a record through DocumentBuilder, and the UID that comes back is then tied to the
 * text by StoryBuilder::Anchor. Text of footnotes and table cells follows later as threads that
 * name that UID as owner, while endnote text goes into one story shared by the document's
 * endnotes.
 */
#include "tests/support/text_object_builder.h"

#include <string>
#include <utility>

#include "host/core/class_ids.h"

namespace hosttest {

using host::EndnoteReferenceRecord;
using host::FootnoteRecord;
using host::IndexMarkRecord;
using host::IndexRecord;
using host::InlineObjectRecord;
using host::ObjectData;
using host::StoryRecord;
using host::TableAnchorRecord;
using host::TableCellData;
using host::TableRecord;

UID FootnoteReference(DocumentBuilder& b, StoryBuilder& story) {
  const UID footnote = b.Footnote(story.Uid());
  story.Anchor(u'\u0004', kClass_FootnoteReference, footnote);
  return footnote;
}

StoryBuilder& FootnoteThread(StoryBuilder& story, UID footnote, std::u16string_view text, char16_t separator) {
  std::u16string lead = {u'\u0004', separator};
  // No End is called here, so the caller closes the paragraph. For "The note." the thread gets 2 +
  // 9 = 11 characters; with an empty text just the two lead ones.
  story.Thread(footnote).Text(lead);
  if (!text.empty()) story.Text(text);
  return story;
}

UID Table(DocumentBuilder& b, StoryBuilder& story, std::int32_t rows, std::int32_t columns,
          std::vector<TableCellSpec> cells) {
  TableRecord table;
  table.story = story.Uid();
  table.rows = rows;
  table.columns = columns;
  std::int32_t id = 0;
  for (TableCellSpec& c : cells) {
    // The increment comes before use, so the first cell gets 1 and 0 stays free to mean no cell.
    table.cells.push_back(TableCellData{c.row, c.column, ++id, std::move(c.parcels), c.rowSpan, c.columnSpan});
  }
  const UID tableUid = b.Object(kClass_Table, std::move(table));
  const UID anchor = b.Object(kClass_TableAnchor, TableAnchorRecord{tableUid});
  // Table and anchor name each other, and the anchor's UID exists only after its own Object call,
  // so this half of the link is filled in last.
  b.Get<TableRecord>(tableUid).anchor = anchor;
  story.Anchor(u'\u0016', kClass_TableAnchor, anchor);
  return tableUid;
}

StoryBuilder& CellText(DocumentBuilder& b, StoryBuilder& story, UID table, GridAddress at, std::u16string_view text) {
  const TableCellData* cell = host::CellCovering(b.Get<TableRecord>(table), at);
  // Cell threads are keyed by grid ID; an address for which no cell is found falls back to key 0,
  // which Table gives to no cell.
  story.Thread(table, cell ? cell->grid_id : 0);
  if (!text.empty()) story.Text(text);
  return story;
}

UID EndnoteStory(DocumentBuilder& b) {
  // An endnote story the test made itself is found here too, so a second one is not added.
  for (UID uid : b.RootRecord().stories) {
    const ObjectData* o = b.Data().Find(uid);
    if (o && o->class_id == kClass_EndnoteStory) return uid;
  }
  return b.Story(kClass_EndnoteStory).Uid();
}

UID Endnote(DocumentBuilder& b, StoryBuilder& story, std::u16string_view text) {
  const UID endnoteStory = EndnoteStory(b);
  const UID endnote = b.Object(kClass_EndnoteReference, EndnoteReferenceRecord{endnoteStory});
  story.Anchor(u'\u0004', kClass_EndnoteReference, endnote);
  std::u16string paragraph = u"\uFEFF\u0004\t";
  paragraph += text;
  paragraph += u'\uFEFF';
  // A separate StoryBuilder writes to the endnote story, so the caller's story stays at its place
  // after the anchor. For "Note" the paragraph is 8 units plus the U+000D from End.
  b.StoryAt(endnoteStory).Paragraph(b.BasicParagraph()).Text(paragraph).End();
  return endnote;
}

UID IndexMark(DocumentBuilder& b, StoryBuilder& story, std::vector<host::TopicLevelData> levels) {
  const UID mark = b.Object(kClass_IndexMark, IndexMarkRecord{std::move(levels)});
  story.Anchor(u'\uFEFF', kClass_IndexMark, mark);
  return mark;
}

UID Index(DocumentBuilder& b, IndexRecord index) {
  const UID uid = b.Object(kClass_Index, std::move(index));
  b.RootRecord().indexes.push_back(uid);
  return uid;
}

UID InlineObject(DocumentBuilder& b, StoryBuilder& story, InlineObjectRecord object) {
  const UID uid = b.Object(kClass_InlineObject, object);
  story.Anchor(u'\uFFFC', kClass_InlineObject, uid);
  return uid;
}

}  // namespace hosttest
