// Tables as the table walk reaches them: the thread-dictionary hierarchy of
// a text model, thread dictionaries, the table model's cells row by row, the
// cells' parcels and threads, table anchors; and the grid rules of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/document/document_error.h"
#include "host/layout/parcel_list.h"
#include "host/objects/table_model.h"
#include "host/objects/thread_dictionary.h"
#include "host/text/text_edit.h"
#include "host/text/text_model.h"
#include "tests/host/objects/text_objects_fixture.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;
using hosttest::ObjectsFixture;

// Checks what a table export reads from a story by walking it through the host's interfaces and
// comparing plain values with a fixture document. WalkTables goes from the story's text model to
// its thread hierarchy, then through each dictionary that has a table model, cell by cell, and
// records position, text range and width. The tests compare those records whole, or query single
// interfaces directly for addresses, anchors, missing interfaces and closed documents. The grid
// test needs no walk: it builds table records and passes them to document validation.
struct CellSeen {
  std::int32_t index, row, column, length, start, width;
  friend bool operator==(const CellSeen&, const CellSeen&) = default;
};
// Lets a failed comparison print the cells' numbers, in the order in which the expected lists
// write them.
std::ostream& operator<<(std::ostream& os, const CellSeen& c) {
  return os << "{" << c.index << ", (" << c.row << ", " << c.column << "), " << c.length << ", " << c.start << ", "
            << c.width << "}";
}

// One table of the walk: its own UID, the UID of the text model its container gives, and its cells
// in iteration order.
struct TableSeen {
  UID table;
  UID textModel;
  std::vector<CellSeen> cells;
};

// The walk over a story's tables and their cells, as the table export makes it.
std::vector<TableSeen> WalkTables(const UIDRef& story, bool measure) {
  // Filled table by table and returned early when an interface is missing, so a caller gets the
  // tables finished before that point, not an error.
  std::vector<TableSeen> out;
  InterfacePtr<ITextModel> model(story, kIID_TextModel);
  if (!model) return out;
  InterfacePtr<IThreadDictHierarchy> hierarchy(model, kIID_ThreadDictHierarchy);
  if (!hierarchy) return out;
  IDataBase* db = GetDataBase(hierarchy);
  // The first UID is the hierarchy's own, which is the story, and NextUID leads on until
  // kInvalidUID. Because the step sits in the loop header, a `continue` below still advances.
  for (UID uid = GetUIDRef(hierarchy).GetUID(); uid != kInvalidUID; uid = hierarchy->NextUID(uid)) {
    InterfacePtr<IThreadDictionary> dict(db, uid, kIID_ThreadDictionary);
    if (!dict) break;
    // Stories and footnotes are dictionaries too but have no table model, so they are skipped
    // here. A missing container or text model further down ends the whole walk instead.
    InterfacePtr<ITableModel> table(dict, kIID_TableModel);
    if (!table) continue;
    InterfacePtr<ITableTextContainer> container(dict, kIID_TableTextContainer);
    if (!container) return out;
    InterfacePtr<ITextModel> text(container->QueryTextModel());
    if (!text) return out;
    TableSeen seen{uid, GetUID(text), {}};
    std::int32_t index = 0;
    // The iterator gives one address per cell, not per grid position, so the index counts cells
    // and a merged cell takes a single number.
    for (auto it = table->begin(), end = table->end(); it != end; ++it, ++index) {
      const GridAddress at = *it;
      // Stays 0 when measuring is off, when the content has no parcel list, and when the list has
      // no parcels.
      std::int32_t width = 0;
      if (measure) {
        InterfacePtr<IPMUnknown> content(table->QueryCellContent(at));
        InterfacePtr<IParcelList> parcels(content, kIID_ParcelList);
        if (parcels) {
          PMRect r;
          // The failing call past the last parcel ends the loop, so no count is needed. Each
          // parcel overwrites the width, and the cast drops any fraction.
          for (std::int32_t p = 0; parcels->GetNthParcelBounds(p, &r); ++p) {
            width = static_cast<std::int32_t>(r.Right() - r.Left());
          }
        }
      }
      // Text is reached by grid ID, not by address. A cell without a thread gets length -1, which
      // keeps it distinct from a cell whose thread has length 0.
      InterfacePtr<ITextStoryThread> thread(dict->QueryThread(table->GetGridID(at)));
      const std::int32_t length = thread ? thread->GetTextSpan() : -1;
      const std::int32_t start = thread ? thread->GetTextStart() : 0;
      seen.cells.push_back({index, at.row, at.col, length, start, width});
    }
    out.push_back(std::move(seen));
  }
  return out;
}

