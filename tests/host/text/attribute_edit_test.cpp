// Attribute lists and styles applied over ranges of the character and
// paragraph strands: splitting, covering and joining runs.
#include "host/text/attribute_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/document/document_file.h"
#include "host/text/text_model_cmds.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;
using hosttest::RealAttr;

// "abcdef\r" (A; "cd" Bold), "gh\r" (B), "ij\r" (A).
struct Fixture {
  DocumentBuilder b;
  UID a = 0, bpara = 0, bold = 0, story = 0;
  // The styles are made first, because the story's paragraphs refer to their UIDs.
  Fixture() {
    a = b.ParagraphStyle(u"A");
    bpara = b.ParagraphStyle(u"B");
    bold = b.CharacterStyle(u"Bold");
    auto s = b.Story();
    // Gives the runs 2, 2 and 3: the paragraph mark belongs to the run of "ef".
    s.Paragraph(a).Text(u"ab").Text(u"cd", bold).Text(u"ef").End();
    s.Para(u"gh", bpara);
    s.Para(u"ij", a);
    story = s;
  }
  // Looks the record up at each call, so it shows the state after an edit.
  StoryRecord& S() { return *b.Data().Get<StoryRecord>(story); }

  // Each run as "length style overrides", the style by name ("-": none).
  std::vector<std::string> Describe(const std::vector<StyleRunData>& runs) {
    // Names stand in for UIDs, so the expected lists do not depend on which numbers the builder
    // hands out.
    const std::map<UID, std::string> names = {{a, "A"}, {bpara, "B"}, {bold, "Bold"}};
    std::vector<std::string> out;
    for (const StyleRunData& r : runs) {
      auto it = names.find(r.style);
      std::string text = std::to_string(r.length) + " " + (it == names.end() ? "-" : it->second);
      // A run without overrides adds nothing to its text, so "2 Bold" means the style alone.
      if (r.overrides) {
        for (const AttributeData& o : *r.overrides) {
          text += " " + std::string(o.name.begin(), o.name.end()) + "=" + std::string(o.value.begin(), o.value.end());
        }
      }
      out.push_back(text);
    }
    return out;
  }
};

