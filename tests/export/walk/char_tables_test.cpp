/*
 * Pins the tables that turn special characters and break codes into names, and shows how those
 * names reach a container. The table tests compare rows by position and then send the same keys
 * through the lookup functions, so both the stored order and the search are held. Failed lookups
 * must leave the caller's outputs untouched, which is checked with preset values. The last test
 * takes looked-up names through NamedRun into a container file, then reads back the columns and
 * the string references they hold.
 */
#include "export/walk/char_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "container/qdx_test_support.h"
#include "export/walk/attr_record_writers.h"
#include "export/walk/container_node_names.h"
#include "export/walk/qdx_document_info.h"
#include "export/walk/text_run_schemas.h"
#include "run_bundle_support.h"
#include "tests/support/host_fixture.h"

namespace {

std::u16string Text(const char16_t* t) { return t ? std::u16string(t) : u"<none>"; }

// The rows as the import reads them back (name to character); a change of
// order or content here breaks containers already written.
TEST(SpecialChars, EveryRowOfTheCharacterTableInItsOrder) {
  const struct {
    char16_t character;
    const char16_t* name;
    const char16_t* data;
    std::uint8_t flag;
  } rows[] = {
      {u'\u0009', u"tabulator", u"1", 0},   {u'\u0008', u"tabulator", u"0", 0},
      {u'\u0019', u"section_break", nullptr, 0}, {u'\u0007', u"tabulator", u"2", 0},
      {u'\u0018', u"page_number", nullptr, 0},   {u'\u0003', nullptr, nullptr, 1},
  };
  // Must stop the test on a mismatch, because the loop indexes SpecialCharTable by the size of the
  // expected rows.
  ASSERT_EQ(kSpecialCharRows, std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(SpecialCharTable[i].character, rows[i].character);
    EXPECT_EQ(Text(SpecialCharTable[i].name), Text(rows[i].name));
    EXPECT_EQ(Text(SpecialCharTable[i].data), Text(rows[i].data));
    EXPECT_EQ(SpecialCharTable[i].flag, rows[i].flag);

    // Preset outputs show that null name and data are stored as null.
    const char16_t* name = u"x";
    const char16_t* data = u"x";
    // The preset 9 is no flag of the table, so a lookup that forgot to write the flag would be
    // noticed even for rows where it is 0.
    std::uint8_t flag = 9;
    ASSERT_TRUE(LookupSpecialChar(rows[i].character, &name, &data, &flag));
    EXPECT_EQ(Text(name), Text(rows[i].name));
    EXPECT_EQ(Text(data), Text(rows[i].data));
    EXPECT_EQ(flag, rows[i].flag);
    // Compares the pointers themselves on purpose, unlike the checks through Text() above.
    EXPECT_EQ(name, SpecialCharTable[i].name);  // static texts, never copies
  }
}

// The outputs are compared by address, so even writing an equal text from elsewhere would fail.
// Callers can therefore set defaults before a lookup and keep them when it returns false.
TEST(SpecialChars, OtherCharactersAreNotLookedUpAndOutputsStay) {
  const char16_t name0[] = u"keep";
  for (char16_t c : {u'\u000D', u'\u0000', u'\u0004', u'\u0016', u'\uFEFF', u'\uFFFC', u'a', u'\u2028'}) {
    const char16_t* name = name0;
    const char16_t* data = name0;
    std::uint8_t flag = 7;
    EXPECT_FALSE(LookupSpecialChar(c, &name, &data, &flag)) << static_cast<int>(c);
    EXPECT_EQ(name, name0);
    EXPECT_EQ(data, name0);
    EXPECT_EQ(flag, 7);
  }
}

TEST(SpecialChars, EveryRowOfTheBreakTableInItsOrder) {
  // "page_break" stands under both code 3 and code 2. Lookup by code tells them apart, but a
  // search by name stops at the earlier row, so swapping the two would change what a name leads
  // back to.
  const struct {
    std::uint32_t code;
    const char16_t* name;
  } rows[] = {{3, u"page_break"}, {1, u"column_break"}, {2, u"page_break"}, {4, u"page_odd_break"},
              {5, u"page_even_break"}};
  ASSERT_EQ(kBreakTypeRows, std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(BreakTypeTable[i].code, rows[i].code);
    EXPECT_EQ(Text(BreakTypeTable[i].name), Text(rows[i].name));
    const char16_t* name = nullptr;
    ASSERT_TRUE(LookupBreakType(rows[i].code, &name));
    EXPECT_EQ(Text(name), Text(rows[i].name));
  }
  // Searched by name, as the import does, "page_break" meets code 3 first.
  for (const BreakTypeEntry& row : BreakTypeTable) {
    if (Text(row.name) == u"page_break") {
      EXPECT_EQ(row.code, 3u);
      break;
    }
  }
  const char16_t keep[] = u"keep";
  // The whole 32 bits count: a code whose low byte is a break is none.
  for (std::uint32_t code : {0u, 6u, 0x103u, 0x10001u, 0x80000002u, 0xFFFFFFFFu}) {
    const char16_t* name = keep;
    EXPECT_FALSE(LookupBreakType(code, &name)) << code;
    EXPECT_EQ(name, keep);
  }
}

// A named run as the text run processor writes it: its schema adds the
// bundle, the bundle processor writes the one record.
class NamedRun final : public QDX_SpecialCharsRun_Out {
 public:
  // The pointers go to the record writer, and data may be null for a name that carries none.
  NamedRun(QDX_DocumentInfo& context, const char16_t* name, const char16_t* data)
      : m_Writer(context, name, data) {}
  void Process(QDX_OutFolder& folder) override { AddRecords(folder, m_Writer, qdx_nodes::kSpecialChars); }

