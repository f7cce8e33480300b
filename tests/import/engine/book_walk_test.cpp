// The book walk's document-level work on a document with two conditions
// (one hidden), XML elements, a linked file, a cross-reference and the
// document setting on: after the walk, also after an injected failure at
// each step and for a refused container, the setting, the condition states
// and the links are as a walk that ran through leaves them.
#include "import/engine/qdx_book_in_impl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "container/filter_exception.h"
#include "container/mem_file.h"
#include "container/test_streams.h"
#include "host/core/class_ids.h"
#include "host/core/fault_injector.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/document.h"
#include "host/objects/conditional_text.h"
#include "host/objects/file_links.h"
#include "host/objects/xml_elements.h"
#include "host/session/session.h"
#include "host/text/document_setting.h"
#include "host/text/languages.h"
#include "import/engine/book_walk_steps.h"
#include "import/engine/import_log.h"
#include "import/engine/qdx_document_info.h"
#include "tests/import/engine/private_bytes.h"
#include "tests/import/engine/walk_test_support.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using importtest::Attrs;
using importtest::BookOut;
using importtest::Paragraphs;
using importtest::PrivateBytes;
using importtest::RecordingProcessors;
using importtest::Sub;

// The source text the tests' walks accept; the refusal test feeds three others that are turned
// away.
constexpr const char16_t* kSource = u"InDesign CC_2018[13.0.24.245]";

// The story text is "Hello there, friend", 19 characters plus its return, so 20. The shown
// condition covers "Hello" (0, length 5), the hidden one "there" (6, length 5), the XML element
// the whole story (0 to 20) and the cross-reference "friend" (13 to 19). Changing the text means
// moving all these numbers with it.
struct Fixture {
  hosttest::DocumentBuilder b;
  UID story = 0, shown = 0, hidden = 0, link = 0, resource = 0, xref = 0;
  Fixture() {
    // Starts at 1 so that a walk that left the setting alone is told apart from one that switched
    // it off: the first test wants to see 0 while the walk runs.
    b.RootRecord().setting_244 = 1;
    const UID spread = b.Spread();
    const UID page = b.Page(spread, PMRect(0, 0, 600, 800));
    shown = b.Condition(u"Shown", 1);
    hidden = b.Condition(u"Hidden", 0);
    auto s = b.Story();
    story = s;
    s.Para(u"Hello there, friend", b.BasicParagraph());
    s.Conditions(0, 5, {shown}).Conditions(6, 5, {hidden});
    b.Frame(story, page, PMRect(0, 0, 300, 200));
    b.XMLElement(u"Story", s, 0, 20);
    // Made before the link, because the link's record holds the resource's UID.
    resource = b.Object(kClass_LinkResource, host::LinkResourceRecord{u"file:///pictures/boat.png"});
    link = b.Object(kClass_FileLink, host::FileLinkRecord{resource, true, 3, 4, 5});
    b.RootRecord().links.push_back(link);
    const UID destination = b.HyperlinkDestination(u"Anchor");
    xref = b.CrossReference(s, 13, 19, u"xref", destination, 1);
  }
};

// The walk with the test's settings and processors.
class TestBook final : public QDX_Book_In_Impl {
 public:
  using QDX_Book_In_Impl::QDX_Book_In_Impl;
  // Called last in PrepareContext, so what it sets replaces the defaults there; left empty, the
  // defaults stand.
  std::function<void(QDX_DocumentInfo&)> prepare;
  std::int32_t logMode = 1;

 protected:
  void PrepareContext(QDX_DocumentInfo& context) override {
    // Silent mode stays off because the refusal test waits for the "Invalid file" alert.
    context.m_Settings.SilentMode = false;
    context.m_Settings.DeleteXMLTags = true;
    context.m_Settings.CreateLogFileWhileImport = logMode;
    if (prepare) prepare(context);
  }
};

