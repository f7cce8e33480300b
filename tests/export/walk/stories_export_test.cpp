// Whole exports read back through the code-file reader: which stories are
// written, in which order, with which frame attributes, and the text of
// their paragraphs and runs.
#include <gtest/gtest.h>

#include <cmath>

#include "host/core/class_ids.h"
#include "host/text/story_kind.h"
#include "export/walk/qdx_stories_set_impl.h"
#include "platform/cfb/cfb_test_support.h"
#include "tests/export/walk/container_tree.h"
#include "tests/export/walk/export_test_support.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using Attrs = std::map<std::u16string, std::u16string>;
using Runs = std::vector<std::u16string>;

// Walks down from the root to the stories of document 0. A folder that is absent at one level
// makes the remaining levels null too, so a test needs a single ASSERT on the result.
const walktest::TreeNode* StoriesSet(const walktest::TreeNode& root) {
  const walktest::TreeNode* book = root.Folder("Book/");
  const walktest::TreeNode* set = book ? book->Folder("DocumentsSet/") : nullptr;
  const walktest::TreeNode* doc = set ? set->Folder("Document[]/", 0) : nullptr;
  return doc ? doc->Folder("StoriesSet/") : nullptr;
}

// Tests that export build a document with DocumentBuilder, write it to a file in `temp` and check
// what ContainerTree reads back from that file, so the checks see the stored bytes and not the
// state of the writers.
class StoriesExportTest : public hosttest::HostFixture {
 protected:
  // Exports the document and reads the container back.
  std::unique_ptr<walktest::ContainerTree> Export(const hosttest::DocumentBuilder& b) {
    host::Document& doc = b.Open(session);
    const std::string target = temp.File("out.qdx");
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a failed
    // export the test goes on to read the target.
    EXPECT_TRUE(walktest::ExportDocument(doc, target).ok);
    return std::make_unique<walktest::ContainerTree>(target);
  }

  walktest::TempFolder temp;
};

// A master spread above two spreads, the second a two-page spread.
struct Layout {
  // The order of the pages matters: page1, page2 and page3 are expected as sectional_pos 1, 2 and
  // 3, and the master page as 0. The shifts of -2000 and 1000 on the master and second spreads
  // must not show up in the positions of the frames.
  explicit Layout(hosttest::DocumentBuilder& b) {
    master = b.MasterSpread(u"A-Master", PMMatrix::Translation(0, -2000));
    masterPage = b.Page(master, PMRect(0, 0, 612, 792));
    first = b.Spread();
    page1 = b.Page(first, PMRect(0, 0, 612, 792), {}, master);
    second = b.Spread(PMMatrix::Translation(0, 1000));
    page2 = b.Page(second, PMRect(0, 0, 612, 792), {}, master);
    page3 = b.Page(second, PMRect(612, 0, 1224, 792));
    text = b.Layer(u"Text");
    hidden = b.Layer(u"Hidden", false);
  }
  UID master, masterPage, first, page1, second, page2, page3, text, hidden;
};