class TableViews : public ObjectsFixture {};

// The second table follows the footnote because its anchor lies at index 17, inside the footnote's
// text at 15 through 18.
TEST_F(TableViews, HierarchyListsTheStoryThenFootnotesAndTablesInAnchorOrder) {
  InterfacePtr<ITextModel> model(db, Id(hosttest::kStory), kIID_TextModel);
  InterfacePtr<IThreadDictHierarchy> hierarchy(model, kIID_ThreadDictHierarchy);
  ASSERT_TRUE(hierarchy);
  EXPECT_EQ(GetUIDRef(hierarchy), UIDRef(db, Id(hosttest::kStory)));
  std::vector<UID> order;
  for (UID uid = GetUIDRef(hierarchy).GetUID(); uid != kInvalidUID; uid = hierarchy->NextUID(uid)) {
    order.push_back(uid);
  }
  EXPECT_EQ(order, (std::vector<UID>{Id(hosttest::kStory), Id(hosttest::kTable1), Id(hosttest::kFootnote),
                                     Id(hosttest::kTable2)}));
  EXPECT_EQ(hierarchy->NextUID(Id(hosttest::kMark)), kInvalidUID);  // not in the hierarchy
  EXPECT_EQ(hierarchy->NextUID(kInvalidUID), kInvalidUID);
}

// Joins both ways of reaching a cell: its text through the thread dictionary and its width through
// the cell content's parcels.
TEST_F(TableViews, CellsIterateRowByRowWithTheMergedCellOnceAndTheirThreadsAndWidths) {
  const std::vector<TableSeen> tables = WalkTables(UIDRef(db, Id(hosttest::kStory)), true);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].table, Id(hosttest::kTable1));
  EXPECT_EQ(tables[0].textModel, Id(hosttest::kStory));
  // The cell at (0, 1) covers column 2 as well, so the next address is (1, 0). Starts follow on
  // from the lengths: 19 + 1 = 20, 20 + 2 = 22, 22 + 1 = 23.
  EXPECT_EQ(tables[0].cells, (std::vector<CellSeen>{{0, 0, 0, 1, 19, 100},
                                                    {1, 0, 1, 2, 20, 60},  // the last parcel decides
                                                    {2, 1, 0, -1, 0, 0},   // no text thread, no parcel
                                                    {3, 1, 1, 1, 22, 0},
                                                    {4, 1, 2, 1, 23, 0}}));
  EXPECT_EQ(tables[1].table, Id(hosttest::kTable2));
  EXPECT_EQ(tables[1].cells, (std::vector<CellSeen>{{0, 0, 0, 1, 24, 0}}));
  InterfacePtr<ITextModel> model(db, Id(hosttest::kStory), kIID_TextModel);
  // The total takes in every thread: 15 for the story itself, 4 for the footnote, 5 for the first
  // table's cells and 1 for the second's.
  EXPECT_EQ(model->GetTotalLength(), 25);
  EXPECT_EQ(model->GetStoryLength(), 15);
  // Read against the starts above, A is at 19, BC at 20, D at 22, E at 23, and X at 24 belongs to
  // the second table.
  EXPECT_EQ(doc->Data().Get<StoryRecord>(Id(hosttest::kStory))->text.substr(19, 6), u"ABCDEX");
}

