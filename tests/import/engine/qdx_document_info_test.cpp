/*
 * Checks the helpers around QDX_DocumentInfo, the context that an import carries along: number
 * parsing, the import log, variable instances, list states and paragraph attribute names. The log
 * tests follow the order open, one call per paragraph, close, with the context holding the open
 * file, the running paragraph number and the signs of failure or cancelling that decide how the
 * log ends. The condition tests build a small document in the host fixture and compare its states
 * before and after. The fixture shares one string map among its contexts.
 */
#include "import/engine/qdx_document_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/core/class_ids.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/document.h"
#include "host/objects/conditional_text.h"
#include "host/ui/progress_bar.h"
#include "import/engine/import_log.h"
#include "container/test_streams.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

// Binary mode keeps line ends as they were written, so the comparisons are exact to the byte. A
// file that cannot be opened reads as an empty string.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ParseNumber, HexadecimalDecimalAndNothing) {
  struct Case {
    const char16_t* text;
    std::int32_t want;
  };
  const std::u16string longText = std::u16string(255, u'1') + u"9";
  // Parsing stops at the first unit that does not fit, so "12abc" gives 12. Decimal values are
  // held at the 32-bit signed limits. Hexadecimal ones are held at 0xFFFFFFFF and then taken as
  // signed, which is why both 0xFFFFFFFF and the longer 0x123456789 give -1.
  const Case cases[] = {{u"0x1A", 26},       {u"42", 42},          {u"", 0},          {nullptr, 0},
                        {u"abc", 0},         {u"-17", -17},        {u"  8", 8},       {u"12abc", 12},
                        {u"0x", 0},          {u"0xzz", 0},         {u"0xFFFFFFFF", -1}, {u"99999999999", 2147483647},
                        {u"-99999999999", -2147483647 - 1}, {u"0x123456789", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParseNumber(c.text), c.want) << ::testing::PrintToString(c.text ? std::u16string(c.text) : u"(null)");
  }
  // Only the first 255 units are read.
  EXPECT_EQ(ParseNumber((u"0x" + std::u16string(253, u'0') + u"12").c_str()), 0);
  EXPECT_EQ(ParseNumber(longText.c_str()), 2147483647);
  // Leading spaces count towards the limit: 250 of them leave room for five digits, 12345.
  EXPECT_EQ(ParseNumber((std::u16string(250, u' ') + u"12345678").c_str()), 12345);
}

TEST(RemoveCodePoint, RemovesEveryOccurrence) {
  std::u16string text = u"aXXbX";
  EXPECT_EQ(RemoveCodePoint(text, U'X'), 3);
  EXPECT_EQ(text, u"ab");
  // Outside the basic plane a code point takes two units. Both halves must go together, and the
  // pair counts as one removal: four units go and the result is 2.
  std::u16string astral = u"a\U0001F600b\U0001F600";
  EXPECT_EQ(RemoveCodePoint(astral, U'\U0001F600'), 2);
  EXPECT_EQ(astral, u"ab");
  std::u16string none = u"abc";
  EXPECT_EQ(RemoveCodePoint(none, U'z'), 0);
  EXPECT_EQ(none, u"abc");
}

TEST(ImportLogPath, CutsTheExtensionOfTheFileNameOnly) {
  struct Case {
    const char16_t* container;
    const char16_t* log;
  };
  // A dot counts only after the last slash or backslash, and only the last such dot is cut. A name
  // that begins with its single dot is kept whole, so ".qdx" becomes ".qdx.log".
  const Case cases[] = {{u"/a.b/Book", u"/a.b/Book.log"},     {u"/a.b/Book.qdx", u"/a.b/Book.log"},
                        {u"C:\\t\\Doc.qdx", u"C:\\t\\Doc.log"}, {u"C:\\a.b\\Book", u"C:\\a.b\\Book.log"},
                        {u"/t/Doc", u"/t/Doc.log"},           {u"/t/.qdx", u"/t/.qdx.log"},
                        {u"Doc.x.qdx", u"Doc.x.log"},         {u"", u".log"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ImportLogPath(PMString(c.container)).GetUTF16(), std::u16string(c.log));
  }
}

class ImportContextTest : public hosttest::HostFixture {
 protected:
  QDX_StringsMap strings;
  // The context takes the address of the string map, so the map is declared first: it is built
  // before the context and destroyed after it.
  QDX_DocumentInfo context{nullptr, nullptr, &strings, 15};
  qdx_test::ScratchDir dir;
};

TEST_F(ImportContextTest, StartsAsTheWalkExpects) {
  // Constructing the context already puts this text into the shared map; the context itself holds
  // the reference.
  EXPECT_EQ(strings.GetString(context.m_SourceKindRef), std::u16string(u"InDesign 1.5"));
  EXPECT_EQ(context.Version(), 15u);
  EXPECT_EQ(context.m_ExporterBuild, -1);
  EXPECT_EQ(context.m_ParagraphNumber, 1);
  EXPECT_EQ(context.m_InSaveAtRange, 1);
  EXPECT_EQ(context.m_StoryProcessFlag, 1);
  EXPECT_FALSE(context.Cancelled());
}

