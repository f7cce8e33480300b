/*
 * Checks records from two sides: the field names and type codes they list, and the bytes their
 * writable forms store. FieldsOf turns a record's field list into plain pairs for comparison. The
 * writing tests build a small tree with qdxtest::WriteTree and look at the stored streams once the
 * container is complete.
 */
#include "container/qdx_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "container/qdx_test_support.h"

namespace {

using cftest::Bytes;
using Fields = std::vector<std::pair<std::string, std::uint16_t>>;

// Collects name and type code until NextField reports the end. The index it hands back must be 0
// for the first field and grow by one for each further field.
Fields FieldsOf(const QDX_FieldsEnumerator& record) {
  QDX_FieldsList list(&record);
  Fields out;
  std::uint32_t index = 0;
  QDX_FieldsList::Field field;
  std::uint32_t expected = 0;
  while (list.NextField(index, field)) {
    EXPECT_EQ(index, expected++);
    out.push_back({field.name, QDX_TypeCodeOf(*field.type)});
  }
  return out;
}

TEST(QDX_Records, FieldListsAndInitialValues) {
  const Fields two = {{"m_NameRef", 6}, {"m_ValueRef", 6}};
  EXPECT_EQ(FieldsOf(QDX_Attr_Rec()), two);
  EXPECT_EQ(FieldsOf(QDX_NumberedString()), (Fields{{"m_Ref", 6}, {"m_String", 11}}));
  EXPECT_EQ(FieldsOf(QDX_SpecialChar_Rec()), (Fields{{"m_NameRef", 6}, {"m_DataRef", 6}}));
  EXPECT_EQ(FieldsOf(QDX_PlaceHolder_Rec()),
            (Fields{{"m_ObjectFolderID", 6}, {"m_ObjectTypeRef", 6}, {"m_ObjectUID", 6}}));
  EXPECT_EQ(FieldsOf(QDX_RefPoint_Rec()), (Fields{{"m_ObjectFolderID", 6},
                                                  {"m_ObjectTypeRef", 6},
                                                  {"m_RefTypeRef", 6},
                                                  {"m_ObjectUID", 6},
                                                  {"m_Name", 6}}));
  EXPECT_EQ(FieldsOf(QDX_TextVariables_Rec()), FieldsOf(QDX_ConditionalText_Rec()));
  EXPECT_EQ(FieldsOf(QDX_TextVariables_Rec()), (Fields{{"m_UIDRef", 6}, {"m_ValueRef", 6}}));

  // A new record starts with folder ID 0, while its references start at kQDX_None, which is no
  // valid reference.
  const QDX_PlaceHolder_Rec p;
  EXPECT_EQ(p.m_ObjectFolderID, 0u);
  EXPECT_EQ(p.m_ObjectTypeRef, kQDX_None);
  EXPECT_EQ(p.m_ObjectUID, kQDX_None);
  const QDX_RefPoint_Rec r;
  EXPECT_EQ(r.m_ObjectFolderID, 0u);
  for (std::uint32_t v : {r.m_ObjectTypeRef, r.m_RefTypeRef, r.m_ObjectUID, r.m_Name}) EXPECT_EQ(v, kQDX_None);
}

TEST(QDX_Records, WritableRecordsFillOneElementPerColumn) {
  cftest::ContainerFile file;
  qdxtest::WriteTree(file, [](QDX_OutFolder& root) {
    qdxtest::BundleFn strings([](QDX_OutBundle& b) {
      b.WriteRecord(QDX_NumberedString_Out(7, u"ab"));
      b.WriteRecord(QDX_NumberedString_Out(0xFFFFFFFFu, u""));
    });
    root.ProcessBundle(strings, QDX_NumberedString(), "StringsMap{}", 0);
  });
  // Each column opens with its two-byte type code. The references follow as four little-endian
  // bytes each, 7 and then 0xFFFFFFFF.
  EXPECT_EQ(qdxtest::StoredStream(file, "m_Ref", 0), (Bytes{6, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  // Texts are stored as a 16-bit count of units and the units, with no terminator. The empty text
  // still adds its zero count, so both columns keep one element per record.
  EXPECT_EQ(qdxtest::StoredStream(file, "m_String", 0), (Bytes{11, 0, 2, 0, 'a', 0, 'b', 0, 0, 0}));
}

TEST(QDX_Records, AnIndexTheRecordLacksWritesNothing) {
  cftest::ContainerFile file;
  qdxtest::WriteTree(file, [](QDX_OutFolder& root) {
    qdxtest::StreamFn p([](QDX_OutStream& s) {
      // QDX_Attr_Rec has fields 0 and 1, so 2 is the first index past its end.
      QDX_Attr_Rec_Out(1, 2).WriteField(2, &s);
      QDX_NumberedString_Out(1, u"x").WriteField(5, &s);
    });
    root.ProcessStream(p, typeid(std::int32_t), "s", 0);
  });
  // Only the type code is there: neither call added a byte or raised an error.
  EXPECT_EQ(qdxtest::StoredStream(file, "s"), (Bytes{6, 0}));
}

}  // namespace