TEST_F(TableViews, AddressesInsideAMergedCellNameIt) {
  InterfacePtr<ITableModel> table(db, Id(hosttest::kTable1), kIID_TableModel);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->GetRowCount(), 2);
  EXPECT_EQ(table->GetColumnCount(), 3);
  // Both positions under the merged cell give the same grid ID, so code that visits every position
  // would meet this cell twice.
  EXPECT_EQ(table->GetGridID(GridAddress(0, 2)), table->GetGridID(GridAddress(0, 1)));
  EXPECT_EQ(table->GetGridID(GridAddress(0, 1)), GridID(2));
  // The area starts at the cell's first position, not at the one asked for, and spans 1 row and 2
  // columns.
  EXPECT_EQ(table->GetCellArea(GridAddress(0, 2)), (GridArea{GridAddress(0, 1), 1, 2}));
  EXPECT_EQ(table->GetCellArea(GridAddress(1, 0)), (GridArea{GridAddress(1, 0), 1, 1}));
  // With 2 rows and 3 columns, the first two addresses are just one past the end and the third is
  // negative. All give an invalid ID, an empty area and null content.
  for (GridAddress outside : {GridAddress(2, 0), GridAddress(0, 3), GridAddress(-1, 0)}) {
    EXPECT_FALSE(table->GetGridID(outside).IsValid());
    EXPECT_EQ(table->GetCellArea(outside), GridArea{});
    EXPECT_EQ(table->QueryCellContent(outside), nullptr);
  }
  InterfacePtr<IPMUnknown> content(table->QueryCellContent(GridAddress(0, 2)));
  InterfacePtr<IParcelList> parcels(content, kIID_ParcelList);
  ASSERT_TRUE(parcels);
  EXPECT_EQ(parcels->GetParcelCount(), 2);
  // Filled beforehand so that a failed call which wrote to the rectangle would show. Two parcels
  // have indexes 0 and 1, which makes 2 the first to fail.
  PMRect r(1, 2, 3, 4);
  EXPECT_FALSE(parcels->GetNthParcelBounds(2, &r));
  EXPECT_EQ(r, PMRect(1, 2, 3, 4));
  EXPECT_FALSE(parcels->GetNthParcelBounds(-1, &r));
}

TEST_F(TableViews, WithoutMeasuringNoParcelIsAskedForAndAnAnchorNamesItsTable) {
  for (const TableSeen& t : WalkTables(UIDRef(db, Id(hosttest::kStory)), false)) {
    for (const CellSeen& c : t.cells) EXPECT_EQ(c.width, 0);
  }
  // The table's record holds the UID of its anchor, and the anchor must lead back to the same
  // table, in the same database.
  const auto* table = doc->Data().Get<TableRecord>(Id(hosttest::kTable2));
  InterfacePtr<ITableAnchor> anchor(db, table->anchor, kIID_TableAnchor);
  ASSERT_TRUE(anchor);
  UIDRef ref;
  anchor->GetTable(ref);
  EXPECT_EQ(ref, UIDRef(db, Id(hosttest::kTable2)));
  // The anchor sits on the U+0016 at the footnote's text start.
  EXPECT_EQ(doc->Data().Get<StoryRecord>(Id(hosttest::kStory))->text[17], u'\u0016');
}

TEST_F(TableViews, StoriesAndFootnotesAreThreadDictionariesButNoTables) {
  InterfacePtr<IThreadDictionary> storyDict(db, Id(hosttest::kStory), kIID_ThreadDictionary);
  ASSERT_TRUE(storyDict);
  EXPECT_FALSE(InterfacePtr<ITableModel>(storyDict, kIID_TableModel));
  // A story's own thread has key 0 and covers only the 15 characters before the footnote, not the
  // total of 25.
  InterfacePtr<ITextStoryThread> own(storyDict->QueryThread(0));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->GetTextStart(), 0);
  EXPECT_EQ(own->GetTextSpan(), 15);
  EXPECT_EQ(storyDict->QueryThread(1), nullptr);
  InterfacePtr<IThreadDictionary> noteDict(db, Id(hosttest::kFootnote), kIID_ThreadDictionary);
  ASSERT_TRUE(noteDict);
  EXPECT_FALSE(InterfacePtr<ITableModel>(noteDict, kIID_TableModel));
  InterfacePtr<ITextStoryThread> note(noteDict->QueryThread(0));
  ASSERT_TRUE(note);
  // The footnote's text begins right where the story's own thread ends, and its dictionary also
  // uses key 0.
  EXPECT_EQ(note->GetTextStart(), 15);
  EXPECT_EQ(note->GetTextSpan(), 4);
  InterfacePtr<IThreadDictionary> tableDict(db, Id(hosttest::kTable1), kIID_ThreadDictionary);
  EXPECT_EQ(tableDict->QueryThread(GridID(3)), nullptr);  // the empty cell has no thread
}