// The log of a container in a folder whose name holds a dot, in both modes:
// one line per paragraph in the range, numbered over every paragraph.
TEST_F(ImportContextTest, TheLogBesideTheContainer) {
  for (std::int32_t mode : {1, 2}) {
    const std::filesystem::path folder = std::filesystem::path(dir.File("a.b" + std::to_string(mode)));
    std::filesystem::create_directories(folder);
    QDX_DocumentInfo log(nullptr, nullptr, &strings, 15);
    log.m_Settings.CreateLogFileWhileImport = mode;
    OpenImportLog(log, PMString::FromUtf8((folder / "Book.qdx").string()));
    EXPECT_EQ(log.m_LogPath.GetPlatformString(), (folder / "Book.log").string());
    // Mode 1 keeps the file open in the context between calls, while mode 2 leaves the pointer
    // null after opening. The finished text must be the same for both.
    EXPECT_EQ(log.m_LogFile != nullptr, mode == 1);
    WriteImportLogLine(log, true, 3);
    // A paragraph outside the range writes nothing but still takes number 2, so the next line has
    // uid 3 and the counter ends at 4.
    WriteImportLogLine(log, false, 3);
    WriteImportLogLine(log, true, 4);
    CloseImportLog(log);
    EXPECT_EQ(log.m_ParagraphNumber, 4);
    EXPECT_EQ(FileText((folder / "Book.log").string()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<log>\n"
              "<p uid=\"1\" page=\"3\"/>\n<p uid=\"3\" page=\"4\"/>\n</log>")
        << mode;
    // This is where the log would go if the cut were made at the dot in the folder's name.
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "a.log"));
  }
}

TEST_F(ImportContextTest, AFailedCancelledOrEarlyEndedWalkLeavesTheLogWithoutItsEnd) {
  enum End { kFailed, kCancelled, kEarly };
  for (End end : {kFailed, kCancelled, kEarly}) {
    for (std::int32_t mode : {1, 2}) {
      // The way of ending and the mode are both part of the name, so no turn reads the log of
      // another.
      const std::string container = dir.File("Doc" + std::to_string(end) + std::to_string(mode) + ".qdx");
      QDX_DocumentInfo log(nullptr, nullptr, &strings, 15);
      log.m_Settings.CreateLogFileWhileImport = mode;
      OpenImportLog(log, PMString::FromUtf8(container));
      WriteImportLogLine(log, true, 1);
      if (end == kFailed) log.m_Failed = 1;
      // The cancel state reaches the log through the progress bar in the context: once the bar
      // reports it, the ordinary close leaves out the closing tag, as it does for m_Failed.
      if (end == kCancelled) {
        answers.CancelProgressAfter(0);
        log.m_Progress = std::make_unique<RangeProgressBar>("Importing File", 1, 10);
      }
      // The early close leaves the tag out by itself, with neither failure nor cancelling set.
      if (end == kEarly) {
        CloseImportLogEarly(log);
      } else {
        CloseImportLog(log);
      }
      EXPECT_EQ(log.m_LogFile, nullptr);
      const std::string text = FileText(ImportLogPath(PMString::FromUtf8(container)).GetPlatformString());
      EXPECT_EQ(text,
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<log>\n<p uid=\"1\" page=\"1\"/>\n")
          << end << " " << mode;
      // The answers outlive this turn of the loop, so the cancel setting is taken back before the
      // next one.
      answers.CancelProgressAfter(-1);
    }
  }
}

TEST_F(ImportContextTest, ModeZeroWritesNoFile) {
  const std::string container = dir.File("None.qdx");
  context.m_Settings.CreateLogFileWhileImport = 0;
  OpenImportLog(context, PMString::FromUtf8(container));
  WriteImportLogLine(context, true, 1);
  CloseImportLog(context);
  EXPECT_FALSE(std::filesystem::exists(dir.File("None.log")));
  // The paragraph is counted even when no log is asked for.
  EXPECT_EQ(context.m_ParagraphNumber, 2);
}