// Each case starts from the same story, applies one or two edits, and compares both strands: the
// one edited and the one that has to stay as it was.
TEST(AttributeEdit, ApplicationsSplitCoverAndJoinRuns) {
  const AttributeList size20 = {RealAttr(u"cSize", 20)};
  const AttributeList size30 = {RealAttr(u"cSize", 30)};
  struct Case {
    const char* what;
    std::function<bool(Fixture&)> apply;
    std::vector<std::string> characterRuns, paragraphRuns;
  };
  // The three equal runs "3 -" stand side by side because each paragraph starts a run of its own.
  // An edit elsewhere leaves them apart; they join when a range touches them.
  const std::vector<std::string> chars = {"2 -", "2 Bold", "3 -", "3 -", "3 -"};
  const std::vector<std::string> paras = {"7 A", "3 B", "3 A"};
  const Case cases[] = {
      {"inside two runs: both split", [&](Fixture& f) {
         // Units 1 and 2 are "b" and "c", so the runs "ab" and "cd" are both cut into 1 + 1. The
         // two new runs stay apart because one of them is Bold.
         return ApplyAttributes(f.b.Data(), f.story, TextStrand::kCharacter, 1, 2, size20);
       },
       {"1 -", "1 - cSize=20", "1 Bold cSize=20", "1 Bold", "3 -", "3 -", "3 -"}, paras},
      {"exactly one run: no split", [&](Fixture& f) {
         return ApplyAttributes(f.b.Data(), f.story, TextStrand::kCharacter, 2, 2, size20);
       },
       {"2 -", "2 Bold cSize=20", "3 -", "3 -", "3 -"}, paras},
      {"the same class again replaces the value", [&](Fixture& f) {
         // The second list has the same attribute class, so 30 takes the place of 20 and the run
         // does not carry both.
         return ApplyAttributes(f.b.Data(), f.story, TextStrand::kCharacter, 2, 2, size20) &&
                ApplyAttributes(f.b.Data(), f.story, TextStrand::kCharacter, 2, 2, size30);
       },
       {"2 -", "2 Bold cSize=30", "3 -", "3 -", "3 -"}, paras},
      {"a style joins the run with its equal neighbour", [&](Fixture& f) {
         // "ab" becomes Bold like "cd" after it, and 2 + 2 units make one run of 4.
         return ApplyStyle(f.b.Data(), f.story, TextStrand::kCharacter, 0, 2, f.bold, false);
       },
       {"4 Bold", "3 -", "3 -", "3 -"}, paras},
      {"equal attributes over neighbours join them", [&](Fixture& f) {
         // Units 4 to 9 are "ef\r" and "gh\r". With equal overrides they make one run of 6, across
         // the paragraph mark; "ij\r" has none and stays separate.
         return ApplyAttributes(f.b.Data(), f.story, TextStrand::kCharacter, 4, 6, size20);
       },
       {"2 -", "2 Bold", "6 - cSize=20", "3 -"}, paras},
      {"cleared overrides join what they split", [&](Fixture& f) {
         // The first edit cuts at 1 and at 6. Clearing over all 13 units makes 1 + 1 into "2 -"
         // again, and joins the pieces of 2 and 1 after Bold with the two runs of 3 into "9 -".
         return ApplyAttributes(f.b.Data(), f.story, TextStrand::kCharacter, 1, 5, size20) &&
                ClearOverrides(f.b.Data(), f.story, TextStrand::kCharacter, 0, 13, size20[0].class_id);
       },
       {"2 -", "2 Bold", "9 -"}, paras},
      {"a style keeping the overrides", [&](Fixture& f) {
         // The last argument keeps the override under the new style. The run does not join "cd",
         // since "b" without a style lies between them.
         return ApplyAttributes(f.b.Data(), f.story, TextStrand::kCharacter, 0, 1, size20) &&
                ApplyStyle(f.b.Data(), f.story, TextStrand::kCharacter, 0, 1, f.bold, true);
       },
       {"1 Bold cSize=20", "1 -", "2 Bold", "3 -", "3 -", "3 -"}, paras},
      {"no length on the character strand: nothing", [&](Fixture& f) {
         // It still returns true: an empty range is accepted and does nothing, unlike the refused
         // ranges in the next test.
         return ApplyAttributes(f.b.Data(), f.story, TextStrand::kCharacter, 3, 0, size20);
       },
       chars, paras},
      {"no length on the paragraph strand: the paragraph holding the index", [&](Fixture& f) {
         // Index 8 is the "h" in units 7 to 9, so the whole second paragraph gets the attribute
         // although the length is 0.
         return ApplyAttributes(f.b.Data(), f.story, TextStrand::kParagraph, 8, 0, size20);
       },
       chars, {"7 A", "3 B cSize=20", "3 A"}},
      {"a paragraph range starting inside covers the whole paragraph", [&](Fixture& f) {
         // One unit at 2 changes all 7 units of the first paragraph. Its style then equals that of
         // the second, and 7 + 3 make one run of 10.
         return ApplyStyle(f.b.Data(), f.story, TextStrand::kParagraph, 2, 1, f.bpara, false);
       },
       chars, {"10 B", "3 A"}},
      {"a range over a paragraph mark covers both paragraphs", [&](Fixture& f) {
         // Units 5 to 8 touch the first two paragraphs, and both are covered whole. Their runs
         // stay apart because their styles differ.
         return ApplyAttributes(f.b.Data(), f.story, TextStrand::kParagraph, 5, 4, size20);
       },
       chars, {"7 A cSize=20", "3 B cSize=20", "3 A"}},
      {"no length at the end after the last mark: nothing", [&](Fixture& f) {
         // 13 is the length of the text: a permitted index, but no paragraph holds it.
         return ApplyAttributes(f.b.Data(), f.story, TextStrand::kParagraph, 13, 0, size20);
       },
       chars, paras},
  };
  {
    Fixture f;
    // Checks the starting runs first, since the expected lists of the cases are worked out from
    // them.
    ASSERT_EQ(f.Describe(f.S().character_runs), chars);
    ASSERT_EQ(f.Describe(f.S().paragraph_runs), paras);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new story for each case, so no edit carries over into the next.
    Fixture f;
    ASSERT_TRUE(c.apply(f));
    EXPECT_EQ(f.Describe(f.S().character_runs), c.characterRuns);
    EXPECT_EQ(f.Describe(f.S().paragraph_runs), c.paragraphRuns);
    // Equal run lists do not show that the document as a whole still obeys its rules, so the full
    // check runs after each edit.
    EXPECT_NO_THROW(ValidateDocument(f.b.Data(), "applied"));
    // Writing and reading back must give equal data, so an edit may not leave runs in a form that
    // the file cannot reproduce.
    EXPECT_EQ(ReadDocument(WriteDocument(f.b.Data()), "applied"), f.b.Data());
  }
}