TEST_F(StoriesExportTest, StoriesInListOrderWithTheirFrames) {
  hosttest::DocumentBuilder b;
  Layout l(b);
  const UID body = b.BasicParagraph();

  // 0: threaded over two pages; only its first frame counts.
  const UID threaded = b.Story().Para(u"Over two pages", body);
  // Fractions are cut off, not rounded, and the size is taken from the uncut edges: 36.9 gives
  // position 36, 576 - 36.9 = 539.1 gives width 539, and 400 - 36.4 = 363.6 gives height 363.
  // Cutting the edges first would give a width of 576 - 36 = 540.
  b.Frame(threaded, l.page1, PMRect(36.9, 36.4, 576, 400), {}, l.text);
  // Were this frame taken instead, story 0 would show sectional_pos 2 and the position 10, 10.
  b.Frame(threaded, l.page2, PMRect(10, 10, 300, 300), {}, l.text);
  // Skipped: a story kind the export leaves out, and a story without frames.
  const UID skipped = b.Story().Para(u"Skipped", body);
  b.Frame(skipped, l.page1, PMRect(0, 0, 10, 10), {}, l.text);
  // The story has a frame on a page and a layer just as story 0 has, so its kind is the one thing
  // that can keep it out.
  b.StoryAt(skipped).Record().kind_id = kStoryKind_Skipped;
  b.Story().Para(u"No frame", body);
  // 1: on the master page.
  const UID onMaster = b.Story().Para(u"Master text", body);
  b.Frame(onMaster, l.masterPage, PMRect(36, 36, 576, 100), {}, l.text);
  // 2: on the pasteboard left of the second spread, on no layer.
  const UID pasteboard = b.Story().Para(u"Slug", body);
  // The frame runs from x -200 to -50 while page2 begins at 0, so the story is counted to page 2
  // with a negative horizontal_pos. With no layer given, the name is expected empty and the
  // visibility "show".
  b.Frame(pasteboard, l.second, PMRect(-200, 100, -50, 300));
  // 3: rotated 30 degrees counter-clockwise on the right page, hidden layer.
  const UID rotated = b.Story().Para(u"Turned", body);
  // The frame's corner (0, 0) lands on (700, 200). The right page begins at x 612, so
  // horizontal_pos is 700 - 612 = 88. Width and height stay those of the unturned frame, 100 and
  // 50.
  b.Frame(rotated, l.page3, PMRect(0, 0, 100, 50),
          PMMatrix::Rotation(30 * 3.14159265358979 / 180).Then(PMMatrix::Translation(700, 200)), l.hidden);

  auto tree = Export(b);
  const auto view = tree->View();
  const walktest::TreeNode* stories = StoriesSet(tree->Root());
  ASSERT_NE(stories, nullptr);
  // The stories left out use up no number: both stand between stories 0 and 1 in the list, and the
  // numbering still has no gap.
  ASSERT_EQ(stories->Items("Story[]/"), (std::vector<std::uint32_t>{0, 1, 2, 3}));

  const auto story = [&](std::uint32_t n) { return stories->Folder("Story[]/", n); };
  EXPECT_EQ(view.Attrs(story(0)),
            (Attrs{{u"story_type", u"frame"}, {u"layer_name", u"Text"}, {u"layer_visibility", u"show"},
                   {u"sectional_pos", u"1"}, {u"horizontal_pos", u"36"}, {u"vertical_pos", u"36"},
                   {u"width", u"539"}, {u"height", u"363"}, {u"angle", u"0.000000"}}));
  EXPECT_EQ(view.Attrs(story(1)),
            (Attrs{{u"story_type", u"frame"}, {u"layer_name", u"Text"}, {u"layer_visibility", u"show"},
                   {u"sectional_pos", u"0"}, {u"horizontal_pos", u"36"}, {u"vertical_pos", u"36"},
                   {u"width", u"540"}, {u"height", u"64"}, {u"angle", u"0.000000"},
                   {u"story_sub_type", u"master_page"}}));
  EXPECT_EQ(view.Attrs(story(2)),
            (Attrs{{u"story_type", u"frame"}, {u"layer_name", u""}, {u"layer_visibility", u"show"},
                   {u"sectional_pos", u"2"}, {u"horizontal_pos", u"-200"}, {u"vertical_pos", u"100"},
                   {u"width", u"150"}, {u"height", u"200"}, {u"angle", u"0.000000"}}));
  EXPECT_EQ(view.Attrs(story(3)),
            (Attrs{{u"story_type", u"frame"}, {u"layer_name", u"Hidden"}, {u"layer_visibility", u"hide"},
                   {u"sectional_pos", u"3"}, {u"horizontal_pos", u"88"}, {u"vertical_pos", u"200"},
                   {u"width", u"100"}, {u"height", u"50"}, {u"angle", u"30.000000"}}));

  const auto firstText = view.Paragraphs(story(0)->Folder("ParagraphsSet/"));
  // The builder's text has no paragraph mark; the export closes the paragraph with "\r".
  EXPECT_EQ(firstText, (std::map<std::uint32_t, Runs>{{0, {u"Over two pages\r"}}}));
  EXPECT_EQ(view.Paragraphs(story(3)->Folder("ParagraphsSet/")),
            (std::map<std::uint32_t, Runs>{{0, {u"Turned\r"}}}));
  // The pasteboard page name is registered without its "PB: ".
  EXPECT_TRUE(tree->HasString(u"2"));
}

