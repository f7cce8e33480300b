/*
 * Checks which stories the import walk visits, in what order and with what arguments. A test
 * builds a host document, writes a container whose "ParagraphsSet/" folders hold distinct marks,
 * then reads that container back through the walk's folder processors. The recording processors
 * note each visit, so comparing story UIDs with marks shows which container item was matched to
 * which story. The document stories go through the fixture's Write and Walk, in that order; the
 * footnote and table cell tests write and read their own containers.
 */
#include "import/engine/qdx_walk_processors.h"

#include <gtest/gtest.h>

#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/objects/footnote.h"
#include "host/text/story_kind.h"
#include "host/text/text_model.h"
#include "host/ui/progress_bar.h"
#include "tests/import/engine/walk_test_support.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"
#include "tests/support/text_object_builder.h"

namespace {

using importtest::Attrs;
using importtest::BookIn;
using importtest::BookOut;
using importtest::Paragraphs;
using importtest::RecordingProcessors;
using importtest::Sub;

// Five stories: s0 placed; s1 without a frame; s2 of the kind the export
// leaves out; s3 and s4 placed.
struct Stories {
  UID s[5];
  // Taken from the builder once the text is in, as the value expected in m_End.
  std::int32_t length[5];
};

Stories Build(hosttest::DocumentBuilder& b) {
  const UID spread = b.Spread();
  const UID page = b.Page(spread, PMRect(0, 0, 600, 800));
  Stories st{};
  const char16_t* texts[] = {u"One\r", u"Two\r", u"Three\r", u"Four\r", u"Five five\r"};
  for (int i = 0; i < 5; ++i) {
    auto story = b.Story();
    story.Para(texts[i], b.BasicParagraph());
    st.s[i] = story.Uid();
    st.length[i] = story.Length();
    // Frames are 90 high and 100 apart, so they do not overlap.
    if (i != 1) b.Frame(st.s[i], page, PMRect(0, 100.0 * i, 300, 100.0 * i + 90));
  }
  b.StoryAt(st.s[2]).Record().kind_id = kStoryKind_Skipped;
  return st;
}

class WalkProcessorsTest : public hosttest::HostFixture {
 protected:
  // Stories #0..#count-1 of document 0, story #k holding the mark k and,
  // for the ones in `off`, layer_process "no"; with "TextVariablesSet/"
  // and, when asked, the index document.
  void Write(std::uint32_t count, std::vector<std::uint32_t> off = {}, bool indexDocument = false) {
    // Captured by value because out.fn is a member and outlives the parameters of this call.
    out.fn = [=](QDX_Book_Out& book, QDX_OutFolder& folder) {
      Sub(folder, "DocumentsSet/", 0, [&](QDX_OutFolder& set) {
        Sub(set, "Document[]/", 0, [&](QDX_OutFolder& doc) {
          Sub(doc, "TextVariablesSet/", 0, [](QDX_OutFolder& v) { qdxtest::WriteValues<std::int32_t>(v, "n", {0}); });
          Sub(doc, "StoriesSet/", 0, [&](QDX_OutFolder& stories) {
            for (std::uint32_t k = 0; k < count; ++k) {
              Sub(stories, "Story[]/", k, [&](QDX_OutFolder& story) {
                const bool no = std::find(off.begin(), off.end(), k) != off.end();
                Attrs(story, book.StringsMap(), {{u"story_type", u"text"}, {u"layer_process", no ? u"no" : u"yes"}});
                Paragraphs(story, static_cast<std::int32_t>(k));
              });
            }
          });
        });
        if (indexDocument) {
          Sub(set, "Document[]/", 1, [](QDX_OutFolder& doc) { qdxtest::WriteValues<std::int32_t>(doc, "n", {1}); });
        }
      });
    };
    importtest::WriteContainer(file.Path(), out);
  }
  // Walks "DocumentsSet/" over the document with a fresh context.
  void Walk(host::Document& doc, std::int32_t build, std::uint32_t version = 15,
            const std::function<void(QDX_DocumentInfo&)>& prepare = {}) {
    InterfacePtr<IDocument> document(doc.GetDataBase(), doc.GetDataBase()->GetRootUID(), kIID_Document);
    InterfacePtr<IDocumentObject> object(doc.GetDataBase(), doc.GetDataBase()->GetRootUID(), kIID_DocumentObject);
    BookIn book;
    book.fn = [&](BookIn& self, QDX_InFolder& folder) {
      // The context needs the book's objects pool and strings map, so it is made inside the read
      // and lives only as long as the callback. Whatever a test wants to inspect afterwards must
      // be in the recorder.
      QDX_DocumentInfo context(object.get(), self.ObjectsPool(), &self.StringsMap(), version);
      context.m_ExporterBuild = build;
      context.SetProcessors(&processors);
      // Runs after the build and the processors are set and before the walk starts, so a test can
      // still override either.
      if (prepare) prepare(context);
      QDX_DocumentsSet_Impl set(&context, document.get());
      folder.ProcessSubFolder(set, "DocumentsSet/", 0);
    };
    ASSERT_TRUE(importtest::ReadContainer(file.Path(), book));
  }
  // Pairs the host story with the mark read for it. The recorder keeps adding over several walks,
  // so a test that walks twice clears visits in between.
  std::vector<std::pair<UID, std::int32_t>> Visited() const {
    std::vector<std::pair<UID, std::int32_t>> v;
    for (const auto& visit : processors.visits) v.emplace_back(visit.currentStory, visit.mark);
    return v;
  }