TEST_F(TableViews, MissingInterfacesEndTheWalkAsTheWalkExpects) {
  // Switched off on this one object only, so the first table is already recorded when the walk
  // returns.
  doc->SwitchOff(Id(hosttest::kTable2), kIID_TableTextContainer);
  const auto tables = WalkTables(UIDRef(db, Id(hosttest::kStory)), false);
  ASSERT_EQ(tables.size(), 1u);  // the walk stops at the table without a container
  // Switched off for the class, this makes the walk skip both tables. The second one's missing
  // container is then not even asked for.
  session.Classes().SwitchOff(kClass_Table, kIID_TableModel);
  EXPECT_TRUE(WalkTables(UIDRef(db, Id(hosttest::kStory)), false).empty());
  // Needed before the next steps: otherwise the following walk would be empty for want of table
  // models, and the table queried below could not be had.
  session.Classes().SwitchOn(kClass_Table, kIID_TableModel);
  doc->SwitchOff(Id(hosttest::kStory), kIID_ThreadDictHierarchy);
  EXPECT_TRUE(WalkTables(UIDRef(db, Id(hosttest::kStory)), false).empty());
  session.Classes().SwitchOff(kClass_TableCellContent, kIID_ParcelList);
  InterfacePtr<ITableModel> table(db, Id(hosttest::kTable1), kIID_TableModel);
  InterfacePtr<IPMUnknown> content(table->QueryCellContent(GridAddress(0, 0)));
  // Content without a parcel list is still an object, which is why the walk tests the list and not
  // the content before measuring.
  EXPECT_TRUE(content);
  EXPECT_FALSE(InterfacePtr<IParcelList>(content, kIID_ParcelList));
}

TEST_F(TableViews, ThreadsReadTheDocumentAnewAndOutliveItQuietly) {
  InterfacePtr<IThreadDictionary> dict(db, Id(hosttest::kTable2), kIID_ThreadDictionary);
  InterfacePtr<ITextStoryThread> thread(dict->QueryThread(GridID(1)));
  ASSERT_TRUE(thread);
  ASSERT_EQ(thread->GetTextStart(), 24);
  // Two characters inserted at index 3 move everything behind them, so the thread obtained earlier
  // must now answer 24 + 2 = 26.
  ASSERT_TRUE(InsertText(doc->Edit(), Id(hosttest::kStory), 3, u"__"));
  EXPECT_EQ(thread->GetTextStart(), 26);
  InterfacePtr<ITableModel> table(db, Id(hosttest::kTable1), kIID_TableModel);
  InterfacePtr<IPMUnknown> content(table->QueryCellContent(GridAddress(0, 0)));
  InterfacePtr<IParcelList> parcels(content, kIID_ParcelList);
  // Releasing the table and the dictionary first leaves the thread and the parcel list to outlive
  // both their makers and the document.
  table.reset();
  dict.reset();
  ASSERT_EQ(session.CloseDocument(*doc), kSuccess);
  // After the close, interfaces still held answer with zeros.
  EXPECT_EQ(thread->GetTextStart(), 0);
  EXPECT_EQ(thread->GetTextSpan(), 0);
  EXPECT_EQ(parcels->GetParcelCount(), 0);
}

// A document can give a table's or a transient's class to any object.
TEST_F(TableViews, ObjectsOfATableClassWithoutATableAnswerNoTableInterfaces) {
  DocumentBuilder b;
  // These three objects get a class but no record, so nothing backs the interfaces that their
  // class would offer.
  const UID fake = b.Object(kClass_Table);
  const UID cell = b.Object(kClass_TableCellContent);
  const UID thread = b.Object(kClass_TextStoryThread);
  // This one does have a record, naming no table, so the anchor interface is still answered.
  const UID anchor = b.Object(kClass_TableAnchor, TableAnchorRecord{kInvalidUID});
  Document& other = b.Open(session);
  IDataBase* odb = other.GetDataBase();
  for (PMIID iid : {kIID_TableModel, kIID_TableTextContainer, kIID_ThreadDictionary}) {
    EXPECT_EQ(odb->Instantiate(fake, iid), nullptr) << FormatHostId(iid);
  }
  EXPECT_EQ(odb->Instantiate(cell, kIID_ParcelList), nullptr);
  EXPECT_EQ(odb->Instantiate(thread, kIID_TextStoryThread), nullptr);
  InterfacePtr<ITableAnchor> a(odb, anchor, kIID_TableAnchor);
  ASSERT_TRUE(a);
  // Set beforehand to show that GetTable clears the reference when there is no table, and does not
  // leave the old value.
  UIDRef ref(odb, 99);
  a->GetTable(ref);
  EXPECT_FALSE(ref.IsSet());
}

