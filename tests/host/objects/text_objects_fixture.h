#pragma once
// A document with the objects in text, built, saved to a file and reopened:
// the views are tested on the reopened document.
//
// Story S (own text 0..14, then threads):
//   0..4 "Intro"  5 U+0016 table T1  6 "\r"
//   7..9 "See"  10 U+0004 footnote F  11 U+0004 endnote E  12 U+FEFF index mark M
//   13 U+FFFC inline object I  14 "\r"
//   thread of F 15..18: 15 U+0004, 16 tab, 17 U+0016 table T2, 18 "\r"
//   T1 (2 x 3; (0,1) merged over two columns; (1,0) empty), its cells' threads:
//     (0,0) 19 "A"   (0,1) 20..21 "BC"   (1,1) 22 "D"   (1,2) 23 "E"
//   T2 (1 x 1): (0,0) 24 "X"                                  total length 25
// Endnote story (class 0x2801): "\uFEFF\u0004\tEndnote one\uFEFF\r" (U+FEFF at 0 and 14).
// Index: section "Letters" with topics Apples (2 entries), Fruit (see, first
// way), Pears (see, second way), Plums (no entry, but a record: not a see
// topic); section "Empty" without topics.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/core/class_ids.h"
#include "host/document/document.h"
#include "host/document/document_file.h"
#include "host/session/session.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"
#include "tests/support/text_object_builder.h"

namespace hosttest {

inline host::DocumentData ObjectsDocument(UID* ids = nullptr) {
  using namespace host;
  DocumentBuilder b;
  StoryBuilder s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"Intro");
  const UID t1 = Table(b, s, 2, 3,
                       {{0, 0, 1, 1, {PMRect(0, 0, 100.9, 20)}},
                        {0, 1, 1, 2, {PMRect(100, 0, 150, 20), PMRect(100, 20, 160.5, 40)}},
                        {1, 0},
                        {1, 1},
                        {1, 2}});
  s.End();
  s.Paragraph(b.BasicParagraph()).Text(u"See");
  const UID f = FootnoteReference(b, s);
  const UID e = Endnote(b, s, u"Endnote one");
  const UID m = IndexMark(b, s, {{u"Alpha", u"a"}, {u"Beta", u""}});
  const UID i = InlineObject(b, s, InlineObjectRecord{true, 3.0, {1.0, -7.5}});
  s.End();
  FootnoteThread(s, f, u"");
  const UID t2 = Table(b, s, 1, 1, {{0, 0}});
  s.End();
  CellText(b, s, t1, {0, 0}, u"A");
  CellText(b, s, t1, {0, 1}, u"BC");
  CellText(b, s, t1, {1, 1}, u"D");
  CellText(b, s, t1, {1, 2}, u"E");
  CellText(b, s, t2, {0, 0}, u"X");
  const UID x1 = b.Object(kClass_Object);
  const UID x2 = b.Object(kClass_Object);
  IndexRecord index;
  index.sections.push_back({u"Letters",
                            {{{{u"Apples", u"apples"}}, 2, 0, 0, kInvalidUID, kInvalidUID},
                             {{{u"Fruit", u""}, {u"Pears", u"pears"}}, 0, 0, 0, x1, kInvalidUID},
                             {{{u"Pears", u""}}, 0, 0, 0, kInvalidUID, x2},
                             {{{u"Plums", u""}}, 0, 0x1122334455667788ull, 5, x1, kInvalidUID}}});
  index.sections.push_back({u"Empty", {}});
  const UID idx = Index(b, std::move(index));
  if (ids) {
    const UID all[] = {s.Uid(), t1, f, e, m, i, t2, x1, x2, idx, EndnoteStory(b)};
    std::copy(std::begin(all), std::end(all), ids);
  }
  return b.Build();
}

// The ids ObjectsDocument fills, in its order.
enum ObjectsDocumentId { kStory, kTable1, kFootnote, kEndnote, kMark, kInline, kTable2, kXRef1, kXRef2, kIndex,
                         kEndnoteStory, kObjectsDocumentIds };

class ObjectsFixture : public HostFixture {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qdxhost-objects-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    built = ObjectsDocument(ids);
    const std::string path = dir + "/objects.indd";
    host::WriteDocumentFile(built, path);
    doc = session.OpenDocument(IDFile(path));
    ASSERT_TRUE(doc);
    db = doc->GetDataBase();
  }
  void TearDown() override {
    HostFixture::TearDown();
    std::filesystem::remove_all(dir);
  }
  UID Id(ObjectsDocumentId which) const { return ids[which]; }

  std::string dir;
  host::DocumentData built;
  UID ids[kObjectsDocumentIds] = {};
  host::Document* doc = nullptr;
  IDataBase* db = nullptr;
};

}  // namespace hosttest