TEST_F(ImportContextTest, ALogThatCannotBeMadeIsLeftOut) {
  context.m_Settings.CreateLogFileWhileImport = 1;
  // The folder does not exist and must not be created. Opening then leaves the file pointer null,
  // and the later calls have to cope with that.
  OpenImportLog(context, PMString::FromUtf8(dir.File("missing/Doc.qdx")));
  EXPECT_EQ(context.m_LogFile, nullptr);
  WriteImportLogLine(context, true, 1);
  CloseImportLog(context);
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

// The reference copy's variable instances, read with its hidden conditions
// shown; its condition states are as before afterwards.
TEST_F(ImportContextTest, VariableInstancesOfTheReferenceCopy) {
  hosttest::DocumentBuilder b;
  // The second argument is the state that the checks below expect to find again: 0 for hidden, 1
  // for shown.
  const UID hidden = b.Condition(u"Hidden", 0);
  const UID shown = b.Condition(u"Shown", 1);
  const UID instance = b.Object(kClass_TextVariableInstance, host::VariableInstanceRecord{u"Chapter", u"4"});
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"See ");
  s.Anchor(u'\u0018', kClass_TextVariableInstance, instance);
  s.Text(u" now").End();
  host::Document& doc = b.Open(session);
  InterfacePtr<IDocument> copy(doc.GetDataBase(), doc.GetDataBase()->GetRootUID(), kIID_Document);
  // The marker 7 is neither of the states used here, so it would be lost if collecting saved the
  // copy's states into the context.
  context.m_ListStates = {7};
  CollectVariableInstances(context, copy.get());
  ASSERT_EQ(context.m_VariableInstances.size(), 1u);
  EXPECT_EQ(context.m_VariableInstances[0].m_Name, u"Chapter");
  // The collected text is the anchor character in the story, not the value "4" of the instance.
  EXPECT_EQ(*context.m_VariableInstances[0].m_Text, u"\u0018");
  InterfacePtr<IConditionalTextUtils> utils = UtilsBoss::Query<IConditionalTextUtils>();
  EXPECT_EQ(utils->GetState(UIDRef(doc.GetDataBase(), hidden)), 0);
  EXPECT_EQ(utils->GetState(UIDRef(doc.GetDataBase(), shown)), 1);
  // The new document's saved states are not those of the copy.
  EXPECT_EQ(context.m_ListStates, (std::vector<std::int16_t>{7}));
}

TEST_F(ImportContextTest, ListStatesComeBackInListOrder) {
  hosttest::DocumentBuilder b;
  const UID a = b.Condition(u"A", 0);
  const UID c = b.Condition(u"C", 1);
  host::Document& doc = b.Open(session);
  IDataBase* db = doc.GetDataBase();
  SaveListStates(context, db);
  // The states are kept by position, without the condition they belong to, so restoring relies on
  // the list having the same order as when it was saved.
  EXPECT_EQ(context.m_ListStates, (std::vector<std::int16_t>{0, 1}));
  InterfacePtr<IConditionalTextUtils> utils = UtilsBoss::Query<IConditionalTextUtils>();
  // Both states are flipped, and they differ from each other, so a restore that did nothing or
  // mixed up the order would show.
  utils->SetState(UIDRef(db, a), 1);
  utils->SetState(UIDRef(db, c), 0);
  RestoreListStates(context, db);
  EXPECT_EQ(utils->GetState(UIDRef(db, a)), 0);
  EXPECT_EQ(utils->GetState(UIDRef(db, c)), 1);
}

}  // namespace

namespace {

// The names a paragraph's attributes are read for, asked by reference: the
// kept answers are what comparing the reference's text gives every time,
// also for two references sharing a slot, and for a reference that named
// nothing when first asked and names a text later.
TEST_F(ImportContextTest, ParagraphAttrNamesAsTheirTextsSay) {
  auto byText = [&](std::uint32_t ref) {
    const char16_t* name = strings.GetString(ref);
    if (!name) return ParagraphAttrName::kNone;
    const std::u16string_view n(name);
    return n == u"uniqID" ? ParagraphAttrName::kUniqueID
                          : n == u"sectional_pos" ? ParagraphAttrName::kPage : ParagraphAttrName::kOther;
  };
  const std::uint32_t unique = strings.AddString(u"uniqID");
  const std::uint32_t page = strings.AddString(u"sectional_pos");
  const std::uint32_t size = strings.AddString(u"cSize");
  // References up to one sharing unique's slot, and one past them all.
  std::uint32_t shared = unique;
  // Keeps adding names until a reference equals unique modulo 64. The second condition gets the
  // loop started, since shared begins as unique itself. Names do not repeat: after "fillerZx"
  // comes "fillerAxx", so the map has a new text to store on each turn.
  for (int i = 0; shared % 64 != unique % 64 || shared == unique; ++i)
    shared = strings.AddString((u"filler" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                std::u16string(static_cast<std::size_t>(i / 26 + 1), u'x')).c_str());
  // Nothing has this reference yet. The test counts on the map handing out references one after
  // another, which the AddString check below confirms.
  const std::uint32_t later = shared + 1;
  // Asking for unique and shared in turn makes them displace each other if an answer is kept per
  // slot, so a slot must also know which reference it answers for.
  const std::uint32_t asks[] = {unique, page, size, unique, shared, unique, shared, later, page, kQDX_None, size};
  for (std::uint32_t ref : asks) EXPECT_EQ(ParagraphAttrNameOf(context, ref), byText(ref)) << ref;
  EXPECT_EQ(strings.AddString(u"sectional_pos2"), later);
  // The earlier answer for this reference was that it names nothing. It must not be kept, or the
  // text added since would go unseen.
  EXPECT_EQ(ParagraphAttrNameOf(context, later), ParagraphAttrName::kOther);
  for (std::uint32_t ref : asks) EXPECT_EQ(ParagraphAttrNameOf(context, ref), byText(ref)) << ref;

  // Without a string map no reference can name anything, even one that is valid in the fixture's
  // map.
  QDX_DocumentInfo none{nullptr, nullptr, nullptr, 15};
  EXPECT_EQ(ParagraphAttrNameOf(none, unique), ParagraphAttrName::kNone);
}

}  // namespace