class BookWalkTest : public hosttest::HostFixture {
 protected:
  void SetUp() override { Reopen(); }
  // A fresh new document and reference copy.
  void Reopen() {
    // Both documents come from the same builder, so the UIDs kept in f name the same objects after
    // each reopening.
    doc = &f.b.Open(session);
    copy = &f.b.Open(session, u"Copy.indd");
    // Has to follow doc: Setting, State, Linked and XMLElements all read through db and would
    // otherwise look at the document opened before.
    db = doc->GetDataBase();
  }
  using AttrList = std::vector<std::pair<std::u16string, std::u16string>>;
  // A fresh book each time: its strings map numbers the names in the order given.
  void Write(const std::u16string& source, bool withSource = true, const AttrList& more = {}) {
    BookOut out;
    out.fn = [=](QDX_Book_Out& book, QDX_OutFolder& folder) {
      AttrList attrs{{u"delete_spec_object", u"off"}};
      // Without a source the attribute is missing altogether, which is another case than an empty
      // text.
      if (withSource) attrs.emplace_back(u"source_data_type", source);
      // The extra attributes keep the caller's order after the source; the language test depends
      // on it.
      attrs.insert(attrs.end(), more.begin(), more.end());
      Attrs(folder, book.StringsMap(), attrs);
      // The smallest tree that brings the walk to a story's paragraphs: one document with one
      // story, which gives exactly one visit to the processors.
      Sub(folder, "DocumentsSet/", 0, [&](QDX_OutFolder& set) {
        Sub(set, "Document[]/", 0, [&](QDX_OutFolder& d) {
          Sub(d, "StoriesSet/", 0, [&](QDX_OutFolder& stories) {
            Sub(stories, "Story[]/", 0, [&](QDX_OutFolder& st) { Paragraphs(st, 0); });
          });
        });
      });
    };
    importtest::WriteContainer(container, out);
  }
  // The walk over the new document; what it throws is passed on.
  QDX_Book_In_Impl::Outcome Run(TestBook* configure = nullptr) {
    PrivateBytes bytes;
    // Eleven words of private data: seven empty lists, the paragraph total as the eighth word,
    // then three more empty lists. Rewrite in exported_private_data_test.cpp writes the same
    // order.
    bytes.U32s({0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0});  // paragraph total 4
    MemFile stream;
    stream.Write(bytes.Get().data(), static_cast<std::uint32_t>(bytes.Get().size()));
    // Writing leaves the position at the end, so the stream is rewound for the reader to start at
    // its first word.
    stream.Seek(0, kSeekBegin);
    InterfacePtr<IDocument> document(db, db->GetRootUID(), kIID_Document);
    InterfacePtr<IDocument> reference(copy->GetDataBase(), copy->GetDataBase()->GetRootUID(), kIID_Document);
    TestBook book(document.get(), &stream, 15, reference.get(), IDFile(container));
    // Just these two members are taken over. The configuring book is not walked itself, which is
    // why the tests can build it with null documents and an empty file.
    if (configure) {
      book.prepare = configure->prepare;
      book.logMode = configure->logMode;
    }
    book.SetProcessors(&processors);
    OLEStorage file(container.c_str(), kOleReadMode, nullptr);
    // Declared after the file it reads from, so it is let go first, also when the walk throws.
    ReferredPtr<QDX_InStorage> storage(QDX_InStorage::Create(file));
    storage->ProcessRoot(book);
    // The outcome is known once ProcessRoot has returned; an exception leaves Run before this line
    // and the caller gets no outcome.
    return book.Result();
  }

