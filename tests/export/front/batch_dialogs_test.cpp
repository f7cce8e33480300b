// The five batch dialogs as a user meets them, one table: the remembered
// folders in the boxes, OK as the boxes are typed, chosen and cleared, the
// folder chooser with and without remembering, the folder check on OK, what
// OK stores, and values at the registry's 259/260-unit edge.
#include <gtest/gtest.h>

#include "export/front/batch_folders.h"
#include "export/front/batch_run.h"
#include "tests/export/front/batch_support.h"

namespace {

using namespace batchtest;

// One edit box of a dialog: the button that opens its folder chooser, the registry value it is
// filled from and stored to, and the title that chooser has to carry.
struct Box {
  std::uint32_t box;
  std::uint32_t browse;
  const char16_t* value;
  const char16_t* title;
};

struct DialogCase {
  const char* name;
  std::int32_t id;
  // The order matters to the tests: boxes are typed and browsed in it, front() is the one cleared
  // again and back() is the one left out of the registry at first.
  std::vector<Box> boxes;
  bool storesOnBrowse;  // else on a successful OK
  bool checksFolders;   // the folder check on OK
};

// The table is built once, on first use. Several dialogs share a registry value, such as
// TargetQDXPath in 760, 750 and 730, so a folder remembered for one row would turn up in the next.
// A test that starts from an empty registry therefore removes the file for each row.
const std::vector<DialogCase>& Dialogs() {
  static const std::vector<DialogCase> cases = {
      {"ExportFolder", 760,
       {{kFirstBox, kFirstBrowse, u"SourceINDDPath", u"Select source folder with INDD files"},
        {kSecondBox, kSecondBrowse, u"TargetQDXPath", u"Select target folder for QDX files"}},
       true, false},
      {"FolderPDF", 740, {{kFirstBox, kFirstBrowse, u"TargetPDFPath", u"Select a folder for PDF files"}}, false, true},
      {"FolderQDX_PDF", 750,
       {{kFirstBox, kFirstBrowse, u"TargetPDFPath", u"Select a folder for PDF files"},
        {kSecondBox, kSecondBrowse, u"TargetQDXPath", u"Select a folder for QDX files"}},
       false, true},
      {"FolderQDX", 730, {{kSecondBox, kSecondBrowse, u"TargetQDXPath", u"Select a folder for QDX files"}}, false, true},
      {"ImportQDX", 770,
       {{kFirstBox, kFirstBrowse, u"TargetBookPath", u"Select target folder for INDD files"},
        {kSecondBox, kSecondBrowse, u"SourceQDXPath", u"Select source folder with QDX files"}},
       false, true},
  };
  return cases;
}

using BatchDialogs = BatchFixture;

TEST_F(BatchDialogs, WithNothingRememberedTheKeyIsMadeTheBoxesAreEmptyAndOkIsOff) {
  for (const DialogCase& d : Dialogs()) {
    fs::remove(dir / "registry");
    answers.seen.clear();
    RunDialog(d.id, {DialogAct::Press(kCancelButton)});
    // A state is recorded before its act is carried out, so the single Cancel gives one state: the
    // dialog as it opened.
    ASSERT_EQ(answers.seen.size(), 1u) << d.name;
    for (const Box& b : d.boxes) EXPECT_EQ(Widget(answers.seen[0], b.box).text, u"") << d.name;
    EXPECT_FALSE(Widget(answers.seen[0], kOkButton).enabled) << d.name;
    // KeyExists opens the key without creating it, and the registry file was removed above, so a
    // key found here was made by the dialog.
    EXPECT_TRUE(KeyExists()) << d.name;
  }
}

TEST_F(BatchDialogs, TheRememberedFoldersFillTheBoxesAndOkFollowsThem) {
  const std::u16string a = U16(Folder("a").string());
  const std::u16string b = U16(Folder("b").string());
  for (const DialogCase& d : Dialogs()) {
    // A dialog with one box gets no value from the loop below; one with two gets folder a for its
    // first. Both are still one folder short, so OK has to be off.
    fs::remove(dir / "registry");
    // Every box but the last remembered: OK stays off; all of them: on.
    for (std::size_t n = 0; n + 1 < d.boxes.size(); ++n) SetValue(d.boxes[n].value, n == 0 ? a : b);
    answers.seen.clear();
    RunDialog(d.id, {DialogAct::Press(kCancelButton)});
    EXPECT_FALSE(Widget(answers.seen.at(0), kOkButton).enabled) << d.name;
    // The missing value is now added without touching the others, which makes the second run
    // differ from the first by this one folder.
    SetValue(d.boxes.back().value, b);
    answers.seen.clear();
    RunDialog(d.id, {DialogAct::Press(kCancelButton)});
    const host::DialogState& s = answers.seen.at(0);
    for (std::size_t n = 0; n < d.boxes.size(); ++n)
      EXPECT_EQ(Widget(s, d.boxes[n].box).text, n + 1 == d.boxes.size() ? b : a) << d.name;
    EXPECT_TRUE(Widget(s, kOkButton).enabled) << d.name;
  }
}

TEST_F(BatchDialogs, AValueOf259UnitsIsShownWholeAndOneOf260LeavesTheBoxEmpty) {
  // The slash counts too: 1 + 258 makes 259 units and 1 + 259 makes 260. SetValue stores the
  // ending NUL as well, so the registry holds 260 and 261 units.
  const std::u16string fits = u"/" + std::u16string(258, u'x');
  const std::u16string tooLong = u"/" + std::u16string(259, u'y');
  for (const DialogCase& d : Dialogs()) {
    // Each pair is the stored value and the text the box should show for it. Every value a dialog
    // reads is overwritten in each round, so the registry need not be removed in between.
    for (const auto& [value, shown] : {std::pair{fits, fits}, std::pair{tooLong, std::u16string()}}) {
      for (const Box& b : d.boxes) SetValue(b.value, value);
      answers.seen.clear();
      RunDialog(d.id, {DialogAct::Press(kCancelButton)});
      for (const Box& b : d.boxes) EXPECT_EQ(Widget(answers.seen.at(0), b.box).text, shown) << d.name << " " << value.size();
      // A value that is too long counts as no folder at all: the box is empty and OK is off, not
      // filled with a shortened path.
      EXPECT_EQ(Widget(answers.seen.at(0), kOkButton).enabled, !shown.empty()) << d.name;
    }
  }
}

TEST_F(BatchDialogs, OkFollowsTheBoxesAsTheyAreTypedAndCleared) {
  const std::u16string a = U16(Folder("a").string());
  for (const DialogCase& d : Dialogs()) {
    fs::remove(dir / "registry");
    std::vector<DialogAct> acts;
    for (const Box& b : d.boxes) acts.push_back(DialogAct::Type(b.box, a));
    acts.push_back(DialogAct::Type(d.boxes.front().box, u""));
    acts.push_back(DialogAct::Press(kCancelButton));
    answers.seen.clear();
    RunDialog(d.id, acts);
    ASSERT_EQ(answers.seen.size(), acts.size()) << d.name;
    // Before each act: OK is on only once every box holds text, and off again once one is cleared.
    for (std::size_t n = 0; n < acts.size(); ++n) {
      // With two boxes the acts are type, type, clear, cancel, and OK is off, off, on, off before
      // them. With one box they are type, clear, cancel, and OK is off, on, off. The index equal
      // to the number of boxes is thus the one moment when the boxes are full.
      const bool allTyped = n == d.boxes.size();
      EXPECT_EQ(Widget(answers.seen[n], kOkButton).enabled, allTyped) << d.name << " before act " << n;
    }
    // Typed folders are not remembered by cancelling.
    for (const Box& b : d.boxes) EXPECT_FALSE(GetValue(b.value)) << d.name;
  }
}

TEST_F(BatchDialogs, BrowseFillsTheBoxAndOnlyExportFolderRemembersAtOnce) {
  const std::string chosen = Folder("chosen").string();
  for (const DialogCase& d : Dialogs()) {
    fs::remove(dir / "registry");
    std::vector<DialogAct> acts;
    for (const Box& b : d.boxes) acts.push_back(DialogAct::Press(b.browse));
    acts.push_back(DialogAct::Press(kCancelButton));
    answers.seen.clear();
    RunDialog(d.id, acts, [&] {
      // The choosers are queued in the order in which the browse buttons are pressed, so each
      // title is matched with its own box.
      for (const Box& b : d.boxes) answers.ExpectChooser(host::ChooserKind::kFolder, b.title, std::vector<std::string>{chosen});
    });
    // The last state was recorded just before Cancel, after the browse buttons had done their
    // work, so it shows the chosen folder in each box.
    const host::DialogState& last = answers.seen.back();
    for (const Box& b : d.boxes) EXPECT_EQ(Widget(last, b.box).text, U16(chosen)) << d.name;
    EXPECT_TRUE(Widget(last, kOkButton).enabled) << d.name;
    // Cancelled: remembered only where browse stores at once.
    for (const Box& b : d.boxes) {
      // The registry was empty at the start and OK is not pressed, so a value found here can have
      // come from browsing alone.
      EXPECT_EQ(GetValue(b.value).has_value(), d.storesOnBrowse) << d.name;
      if (d.storesOnBrowse) {
        EXPECT_EQ(*GetValue(b.value), U16(chosen)) << d.name;
      }
    }
  }
}

TEST_F(BatchDialogs, ACancelledChooserChangesNothing) {
  const std::u16string a = U16(Folder("a").string());
  for (const DialogCase& d : Dialogs()) {
    for (const Box& b : d.boxes) SetValue(b.value, a);
    answers.seen.clear();
    // The nullopt below stands for a chooser closed without a choice. One browse button is enough;
    // the remaining box is checked for staying as it was.
    RunDialog(d.id, {DialogAct::Press(d.boxes[0].browse), DialogAct::Press(kCancelButton)},
              [&] { answers.ExpectChooser(host::ChooserKind::kFolder, d.boxes[0].title, std::nullopt); });
    for (const Box& b : d.boxes) {
      EXPECT_EQ(Widget(answers.seen.back(), b.box).text, a) << d.name;
      EXPECT_EQ(GetValue(b.value), a) << d.name;
    }
    EXPECT_TRUE(Widget(answers.seen.back(), kOkButton).enabled) << d.name;
  }
}

TEST_F(BatchDialogs, OkChecksEveryFolderFirstBoxFirstAndStoresOnlyWhenAllExist) {
  const std::u16string good = U16(Folder("good").string());
  const std::u16string missing = U16((dir / "missing").string());
  // This path exists but is a regular file, so a check that asked merely for existence would let
  // it through. It has to be refused with the same alert as the missing folder.
  std::ofstream((dir / "file").string()) << "x";
  const std::u16string file = U16((dir / "file").string());
  for (const DialogCase& d : Dialogs()) {
    // ExportFolder refuses folders by other rules and with other alerts, which have a test of
    // their own below.
    if (!d.checksFolders) continue;
    for (const std::u16string& bad : {missing, file}) {
      // Without this the good folders stored in the round before would satisfy the last check even
      // if OK had stored nothing.
      fs::remove(dir / "registry");
      // Every box bad: one alert, for the first; then the good folders are typed and OK closes.
      std::vector<DialogAct> acts;
      for (const Box& b : d.boxes) acts.push_back(DialogAct::Type(b.box, bad));
      acts.push_back(DialogAct::Press(kOkButton));
      for (const Box& b : d.boxes) acts.push_back(DialogAct::Type(b.box, good));
      acts.push_back(DialogAct::Press(kOkButton));
      session.Alerts().clear();
      RunDialog(d.id, acts, [&] {
        answers.ExpectAlert(host::AlertKind::kInformation, u"Folder not found. Check the name folder and try again.");
      });
      EXPECT_EQ(session.Alerts().size(), 1u) << d.name;
      for (const Box& b : d.boxes) EXPECT_EQ(GetValue(b.value), good) << d.name;
    }
  }
}

TEST_F(BatchDialogs, AChangedContainerFolderIsWhatTheOtherDialogsShowNext) {
  const std::u16string shared = U16(Folder("shared").string());
  RunDialog(730, {DialogAct::Type(kSecondBox, shared), DialogAct::Press(kOkButton)});
  // These two keep TargetQDXPath in their second box, as 730 does. ImportQDX has SourceQDXPath
  // there, so it does not follow the change.
  for (std::int32_t id : {760, 750}) {
    answers.seen.clear();
    RunDialog(id, {DialogAct::Press(kCancelButton)});
    EXPECT_EQ(Widget(answers.seen.at(0), kSecondBox).text, shared) << id;
  }
  // The same for TargetPDFPath, which 740 and 750 share in their first box.
  RunDialog(740, {DialogAct::Type(kFirstBox, shared), DialogAct::Press(kOkButton)});
  answers.seen.clear();
  RunDialog(750, {DialogAct::Press(kCancelButton)});
  EXPECT_EQ(Widget(answers.seen.at(0), kFirstBox).text, shared);
}

TEST_F(BatchDialogs, ExportFolderRefusesFoldersThatAreNoFullPathOrATargetInsideTheSource) {
  const std::u16string source = U16(Folder("docs").string());
  const std::u16string inside = U16(Folder("docs/out").string());
  struct Refusal {
    std::u16string source, target, alert;
  };
  // The first two rows have one bad path each, the source and then the target; a leading backslash
  // alone does not make a full path. In the last two both folders exist, so the refusal comes from
  // where the target lies. The source itself counts as inside.
  const Refusal cases[] = {
      {u"docs", U16(Folder("out").string()), u"is not a full path"},
      {source, u"\\out", u"is not a full path"},
      {source, source, u"lies inside the folder with the documents"},
      {source, inside, u"lies inside the folder with the documents"},
  };
  for (const Refusal& c : cases) {
    session.Alerts().clear();
    // The refused OK leaves the dialog open, so the script needs the Cancel to end it.
    RunDialog(760, {DialogAct::Type(kFirstBox, c.source), DialogAct::Type(kSecondBox, c.target),
                    DialogAct::Press(kOkButton), DialogAct::Press(kCancelButton)},
              [&] { answers.ExpectAlert(host::AlertKind::kInformation, c.alert); });
    EXPECT_EQ(session.Alerts().size(), 1u);
  }
  // Typed folders are used but never remembered.
  EXPECT_FALSE(GetValue(u"SourceINDDPath"));
  EXPECT_FALSE(GetValue(u"TargetQDXPath"));
}

// The helpers of the batch runs.

TEST(BatchHelpers, StripExtensionCutsAtTheLastDotUnlessItIsTheFirstCharacter) {
  // A dot at index 0 is no extension, so ".indd" stays whole, while "x.indd" with its dot at index
  // 1 is cut. One extension is taken off per call: "chapter.INDD.indd" keeps its inner one.
  const std::pair<const char*, const char*> cases[] = {
      {"report.indd", "report"}, {"a.b.indd", "a.b"}, {"x.indd", "x"}, {".indd", ".indd"},
      {"noext", "noext"},       {"chapter.INDD.indd", "chapter.INDD"}, {"", ""}};
  for (const auto& [name, stem] : cases) EXPECT_EQ(StripExtension(PMString(name)), PMString(stem)) << name;
}

TEST(BatchHelpers, TheClosingTextNamesEveryFailureAndKeepsTheKeysTextWithoutOne) {
  BatchOutcome clean;
  clean.done = 3;
  EXPECT_EQ(ClosingText(kExportFinishKey, clean), PMString(kExportFinishKey));  // no table loaded: the key
  // One unopened file and two failed exports cover the singular and the plural wording, and the
  // list joined by "and".
  BatchOutcome failed;
  failed.notOpened = {PMString("broken.indd")};
  failed.notExported = {PMString("a.indd: why"), PMString("b.indd: why")};
  failed.cancelled = true;
  const std::string text = ClosingText(kExportFinishKey, failed).GetPlatformString();
  EXPECT_NE(text.find("1 file could not be opened: broken.indd."), std::string::npos) << text;
  EXPECT_NE(text.find("2 documents could not be exported: a.indd: why and b.indd: why."), std::string::npos) << text;
  EXPECT_NE(text.find("cancelled"), std::string::npos) << text;
}

TEST(BatchHelpers, FolderTexts) {
  // The result is the text of the problem, so an empty one means that the folder is acceptable.
  EXPECT_FALSE(FolderTextProblem(PMString("")).IsEmpty());
  EXPECT_FALSE(FolderTextProblem(PMString("docs")).IsEmpty());
  EXPECT_FALSE(FolderTextProblem(PMString("\\docs")).IsEmpty());
  EXPECT_TRUE(FolderTextProblem(PMString("/tmp/docs")).IsEmpty());
  EXPECT_TRUE(FolderInsideTree(PMString("/tmp/a"), PMString("/tmp/a")));
  EXPECT_TRUE(FolderInsideTree(PMString("/tmp/a/b/c"), PMString("/tmp/a")));
  // "/tmp/ab" begins with the characters of "/tmp/a" but is its neighbour. The comparison has to
  // end at a separator, or such a target would be refused.
  EXPECT_FALSE(FolderInsideTree(PMString("/tmp/ab"), PMString("/tmp/a")));
  EXPECT_FALSE(FolderInsideTree(PMString("/tmp"), PMString("/tmp/a")));
}

}  // namespace