  cftest::ContainerFile file;
  BookOut out;
  RecordingProcessors processors;
};

TEST_F(WalkProcessorsTest, StoriesAreMatchedToItemsInListOrderPassingBothFilters) {
  hosttest::DocumentBuilder b;
  const Stories st = Build(b);
  host::Document& doc = b.Open(session);
  // Item 1 is the one marked "no". Items are numbered without gaps over the stories that pass, so
  // it belongs to s3, not to s1: s0 takes item 0, s3 item 1 and s4 item 2.
  Write(3, {1});
  Walk(doc, 245);
  EXPECT_EQ(Visited(), (std::vector<std::pair<UID, std::int32_t>>{{st.s[0], 0}, {st.s[3], 1}, {st.s[4], 2}}));
  ASSERT_EQ(processors.visits.size(), 3u);
  const auto& four = processors.visits[1];
  // The skipped s1 and s2 still count here, so the story number is 3 although the item number is
  // 1.
  EXPECT_EQ(four.args.m_StoryNumber, 3);  // its place in the story list
  EXPECT_EQ(four.args.m_Begin, 0);
  EXPECT_EQ(four.args.m_End, st.length[3]);
  EXPECT_EQ(four.args.m_TableID, -1);
  EXPECT_NE(four.args.m_TextModel, nullptr);
  EXPECT_EQ(four.storyFlag, 0);  // layer_process "no"
  EXPECT_EQ(processors.visits[2].storyFlag, 1);
  EXPECT_EQ(processors.levels, (std::vector<std::string>{"TextVariablesSet/"}));
}

TEST_F(WalkProcessorsTest, TheStoryFiltersFollowTheBuildAndTheVersion) {
  hosttest::DocumentBuilder b;
  const Stories st = Build(b);
  host::Document& doc = b.Open(session);
  // Four items, since each of the two walks below lets four of the five stories pass.
  Write(4);
  // Only the kind filter is lifted: s2 takes item 1 and moves s3 and s4 on by one, while s1,
  // without a frame, stays out.
  Walk(doc, 224);  // the left-out kind is walked before build 225
  EXPECT_EQ(Visited(),
            (std::vector<std::pair<UID, std::int32_t>>{{st.s[0], 0}, {st.s[2], 1}, {st.s[3], 2}, {st.s[4], 3}}));
  processors.visits.clear();
  // The reverse case: s1 now takes item 1, and s2 is left out again because the build is 245.
  Walk(doc, 245, 2);  // version 2: stories without a frame too
  EXPECT_EQ(Visited(),
            (std::vector<std::pair<UID, std::int32_t>>{{st.s[0], 0}, {st.s[1], 1}, {st.s[3], 2}, {st.s[4], 3}}));
}

TEST_F(WalkProcessorsTest, TheIndexDocumentIsWalkedOnlyWhenThere) {
  hosttest::DocumentBuilder b;
  Build(b);
  host::Document& doc = b.Open(session);
  Write(1, {}, true);
  Walk(doc, 245);
  EXPECT_EQ(processors.levels, (std::vector<std::string>{"TextVariablesSet/", "Document[]/1"}));
  // The one visit is story 0 of document 0; the index document went to its own processor and added
  // no paragraphs.
  EXPECT_EQ(processors.visits.size(), 1u);
}

TEST_F(WalkProcessorsTest, AFailedParagraphOrACancellationStopsBeforeTheNextStory) {
  hosttest::DocumentBuilder b;
  Build(b);
  host::Document& doc = b.Open(session);
  Write(3);
  // The probe still returns true after this callback, so it is m_Failed alone that ends the walk.
  processors.onParagraphs = [](QDX_DocumentInfo& context) { context.m_Failed = 1; };
  Walk(doc, 245);
  EXPECT_EQ(processors.visits.size(), 1u);

  processors.visits.clear();
  // Without this reset the second walk would fail at its first story and never reach the
  // cancellation.
  processors.onParagraphs = {};
  answers.CancelProgressAfter(1);
  // Walk makes a new context each time, so the progress bar that reports the cancellation has to
  // be put in through prepare.
  Walk(doc, 245, 15, [](QDX_DocumentInfo& context) {
    context.m_Progress = std::make_unique<RangeProgressBar>("Importing File", 1, 10);
  });
  // Two of the three stories: the one under way is finished and the third is not begun.
  EXPECT_EQ(processors.visits.size(), 2u);
}

TEST_F(WalkProcessorsTest, AStorysTablesAreHandedOverAfterItsParagraphs) {
  hosttest::DocumentBuilder b;
  const Stories st = Build(b);
  host::Document& doc = b.Open(session);
  Write(2);
  // The table is added while the paragraphs are processed, so a "tables of" entry can only come
  // from a hand-over made later. A story that adds none gets no entry, as the levels in the first
  // test show.
  processors.onParagraphs = [](QDX_DocumentInfo& context) {
    if (context.m_CurrentStory.GetUID() != kInvalidUID && context.m_StoryTables.empty()) {
      context.m_StoryTables.push_back(1);
    }
  };
  Walk(doc, 245);
  // The number handed over is the place in the story list, hence #3 for s3 although it matched
  // item 1.
  EXPECT_EQ(processors.levels,
            (std::vector<std::string>{"TextVariablesSet/", "tables of " + std::to_string(st.s[0]) + " #0",
                                      "tables of " + std::to_string(st.s[3]) + " #3"}));
}

TEST_F(WalkProcessorsTest, AFootnoteStoryStartsAfterItsMarkerAndSeparator) {
  hosttest::DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"a");
  const UID note = hosttest::FootnoteReference(b, s);
  const UID shortNote = hosttest::FootnoteReference(b, s);
  s.Text(u"b").End();
  // Only the first note gets text; the second is left to show that a note without any is not
  // walked.
  hosttest::FootnoteThread(s, note, u"Note.");
  host::Document& doc = b.Open(session);
  // The second note's thread: its marker alone.
  out.fn = [](QDX_Book_Out&, QDX_OutFolder& folder) {
    Sub(folder, "StoriesSet/", 0, [](QDX_OutFolder& set) {
      Sub(set, "Story[]/", 0, [](QDX_OutFolder& story) { Paragraphs(story, 7); });
    });
  };
  importtest::WriteContainer(file.Path(), out);
  InterfacePtr<IFootnote> footnote(doc.GetDataBase(), note, kIID_Footnote);
  InterfacePtr<IFootnote> empty(doc.GetDataBase(), shortNote, kIID_Footnote);
  ASSERT_TRUE(footnote);
  BookIn book;
  book.fn = [&](BookIn& self, QDX_InFolder& folder) {
    // No document object is passed: the text range comes from the footnote itself.
    QDX_DocumentInfo context(nullptr, self.ObjectsPool(), &self.StringsMap(), 15);
    context.SetProcessors(&processors);
    QDX_FootnoteStoriesSet_Impl set(&context, 4, footnote.get(), note);
    folder.ProcessSubFolder(set, "StoriesSet/", 0);
    // This note may have no footnote interface, and the single visit expected below holds either
    // way.
    if (empty) {
      QDX_FootnoteStoriesSet_Impl none(&context, 5, empty.get(), shortNote);
      folder.ProcessSubFolder(none, "StoriesSet/", 0);
    }
  };
  ASSERT_TRUE(importtest::ReadContainer(file.Path(), book));
  ASSERT_EQ(processors.visits.size(), 1u);
  TextIndex begin = 0;
  std::int32_t length = 0;
  footnote->GetTextRange(&begin, &length);
  const auto& args = processors.visits[0].args;
  EXPECT_EQ(args.m_StoryNumber, 4);
  // The start moves past two units, the marker and the separator, while the end stays that of the
  // whole range, so length - 2 units are walked.
  EXPECT_EQ(args.m_Begin, begin + 2);
  EXPECT_EQ(args.m_End, begin + length);
  // 0 here, where stories of the document get -1.
  EXPECT_EQ(args.m_TableID, 0);
  EXPECT_EQ(processors.visits[0].mark, 7);
}