// Checks nothing, so that bad grids reach the validation unchanged.
TableRecord Grid(std::int32_t rows, std::int32_t columns, std::vector<TableCellData> cells) {
  TableRecord t;
  t.rows = rows;
  t.columns = columns;
  t.cells = std::move(cells);
  return t;
}
// Spans come last here, with 1 as default, so that a case names them only when they matter. The
// braces leave the member between ID and spans empty.
TableCellData Cell(std::int32_t row, std::int32_t column, std::int32_t id, std::int32_t rowSpan = 1,
                   std::int32_t columnSpan = 1) {
  return TableCellData{row, column, id, {}, rowSpan, columnSpan};
}

TEST(TableGrid, TheFileKeepsCellsInsideTheGridApartAndRowByRow) {
  struct Case {
    const char* what;
    TableRecord table;
    const char* problem;  // null: accepted
  };
  // In the first case the cells cover 4 + 3 + 2 = 9 positions, the whole grid. In the 2^31 case,
  // row 1 plus a span of 0x7FFFFFFF is 2147483648, one more than a signed 32-bit integer holds, so
  // a wrapped sum must not pass as inside.
  const Case cases[] = {
      {"merged cells tiling", Grid(3, 3, {Cell(0, 0, 1, 2, 2), Cell(0, 2, 2, 3, 1), Cell(2, 0, 3, 1, 2)}), nullptr},
      {"cells left out", Grid(2, 2, {Cell(1, 1, 1)}), nullptr},
      {"empty", Grid(0, 0, {}), nullptr},
      {"a span reaching the row below overlaps", Grid(2, 2, {Cell(0, 0, 1, 2, 1), Cell(1, 0, 2)}), "overlaps"},
      {"a span reaching right overlaps", Grid(1, 3, {Cell(0, 0, 1, 1, 2), Cell(0, 1, 2)}), "overlaps"},
      {"a tall cell meets a wide one", Grid(3, 3, {Cell(0, 1, 1, 3, 1), Cell(1, 0, 2, 1, 2)}), "overlaps"},
      {"a tall cell's columns freed below it", Grid(3, 2, {Cell(0, 0, 1, 2, 2), Cell(2, 0, 2, 1, 2)}), nullptr},
      {"outside the rows", Grid(1, 1, {Cell(0, 0, 1, 2, 1)}), "outside"},
      {"outside the columns", Grid(1, 1, {Cell(0, 1, 1)}), "outside"},
      {"a negative address", Grid(1, 1, {Cell(-1, 0, 1)}), "outside"},
      {"a span past 2^31", Grid(2, 2, {Cell(1, 1, 1, 0x7FFFFFFF, 1)}), "outside"},
      {"no span", Grid(1, 1, {Cell(0, 0, 1, 0, 1)}), "spans no"},
      {"column order", Grid(1, 2, {Cell(0, 1, 1), Cell(0, 0, 2)}), "not after"},
      {"row order", Grid(2, 1, {Cell(1, 0, 1), Cell(0, 0, 2)}), "not after"},
      {"the same grid ID twice", Grid(1, 2, {Cell(0, 0, 7), Cell(0, 1, 7)}), "grid ID 7"},
      {"negative rows", Grid(-1, 1, {}), "negative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DocumentBuilder b;
    b.Object(kClass_Table, c.table);
    if (!c.problem) {
      EXPECT_NO_THROW(ValidateDocument(b.Data(), "t.indd"));
      continue;
    }
    // Caught by hand because the message matters too: it must contain the case's fragment, so a
    // grid refused for another reason fails the test.
    try {
      ValidateDocument(b.Data(), "t.indd");
      ADD_FAILURE() << "accepted";
    } catch (const DocumentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
  }
}

}  // namespace