TEST_F(StoriesExportTest, FrameAnglesInWholeDegreesAwayFromZero) {
  struct Case {
    double radians;
    double degrees;
  };
  // A fraction of a degree goes up to the next whole one: 0.001 is about 0.057 degrees and gives
  // 1, and -0.001 gives -1. A value just short of a whole degree lands on it, as 1.570796
  // (89.99998 degrees) gives 90. The tiny 5e-9 comes back unchanged, neither converted to degrees
  // nor raised to 1.
  const Case cases[] = {{0, 0}, {1.570796, 90}, {-1.570796, -90}, {3.14159265358979, 180},
                        {0.5235987755982988, 30}, {0.001, 1}, {-0.001, -1}, {5e-9, 5e-9}};
  for (const Case& c : cases) EXPECT_EQ(FrameAngleDegrees(c.radians), c.degrees) << c.radians;
}

// The example document: the text of every story without objects in it comes
// back unit for unit, with special characters as their named runs and
// paragraph marks aside (the objects are the objects tests' example).
TEST_F(StoriesExportTest, TheExampleDocumentsTextComesBackWhole) {
  std::string error;
  host::Document* doc = session.OpenDocument(IDFile(std::string(QDX_SOURCE_DIR) + "/examples/brochure.indd"), &error);
  ASSERT_NE(doc, nullptr) << error;
  const std::string target = temp.File("brochure.qdx");
  ASSERT_TRUE(walktest::ExportDocument(*doc, target).ok);
  walktest::ContainerTree tree(target);
  const auto view = tree.View();
  const walktest::TreeNode* stories = StoriesSet(tree.Root());
  ASSERT_NE(stories, nullptr);

  // The styles with their base chain, and the attributes of the runs.
  {
    // The folders on the way need no null checks, since StoriesSet has just passed through the
    // same three. Only "StylesSet/" is new here.
    const walktest::TreeNode* styles =
        tree.Root().Folder("Book/")->Folder("DocumentsSet/")->Folder("Document[]/", 0)->Folder("StylesSet/");
    ASSERT_NE(styles, nullptr);
    std::map<std::u16string, std::u16string> baseOf;
    for (std::uint32_t n : styles->Items("StyleInfo[]/")) {
      const walktest::TreeNode* style = styles->Folder("StyleInfo[]/", n);
      const walktest::TreeStream* self = style->Stream("ThisStyleRef");
      const walktest::TreeStream* base = style->Stream("BaseStyleRef");
      ASSERT_TRUE(self && self->longs.size() == 1);
      // Both streams hold references into the strings, resolved to names here. A style without a
      // base is entered with an empty name, which keeps it apart from a style that is missing from
      // the map.
      baseOf[view.String(self->longs[0])] = base && base->longs.size() == 1 ? view.String(base->longs[0]) : u"";
    }
    EXPECT_EQ(baseOf[u"Subheading"], u"Heading");
    EXPECT_EQ(baseOf[u"Heading"], u"[Basic Paragraph]");
    EXPECT_TRUE(baseOf.count(u"Emphasis"));
    const walktest::TreeNode* body =
        stories->Folder("Story[]/", 0)->Folder("ParagraphsSet/")->Folder("Paragraph[]/", 1);
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(view.Attrs(body).empty());
    std::size_t runsWithAttrs = 0;
    // Each comparison adds 0 or 1, so the sum equals the number of runs only if no run lacks
    // attributes.
    for (std::uint32_t n : body->Items("TextRun[]/")) runsWithAttrs += !view.Attrs(body->Folder("TextRun[]/", n)).empty();
    EXPECT_EQ(runsWithAttrs, body->Items("TextRun[]/").size());
  }

  // Turns a named run back into the character that the host's story text has in its place, so that
  // both texts can be compared unit by unit.
  const std::map<std::u16string, std::u16string> named = {
      {u"[tabulator|1]", u"\t"}, {u"[tabulator|0]", u"\b"}, {u"[tabulator|2]", u"\a"},
      {u"[section_break|<none>]", u"\u0019"}, {u"[page_number|<none>]", u"\u0018"}};
  std::vector<std::u16string> exported;
  for (std::uint32_t n : stories->Items("Story[]/")) {
    std::u16string text;
    // The paragraphs come in a map keyed by their number, so the text is joined in paragraph
    // order.
    for (const auto& [number, runs] : view.Paragraphs(stories->Folder("Story[]/", n)->Folder("ParagraphsSet/"))) {
      for (const std::u16string& run : runs) text += named.count(run) ? named.at(run) : run;
    }
    exported.push_back(text);
  }
  std::vector<std::u16string> expected;
  // Grows in step with `expected`, so one index means the same story in both and in `exported`.
  std::vector<bool> plain;
  for (UID uid : doc->Data().Root()->stories) {
    const host::StoryRecord* story = doc->Data().Get<host::StoryRecord>(uid);
    expected.push_back(story->text.ToUtf16());
    plain.push_back(story->owned_items.empty() && story->text.ToUtf16().find_first_of(u"\uFEFF\uFFFC\u0004\u0016") ==
                                                      std::u16string::npos);
  }
  // Must hold before the loop indexes `exported`. It also shows that no story of the example was
  // left out, which would shift the later ones.
  ASSERT_EQ(exported.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (!plain[i]) continue;
    // Copies, because the erasing changes them. The marks go from both sides, since the export can
    // end a paragraph with a "\r" that the source text lacks, as the first test shows.
    std::u16string a = exported[i], b = expected[i];
    std::erase(a, u'\r');
    std::erase(b, u'\r');
    EXPECT_EQ(a, b) << "story " << i;
  }
  // A tab ends the run and becomes a run of its own, while the line separator U+2028 stays inside
  // its run. That makes five runs of this paragraph.
  EXPECT_EQ(view.Runs(stories->Folder("Story[]/", 0)->Folder("ParagraphsSet/")->Folder("Paragraph[]/", 2)),
            (Runs{u"Ferries leave every hour from the north pier.\u2028Tickets:", u"[tabulator|1]", u"4 \u20ac",
                  u"[tabulator|1]", u"adults\r"}));
  // `doc` and its story records are not used past this point; the checks below need only the file
  // at `target`.
  session.CloseDocument(*doc);

  // Outside readers open it and read every stream.
  if (cfbtest::HaveProgram("/usr/bin/python3")) {
    // The script reads each stream to its end and prints how many are not empty, so a stream that
    // cannot be read fails the run and a missing one changes the count of 5.
    const auto py = cfbtest::RunProgram(
        {"/usr/bin/python3", "-c",
         "import sys, olefile\n"
         "ole = olefile.OleFileIO(sys.argv[1])\n"
         "print(sum(len(ole.openstream(e).read()) > 0 for e in ole.listdir()))\n",
         target});
    EXPECT_EQ(py.status, 0) << py.err;
    EXPECT_EQ(py.out, "5\n");
  }
  if (cfbtest::HaveProgram("/usr/bin/gsf")) {
    // Extracts the code file by its path inside the container. The size is only a lower bound, as
    // the content is checked through ContainerTree above.
    const auto gsf = cfbtest::RunProgram({"/usr/bin/gsf", "cat", target, "QuillonTextAndCode/QuillonCodeFile"});
    EXPECT_EQ(gsf.status, 0) << gsf.err;
    EXPECT_GT(gsf.out.size(), 1000u);
  }
  if (cfbtest::HaveProgram("/usr/bin/7zz")) {
    const auto sz = cfbtest::RunProgram({"/usr/bin/7zz", "t", target});
    EXPECT_EQ(sz.status, 0) << sz.out << sz.err;
  }
}

}  // namespace