 private:
  QDX_AttrsBundleProcessorSpecialChar m_Writer;
};

class SpecialCharRuns : public hosttest::HostFixture {
 protected:
  // Declared before the context that points to it, so it is built first and destroyed last.
  QDX_StringsMap_Out strings;
  QDX_DocumentInfo context{nullptr, nullptr, nullptr, &strings};
};

TEST_F(SpecialCharRuns, OneRecordPerRunWithBothColumns) {
  // A tabulator, a page number, then the break that follows the style run.
  cftest::ContainerFile file;
  // The runs are written inside this callback and read back after it. An ASSERT in the lambda
  // leaves only the lambda, which works because it returns nothing.
  qdxtest::WriteTree(file, [&](QDX_OutFolder& root) {
    for (char16_t c : {u'\u0009', u'\u0018'}) {
      const char16_t* name = nullptr;
      const char16_t* data = nullptr;
      std::uint8_t flag = 0;
      ASSERT_TRUE(LookupSpecialChar(c, &name, &data, &flag));
      NamedRun run(context, name, data);
      // The element numbers 0 and 1, and 2 for the break below, are those by which RunColumn picks
      // the runs afterwards.
      root.ProcessSubFolder(run, qdx_nodes::kTextRunItem, c == u'\u0009' ? 0 : 1);
    }
    const char16_t* breakName = nullptr;
    ASSERT_TRUE(LookupBreakType(1, &breakName));
    NamedRun run(context, breakName, nullptr);
    root.ProcessSubFolder(run, qdx_nodes::kTextRunItem, 2);
  });
  // References are handed out in the order the texts are first written, name before data: the
  // tabulator takes 0 and 1, the page number 2 and the break 3. A null data text uses no number,
  // otherwise "column_break" would not be 3.
  EXPECT_EQ(strings.FindString(u"tabulator"), 0u);
  EXPECT_EQ(strings.FindString(u"1"), 1u);
  EXPECT_EQ(strings.FindString(u"page_number"), 2u);
  EXPECT_EQ(strings.FindString(u"column_break"), 3u);

  using walktest::LongColumn;
  using walktest::RunColumn;
  EXPECT_EQ(RunColumn(file, 0, "m_NameRef"), LongColumn({0}));
  EXPECT_EQ(RunColumn(file, 0, "m_DataRef"), LongColumn({1}));
  EXPECT_EQ(RunColumn(file, 1, "m_NameRef"), LongColumn({2}));
  // Null data is written as kQDX_None, so the column still has one element per record and stays in
  // step with the name column.
  EXPECT_EQ(RunColumn(file, 1, "m_DataRef"), LongColumn({kQDX_None}));
  EXPECT_EQ(RunColumn(file, 2, "m_NameRef"), LongColumn({3}));
  EXPECT_EQ(RunColumn(file, 2, "m_DataRef"), LongColumn({kQDX_None}));
}

}  // namespace
