// Data derived from a document's objects lives until the next edit: after
// any edit every entry is made again from the edited data, as a document
// never asked before would make it, whatever the table held.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/document/document.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;

// What a derived entry saw when it was made, and which make it was.
struct Length {
  std::size_t units = 0;
  int made = 0;
};
struct Count {
  std::size_t runs = 0;
  int made = 0;
};

class DerivedData : public hosttest::HostFixture {
 protected:
  Document& Open(int stories) {
    hosttest::DocumentBuilder b;
    const UID body = b.ParagraphStyle(u"Body");
    for (int s = 0; s < stories; ++s) {
      b.Story().Para(u"story " + std::u16string(static_cast<std::size_t>(s % 5 + 1), u'x'), body);
    }
    Document& doc = b.Open(session);
    uids = doc.Data().Root()->stories;
    return doc;
  }
  std::shared_ptr<const Length> LengthOf(Document& doc, UID uid) {
    return doc.Derived<Length>(uid, [&] { return Length{doc.Data().Get<StoryRecord>(uid)->text.size(), ++made}; });
  }
  std::shared_ptr<const Count> CountOf(Document& doc, UID uid) {
    return doc.Derived<Count>(uid, [&] {
      return Count{doc.Data().Get<StoryRecord>(uid)->character_runs.size(), ++made};
    });
  }
  std::vector<UID> uids;
  int made = 0;
};

// A few entries (the table kept), and more than a table of 64 buckets holds
// (the table given back), of two types: every edit drops them all.
TEST_F(DerivedData, EveryEditDropsEveryEntryAndTheNextAskMakesItFromTheEditedData) {
  for (const int stories : {1, 3, 100}) {
    SCOPED_TRACE(stories);
    Document& doc = Open(stories);
    made = 0;
    for (UID uid : uids) {
      LengthOf(doc, uid);
      CountOf(doc, uid);
    }
    ASSERT_EQ(made, 2 * stories);
    for (UID uid : uids) LengthOf(doc, uid);  // kept: nothing made
    EXPECT_EQ(made, 2 * stories);
    const std::shared_ptr<const Length> held = LengthOf(doc, uids[0]);
    const std::size_t before = held->units;

    for (int edit = 0; edit < 3; ++edit) {
      StoryRecord& first = *doc.Edit().Get<StoryRecord>(uids[0]);
      first.text += u"more";
      first.own_length += 4;
      first.paragraph_runs.back().length += 4;
      first.character_runs.push_back(StyleRunData{});
      first.character_runs.back().length = 4;
      if (edit == 1) doc.Edit();  // two edits in a row, nothing asked between
      const int madeBefore = made;
      for (UID uid : uids) {
        const auto length = LengthOf(doc, uid);
        const auto count = CountOf(doc, uid);
        const StoryRecord& record = *doc.Data().Get<StoryRecord>(uid);
        EXPECT_EQ(length->units, record.text.size()) << uid;
        EXPECT_EQ(count->runs, record.character_runs.size()) << uid;
      }
      EXPECT_EQ(made, madeBefore + 2 * stories) << "edit " << edit;
      for (UID uid : uids) CountOf(doc, uid);
      EXPECT_EQ(made, madeBefore + 2 * stories) << "edit " << edit;
    }
    // A pointer taken before the edits keeps what it was made from.
    EXPECT_EQ(held->units, before);
    EXPECT_EQ(LengthOf(doc, uids[0])->units, before + 12);
    ASSERT_EQ(session.CloseDocument(doc), kSuccess);
  }
}

// make() may ask for derived data itself, the same entry among them: the
// entry it made stays, before any edit and after one (when the dropped
// entry's room is reused).
TEST_F(DerivedData, AnEntryMadeWhileMakingTheSameEntryIsTheOneKept) {
  Document& doc = Open(2);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (round > 0) doc.Edit();
    const UID uid = uids[static_cast<std::size_t>(round % 2)];
    std::shared_ptr<const Length> inner;
    const std::shared_ptr<const Length> outer = doc.Derived<Length>(uid, [&] {
      inner = doc.Derived<Length>(uid, [&] { return Length{1, 1}; });
      CountOf(doc, uid);  // and one of another type
      return Length{2, 2};
    });
    ASSERT_TRUE(inner);
    EXPECT_EQ(outer, inner);
    EXPECT_EQ(outer->made, 1);
    EXPECT_EQ(doc.Derived<Length>(uid, [] { return Length{3, 3}; }), inner);
    const int madeBefore = made;
    CountOf(doc, uid);
    EXPECT_EQ(made, madeBefore);
    // The other story's entry is made anew, in the room of nobody's.
    const UID other = uids[static_cast<std::size_t>((round + 1) % 2)];
    EXPECT_EQ(LengthOf(doc, other)->units, doc.Data().Get<StoryRecord>(other)->text.size());
  }
  ASSERT_EQ(session.CloseDocument(doc), kSuccess);
}

// An edit that keeps one entry in step itself: that entry alone stays, given
// for writing when the document alone holds it; held by a reader too, it
// goes like the others and the reader's stays as it was. Every other entry
// (other stories, other types) is made again, and a dropped kept entry too.
TEST_F(DerivedData, AnEditKeepingAnEntryDropsEveryOtherOne) {
  for (const int stories : {1, 3, 100}) {
    for (const bool held : {false, true}) {
      SCOPED_TRACE(std::to_string(stories) + (held ? " held" : ""));
      Document& doc = Open(stories);
      for (UID uid : uids) {
        LengthOf(doc, uid);
        CountOf(doc, uid);
      }
      const UID edited = uids[uids.size() / 2];
      std::shared_ptr<const Length> reader = held ? LengthOf(doc, edited) : nullptr;
      const Length* const was = LengthOf(doc, edited).get();
      const std::uint64_t generation = doc.Generation();
      Length* own = nullptr;
      std::shared_ptr<const Length> before;
      StoryRecord& record = *doc.EditKeeping<Length>(edited, own, before).Get<StoryRecord>(edited);
      EXPECT_GT(doc.Generation(), generation);
      EXPECT_TRUE(doc.IsModified());
      record.text += u"ab";
      record.own_length += 2;
      if (held) {
        EXPECT_EQ(own, nullptr);
        EXPECT_EQ(before.get(), was);
      } else {
        ASSERT_EQ(own, was);
        EXPECT_EQ(before, nullptr);
        own->units = record.text.size();  // kept in step by the editor
        own->made = -1;
      }
      made = 0;
      for (UID uid : uids) {
        EXPECT_EQ(LengthOf(doc, uid)->units, doc.Data().Get<StoryRecord>(uid)->text.size()) << uid;
        CountOf(doc, uid);
      }
      EXPECT_EQ(made, 2 * stories - (held ? 0 : 1));
      if (held) {
        EXPECT_EQ(reader->units + 2, record.text.size());
      } else {
        EXPECT_EQ(LengthOf(doc, edited)->made, -1);
      }
      // Dropped by the editor: made again.
      doc.DropDerivedOf<Length>(edited);
      made = 0;
      EXPECT_EQ(LengthOf(doc, edited)->units, record.text.size());
      EXPECT_EQ(made, 1);
      // Nothing kept for a UID that has no entry.
      Length* none = nullptr;
      doc.EditKeeping<Length>(kInvalidUID, none, before);
      EXPECT_EQ(none, nullptr);
      EXPECT_EQ(before, nullptr);
      ASSERT_EQ(session.CloseDocument(doc), kSuccess);
    }
  }
}

}  // namespace
