// The import's main road: export, pseudo-translate, open the translation;
// the new document's text is the translated text exactly, and everything
// outside the text is as in the source.
#include <gtest/gtest.h>

#include <fstream>

#include "host/core/class_ids.h"
#include "host/core/interface_ptr.h"
#include "host/document/document_interfaces.h"
#include "host/document/document_file.h"
#include "tests/import/engine/import_round_trip_support.h"
#include "tests/support/document_builder.h"
#include "tests/support/text_object_builder.h"

namespace {

using importtest::RoundTrip;

struct StoryCase {
  const char* name;
  std::vector<std::u16string> paragraphs;  // each without its return
};

std::u16string Repeat(const std::u16string& piece, int n) {
  std::u16string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// Everything of the document but its stories' records.
bool SameOutsideText(const host::DocumentData& a, const host::DocumentData& b) {
  if (a.objects.size() != b.objects.size()) return false;
  for (const auto& [uid, object] : a.objects) {
    const host::ObjectData* other = b.Find(uid);
    if (!other || other->class_id != object.class_id) return false;
    if (host::HoldsRecord<host::StoryRecord>(object.record)) continue;
    if (host::HoldsRecord<host::DocumentRecord>(object.record)) continue;  // its name and file
    if (!(object.record == other->record)) return false;
  }
  return true;
}

class TextRoundTrip : public RoundTrip, public ::testing::WithParamInterface<StoryCase> {};

TEST_P(TextRoundTrip, TheImportedTextIsTheTranslatedText) {
  hosttest::DocumentBuilder b;
  const UID spread = b.Spread();
  const UID page = b.Page(spread, PMRect(0, 0, 600, 800));
  const UID bold = b.CharacterStyle(u"Bold").Uid();
  auto story = b.Story();
  for (std::size_t i = 0; i < GetParam().paragraphs.size(); ++i) {
    const std::u16string& text = GetParam().paragraphs[i];
    story.Paragraph(b.BasicParagraph());
    // Two runs in every other paragraph, so run boundaries move too.
    if (i % 2 == 1 && text.size() > 3) {
      story.Text(text.substr(0, 3), bold).Text(text.substr(3));
    } else if (!text.empty()) {
      story.Text(text);
    }
    story.End();
  }
  b.Frame(story, page, PMRect(0, 0, 300, 700));
  host::Document& source = b.Open(session);
  const host::DocumentData before = source.Data();

  const std::string container = Export(source);
  const std::string translated = Translate(container, qdxtest::Accented);
  const std::vector<std::u16string> expected = ContainerTexts(translated);
  ASSERT_EQ(expected.size(), 1u);

  host::Document* imported = Open(translated);
  ASSERT_NE(imported, nullptr);
  const std::vector<std::u16string> texts = DocumentTexts(*imported);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], expected[0]);
  EXPECT_NE(texts[0], DocumentTexts(source)[0]);
  EXPECT_TRUE(SameOutsideText(before, imported->Data()));
  EXPECT_TRUE(TempFiles().empty());
}

const std::u16string kLong = Repeat(u"lorem ipsum dolor ", 70);  // 1260 units in one run
const std::u16string kPairs = u"\U0001F600a\U0001F601 b\U0001F602";

INSTANTIATE_TEST_SUITE_P(
    Stories, TextRoundTrip,
    ::testing::Values(StoryCase{"OneParagraph", {u"Hello world"}},
                      StoryCase{"ManyParagraphs", {u"One", u"Two two", u"Three three three", u"Four", u"Five"}},
                      StoryCase{"EmptyParagraphs", {u"First", u"", u"", u"Last"}},
                      StoryCase{"Tabs", {u"Name\tValue\t", u"\tLeading tab"}},
                      StoryCase{"ForcedLineBreaks", {u"Line one\nline two\nline three"}},
                      StoryCase{"SupplementaryCharacters", {kPairs, u"\U0001F600", u"x\U0001F600"}},
                      StoryCase{"LongerThanOneChunk", {kLong, u"after"}}),
    [](const ::testing::TestParamInfo<StoryCase>& p) { return std::string(p.param.name); });

