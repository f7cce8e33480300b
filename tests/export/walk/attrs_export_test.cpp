// Attributes in whole exports, read back through the container reader: the
// styles set before the stories, runs and paragraphs completed from it, and
// the private data carrying the registered private slots.
#include <gtest/gtest.h>

#include "container/ole_storage.h"
#include "container/ole_stream.h"
#include "tests/export/walk/container_tree.h"
#include "tests/export/walk/export_test_support.h"
#include "tests/export/walk/walk_test_support.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using hosttest::ObjectAttr;
using hosttest::RealAttr;
using hosttest::TextAttr;
using Records = std::vector<std::pair<std::u16string, std::u16string>>;

// Fills the place of a text in the expected private data for a slot that the run leaves unset.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Opens storage, nested storage and stream by name, then fetches the whole stream in one read
// sized by GetSize. The three handles are locals, destroyed in reverse order, so the stream and
// the inner storage go before the file that holds them. An empty stream gives an empty vector
// without a read.
std::vector<unsigned char> PrivateData(const std::string& container) {
  OLEStorage file(container.c_str(), kOleReadMode, nullptr);
  OLEStorage priv(file, u"QuillonPluginPrivateData", kOleReadMode);
  OLEStream stream(priv, u"InDesignPrivate", kOleReadMode);
  std::vector<unsigned char> bytes(stream.GetSize());
  if (!bytes.empty()) stream.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

// A test builds its document, calls Export once, and then looks at the result through Document()
// and Paragraph(). Before Export the tree pointer is null, so these helpers cannot be called
// earlier.
class AttrsExportTest : public hosttest::HostFixture {
 protected:
  // Returns void because ASSERT_TRUE can only be used in a function without a result. The
  // container is read back from disk after the export has reported success.
  void Export(const hosttest::DocumentBuilder& b) {
    host::Document& doc = b.Open(session);
    target = temp.File("out.qdx");
    ASSERT_TRUE(walktest::ExportDocument(doc, target).ok);
    tree = std::make_unique<walktest::ContainerTree>(target);
  }
  // A folder missing on the way gives nullptr. The walk takes element 0, so it suits exports that
  // hold a single document.
  const walktest::TreeNode* Document() const {
    const walktest::TreeNode* book = tree->Root().Folder("Book/");
    const walktest::TreeNode* docs = book ? book->Folder("DocumentsSet/") : nullptr;
    return docs ? docs->Folder("Document[]/", 0) : nullptr;
  }
  // Looks in story 0 only, and n is the paragraph's element number in its set. Document() is
  // dereferenced without a test, so the export must have produced a document.
  const walktest::TreeNode* Paragraph(std::uint32_t n) const {
    const walktest::TreeNode* stories = Document()->Folder("StoriesSet/");
    const walktest::TreeNode* story = stories ? stories->Folder("Story[]/", 0) : nullptr;
    const walktest::TreeNode* set = story ? story->Folder("ParagraphsSet/") : nullptr;
    return set ? set->Folder("Paragraph[]/", n) : nullptr;
  }
  // Keeps the records as ordered pairs where TreeView::Attrs() builds a map. Order and repeated
  // names are part of what the tests compare: "listtype" occurs twice in one bundle. A null node
  // or a node without "Attrs{}" gives an empty list.
  Records AttrRecords(const walktest::TreeNode* node) const {
    Records out;
    if (!node) return out;
    for (auto& r : tree->View().Records(node->Folder("Attrs{}"))) out.emplace_back(r["m_NameRef"], r["m_ValueRef"]);
    return out;
  }

  walktest::TempFolder temp;
  std::string target;
  std::unique_ptr<walktest::ContainerTree> tree;
};

// A list type and a size set two styles up; a bold character style; a
// swatch colour as a local override.
TEST_F(AttrsExportTest, RunsAndParagraphsTakeWhatTheirStylesSet) {
  hosttest::DocumentBuilder b;
  const UID page = b.Page(b.Spread(), PMRect(0, 0, 612, 792));
  const UID violet = b.Swatch(u"Violet", 5, {0.5, 0, 1});
  // Item sets nothing itself, so a bulleted list type or a size of 9 found in its paragraph can
  // only have come through BasedOn.
  const UID list = b.ParagraphStyle(u"List").Attr(TextAttr(u"bnListType", u"Bullet")).Attr(RealAttr(u"cSize", 9));
  const UID item = b.ParagraphStyle(u"Item").BasedOn(list);
  const UID strong = b.CharacterStyle(u"Strong").Attr(TextAttr(u"cTypeface", u"Bold"));
  const UID story = b.Story()
                        .Paragraph(item)
                        .Text(u"a", strong)
                        .Text(u"b", std::nullopt, {ObjectAttr(u"cColor", violet)})
                        .End();
  b.Frame(story, page, PMRect(100, 200, 400, 500));
  Export(b);

  const walktest::TreeNode* styles = Document()->Folder("StylesSet/");
  ASSERT_NE(styles, nullptr);
  // [No paragraph style], [Basic Paragraph], List, Item; then [None], Strong.
  EXPECT_EQ(styles->Items("StyleInfo[]/"), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
  // The size 9 is written as 18, twice the value set. "listtype" comes first as "off" among the
  // leading records and again as "bulleted" at the end, which a lookup by name alone would not
  // show.
  EXPECT_EQ(AttrRecords(styles->Folder("StyleInfo[]/", 2)),
            (Records{{u"styletype", u"paragraph"}, {u"non_standart_spec_symbol", u"off"}, {u"listtype", u"off"},
                     {u"bold", u"off"}, {u"italic", u"off"}, {u"size", u"18.0000000000000000"},
                     {u"listtype", u"bulleted"}}));

  const walktest::TreeNode* paragraph = Paragraph(0);
  ASSERT_NE(paragraph, nullptr);
  const Records para = AttrRecords(paragraph);
  // Stops the test here if the bundle is too short, since para[1] below is read without a bounds
  // check.
  ASSERT_GE(para.size(), 2u);
  // The list type of the paragraph's style, inherited from its base.
  EXPECT_EQ(para[1], (std::pair<std::u16string, std::u16string>(u"listtype", u"bulleted")));

  // Bold comes from the character style Strong, while size and list type come from List by way of
  // the paragraph style Item.
  EXPECT_EQ(AttrRecords(paragraph->Folder("TextRun[]/", 0)),
            (Records{{u"styletype", u"character"}, {u"non_standart_spec_symbol", u"off"}, {u"private", u"1"},
                     {u"listtype", u"off"}, {u"bold", u"on"}, {u"italic", u"off"},
                     {u"size", u"18.0000000000000000"}, {u"listtype", u"bulleted"}}));
  // This run has no character style, so bold stays off. The local swatch adds the two colour
  // records between the first "listtype" and "bold", and the run gets its own "private" number.
  EXPECT_EQ(AttrRecords(paragraph->Folder("TextRun[]/", 1)),
            (Records{{u"styletype", u"character"}, {u"non_standart_spec_symbol", u"off"}, {u"private", u"2"},
                     {u"listtype", u"off"}, {u"color_type", u"RGB"}, {u"color_name", u"Violet"}, {u"bold", u"off"},
                     {u"italic", u"off"}, {u"size", u"18.0000000000000000"}, {u"listtype", u"bulleted"}}));
}

// Two runs that differ in a private slot, and a third equal to the first.
TEST_F(AttrsExportTest, ThePrivateDataCarriesTheRegisteredSlots) {
  hosttest::DocumentBuilder b;
  const UID page = b.Page(b.Spread(), PMRect(0, 0, 612, 792));
  const UID body = b.ParagraphStyle(u"Body");
  const UID violet = b.Swatch(u"Violet", 5, {0.5, 0, 1});
  const UID story = b.Story()
                        .Paragraph(body)
                        .Text(u"a", std::nullopt, {TextAttr(u"cLigatures", u"1")})
                        .Text(u"b", std::nullopt, {ObjectAttr(u"cColor", violet), TextAttr(u"cSkew", u"10")})
                        .Text(u"c", std::nullopt, {TextAttr(u"cLigatures", u"1")})
                        .End();
  b.Frame(story, page, PMRect(100, 200, 400, 500));
  Export(b);

  walktest::Bytes expected;
  // Three runs give two records: the third has the same private values and styles as the first and
  // so adds none.
  expected.U32(2);
  auto record = [&](std::uint32_t key, std::size_t slot, const std::u16string& value) {
    // A record starts with its key and the names of the paragraph and character style. The latter
    // is "[None]" because the runs are built with std::nullopt for it.
    expected.U32(key).Text(u"Body").Text(u"[None]");
    // The slots are positional: all 41 are written, with kNone where unset, so a value's place
    // tells which attribute it belongs to. In record 1 slots 0 to 3 are kNone, slot 4 holds "1"
    // and slots 5 to 40 are kNone.
    for (std::size_t k = 0; k < 41; ++k) {
      if (k == slot) {
        expected.Text(value);
      } else {
        expected.U32(kNone);
      }
    }
  };
  record(1, 4, u"1");    // cLigatures
  record(2, 10, u"10");  // cSkew; the RGB colour is no private value
  expected.U32s({0, 0, 0, 0});                             // placeholders, see UIDs, index marks, tables
  // Components are scaled to 255 and truncated: 0.5 gives 127.5 and is stored as 127.
  expected.U32(1).Text(u"Violet").U32s({127, 0, 255});     // RGB colours
  expected.U32(0);                                         // CMYK colours
  expected.U32(1);                                         // the item number: one paragraph
  expected.U32s({0, 0, 0});                                // footnotes, bookmarks, endnotes
  // The comparison covers the whole stream, so an added, dropped or reordered field fails even
  // when the records themselves are right.
  EXPECT_EQ(PrivateData(target), expected.Get());
}

}  // namespace
