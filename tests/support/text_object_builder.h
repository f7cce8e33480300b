#pragma once
// Objects in text for DocumentBuilder documents: footnotes, endnotes, tables,
// index marks and indexes, inline objects.
//
//   StoryBuilder s = b.Story();
//   s.Paragraph(b.BasicParagraph()).Text(u"See");
//   UID note = FootnoteReference(b, s);
//   UID table = Table(b, s, 2, 2, {{0, 0}, {0, 1}, {1, 0, 1, 2}});  // the last cell merges a row
//   s.End();
//   FootnoteThread(s, note, u"The note.");
//   CellText(b, s, table, {0, 1}, u"B");
//
// Anchors go at the end of the story's current text (own text or thread);
// threads go at the end of the text, so anchors in the own text come first.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "host/document/document_data.h"
#include "host/objects/table_grid.h"
#include "tests/support/document_builder.h"

namespace hosttest {

// A new footnote referenced by U+0004 (class 0x24F); its text model is the story.
UID FootnoteReference(DocumentBuilder& b, StoryBuilder& story);
// The footnote's thread: U+0004 (number marker), the separator, then text.
StoryBuilder& FootnoteThread(StoryBuilder& story, UID footnote, std::u16string_view text, char16_t separator = u'\t');

struct TableCellSpec {
  TableCellSpec(std::int32_t r, std::int32_t c, std::int32_t rs = 1, std::int32_t cs = 1, std::vector<PMRect> p = {})
      : row(r), column(c), rowSpan(rs), columnSpan(cs), parcels(std::move(p)) {}
  std::int32_t row = 0;
  std::int32_t column = 0;
  std::int32_t rowSpan = 1;
  std::int32_t columnSpan = 1;
  std::vector<PMRect> parcels;
};
// A table anchored by U+0016 (class 0xB651); its cells, given row by row,
// get grid IDs 1, 2, ... in that order; its text model is the story.
UID Table(DocumentBuilder& b, StoryBuilder& story, std::int32_t rows, std::int32_t columns, std::vector<TableCellSpec> cells);
// The thread of the cell at `at`.
StoryBuilder& CellText(DocumentBuilder& b, StoryBuilder& story, UID table, GridAddress at, std::u16string_view text);

// The document's endnote story (class 0x2801), made at the first call.
UID EndnoteStory(DocumentBuilder& b);
// An endnote referenced by U+0004 (class 0x2805); its text goes at the end
// of the endnote story as a paragraph: U+FEFF (start), U+0004, a tab, the
// text, U+FEFF (end), U+000D.
UID Endnote(DocumentBuilder& b, StoryBuilder& story, std::u16string_view text);

// An index mark (class 0x13006) on U+FEFF.
UID IndexMark(DocumentBuilder& b, StoryBuilder& story, std::vector<host::TopicLevelData> levels);
// An index at the end of the document's index list.
UID Index(DocumentBuilder& b, host::IndexRecord index);

// An inline object (class of its kind) on U+FFFC.
UID InlineObject(DocumentBuilder& b, StoryBuilder& story, host::InlineObjectRecord object);

}  // namespace hosttest