// More paragraphs in the translation: a run's text gains returns; fewer: a
// paragraph's text is emptied. Both keep every later paragraph on its own.
TEST_F(RoundTrip, MoreAndFewerParagraphsInTheTranslation) {
  for (bool more : {true, false}) {
    SCOPED_TRACE(more ? "more" : "fewer");
    hosttest::DocumentBuilder b;
    const UID spread = b.Spread();
    const UID page = b.Page(spread, PMRect(0, 0, 600, 800));
    auto story = b.Story();
    story.Para(u"alpha beta", b.BasicParagraph()).Para(u"gamma", b.BasicParagraph()).Para(u"delta", b.BasicParagraph());
    b.Frame(story, page, PMRect(0, 0, 300, 700));
    host::Document& source = b.Open(session);
    const std::string container = Export(source, more ? "more" : "fewer");
    const std::string translated = Translate(
        container,
        [&](const std::u16string& t) -> std::u16string {
          if (more) {
            std::u16string out = t;
            const std::size_t at = out.find(u' ');
            if (at != std::u16string::npos) out[at] = u'\r';
            return u"<" + out;
          }
          return t.rfind(u"gamma", 0) == 0 ? std::u16string(u"\r") : t;
        },
        more ? "more-t" : "fewer-t");
    host::Document* imported = Open(translated);
    ASSERT_NE(imported, nullptr);
    const std::u16string want = more ? u"<alpha\rbeta\r<gamma\r<delta\r" : u"alpha beta\r\rdelta\r";
    EXPECT_EQ(DocumentTexts(*imported)[0], want);
    EXPECT_EQ(ContainerTexts(translated)[0], want);
  }
}

// More than 1002 runs in one paragraph: every run's text arrives.
TEST_F(RoundTrip, EveryRunOfALongParagraphIsWritten) {
  hosttest::DocumentBuilder b;
  const UID spread = b.Spread();
  const UID page = b.Page(spread, PMRect(0, 0, 600, 800));
  const UID bold = b.CharacterStyle(u"Bold").Uid();
  auto story = b.Story();
  story.Paragraph(b.BasicParagraph());
  for (int i = 0; i < 1100; ++i) story.Text(i % 2 ? u"b" : u"a", i % 2 ? std::optional<UID>(bold) : std::nullopt);
  story.End();
  b.Frame(story, page, PMRect(0, 0, 300, 700));
  host::Document& source = b.Open(session);
  const std::string translated = Translate(Export(source), qdxtest::Accented);
  const std::u16string want = ContainerTexts(translated)[0];
  ASSERT_EQ(want.size(), 2201u);  // "à~" and "b~" each, then the return
  host::Document* imported = Open(translated);
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(DocumentTexts(*imported)[0], want);
}