  std::uint16_t Setting() { return InterfacePtr<IDocSetting>(db, db->GetRootUID(), kIID_DocSetting)->Get(); }
  std::int16_t State(UID condition) {
    return UtilsBoss::Query<IConditionalTextUtils>()->GetState(UIDRef(db, condition));
  }
  bool Linked() { return InterfacePtr<IFileLink>(db, f.link, kIID_FileLink)->IsLinked() != kFalse; }
  std::size_t XMLElements() {
    InterfacePtr<IDocument> document(db, db->GetRootUID(), kIID_Document);
    return UtilsBoss::Query<IXMLElementUtils>()->GetElements(document.get()).size();
  }
  // A log that does not exist reads as an empty text, so the comparisons in the tests also prove
  // that the file was made.
  std::string Log() {
    std::ifstream in(ImportLogPath(PMString::FromUtf8(container)).GetPlatformString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The setting on, the hidden condition hidden, the file linked.
  void ExpectPutBack(const std::string& label) {
    // Reads the state afresh from the database. The XML elements are left out, because a
    // successful untagging stays.
    EXPECT_EQ(Setting(), 1) << label;
    EXPECT_EQ(State(f.shown), 1) << label;
    EXPECT_EQ(State(f.hidden), 0) << label;
    EXPECT_TRUE(Linked()) << label;
  }

  Fixture f;
  host::Document* doc = nullptr;
  host::Document* copy = nullptr;
  IDataBase* db = nullptr;
  qdx_test::ScratchDir dir;
  // The folder name has a dot too, so a log path cut at the wrong dot would not be found. Each
  // test creates this folder before it writes. The member dir must stay declared above, since this
  // initialiser uses it.
  std::string container = (std::filesystem::path(dir.File("a.b")) / "Book.qdx").string();
  RecordingProcessors processors;
};

TEST_F(BookWalkTest, AWalkThatRunsThroughPutsEverythingBack) {
  std::filesystem::create_directories(dir.File("a.b"));
  Write(kSource);
  bool sawShown = false, sawUnlinked = false, sawSettingOff = false;
  // The changes can be seen only from inside the walk, as they are undone by the time Run returns;
  // hence the flags set in the callback.
  processors.onParagraphs = [&](QDX_DocumentInfo&) {
    sawShown = State(f.hidden) != 0;
    sawUnlinked = !Linked();
    sawSettingOff = Setting() == 0;
  };
  EXPECT_EQ(Run(), QDX_Book_In_Impl::Outcome::kWalked);
  EXPECT_EQ(processors.visits.size(), 1u);
  EXPECT_TRUE(sawShown);
  EXPECT_TRUE(sawUnlinked);
  EXPECT_TRUE(sawSettingOff);
  ExpectPutBack("ran through");
  // Untagging is the one change that is not undone: the element of the fixture is gone for good.
  EXPECT_EQ(XMLElements(), 0u);
  // The closing tag shows that the walk reached its end; after a refusal or an exception the log
  // stops behind the opening tag.
  EXPECT_EQ(Log(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<log>\n</log>");
}

TEST_F(BookWalkTest, ARefusedContainerPutsTheSettingBack) {
  std::filesystem::create_directories(dir.File("a.b"));
  // No reopening between the sources: a refused walk leaves the document as it was, and the checks
  // below confirm that after each one.
  for (const char16_t* source : {u"InDesign CC_2019[14.0.1.209]", u"anything", u"InDesignDocument"}) {
    Write(source);
    // The answer must be lined up before Run, because the alert comes up during the walk.
    answers.ExpectAlert(host::AlertKind::kMessageBox, u"Invalid file");
    EXPECT_EQ(Run(), QDX_Book_In_Impl::Outcome::kRefused);
    EXPECT_TRUE(processors.visits.empty());
    ExpectPutBack("refused");
    EXPECT_EQ(XMLElements(), 1u);  // nothing was done
    EXPECT_EQ(Log(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<log>\n");
  }
}

TEST_F(BookWalkTest, WithoutSourceDataTypeTheContainerPassesWithoutABuild) {
  std::filesystem::create_directories(dir.File("a.b"));
  Write(u"", false);
  std::int32_t build = 0;
  TestBook configure(nullptr, nullptr, 0, nullptr, IDFile());
  configure.prepare = [&](QDX_DocumentInfo& context) { context.m_Settings.DeleteXMLTags = true; };
  // The context belongs to the walk, so the build is copied out while the walk is running.
  processors.onParagraphs = [&](QDX_DocumentInfo& context) { build = context.m_ExporterBuild; };
  EXPECT_EQ(Run(&configure), QDX_Book_In_Impl::Outcome::kWalked);
  // With no source text there is no build to read, and -1 stands for that. It lies below 129, so
  // the element stays although the settings ask for untagging.
  EXPECT_EQ(build, -1);
  EXPECT_EQ(XMLElements(), 1u);  // untagging needs a build of 129 or more
  ExpectPutBack("no source");
}

TEST_F(BookWalkTest, TheStoriesAreRecomposedWhenTheSettingsAskForIt) {
  std::filesystem::create_directories(dir.File("a.b"));
  Write(kSource);
  for (bool recompose : {true, false}) {
    // Drops the commands of the pass before, so that the count covers this walk alone. Without it
    // the second pass would still find the first one's recompose command.
    session.Events().Clear();
    TestBook configure(nullptr, nullptr, 0, nullptr, IDFile());
    configure.prepare = [&](QDX_DocumentInfo& context) { context.m_Settings.m_RecomposeAllStories = recompose; };
    EXPECT_EQ(Run(&configure), QDX_Book_In_Impl::Outcome::kWalked);
    const std::vector<std::string> commands = session.Events().Texts("command");
    const auto recomposed = std::count_if(commands.begin(), commands.end(), [](const std::string& text) {
      // Compares the start of the text only; whatever the host logs behind these words does not
      // matter.
      return text.rfind("recompose every story", 0) == 0;
    });
    EXPECT_EQ(recomposed, recompose ? 1 : 0) << recompose;
  }
}

// The book attributes in record order: new_lang, att_lang and change_lang.
TEST_F(BookWalkTest, TheTargetLanguageAndItsSpellingVariant) {
  std::filesystem::create_directories(dir.File("a.b"));
  session.Part<host::ApplicationLanguages>().Add({u"German", 0x0113, u"German: Reformed"});
  struct Case {
    const char* label;
    // The order counts: att_lang changes the variant only when new_lang came before it. With
    // new_lang first the variant goes from 2 to 1; with att_lang first, new_lang still ends at 2.
    AttrList attrs;
    std::int32_t styleSetting;
    bool language;
    std::int32_t variant;
    const char* dictionary;
    // The expected mode. Style settings 1 and 2 come through as they are, 3 gives -1, and a
    // change_lang of 0 wins over the setting 1.
    std::int32_t mode;
  };
  // An att_lang too large for its type is ignored and leaves variant 2. A language that is unknown
  // or not a number leaves no UID, variant -1 and no dictionary name, yet the walk runs through
  // and the mode still follows the setting.
  const std::vector<Case> cases = {
      {"new_lang", {{u"new_lang", u"1031"}}, 1, true, 2, "de_DE_2006", 1},
      {"then att_lang", {{u"new_lang", u"1031"}, {u"att_lang", u"1"}, {u"change_lang", u"0"}}, 1, true, 1,
       "de_DE_2006", 0},
      {"att_lang first", {{u"att_lang", u"1"}, {u"new_lang", u"1031"}}, 3, true, 2, "de_DE_2006", -1},
      {"att_lang out of range", {{u"new_lang", u"1031"}, {u"att_lang", u"99999999999"}}, 2, true, 2, "de_DE_2006", 2},
      {"an unknown language", {{u"new_lang", u"39321"}}, 1, false, -1, "", 1},
      {"not a number", {{u"new_lang", u"German"}}, 1, false, -1, "", 1},
  };
  for (const Case& c : cases) {
    Reopen();
    Write(kSource, true, c.attrs);
    TestBook configure(nullptr, nullptr, 0, nullptr, IDFile());
    configure.prepare = [&](QDX_DocumentInfo& context) { context.m_Settings.LanguageTextStyle = c.styleSetting; };
    UID language = 0;
    // No case expects variant 0, so a callback that was not called makes the check fail.
    std::int32_t variant = 0, mode = 0;
    std::string dictionary;
    processors.onParagraphs = [&](QDX_DocumentInfo& context) {
      language = context.m_NewLanguageUID;
      variant = context.m_SpellingVariant;
      mode = context.m_ChangeLanguageMode;
      dictionary = context.m_DictionaryName.GetPlatformString();
    };
    EXPECT_EQ(Run(&configure), QDX_Book_In_Impl::Outcome::kWalked) << c.label;
    EXPECT_EQ(language != 0, c.language) << c.label;
    EXPECT_EQ(variant, c.variant) << c.label;
    EXPECT_EQ(dictionary, c.dictionary) << c.label;
    EXPECT_EQ(mode, c.mode) << c.label;
  }
}

// Each step failing in turn: whatever the walk had changed comes back.
TEST_F(BookWalkTest, AFailureAtAnyStepPutsTheSettingTheStatesAndTheLinksBack) {
  std::filesystem::create_directories(dir.File("a.b"));
  Write(kSource);
  // The field skip is how many commands of the class succeed first, count how many fail after
  // them.
  struct Case {
    const char* label;
    ClassID command;
    std::int32_t skip;
    std::int32_t count;
  };
  // The walk sends the setting's command once to switch it off and again to switch it on. Skip 1
  // and count 1 fails the first switching on, and the second try succeeds; count 2 fails that try
  // as well.
  const Case cases[] = {
      {"switching the setting off", kClass_DocSettingCmd, 0, 1},
      {"switching it on again", kClass_DocSettingCmd, 1, 1},
      {"switching it on again, twice", kClass_DocSettingCmd, 1, 2},
      {"showing the conditions", kClass_ShowHiddenConditionalTextCmd, 0, 1},
      {"untagging", kClass_UntagCmd, 0, 1},
      {"unlinking", kClass_UnlinkCmd, 0, 1},
      {"relinking", kClass_RelinkCmd, 0, 1},
      {"a condition state", kClass_SetConditionStateCmd, 0, 1},
  };
  for (const Case& c : cases) {
    Reopen();
    session.Faults().Clear();
    // The injector takes the count before the skip, the reverse of their order in Case.
    session.Faults().FailCommand(c.command, c.count, c.skip);
    const QDX_Book_In_Impl::Outcome outcome = Run();
    // Three outcomes: both tries to switch the setting on failed, so the restore failed; the
    // setting could not be switched off, so the walk did not run; any other failed command still
    // counts as walked.
    EXPECT_EQ(outcome, c.count == 2 ? QDX_Book_In_Impl::Outcome::kRestoreFailed
                       : c.skip == 0 && c.command == kClass_DocSettingCmd ? QDX_Book_In_Impl::Outcome::kNotRun
                                                                             : QDX_Book_In_Impl::Outcome::kWalked)
        << c.label;
    session.Faults().Clear();
    // This case is picked by its label. Rewording the label in the table alone would send it on to
    // ExpectPutBack, which wants the setting at 1.
    if (std::string(c.label) == "switching it on again, twice") {
      // The host refused both: the setting stays off, the rest is back.
      EXPECT_EQ(Setting(), 0);
      EXPECT_EQ(State(f.hidden), 0);
      EXPECT_TRUE(Linked());
      continue;
    }
    ExpectPutBack(c.label);
  }
}

TEST_F(BookWalkTest, AnExceptionOfTheReaderPutsEverythingBackAndIsPassedOn) {
  std::filesystem::create_directories(dir.File("a.b"));
  Write(kSource);
  // Thrown from a processor in the middle of the walk, when the setting is off, the conditions are
  // shown and the file is unlinked.
  processors.onParagraphs = [](QDX_DocumentInfo&) { ThrowFilterException("The code file is corrupt"); };
  EXPECT_THROW(Run(), FilterException);
  ExpectPutBack("exception");
  EXPECT_EQ(Log(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<log>\n");
}

// Cross-reference sources show their targets' former texts; the new text
// goes in first, and a source whose range or target cannot be read is left.
class CrossReferencesTest : public hosttest::HostFixture {
 protected:
  // "a<<one>b<<three>c<<\r": three sources, the last too short to hold a text.
  void SetUp() override {
    hosttest::DocumentBuilder b;
    auto s = b.Story();
    s.Para(u"a<<one>b<<three>c<<", b.BasicParagraph());
    story = s;
    const UID destination = b.HyperlinkDestination(u"Anchor");
    // The end is exclusive: 1 to 7 is "<<one>", 8 to 16 is "<<three>", and 17 to 19 is just "<<".
    one = b.CrossReference(s, 1, 7, u"x1", destination, 1);
    three = b.CrossReference(s, 8, 16, u"x2", destination, 2);
    shortOne = b.CrossReference(s, 17, 19, u"x3", destination, 3);
    doc = &b.Open(session);
    db = doc->GetDataBase();
    object = InterfacePtr<IDocumentObject>(db, db->GetRootUID(), kIID_DocumentObject);
  }
  void TearDown() override {
    // The interface pointer is let go before the base class takes the host down, so that it does
    // not outlive what it points to.
    object = InterfacePtr<IDocumentObject>();
    HostFixture::TearDown();
  }
  std::u16string Text() {
    const auto* record = doc->Data().Get<host::StoryRecord>(story);
    return record ? record->text.ToUtf16() : u"<none>";
  }
  // Each pair maps a source to the cross-reference whose former text it is to show, so {one,
  // three} puts "three" where "one" stood.
  std::u16string Rewrite(std::map<std::uint32_t, std::uint32_t> pairs) {
    QDX_StringsMap strings;
    QDX_DocumentInfo context(object.get(), nullptr, &strings, 15);
    context.m_XRefPairs = std::move(pairs);
    RewriteCrossReferences(context);
    return Text();
  }

  UID story = 0, one = 0, three = 0, shortOne = 0;
  host::Document* doc = nullptr;
  IDataBase* db = nullptr;
  InterfacePtr<IDocumentObject> object;
};

TEST_F(CrossReferencesTest, ASourceShowsItsTargetsFormerText) {
  // A swap needs both texts read before either is written. Done one after the other, the first
  // source would show "three" and the second would then read "three" back from it.
  EXPECT_EQ(Rewrite({{one, three}, {three, one}}), u"a<<three>b<<one>c<<\r");
}

TEST_F(CrossReferencesTest, AFailedInsertLosesNothing) {
  // Five failures, so that trying the insert again does not help at once. As the old text goes
  // only after the new one is in, it is still there.
  session.Faults().FailCommand(kClass_InsertTextCmd, 5);
  EXPECT_EQ(Rewrite({{one, three}}), u"a<<one>b<<three>c<<\r");
}

TEST_F(CrossReferencesTest, ARangeTooShortOrNoSourceIsLeft) {
  // In turn: a source too short, a target too short, a target that is the story and no
  // cross-reference, and a source UID that names no object.
  EXPECT_EQ(Rewrite({{shortOne, one}, {one, shortOne}, {three, story}, {three + 1000, one}}),
            u"a<<one>b<<three>c<<\r");
}

}  // namespace
