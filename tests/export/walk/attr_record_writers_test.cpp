/*
 * Checks the record writers that turn one run attribute into a row of 32-bit columns. A writer
 * enters its texts in the context's strings map and keeps only the references, so the tests
 * compare numbers and look the texts up again. The early tests read members, column lists and
 * single fields; the later ones send records through bundles and run schemas into a container file
 * and read the stored columns back. References follow the order in which texts are entered, so a
 * line moved or added inside a test shifts the numbers after it. The object and cross-reference
 * writers also depend on the global object maps.
 */
#include "export/walk/attr_record_writers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "container/qdx_test_support.h"
#include "export/walk/container_node_names.h"
#include "export/walk/object_maps.h"
#include "export/walk/qdx_document_info.h"
#include "export/walk/text_run_schemas.h"
#include "run_bundle_support.h"
#include "tests/support/host_fixture.h"

namespace {

using walktest::LongColumn;
using walktest::RunColumn;
using Fields = std::vector<std::string>;

// Gives each column as its index and its name, such as "0 m_NameRef", so a skipped or shifted
// index fails the comparison just as a wrong name does.
Fields ColumnsOf(const QDX_FieldsEnumerator& record) {
  QDX_FieldsList list(&record);
  Fields out;
  for (const auto& [index, field] : list.Fields()) {
    // EXPECT and not ASSERT, since a fatal gtest assertion cannot stand in a function that returns
    // a value.
    EXPECT_EQ(*field.type, typeid(std::int32_t)) << field.name;
    out.push_back(std::to_string(index) + " " + field.name);
  }
  return out;
}

class RecordWriters : public hosttest::HostFixture {
 protected:
  // s_ObjectUIDs and s_ObjectNames outlive a test. They are emptied at both ends, so entries from
  // an earlier test cannot give an object a UID here, and none made here reach a later one.
  RecordWriters() { ClearObjectMaps(); }
  ~RecordWriters() override { ClearObjectMaps(); }
  std::u16string Text(std::uint32_t ref) const {
    const char16_t* t = strings.GetString(ref);
    return t ? t : u"<none>";
  }
  // Declared ahead of context, which takes its address, so the map is built first and destroyed
  // last.
  QDX_StringsMap_Out strings;
  QDX_DocumentInfo context{nullptr, nullptr, nullptr, &strings};
};

// The references are counted by hand: "bold" 0, "off" 1, "italic" 2, "size" 3, "301" 4, "Chapter"
// 5, "302" 6, "Draft" 7, "page_number" 8. The second "off" gets 1 again because equal texts share
// one entry.
TEST_F(RecordWriters, TextsBecomeReferencesInArgumentOrder) {
  const QDX_Attr_Out bold(context, u"bold", u"off");
  EXPECT_EQ(bold.m_NameRef, 0u);
  EXPECT_EQ(bold.m_ValueRef, 1u);
  const QDX_Attr_Out italic(context, u"italic", u"off");
  EXPECT_EQ(italic.m_NameRef, 2u);
  EXPECT_EQ(italic.m_ValueRef, 1u);
  // A reference the caller holds is taken as it is, even one not held.
  const QDX_Attr_Out held(context, u"size", 77u);
  EXPECT_EQ(held.m_NameRef, 3u);
  EXPECT_EQ(held.m_ValueRef, 77u);
  const QDX_Attr_OutTextVariables variable(context, u"301", u"Chapter");
  EXPECT_EQ(Text(variable.m_UIDRef), u"301");
  EXPECT_EQ(Text(variable.m_ValueRef), u"Chapter");
  const QDX_Attr_OutConditionalText condition(context, u"302", u"Draft");
  // "301" has 4 and "Chapter" took 5 in between, so "302" must get 6. Both writers therefore count
  // in the same map.
  EXPECT_EQ(variable.m_UIDRef + 2, condition.m_UIDRef);
  EXPECT_EQ(Text(condition.m_ValueRef), u"Draft");
  const QDX_Attr_OutSpecialChar noData(context, u"page_number", nullptr);
  EXPECT_EQ(Text(noData.m_NameRef), u"page_number");
  EXPECT_EQ(noData.m_DataRef, kQDX_None);
  EXPECT_EQ(strings.Size(), 9u);  // no text was entered for the missing data
}

// The names and their order are what a bundle lays its columns out by. A default-made QDX_Attr_Out
// reports the same two columns as a filled one, which lets it serve as a prototype.
TEST_F(RecordWriters, ColumnsEachWriterReports) {
  EXPECT_EQ(ColumnsOf(QDX_Attr_Out()), (Fields{"0 m_NameRef", "1 m_ValueRef"}));
  EXPECT_EQ(QDX_Attr_Out().m_NameRef, kQDX_None);
  EXPECT_EQ(ColumnsOf(QDX_Attr_Out(context, u"a", u"b")), (Fields{"0 m_NameRef", "1 m_ValueRef"}));
  EXPECT_EQ(ColumnsOf(QDX_Attr_OutSpecialChar(context, u"tabulator", u"1")), (Fields{"0 m_NameRef", "1 m_DataRef"}));
  // The column list depends on the values here: with null data the second column is not reported
  // at all, where "tabulator" above has two.
  EXPECT_EQ(ColumnsOf(QDX_Attr_OutSpecialChar(context, u"page_number", nullptr)), (Fields{"0 m_NameRef"}));
  EXPECT_EQ(ColumnsOf(QDX_Attr_OutTextVariables(context, u"1", u"v")), (Fields{"0 m_UIDRef", "1 m_ValueRef"}));
  EXPECT_EQ(ColumnsOf(QDX_Attr_OutConditionalText(context, u"1", u"v")), (Fields{"0 m_UIDRef", "1 m_ValueRef"}));
  EXPECT_EQ(ColumnsOf(QDX_Attr_OutObject(context, 1, false)),
            (Fields{"0 m_ObjectFolderID", "1 m_ObjectTypeRef", "2 m_ObjectUID"}));
  // The last column is reported as m_ObjectName, while the member that holds its reference is
  // m_Name. RunBundlesByteForByte shows which of the two names reaches the file.
  EXPECT_EQ(ColumnsOf(QDX_Attr_OutXRef(context, 1, 0, nullptr, 0)),
            (Fields{"0 m_ObjectFolderID", "1 m_ObjectTypeRef", "2 m_RefTypeRef", "3 m_ObjectUID", "4 m_ObjectName"}));
}

// Each WriteField below but the last uses an index just past the writer's columns, or far past
// them. The stored stream must then hold the single value 4, so any stray write would show up as
// an extra value.
TEST_F(RecordWriters, AnIndexPastTheFieldsWritesNothingAndAnotherStreamTypeThrows) {
  cftest::ContainerFile file;
  qdxtest::WriteTree(file, [&](QDX_OutFolder& root) {
    qdxtest::StreamFn longs([&](QDX_OutStream& s) {
      QDX_Attr_Out(context, u"n", u"v").WriteField(2, &s);
      QDX_Attr_OutSpecialChar(context, u"n", nullptr).WriteField(2, &s);
      QDX_Attr_OutTextVariables(context, u"u", u"v").WriteField(2, &s);
      QDX_Attr_OutConditionalText(context, u"u", u"v").WriteField(2, &s);
      QDX_Attr_OutObject(context, 4, true).WriteField(3, &s);
      QDX_Attr_OutXRef(context, 4, 1, nullptr, 9).WriteField(5, &s);
      // The largest unsigned index would be -1 in a signed comparison and pass a plain "less than
      // 5" check.
      QDX_Attr_OutXRef(context, 4, 1, nullptr, 9).WriteField(0xFFFFFFFFu, &s);
      QDX_Attr_OutXRef(context, 4, 1, nullptr, 9).WriteField(0, &s);  // one value
    });
    root.ProcessStream(longs, typeid(std::int32_t), "s", 0);
    qdxtest::StreamFn shorts([&](QDX_OutStream& s) {
      // The stream is opened for 16-bit values and the fields are 32-bit. The exception is caught
      // inside the callback, so the stream is still closed and stored, with no value in it.
      EXPECT_THROW(QDX_Attr_Out(context, u"n", u"v").WriteField(0, &s), FilterException);
      EXPECT_THROW(QDX_Attr_OutXRef(context, 4, 1, nullptr, 9).WriteField(4, &s), FilterException);
    });
    root.ProcessStream(shorts, typeid(std::uint16_t), "t", 0);
  });
  EXPECT_EQ(qdxtest::StoredStream(file, "s"), LongColumn({4}));
  EXPECT_EQ(qdxtest::StoredStream(file, "t"), (cftest::Bytes{5, 0}));
}

// The story flag alone picks the type text, and the object's entry in s_ObjectUIDs alone gives the
// UID text. Object 9 has no entry: it gets no UID text, yet its folder ID is still kept as 9.
TEST_F(RecordWriters, PlaceholderRecords) {
  s_ObjectUIDs[7] = 75;
  s_ObjectUIDs[8] = 0x80000000u;  // "%d": the 32 bits as signed
  const struct {
    std::uint32_t object;
    bool isStoryRef;
    std::u16string type;
    std::u16string uid;
  } cases[] = {
      {7, false, u"point", u"75"},
      {7, true, u"StoriesSet/", u"75"},
      {9, false, u"point", u"<none>"},
      {9, true, u"StoriesSet/", u"<none>"},
      {8, true, u"StoriesSet/", u"-2147483648"},
  };
  for (const auto& c : cases) {
    const QDX_Attr_OutObject r(context, c.object, c.isStoryRef);
    EXPECT_EQ(r.m_ObjectFolderID, c.object);
    EXPECT_EQ(Text(r.m_ObjectTypeRef), c.type);
    EXPECT_EQ(Text(r.m_ObjectUID), c.uid);
  }
}

// The reference type steers two columns. Types 1 and 2 give "start" and "end" and put the number
// in the object type, printed as signed, so 0xFFFFFFFF becomes "-1". Type 3 puts the passed name
// there, or none for null. The other types give "point" and ignore both name and number; from 4 on
// the reference type has no text.
TEST_F(RecordWriters, ReferencePointRecords) {
  s_ObjectUIDs[3] = 420;
  // The name is found in two steps, object to UID and UID to name: 3 gives 420, and 420 gives
  // "Anchor A". Object 5 fails at the first step and so has neither text.
  s_ObjectNames[420] = PMString(u"Anchor A");
  s_ObjectUIDs[4] = 421;  // a UID without a name
  const struct {
    std::uint32_t object;
    std::uint32_t refType;
    const char16_t* name;
    std::uint32_t number;
    std::u16string objectType;
    std::u16string refTypeText;
    std::u16string uid;
    std::u16string objectName;
  } cases[] = {
      {3, 0, u"ignored", 12, u"point", u"point", u"420", u"Anchor A"},
      {3, 1, u"ignored", 12, u"12", u"start", u"420", u"Anchor A"},
      {3, 2, nullptr, 0xFFFFFFFFu, u"-1", u"end", u"420", u"Anchor A"},
      {4, 3, u"Figure 1", 12, u"Figure 1", u"point", u"421", u"<none>"},
      {4, 3, nullptr, 12, u"<none>", u"point", u"421", u"<none>"},
      {5, 4, u"ignored", 12, u"point", u"<none>", u"<none>", u"<none>"},
      {5, 0xFFFFFFFFu, u"ignored", 12, u"point", u"<none>", u"<none>", u"<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("refType " + std::to_string(c.refType));
    const QDX_Attr_OutXRef r(context, c.object, c.refType, c.name, c.number);
    EXPECT_EQ(r.m_ObjectFolderID, c.object);
    EXPECT_EQ(Text(r.m_ObjectTypeRef), c.objectType);
    EXPECT_EQ(Text(r.m_RefTypeRef), c.refTypeText);
    EXPECT_EQ(Text(r.m_ObjectUID), c.uid);
    EXPECT_EQ(Text(r.m_Name), c.objectName);
  }
}

// Every run bundle through its schema and its bundle processor, as the run
// processors write them, compared byte for byte.
TEST_F(RecordWriters, RunBundlesByteForByte) {
  s_ObjectUIDs[2] = 75;
  s_ObjectUIDs[6] = 88;
  s_ObjectNames[88] = PMString(u"Source");
  cftest::ContainerFile file;
  qdxtest::WriteTree(file, [&](QDX_OutFolder& root) {
    QDX_AttrsBundleProcessorSpecialChar tab(context, u"tabulator", u"1");          // refs 0, 1
    QDX_AttrsBundleProcessorTextVariables variable(context, u"301", u"Chapter");  // 2, 3
    QDX_AttrsBundleProcessorObject object(context, 2, false);                     // 4 "point", 5 "75"
    QDX_AttrsBundleProcessorXRef xref(context, 6, 1, nullptr, 12);                // 6 "start", 7 "12", 8 "88", 9
    // This record is made only when the bundle is written. As the fifth run it comes after the
    // other four, so its texts get the last references.
    qdxtest::BundleFn condition([&](QDX_OutBundle& b) {
      b.WriteRecord(QDX_Attr_OutConditionalText(context, u"302", u"Draft"));  // 10, 11
    });
    walktest::SchemaRun<QDX_SpecialCharsRun_Out> r0(tab, qdx_nodes::kSpecialChars);
    walktest::SchemaRun<QDX_TextVariablesRun_Out> r1(variable, qdx_nodes::kTextVariables);
    walktest::SchemaRun<QDX_PlaceHoldersRun_Out> r2(object, qdx_nodes::kPlaceHolders);
    walktest::SchemaRun<QDX_RefPointsRun_Out> r3(xref, qdx_nodes::kRefPoints);
    walktest::SchemaRun<QDX_ConditionalTextRun_Out> r4(condition, qdx_nodes::kConditionalText);
    QDX_OutFolderProcessor* runs[] = {&r0, &r1, &r2, &r3, &r4};
    // The index k names the run's folder and is the number RunColumn takes below, so the order of
    // the array must match the checks.
    for (std::uint32_t k = 0; k < std::size(runs); ++k) root.ProcessSubFolder(*runs[k], qdx_nodes::kTextRunItem, k);
  });
  EXPECT_EQ(RunColumn(file, 0, "m_NameRef"), LongColumn({0}));
  EXPECT_EQ(RunColumn(file, 0, "m_DataRef"), LongColumn({1}));
  EXPECT_EQ(RunColumn(file, 1, "m_UIDRef"), LongColumn({2}));
  EXPECT_EQ(RunColumn(file, 1, "m_ValueRef"), LongColumn({3}));
  EXPECT_EQ(RunColumn(file, 2, "m_ObjectFolderID"), LongColumn({2}));
  EXPECT_EQ(RunColumn(file, 2, "m_ObjectTypeRef"), LongColumn({4}));
  EXPECT_EQ(RunColumn(file, 2, "m_ObjectUID"), LongColumn({5}));
  // This 6 is the object number itself, not a reference. The 6 in m_RefTypeRef is the reference of
  // "start", which is entered before the object type "12".
  EXPECT_EQ(RunColumn(file, 3, "m_ObjectFolderID"), LongColumn({6}));
  EXPECT_EQ(RunColumn(file, 3, "m_ObjectTypeRef"), LongColumn({7}));
  EXPECT_EQ(RunColumn(file, 3, "m_RefTypeRef"), LongColumn({6}));
  EXPECT_EQ(RunColumn(file, 3, "m_ObjectUID"), LongColumn({8}));
  // The column is named by the prototype, not by the writer's own list.
  EXPECT_EQ(RunColumn(file, 3, "m_Name"), LongColumn({9}));
  EXPECT_EQ(RunColumn(file, 3, "m_ObjectName"), (cftest::Bytes{0xEE}));
  EXPECT_EQ(RunColumn(file, 4, "m_UIDRef"), LongColumn({10}));
  EXPECT_EQ(RunColumn(file, 4, "m_ValueRef"), LongColumn({11}));
  const std::u16string texts[] = {u"tabulator", u"1",     u"301",    u"Chapter", u"point", u"75",
                                  u"start",     u"12",    u"88",     u"Source",  u"302",   u"Draft"};
  // The position in the array is the expected reference. Together with the size check this shows
  // that no other text was entered.
  for (std::uint32_t ref = 0; ref < std::size(texts); ++ref) EXPECT_EQ(Text(ref), texts[ref]) << ref;
  EXPECT_EQ(strings.Size(), std::size(texts));
}

// A null data text leaves none in a column that is always there.
TEST_F(RecordWriters, SpecialCharBundleWithoutData) {
  cftest::ContainerFile file;
  qdxtest::WriteTree(file, [&](QDX_OutFolder& root) {
    QDX_AttrsBundleProcessorSpecialChar mark(context, u"section_break", nullptr);
    walktest::SchemaRun<QDX_SpecialCharsRun_Out> run(mark, qdx_nodes::kSpecialChars);
    root.ProcessSubFolder(run, qdx_nodes::kTextRunItem, 0);
  });
  EXPECT_EQ(RunColumn(file, 0, "m_NameRef"), LongColumn({0}));
  // The writer alone would report no m_DataRef for null data, but the schema's column stays and
  // gets kQDX_None, four 0xFF bytes after the two leading ones.
  EXPECT_EQ(RunColumn(file, 0, "m_DataRef"), (cftest::Bytes{6, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// "Attrs{}" with the default writer as prototype.
TEST_F(RecordWriters, AttributeBundleByteForByte) {
  cftest::ContainerFile file;
  qdxtest::WriteTree(file, [&](QDX_OutFolder& root) {
    qdxtest::BundleFn attrs([&](QDX_OutBundle& b) {
      b.WriteRecord(QDX_Attr_Out(context, u"bold", u"off"));
      b.WriteRecord(QDX_Attr_Out(context, u"italic", u"off"));
      // Entered before the record is made, so "12" gets 3 and "size" gets 4. The value column then
      // ends in 3 while the name column ends in 4.
      const std::uint32_t twelve = strings.AddString(u"12");
      b.WriteRecord(QDX_Attr_Out(context, u"size", twelve));
    });
    root.ProcessBundle(attrs, QDX_Attr_Out(), qdx_nodes::kAttrs, 0);
  });
  EXPECT_EQ(qdxtest::StoredStream(file, "m_NameRef", 0), LongColumn({0, 2, 4}));
  EXPECT_EQ(qdxtest::StoredStream(file, "m_ValueRef", 0), LongColumn({1, 1, 3}));
}

}  // namespace