// The example: every story's text is the translated text, the objects in
// text stay.
TEST_F(RoundTrip, TheExampleDocument) {
  host::Document* source = session.OpenDocument(IDFile(std::string(QDX_EXAMPLES_DIR) + "/brochure.indd"));
  ASSERT_NE(source, nullptr);
  const host::DocumentData before = source->Data();
  const std::string translated = Translate(Export(*source), qdxtest::Accented);
  const std::vector<std::u16string> expected = ContainerTexts(translated);
  host::Document* imported = Open(translated);
  ASSERT_NE(imported, nullptr);
  const std::vector<std::u16string> texts = DocumentTexts(*imported);
  ASSERT_GE(texts.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(texts[i], expected[i]) << "story " << i;
  EXPECT_TRUE(TempFiles().empty());
  // The table's cells (a merged one, one of two paragraphs) and the footnote,
  // after the story's own text: each written from its own pool folder.
  std::vector<std::u16string> threads;
  for (const auto& [uid, object] : imported->Data().objects) {
    const auto* story = host::RecordIf<host::StoryRecord>(&object.record);
    if (story && !story->threads.empty()) threads.push_back(story->text.substr(static_cast<std::size_t>(story->own_length)));
  }
  EXPECT_EQ(threads, std::vector<std::u16string>{u"R\u00f5\u00fct\u00e9~\rPr\u00ee\u00e7\u00e9~\r\u00d1\u00f5rth~ "
                                                 u"p\u00ee\u00e9r~\rS\u00f5\u00fcth~ q\u00fc\u00e0\u00fd~\r"
                                                 u"\u0004\t\u00c9x\u00e7\u00e9pt~ \u00ee\u00f1~ st\u00f5rms~.\r"});
}

}  // namespace
namespace {
// An untranslated container gives the source text back.
TEST_F(RoundTrip, AnUntranslatedContainerGivesTheSourceText) {
  hosttest::DocumentBuilder b;
  const UID spread = b.Spread();
  const UID page = b.Page(spread, PMRect(0, 0, 600, 800));
  auto story = b.Story();
  story.Para(u"Hello", b.BasicParagraph());
  b.Frame(story, page, PMRect(0, 0, 300, 700));
  host::Document& source = b.Open(session);
  const std::string c = Export(source);
  session.Events().Clear();
  host::Document* imported = Open(c);
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(DocumentTexts(*imported)[0], u"Hello\r");
  // Named as the host names the container, its own alerts quiet around the first open only.
  PMString name;
  InterfacePtr<IDocument>(imported->RootRef(), kIID_Document)->GetName(name);
  EXPECT_EQ(name, PMString(u"source.indd"));
  const std::vector<std::string> dialog = session.Events().Texts("dialog");
  EXPECT_EQ(dialog, (std::vector<std::string>{"non-critical alerts hidden", "non-critical alerts shown"}));
}
}  // namespace
namespace {
// A footnote whose text begins with a table: the table, its cells and the
// footnote's text are translated, and no placeholder stays anywhere.
TEST_F(RoundTrip, AFootnoteThatBeginsWithATable) {
  hosttest::DocumentBuilder b;
  const UID spread = b.Spread();
  const UID page = b.Page(spread, PMRect(0, 0, 600, 800));
  auto story = b.Story();
  story.Paragraph(b.BasicParagraph()).Text(u"see");
  const UID note = hosttest::FootnoteReference(b, story);
  story.Text(u" here").End();
  hosttest::FootnoteThread(story, note, u"");
  const UID table = hosttest::Table(b, story, 1, 2, {{0, 0}, {0, 1}});
  story.Text(u"after").End();
  hosttest::CellText(b, story, table, {0, 0}, u"left\r");
  hosttest::CellText(b, story, table, {0, 1}, u"right\r");
  b.Frame(story, page, PMRect(0, 0, 300, 700));
  const UID storyUID = story.Uid();
  host::Document& source = b.Open(session);
  const std::u16string before = source.Data().Get<host::StoryRecord>(storyUID)->text.ToUtf16();
  const std::string translated = Translate(Export(source), qdxtest::Accented);
  host::Document* imported = Open(translated);
  ASSERT_NE(imported, nullptr);
  const std::u16string text = imported->Data().Get<host::StoryRecord>(storyUID)->text.ToUtf16();
  std::u16string want;
  for (char16_t c : before) want += c;
  EXPECT_EQ(text, qdxtest::Accented(u"see") + u"\u0004" + qdxtest::Accented(u" here") + u"\r" + u"\u0004\t\u0016" +
                      qdxtest::Accented(u"after") + u"\r" + qdxtest::Accented(u"left") + u"\r" +
                      qdxtest::Accented(u"right") + u"\r")
      << "source: " << ::testing::PrintToString(before);
}
}  // namespace