TEST_F(WalkProcessorsTest, TableCellsAreWalkedByTheirNumbers) {
  hosttest::DocumentBuilder b;
  Build(b);
  host::Document& doc = b.Open(session);
  out.fn = [](QDX_Book_Out&, QDX_OutFolder& folder) {
    Sub(folder, "StoriesSet/", 0, [](QDX_OutFolder& set) {
      // Item 1 is left out to show that a gap does not shift the cells after it: cell 2 still
      // reads item 2, with mark 12.
      for (std::uint32_t k : {0u, 2u}) Sub(set, "Story[]/", k, [&](QDX_OutFolder& story) {
          Paragraphs(story, static_cast<std::int32_t>(10 + k));
        });
    });
  };
  importtest::WriteContainer(file.Path(), out);
  BookIn book;
  book.fn = [&](BookIn& self, QDX_InFolder& folder) {
    QDX_DocumentInfo context(nullptr, self.ObjectsPool(), &self.StringsMap(), 15);
    context.SetProcessors(&processors);
    QDX_TableStoriesSet_Impl set(&context, nullptr, UIDRef(doc.GetDataBase(), kInvalidUID), 3, 9);
    // In each cell the first number selects the item and the last two are its length and its
    // start. The third cell starts at 111 and is 3 long, so it ends at 114. The cells must be set
    // before the folder is processed.
    set.SetCells({{0, 0, 0, 5, 100}, {1, 0, 1, 4, 106}, {2, 1, 0, 3, 111}});
    folder.ProcessSubFolder(set, "StoriesSet/", 0);
  };
  ASSERT_TRUE(importtest::ReadContainer(file.Path(), book));
  ASSERT_EQ(processors.visits.size(), 2u);  // no "Story[]/" #1 in the container
  EXPECT_EQ(processors.visits[0].mark, 10);
  EXPECT_EQ(processors.visits[1].mark, 12);
  EXPECT_EQ(processors.visits[1].args.m_Begin, 111);
  EXPECT_EQ(processors.visits[1].args.m_End, 114);
  EXPECT_EQ(processors.visits[1].args.m_TableID, 9);
  // The cell's own number, not its place among the visits, which would be 1.
  EXPECT_EQ(processors.visits[1].args.m_StoryNumber, 2);
}

}  // namespace
