// A story's text is kept one byte a unit until a wider unit comes in. Two
// documents with the same Latin story, one kept narrow and one made wide
// before it opens, go through the same edits (Latin ones, a few wider units
// the narrow one keeps aside, then Greek text, which widens it in the middle,
// and surrogates):
// after each, the records, the scanner's runs and chunks, the paragraph
// strand and the composition answer the same, and the text is that of the
// same edits on a UTF-16 string.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/document.h"
#include "host/layout/text_composer.h"
#include "host/text/compose_scanner.h"
#include "host/text/strands.h"
#include "host/text/text_iterator.h"
#include "host/text/text_model.h"
#include "host/text/text_model_cmds.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;
using hosttest::RealAttr;

struct Twin {
  DocumentBuilder b;
  UID story = kInvalidUID;
  Document* doc = nullptr;
};

// What the views answer for a story, unit by unit.
struct Answers {
  std::u16string text;
  std::vector<std::int32_t> paragraphs;      // the paragraph strand's length at each index
  std::vector<std::u16string> chunks;        // the scanner's chunk at each run start
  std::vector<std::int32_t> runs;            // and its run length
  std::vector<std::vector<double>> lines;    // start, length, width, origin of each composed line
  friend bool operator==(const Answers&, const Answers&) = default;
};

class StoryTextForms : public hosttest::HostFixture {
 protected:
  void Build(Twin& t, bool makeWide) {
    const UID body = t.b.ParagraphStyle(u"Body").Attr(RealAttr(u"cSize", 10));
    const UID big = t.b.CharacterStyle(u"Big").Attr(RealAttr(u"cSize", 20));
    auto s = t.b.Story();
    s.Paragraph(body).Text(u"Gr\u00FC\u00DFe aus K\u00F6ln, ").Text(u"\u00E7a va\x7F\x80\xFF", big).End();
    s.Para(u"na\u00EFve caf\u00E9 au lait et cr\u00E8me br\u00FBl\u00E9e", body);
    t.story = s;
    CompactText& text = s.Record().text;
    if (makeWide) {  // enough wider units to widen it, then taken out again
      text.append(std::u16string(40, u'\u0100'));
      text.erase(text.size() - 40);
    }
    ASSERT_EQ(text.IsNarrow(), !makeWide);
    t.b.Frame(t.story, t.b.Page(t.b.Spread(), PMRect(0, 0, 612, 792)), PMRect(100, 100, 160, 700));
    t.doc = &t.b.Open(session);
  }

  Answers Ask(const Twin& t) {
    Answers a;
    const StoryRecord& record = *t.doc->Data().Get<StoryRecord>(t.story);
    a.text = record.text.ToUtf16();
    IDataBase* db = t.doc->GetDataBase();
    InterfacePtr<ITextModel> model(db, t.story, kIID_TextModel);
    InterfacePtr<IStrand> paragraphs(
        InterfacePtr<IStrand>::Adopt(model->QueryStrand(kClass_ParagraphAttrStrand, kIID_Strand)));
    InterfacePtr<IComposeScanner> scanner(db, t.story, kIID_ComposeScanner);
    const auto size = static_cast<TextIndex>(a.text.size());
    for (TextIndex at = 0; at <= size; ++at) a.paragraphs.push_back(paragraphs->GetParagraphLength(at));
    for (TextIndex at = 0; at < size;) {
      TextIterator chunk;
      std::int32_t length = 0;
      if (!scanner->QueryDataAt(&chunk, at, nullptr, &length) || length <= 0) break;
      WideString units;
      chunk.AppendToStringAndIncrement(&units, length);
      a.chunks.push_back(units.GetUTF16());
      a.runs.push_back(length);
      at += length;
    }
    const ComposedStory composed = ComposeStory(t.doc->Data(), t.story);
    for (const ComposedLine& l : composed.lines) {
      a.lines.push_back({double(l.start), double(l.length), l.width, l.origin_x, l.origin_y});
    }
    return a;
  }

  Twin narrow, wide;
};

TEST_F(StoryTextForms, EitherFormAnswersTheViewsAlikeThroughEdits) {
  Build(narrow, false);
  Build(wide, true);
  struct Edit {
    char kind;  // i insert, d delete, r replace
    TextIndex at;
    std::int32_t length;
    std::u16string text;
    bool narrowAfter;  // the narrow twin's form after the edit
  };
  const std::vector<Edit> edits = {
      {'i', 0, 0, u"", true},
      {'i', 3, 0, u"\u00E9t\u00E9 \r", true},
      {'d', 5, 4, u"", true},
      {'r', 10, 3, u"\xFF\x80", true},
      {'i', 7, 0, u"\u03A9\u2014\u0160", true},  // a few wider units, kept aside
      {'r', 6, 3, u"\u0161\u201C", true},
      {'i', 14, 0, u"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03BA\u03CC\u03C3\u03BC\u03B5 "
                   u"\u03C0\u03CE\u03C2 \u03B5\u03AF\u03C3\u03B1\u03B9", false},  // widened in the middle
      {'i', 2, 0, u"\U0001F600\r", false},
      {'r', 12, 6, u"\u00E0 la", false},
      {'d', 0, 3, u"", false},
      {'i', 30, 0, u"\u4E2D\u6587 \u0100", false},
  };
  std::u16string model = narrow.doc->Data().Get<StoryRecord>(narrow.story)->text.ToUtf16();
  ASSERT_EQ(Ask(narrow), Ask(wide));
  for (const Edit& e : edits) {
    const std::string what = std::string(1, e.kind) + " at " + std::to_string(e.at);
    for (Twin* t : {&narrow, &wide}) {
      InterfacePtr<ITextModelCmds> cmds(t->doc->GetDataBase(), t->story, kIID_TextModelCmds);
      InterfacePtr<ICommand> cmd(e.kind == 'i'   ? cmds->InsertCmd(e.at, std::make_shared<WideString>(e.text))
                                 : e.kind == 'd' ? cmds->DeleteCmd(RangeData(e.at, e.length))
                                                 : cmds->ReplaceCmd(RangeData(e.at, e.length),
                                                                    std::make_shared<WideString>(e.text)));
      ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess) << what;
    }
    if (e.kind == 'i') model.insert(static_cast<std::size_t>(e.at), e.text);
    if (e.kind != 'i') model.replace(static_cast<std::size_t>(e.at), static_cast<std::size_t>(e.length), e.text);
    const Answers a = Ask(narrow);
    EXPECT_EQ(a.text, model) << what;
    EXPECT_EQ(a, Ask(wide)) << what;
    EXPECT_FALSE(a.lines.empty()) << what;
    EXPECT_EQ(narrow.doc->Data().Get<StoryRecord>(narrow.story)->text.IsNarrow(), e.narrowAfter) << what;
    EXPECT_EQ(narrow.doc->Data(), wide.doc->Data()) << what;  // records compare by units, not by form
  }
}

}  // namespace