TEST(AttributeEdit, RefusedApplicationsChangeNothing) {
  Fixture f;
  const DocumentData kept = f.b.Data();
  const AttributeList size = {RealAttr(u"cSize", 20)};
  for (TextStrand strand : {TextStrand::kCharacter, TextStrand::kParagraph}) {
    // 10 + 4 is 14, one more than the 13 units of the story; the range is refused whole and not
    // cut short.
    EXPECT_FALSE(ApplyAttributes(f.b.Data(), f.story, strand, 10, 4, size));
    EXPECT_FALSE(ApplyAttributes(f.b.Data(), f.story, strand, -1, 1, size));
    EXPECT_FALSE(ApplyAttributes(f.b.Data(), f.story, strand, 0, -1, size));
    // The UID is that of a paragraph style, so there is no story to edit.
    EXPECT_FALSE(ApplyAttributes(f.b.Data(), f.a, strand, 0, 1, size));
    // Even a length of 0 is refused at 14, while 13, the end of the text, is accepted.
    EXPECT_FALSE(ClearOverrides(f.b.Data(), f.story, strand, 14, 0));
  }
  // A style of the other table, or no style at all.
  EXPECT_FALSE(ApplyStyle(f.b.Data(), f.story, TextStrand::kCharacter, 0, 1, f.a, false));
  EXPECT_FALSE(ApplyStyle(f.b.Data(), f.story, TextStrand::kParagraph, 0, 1, f.bold, false));
  EXPECT_FALSE(ApplyStyle(f.b.Data(), f.story, TextStrand::kParagraph, 0, 1, f.story, false));
  // One comparison after all the calls: a refusal must come before the first change, with nothing
  // left half applied.
  EXPECT_EQ(f.b.Data(), kept);
}

class AttributeCommands : public hosttest::HostFixture {};

TEST_F(AttributeCommands, ApplyCommandsEditLogAndCanBeMadeToFail) {
  Fixture f;
  // From here on the checks read doc.Data(), which is what the commands edit.
  Document& doc = f.b.Open(session);
  InterfacePtr<ITextModelCmds> cmds(doc.GetDataBase(), f.story, kIID_TextModelCmds);
  ASSERT_TRUE(cmds);
  {
    // Length 0 at 8 on the paragraph strand, as in the table above: the command form must cover
    // the whole second paragraph too.
    InterfacePtr<ICommand> apply(
        cmds->ApplyAttributesCmd(RangeData(8, 0), {RealAttr(u"cSize", 20)}, kClass_ParagraphAttrStrand));
    EXPECT_EQ(CmdUtils::ProcessCommand(apply), kSuccess);
    InterfacePtr<ICommand> style(cmds->ApplyStyleCmd(RangeData(0, 2), f.bold, kClass_CharacterAttrStrand, false));
    EXPECT_EQ(CmdUtils::ProcessCommand(style), kSuccess);
  }
  EXPECT_EQ(f.Describe(doc.Data().Get<StoryRecord>(f.story)->paragraph_runs),
            (std::vector<std::string>{"7 A", "3 B cSize=20", "3 A"}));
  EXPECT_EQ(f.Describe(doc.Data().Get<StoryRecord>(f.story)->character_runs),
            (std::vector<std::string>{"4 Bold", "3 -", "3 -", "3 -"}));
  const std::string story = std::to_string(f.story);
  // The log gives the strands by class number, 566 for the paragraph strand and 565 for the
  // character strand, and the length before the start.
  EXPECT_EQ(session.Events().Texts("command"),
            (std::vector<std::string>{"apply 1 attributes to 0 units at 8 on strand 566 in story " + story,
                                      "apply style " + std::to_string(f.bold) + " to 2 units at 0 on strand 565 in story " + story}));

  // Failed by the fault injector, refused (another strand, a range outside, a
  // paragraph style on the character strand): the document stays as it was.
  const DocumentData kept = doc.Data();
  // Two edits have succeeded by now, so the flag is reset; the last check then speaks for the
  // failing commands alone.
  doc.SetModified(false);
  // Applies to one command and gives 42, which tells this failure from the refusals below, whose
  // result is kFailure.
  session.Faults().FailCommand(kClass_ApplyAttributesCmd, 1, 0, 42);
  InterfacePtr<ICommand> failing(
      cmds->ApplyAttributesCmd(RangeData(0, 1), {RealAttr(u"cSize", 30)}, kClass_CharacterAttrStrand));
  EXPECT_EQ(CmdUtils::ProcessCommand(failing), 42);
  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), 42);
  InterfacePtr<ICommand> strand(cmds->ApplyAttributesCmd(RangeData(0, 1), {RealAttr(u"cSize", 30)}, kClass_TextStory));
  EXPECT_EQ(CmdUtils::ProcessCommand(strand), kFailure);
  // 10 + 9 reaches 19, beyond the 13 units of the story.
  InterfacePtr<ICommand> outside(cmds->ApplyStyleCmd(RangeData(10, 9), f.a, kClass_ParagraphAttrStrand, false));
  EXPECT_EQ(CmdUtils::ProcessCommand(outside), kFailure);
  InterfacePtr<ICommand> wrong(cmds->ApplyStyleCmd(RangeData(0, 1), f.a, kClass_CharacterAttrStrand, false));
  EXPECT_EQ(CmdUtils::ProcessCommand(wrong), kFailure);
  EXPECT_EQ(doc.Data(), kept);
  EXPECT_FALSE(doc.IsModified());
}

}  // namespace
