// The answers of a command-line run: a script read and used in order, the
// overwrite choice, and a question nobody can answer cancelled and said.
#include "tools/qdxhost/answer_script.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using host::AlertKind;
using host::AlertRequest;

// The kind and the three button texts, in this order, are what IsOverwriteQuestion looks for; with
// other buttons the overwrite choice would not apply.
AlertRequest Overwrite() {
  AlertRequest r;
  r.kind = AlertKind::kModal;
  r.message = PMString("The target folder already holds QDX containers. Replace them?");
  r.buttons = {PMString("Yes"), PMString("No"), PMString("Cancel")};
  r.defaultButton = 1;
  r.cancelButton = 3;
  return r;
}

// One script covers every sort of entry, and the calls below must come in the script's order,
// since only the front entry can match.
TEST(AnswerScript, AScriptIsUsedInOrder) {
  std::ostringstream out;
  qdxhost::AnswerScript answers(qdxhost::Overwrite::kAsk, nullptr, out);
  std::istringstream script(
      "# the book export\n"
      "dialog 720\n"
      "  tick 0xb4f00+0x04\n"
      "  type 0xb4f0d \"/t/with space\"\n"
      "  press 0x602\n"
      "end\n"
      "folder \"Select a folder for QDX files\" /t/qdx\n"
      "files \"Select a Book file\" cancel\n"
      "alert modal \"Replace them?\" 2\n"
      "cancel-progress-after 1\n");
  std::string error;
  ASSERT_TRUE(answers.Load(script, &error)) << error;
  host::DialogState d;
  d.id = 720;
  // The script's sum 0xb4f00+0x04 is added up while loading, so the act already holds 0xB4F04.
  EXPECT_EQ(host::DescribeAct(answers.ActInDialog(d)), "tick 0xB4F04");
  EXPECT_EQ(host::DescribeAct(answers.ActInDialog(d)), "type \"/t/with space\" into 0xB4F0D");
  EXPECT_EQ(host::DescribeAct(answers.ActInDialog(d)), "press 0x602");
  // Without this call the dialog's entry would stay current although its three acts are used up.
  answers.DialogClosed(d);
  host::ChooserRequest folder{host::ChooserKind::kFolder, u"Select a folder for QDX files", {}, {}};
  EXPECT_EQ(answers.Choose(folder), (std::vector<std::string>{"/t/qdx"}));
  host::ChooserRequest book{host::ChooserKind::kFiles, u"Select a Book file", u"Book (*.indb)", u"indb"};
  // The scripted word cancel comes back as no value, not as an empty list.
  EXPECT_EQ(answers.Choose(book), std::nullopt);
  // "Replace them?" is only part of the message, which is enough for an alert. Button 2 is not the
  // cancel button, so the run does not count as cancelled.
  EXPECT_EQ(answers.AnswerAlert(Overwrite()), 2);
  // The cancel-progress-after line is a setting and not a queued answer, so nothing is left here
  // although it has not yet taken effect.
  EXPECT_TRUE(answers.Unused().empty());
  // With a limit of 1 the first query passes and the second one cancels. Cancelled is still false
  // in between, so the file chooser's cancel did not set it either.
  EXPECT_FALSE(answers.ProgressCancelled({}));
  EXPECT_FALSE(answers.Cancelled());
  EXPECT_TRUE(answers.ProgressCancelled({}));
  EXPECT_TRUE(answers.Cancelled());
}

TEST(AnswerScript, OverwriteQuestionsWithoutAScriptedAnswer) {
  const std::pair<qdxhost::Overwrite, std::int16_t> cases[] = {
      {qdxhost::Overwrite::kYes, 1}, {qdxhost::Overwrite::kNo, 2}, {qdxhost::Overwrite::kCancel, 3}};
  for (const auto& [choice, answer] : cases) {
    std::ostringstream out;
    qdxhost::AnswerScript answers(choice, nullptr, out);
    // No script is loaded, so the answer comes from the choice given to the constructor.
    EXPECT_EQ(answers.AnswerAlert(Overwrite()), answer);
    EXPECT_EQ(answers.Cancelled(), answer == 3);
  }
  // Asking without a terminal: cancelled, and said so; never the default "Yes".
  std::ostringstream out;
  qdxhost::AnswerScript noTerminal(qdxhost::Overwrite::kAsk, nullptr, out);
  EXPECT_EQ(noTerminal.AnswerAlert(Overwrite()), 3);
  EXPECT_TRUE(noTerminal.Cancelled());
  EXPECT_NE(out.str().find("answered Cancel: no terminal to ask on and no --overwrite"), std::string::npos);
  // On a terminal the user answers.
  std::istringstream typed("n\n");
  std::ostringstream asked;
  qdxhost::AnswerScript onTerminal(qdxhost::Overwrite::kAsk, &typed, asked);
  // The reply "n" selects button 2, and the prompt goes to the output stream rather than to the
  // terminal's input stream.
  EXPECT_EQ(onTerminal.AnswerAlert(Overwrite()), 2);
  EXPECT_NE(asked.str().find("[y]es, [n]o, [c]ancel"), std::string::npos);
}

TEST(AnswerScript, AnUnexpectedDialogIsCancelledAndLeftOverAnswersAreNamed) {
  std::ostringstream out;
  qdxhost::AnswerScript answers(qdxhost::Overwrite::kAsk, nullptr, out);
  std::istringstream script("folder \"Other\" /x\n");
  // Load accepts a null error pointer when the caller does not want the text.
  ASSERT_TRUE(answers.Load(script, nullptr));
  host::DialogState d;
  d.id = 760;
  // The front entry is for a folder, so the dialog finds no answers and the entry stays in the
  // queue.
  EXPECT_EQ(answers.ActInDialog(d).kind, host::DialogAct::Kind::kDismiss);
  EXPECT_TRUE(answers.Cancelled());
  // A left-over chooser answer is named by its kind and title, without the path.
  EXPECT_EQ(answers.Unused(), std::vector<std::string>{"folder \"Other\""});
}

TEST(AnswerScript, DamagedScriptsNameTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"alert modal \"x\" 4\n", "line 1: alert KIND"},
      {"alert loud \"x\" 1\n", "line 1: alert KIND"},
      {"dialog 720\npress 0x602\n", "dialog 720 has no \"end\""},
      {"\n\ndialog 720\n  press nowhere\nend\n", "line 4: an act needs a widget number"},
      {"folder \"unterminated /x\n", "line 1: a text without its closing quote"},
      {"sing\n", "line 1: unknown line \"sing\""},
  };
  for (const auto& [text, fault] : cases) {
    std::ostringstream out;
    qdxhost::AnswerScript answers(qdxhost::Overwrite::kAsk, nullptr, out);
    std::istringstream script(text);
    std::string error;
    EXPECT_FALSE(answers.Load(script, &error)) << text;
    EXPECT_NE(error.find(fault), std::string::npos) << error;
  }
}

}  // namespace
