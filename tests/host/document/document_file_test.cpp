/*
 * Checks how a document is kept as JSON text: writing, reading and writing again must give equal
 * data and the same bytes, hand-written text is read with defaults filled in, and damaged text is
 * refused with an error naming the place. Data mostly starts in a DocumentBuilder, goes through
 * WriteDocument into a byte string and comes back through ReadDocument; the tests on disk take the
 * same path through a Session or ReadDocumentFile. Those share a fixture that gives each test its
 * own temporary directory. Refusals are matched by fragments of their messages, so rewording an
 * error in the reader can fail tests here.
 */
#include "host/document/document_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/core/interface_ids.h"
#include "host/document/document.h"
#include "host/session/session.h"
#include "host/values/utf16_text.h"
#include "platform/win/unicode.h"
#include "tests/support/document_builder.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;

// Plain letters with awkward characters between them: controls, U+FEFF and U+FFFC, a tab, and
// U+1F600, which takes two UTF-16 units. That makes 13 characters but 14 units, so code that
// counts characters where units are meant gives a different length. An escape of this form takes
// exactly four digits, so the e after U+0004 is a letter of the text.
const std::u16string kMarkers = u"a\u0016b\uFEFFc\uFFFCd\u0004e\U0001F600f\u0017\u0009";

// A document touching every kind of record and text the file must keep.
DocumentData RichDocument() {
  // The builder calls hand back UIDs that later calls take as arguments, so the order matters: the
  // group comes before the style inside it, and the style, swatch and condition before the story
  // that refers to them.
  DocumentBuilder b;
  const UID group = b.StyleGroup(u"Group", b.ParagraphStyleRoot());
  const UID body = b.ParagraphStyle(u"Body", group)
                       .BasedOn(b.BasicParagraph())
                       .Attr(hosttest::RealAttr(u"cSize", 12.5))
                       .Attr(hosttest::TextAttr(u"cCase", u"Small Caps"))
                       .Uid();
  b.ParagraphStyle(u"Column").Composition().break_kind = 1;
  const UID bold = b.CharacterStyle(u"Bold").Attr(hosttest::TextAttr(u"cTypeface", u"Bold")).NoAttributeList().Uid();
  const UID red = b.Swatch(u"Red", 5, {1.0, 0.0, 0.25});
  const UID cond = b.Condition(u"Hidden", 0);
  auto story = b.Story();
  story.Paragraph(body, {hosttest::UniqueIdAttr(7), hosttest::UnderlineTypeAttr(2, 3)})
      .Text(kMarkers)
      .Text(u"red", bold, {hosttest::ObjectAttr(u"cColor", red, u"Red")})
      .End();
  // The key is wider than 32 bits, so a writer or reader that passed it through a 32-bit number
  // would change it and fail the round trip.
  story.LastCharacterRun().composition->font_key = 0xFFFFFFFFFFFFull;
  story.LastCharacterRun().composition->grep_styles = std::vector<GrepStyleRuleData>{{bold, u"\\d+"}};
  const UID note = b.Footnote(story);
  // Position 3 counts UTF-16 units from the start of the story; in kMarkers that is the U+FEFF
  // after a, U+0016 and b.
  story.OwnedItem(3, kClass_FootnoteReference, note);
  story.Thread(note).Para(u"\u0004\tnote", body);
  story.Change(ChangeKind::kDelete, 1, 2).Conditions(0, 4, {cond}).WithoutStrand(kClass_TrackChangesStrand);
  b.HyperlinkSource(story, 2, 5, u"link");
  b.XMLElement(u"Root", story, 0, 4);
  b.Object(ClassID(0x13006), IndexMarkRecord{{{u"topic", u"sort"}}});
  b.Object(ClassID(0x1234), PlainObjectRecord{});
  b.SwitchOff(story, kIID_ComposeScanner);
  story.Record().paragraph_runs.back().overrides.reset();  // a run without a list
  // Build throws a DocumentError for data that breaks the document's rules, so the direct changes
  // to records above have to leave the data sound and have to come before this call.
  return b.Build();
}

TEST(DocumentFile, WriteReadWriteGivesTheSameBytesAndData) {
  const DocumentData data = RichDocument();
  const std::string bytes = WriteDocument(data);
  const DocumentData back = ReadDocument(bytes, "rich.indd");
  EXPECT_EQ(back, data);
  // Equal data alone would not show a change in member order or layout, so the bytes are compared
  // as well.
  EXPECT_EQ(WriteDocument(back), bytes);
  EXPECT_TRUE(LooksLikeDocument(bytes));
  // Searching backwards from position 0 can match at the very start and nowhere else, which makes
  // this a test for a prefix. The place of "format" matters because the reader refuses a file that
  // does not begin with it.
  EXPECT_EQ(bytes.rfind("{\n  \"format\": \"qdxhost-document\",\n  \"version\": 2,", 0), 0u);
}

// The writer goes an object at a time; its text is the whole tree's indented
// dump, so files written before read and write back the same.
TEST(DocumentFile, TheWrittenTextIsTheIndentedDumpOfItsTree) {
  for (const DocumentData& data : {RichDocument(), DocumentBuilder(false).Build()}) {
    const std::string bytes = WriteDocument(data);
    // The ordered tree keeps members as they stood in the text. The plain json type sorts them by
    // name, and its dump would then differ from the written bytes.
    const auto tree = nlohmann::ordered_json::parse(bytes);
    // Two spaces of indent, text outside ASCII left as UTF-8 rather than escaped, and an exception
    // on invalid UTF-8 instead of a replacement character. The dump ends without a line break, so
    // the file's last one is added here.
    EXPECT_EQ(tree.dump(2, ' ', false, nlohmann::json::error_handler_t::strict) + "\n", bytes);
  }
}

TEST(DocumentFile, TextsKeepMarkersAndLoneSurrogatesUseUnitArrays) {
  DocumentBuilder b;
  const std::u16string lone = u"x" + std::u16string(1, u'\xD83D') + u"y" + std::u16string(1, u'\xDC00');
  b.Story().Para(kMarkers, b.BasicParagraph());
  b.Story().Para(lone, b.BasicParagraph());
  const DocumentData data = b.Build();
  const std::string bytes = WriteDocument(data);
  const DocumentData back = ReadDocument(bytes, "t.indd");
  // Para ends its paragraph with a carriage return, which is part of the story's text and so of
  // the expected value.
  EXPECT_EQ(back.Get<StoryRecord>(data.Root()->stories[0])->text, kMarkers + u"\r");
  EXPECT_EQ(back.Get<StoryRecord>(data.Root()->stories[1])->text, lone + u"\r");
  // The well-formed text is a JSON string (control characters escaped), the other a list of units.
  EXPECT_NE(bytes.find("\"a\\u0016b\xEF\xBB\xBF" "c"), std::string::npos);
  // 55357 is 0xD83D, the lone high surrogate, in decimal. The comma after it shows it as an entry
  // in a list with more to follow.
  EXPECT_NE(bytes.find("55357,"), std::string::npos);
}

// Story and note texts are read one byte a unit while they fit (a few wider
// units kept aside, many widen the text) and written as before: a JSON string of their UTF-8 (the parser's own
// dump of it), or a list of units for a lone surrogate.
TEST(DocumentFile, StoryAndNoteTextsReadInTheirFormAndWriteAsUtf16Texts) {
  const std::u16string lone = u"a" + std::u16string(1, u'\xDC00') + u"\xFF";
  // A text and whether reading it back should leave it in the narrow form of one byte a unit.
  struct Case {
    std::u16string text;
    bool narrow;
  };
  // A unit above 0xFF does not by itself widen a text: U+0100 alone stays narrow, while 20 wide
  // units among 22 do not. The text with U+0000 passes its length of 4, since a string made from a
  // bare pointer would end at the first zero unit.
  const std::vector<Case> cases = {
      {u"", true},
      {u"plain \"quoted\" \\ \t\x01", true},
      {u"\x7F\x80\xFF", true},
      {std::u16string(u"a\0b\0", 4), true},  // U+0000, the byte a narrow text marks wider units with
      {u"Gr\u00FC\u00DFe \u00E7a", true},
      {u"\u0100", true},  // a few wider units are kept aside
      {u"a\u00E9\u4E2D\uFEFF", true},
      {u"\U0001F600\xFF", true},
      {lone, true},
      {std::u16string(20, u'\u4E2D') + u"ab", false},
  };
  for (const Case& c : cases) {
    const std::string name = ::testing::PrintToString(CompactText(c.text));
    DocumentBuilder b;
    // The same text goes into a story, where End adds a carriage return, and into a note, which
    // keeps it as given. Both records are thus read from one file.
    const UID story = b.Story().Text(c.text).End().Uid();
    const UID note = b.Object(kClass_Note, NoteRecord{c.text, u"author"});
    const DocumentData data = b.Build();
    const std::string bytes = WriteDocument(data);
    const DocumentData back = ReadDocument(bytes, "t.indd");
    for (const CompactText* text : {&back.Get<StoryRecord>(story)->text, &back.Get<NoteRecord>(note)->text}) {
      // Only the start is compared because the story's text is one carriage return longer than the
      // note's. The return itself is covered by the comparison of the whole data below.
      EXPECT_EQ(text->substr(0, c.text.size()), c.text) << name;
      EXPECT_EQ(text->IsNarrow(), c.narrow) << name;
    }
    EXPECT_EQ(back, data) << name;
    EXPECT_EQ(WriteDocument(back), bytes) << name;
    // Gives the JSON expected for a text, built without the writer under test: a list of units
    // when a surrogate stands alone, otherwise a JSON string.
    auto form = [&](const std::u16string& units) {
      if (!IsWellFormedUtf16(units)) {
        std::string list = "[\n";
        for (const char16_t u : units) list += "        " + std::to_string(int(u)) + ",\n";
        // Takes off the last comma and line break and closes the list. Units sit eight spaces deep
        // and the bracket six, because "text" is a member of an object inside the "objects" list.
        // For a, U+DC00 and U+00FF the entries are 97, 56320 and 255. An empty text is well formed
        // and does not get here, so there is a last comma to replace.
        return list.replace(list.size() - 2, 2, "\n      ]");
      }
      return nlohmann::json(win::Utf16ToUtf8(units)).dump();
    };
    // With the member name before it and the comma and line break after it, the whole value has to
    // match, not just a part of a longer one. The added carriage return makes this the story's
    // text.
    EXPECT_NE(bytes.find("\"text\": " + form(c.text + u"\r") + ",\n"), std::string::npos) << name << "\n" << bytes;
    if (!c.text.empty()) {  // an empty note text is left out
      // Without the carriage return the value can match the note's text but not the story's.
      EXPECT_NE(bytes.find("\"text\": " + form(c.text) + ",\n"), std::string::npos) << name << "\n" << bytes;
    }
  }
  // Hand-written forms: escapes, and a list of small units, read narrow.
  const std::string top = "{\"format\":\"qdxhost-document\",\"version\":2,\"root\":1,\"objects\":[";
  const std::string doc = "{\"uid\":1,\"kind\":\"document\"}";
  // The same three units spelled as escapes, with hex digits in lower and upper case, and as
  // numbers: 233 is 0xE9.
  for (const std::string text : {"\"\\u00e9t\\u00E9\"", "[233, 116, 233]"}) {
    const DocumentData read = ReadDocument(top + doc + ",{\"uid\":2,\"kind\":\"note\",\"text\":" + text + "}]}", "h");
    EXPECT_EQ(read.Get<NoteRecord>(2)->text, u"\u00E9t\u00E9") << text;
    EXPECT_TRUE(read.Get<NoteRecord>(2)->text.IsNarrow()) << text;
  }
}

// Gives each test an empty directory and removes it with its contents afterwards. gtest makes a
// new fixture object for each test, so no files pass from one to the next.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/qdxhost-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  static void WriteText(const std::string& path, std::string_view text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes can be read as soon as the function returns.
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir;
};

using DocumentFiles = TempDir;

TEST_F(DocumentFiles, SavedOpenedAndSavedAgainIsByteIdenticalAndOpenMakesANewDocument) {
  Session session;
  Document& original = session.NewDocument(RichDocument(), u"Rich.indd");
  ASSERT_EQ(session.SaveDocumentAs(original, IDFile(Path("a.indd"))), kSuccess);
  Document* first = session.OpenDocument(IDFile(Path("a.indd")));
  Document* second = session.OpenDocument(IDFile(Path("a.indd")));
  ASSERT_TRUE(first && second);
  // Opening the same path twice must not hand back the document already open: both the objects and
  // their databases differ.
  EXPECT_NE(first, second);
  EXPECT_NE(first->GetDataBase(), second->GetDataBase());
  // An opened document takes its name from the file, not from the Rich.indd it was saved under in
  // the session.
  EXPECT_EQ(first->Name(), u"a.indd");
  ASSERT_EQ(session.SaveDocumentAs(*first, IDFile(Path("b.indd"))), kSuccess);
  EXPECT_EQ(ReadText(Path("a.indd")), ReadText(Path("b.indd")));
  // Changing one opened document leaves the other as it was.
  first->Edit().Root()->stories.clear();
  EXPECT_FALSE(second->Data().Root()->stories.empty());
}

TEST_F(DocumentFiles, HandWrittenFileReadsWithDefaultsAndDiffersOnlyInWhiteSpace) {
  // Members stand in the order the writer uses, and those left at their defaults, such as a run's
  // style, are absent. The comparison below needs both, since it forgives nothing but white space
  // and the version number.
  const std::string hand =
      "{\"format\":\"qdxhost-document\",\"version\":1,\"root\":1,\"next_uid\":4,\"objects\":[\n"
      "{\"uid\":1,\"kind\":\"document\",\"stories\":[3],\"paragraph_styles\":2},\n"
      "{\"uid\":2,\"kind\":\"style_group\",\"name\":\"P\"},\n"
      "{\"uid\":3,\"kind\":\"story\",\"text\":\"Hi\\r\",\"own_length\":3,"
      "\"paragraph_runs\":[{\"length\":3}],\"character_runs\":[{\"length\":3}]}]}";
  const DocumentData data = ReadDocument(hand, "hand.indd");
  const std::string saved = WriteDocument(data);
  // A version-1 file is read and saved as the current version.
  std::string a = hand;
  // 11 is the length of the member as it is searched for, quotes and colon included. The cuts
  // further down count the same way, with the comma: 15 for "own_length" and 13 for "next_uid".
  a.replace(a.find("\"version\":1"), 11, "\"version\":2");
  std::string b = saved;
  // Dropping all spaces and line breaks is fair here because no text in the file holds either: the
  // carriage return in Hi is written as an escape.
  std::erase_if(a, [](char c) { return c == ' ' || c == '\n'; });
  std::erase_if(b, [](char c) { return c == ' ' || c == '\n'; });
  EXPECT_EQ(a, b);
  // "own_length" may be left out: the story then has no threads.
  std::string noOwn = hand;
  noOwn.replace(noOwn.find("\"own_length\":3,"), 15, "");
  // The default is the full length of the text: H, i and the carriage return make 3.
  EXPECT_EQ(ReadDocument(noOwn, "hand.indd").Get<StoryRecord>(3)->own_length, 3);
  // And "next_uid": the host takes the one after the last object.
  std::string noNext = hand;
  noNext.replace(noNext.find("\"next_uid\":4,"), 13, "");
  // The last object has UID 3, so the next one free is 4.
  EXPECT_EQ(ReadDocument(noNext, "hand.indd").next_uid, 4u);
}

TEST_F(DocumentFiles, OpeningWhatIsNotADocumentGivesAClearErrorNamingTheFile) {
  Session session;
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  // What the bytes begin with decides the wording. A file that starts with the right "format" and
  // then breaks off is a damaged document; one with the right member in second place, or with
  // another format's name, is refused for its beginning.
  const std::vector<Case> cases = {
      {"empty.indd", "", "not a document file (the file is empty)"},
      {"cfb.indd", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'),
       "not a document file (it is a compound file)"},
      {"text.indd", "hello", "not a document file"},
      {"list.indd", "[1, 2]", "not a document file"},
      {"other.indd", "{\"name\": \"x\", \"format\": \"qdxhost-document\"}", "does not begin with \"format\""},
      {"book.indd", "{\"format\": \"qdxhost-book\", \"version\": 1}", "does not begin with \"format\""},
      {"cut.indd", "{\"format\": \"qdxhost-document\", \"version\": 1, \"objects\": [", "damaged document file"},
      {"newer.indd", "{\"format\": \"qdxhost-document\", \"version\": 99, \"objects\": []}",
       "document version 99 is newer than this host reads (up to 2)"},
  };
  for (const Case& c : cases) {
    const std::string path = Path(c.name);
    WriteText(path, c.bytes);
    std::string error;
    EXPECT_EQ(session.OpenDocument(IDFile(path), &error), nullptr) << c.name;
    // The full path and a colon must be in the message, so the user can tell which file was
    // refused.
    EXPECT_NE(error.find(path + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(session.OpenDocument(IDFile(Path("missing.indd")), &error), nullptr);
  EXPECT_NE(error.find("missing.indd: cannot be read"), std::string::npos) << error;
  // A failed open adds no document to the session but does log one error event: one for each of
  // the cases and one for the missing file.
  EXPECT_TRUE(session.Documents().empty());
  EXPECT_EQ(session.Events().Texts("error").size(), cases.size() + 1);
}

// Damaged documents: each must give a DocumentError naming the place.
// The message a read of bytes as "bad.indd" is refused with; none (and a
// failure) when the bytes are accepted.
std::optional<std::string> RefusalOf(const std::string& bytes) {
  // Only DocumentError counts as a refusal. Another exception type passes through and fails the
  // calling test. ADD_FAILURE does not end the function, so the empty result lets the caller go on
  // to its next case.
  try {
    ReadDocument(bytes, "bad.indd");
    ADD_FAILURE() << "accepted: " << bytes;
    return std::nullopt;
  } catch (const DocumentError& e) {
    return std::string(e.what());
  }
}

TEST(DocumentFile, DamageIsRefusedWithThePlaceNamed) {
  // Opens the list of objects, which the lambda file closes again. The document object refers to
  // style group 2 and story 3, so most cases put their bad object third, at objects[2].
  const std::string head = "{\"format\":\"qdxhost-document\",\"version\":1,\"root\":1,\"next_uid\":9,\"objects\":[";
  const std::string doc = "{\"uid\":1,\"kind\":\"document\",\"stories\":[3],\"paragraph_styles\":2}";
  const std::string group = "{\"uid\":2,\"kind\":\"style_group\",\"children\":[]}";
  auto story = [](const std::string& members) { return "{\"uid\":3,\"kind\":\"story\"," + members + "}"; };
  auto file = [&](const std::string& objects) { return head + objects + "]}"; };
  // Gives n distinct members separated by commas: for 2 the result is "m0":0,"m1":1.
  auto manyMembers = [](int n) {
    std::string members;
    for (int i = 0; i < n; ++i) members += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
    return members;
  };
  // A sound story body of three units, a, b and the carriage return, with runs that cover them
  // exactly. Cases append one bad member to it, so that this member is what gets refused.
  const std::string runs = "\"text\":\"ab\\r\",\"paragraph_runs\":[{\"length\":3}],\"character_runs\":[{\"length\":3}]";
  struct Case {
    std::string bytes;
    const char* message;
  };
  // A bad member or value is placed by its index, as in objects[2].text; a story whose runs do not
  // fit its text by UID and kind, as in object 3 (story). Numbers lie just past what is allowed:
  // 70000 is more than a 16-bit unit holds, and UID 9 is not below a next_uid of 9. Twenty nested
  // lists stay under the limit of 32 levels and are refused for not being a document, while forty
  // more inside the objects break the limit itself.
  const std::vector<Case> cases = {
      {file(doc + "," + group + "," + story(runs + ",\"colour\":1")), "objects[2]: unknown member \"colour\""},
      {file(doc + "," + group + ",{\"uid\":3,\"kind\":\"stroy\"}"), "objects[2].kind: unknown kind \"stroy\""},
      {file(doc + "," + group + "," + story("\"text\":\"ab\",\"paragraph_runs\":[{\"length\":1}]")),
       "object 3 (story): paragraph runs cover 1 units of a 2-unit text"},
      {file(doc + "," + group + "," + story(runs + ",\"owned_items\":[{\"at\":3,\"uid\":0,\"class\":\"0x24F\"}]")),
       "an owned item outside the text"},
      {file(doc + "," + group + "," + story(runs + ",\"own_length\":1,\"threads\":[{\"owner\":0,\"start\":0,\"length\":1}]")),
       "threads overlapping"},
      {file(doc + "," + group + "," + story("\"text\":\"a\",\"paragraph_runs\":[{\"length\":1,\"style\":77}],"
                                            "\"character_runs\":[{\"length\":1}]")),
       "refers to UID 77, which names no object"},
      {file(doc + ",{\"uid\":2,\"kind\":\"style_group\",\"children\":[4]},{\"uid\":4,\"kind\":\"style_group\","
                  "\"children\":[2]}," + story(runs)),
       "is its own descendant"},
      {file(doc + "," + group + "," + story(runs) + ",{\"uid\":5,\"kind\":\"paragraph_style\",\"name\":\"A\","
                                                    "\"based_on\":6},{\"uid\":6,\"kind\":\"paragraph_style\","
                                                    "\"name\":\"B\",\"based_on\":5}"),
       "its based-on chain does not end"},
      {file(doc + "," + group + "," + story(runs) + "," + story(runs)), "UID 3 twice"},
      {file(doc + "," + group + "," + story("\"text\":1")), "objects[2].text: expected a text"},
      {file(doc + "," + group + "," + story("\"text\":[70000]")), "expected UTF-16 units"},
      {file(doc + "," + group + "," + story(runs + ",\"kind_id\":-1")), "objects[2].kind_id: number out of range"},
      {file(doc + "," + group + ",{\"uid\":3,\"kind\":\"story\",\"class\":\"0x24F\"}"),
       "class 0x24F is not a class of kind \"story\""},
      {file(doc + "," + group + "," + story("\"text\":\"\\ud800\"")), "damaged document file"},
      {head + doc + "]," + "\"root\":2}", "damaged document file: the member \"root\" appears twice"},
      // Objects of many members: a name repeated among the first few, among the later ones, and after a
      // nested object of many members has closed.
      {file(doc + "," + group + "," + story(manyMembers(20) + ",\"m2\":0")), "the member \"m2\" appears twice"},
      {file(doc + "," + group + "," + story(manyMembers(40) + ",\"m33\":0")), "the member \"m33\" appears twice"},
      {file(doc + "," + group + "," + story("\"text\":{" + manyMembers(20) + "},\"own_length\":0,\"text\":0")),
       "the member \"text\" appears twice"},
      {file(doc + "," + group + "," + story(runs) + ",{\"uid\":9,\"kind\":\"object\"}"),
       "UID not below next_uid 9"},
      {head + "]}", "the root UID 1 is not a document object"},
      {file(doc + "," + group + "," + story(runs) + "," +
            "{\"uid\":5,\"kind\":\"hyperlink_source\",\"story\":3,\"start\":1,\"end\":9}"),
       "hyperlink range outside the story's text"},
      {std::string(20, '[') + std::string(20, ']'), "not a document file"},
      {head + std::string(40, '[') + std::string(40, ']') + "]}", "nested more than 32 levels deep"},
      {"{\"format\":\"qdxhost-document\",\"version\":1,\"root\":1,\"objects\":[" + doc + "],\"extra\":0}",
       "extra: unknown member"},
      {std::string("{\"format\":\"qdxhost-document\",\"version\":1,\"objects\":[],\"root\":\"\xFF\"}"),
       "damaged document file"},
  };
  for (const Case& c : cases) {
    // An empty result means the bytes were accepted, which RefusalOf has already recorded as a
    // failure.
    if (const auto what = RefusalOf(c.bytes)) {
      EXPECT_EQ(what->rfind("bad.indd: ", 0), 0u) << *what;
      EXPECT_NE(what->find(c.message), std::string::npos) << *what << "\n  wanted: " << c.message;
    }
  }
}

// The file is read an object at a time, yet a file with several problems
// names the one a read of the whole tree first would: the JSON's own, then
// the top object's, then the first bad object's.
TEST(DocumentFile, OfSeveralProblemsTheFileLevelOneIsNamed) {
  const std::string top = "{\"format\":\"qdxhost-document\",\"version\":1,\"root\":1,";
  const std::string doc = "{\"uid\":1,\"kind\":\"document\"}";
  const std::string bad = "{\"uid\":2,\"kind\":\"object\",\"colour\":1}";
  const std::string worse = "{\"uid\":3,\"kind\":\"stroy\"}";
  // Two bad objects, at index 1 and 2. Cases that add a problem outside the list must report that
  // one, although it stands after both objects in the text.
  const std::string objects = "\"objects\":[" + doc + "," + bad + "," + worse + "]";
  struct Case {
    std::string bytes;
    const char* message;
  };
  // With nothing else wrong the earlier bad object is named: "colour" at objects[1], or "stroy" at
  // objects[1] once the two are swapped. The version and the format are also tried after the list,
  // where a reader going object by object meets them last.
  const std::vector<Case> cases = {
      {top + objects + ",}", "damaged document file: invalid JSON"},
      {top + objects + ",\"root\":1}", "damaged document file: the member \"root\" appears twice"},
      {top + objects + ",\"x\":" + std::string(40, '[') + std::string(40, ']') + "}", "nested more than 32"},
      {top + objects + ",\"extra\":0}", "extra: unknown member"},
      {"{\"format\":\"qdxhost-document\",\"root\":1," + objects + ",\"version\":99}", "document version 99"},
      {"{\"version\":1," + objects + ",\"format\":\"qdxhost-document\"}", "does not begin with \"format\""},
      {top + objects + "}", "objects[1]: unknown member \"colour\""},
      {top + "\"objects\":[" + doc + "," + worse + "," + bad + "]}", "objects[1].kind: unknown kind \"stroy\""},
      {top + "\"objects\":[" + doc + ",7]}", "objects[1]: expected an object"},
      {top + "\"objects\":[" + doc + ",[" + bad + "]]}", "objects[1]: expected an object"},
      {top + "\"objects\":{\"a\":[" + doc + "]}}", "\"objects\" is not a list"},
      {top + "\"objects\":[" + doc + "," + doc + "]}", "objects[1]: UID 1 twice"},
  };
  for (const Case& c : cases) {
    if (const auto what = RefusalOf(c.bytes)) {
      EXPECT_NE(what->find(c.message), std::string::npos) << *what << "\n  wanted: " << c.message;
    }
  }
  // The same members, sound, in any order after "format".
  const DocumentData read =
      ReadDocument("{\"format\":\"qdxhost-document\",\"objects\":[" + doc + "],\"root\":1,\"version\":1}", "ok");
  // Here "root" and "version" follow the objects, and "next_uid" is left out, so it becomes 2, one
  // after the only UID.
  EXPECT_EQ(read.root, 1u);
  EXPECT_EQ(read.next_uid, 2u);
  EXPECT_EQ(read.objects.size(), 1u);
}

TEST(DocumentFile, WritingDataThatBreaksTheRulesFails) {
  DocumentBuilder b;
  // Infinity has no form in JSON, so the writer must throw. The data is taken with Data rather
  // than Build so that WriteDocument is the call that meets it.
  b.Story().Para(u"x", b.BasicParagraph()).LastCharacterRun().composition->left_indent = 1.0 / 0.0;
  EXPECT_THROW(WriteDocument(b.Data()), DocumentError);
  DocumentBuilder c;
  // The text is x and a carriage return, 2 units, so an own_length of 5 reaches past its end. Here
  // Build itself refuses the data.
  c.Story().Para(u"x", c.BasicParagraph()).Record().own_length = 5;
  EXPECT_THROW(c.Build(), DocumentError);
}

// The file is read in pieces; what it gives is what its bytes give, also
// across pieces, after a long run of blanks, and for damage far in.
TEST_F(DocumentFiles, AFileReadInPiecesGivesWhatItsBytesGive) {
  DocumentBuilder b;
  b.Story().Para(std::u16string(250000, u'x'), b.BasicParagraph());
  const std::string sound = WriteDocument(b.Build());
  // Guards the point of the test: above 196608 bytes the text is long enough to run over several
  // pieces. If the writer's output became much shorter, the cases below would prove little.
  ASSERT_GT(sound.size(), 3 * 65536u);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Both runs of 70000 blanks are longer than 65536 bytes, before the document and after it; the
  // second is followed by a stray x that must still be noticed. The cut after 150000 bytes puts
  // the damage far into the file.
  const std::vector<Case> cases = {
      {"sound.indd", sound},
      {"blanks.indd", "\xEF\xBB\xBF" + std::string(70000, ' ') + "\n" + sound},
      {"cut.indd", sound.substr(0, 150000)},
      {"tail.indd", sound + std::string(70000, ' ') + "x"},
      {"blank.indd", std::string(70000, '\n')},
  };
  for (const Case& c : cases) {
    const std::string path = Path(c.name);
    WriteText(path, c.bytes);
    std::string fromBytes, fromFile;
    // A refused read leaves its variable as constructed, so a and f also compare equal when both
    // reads fail; the messages then carry the check. ReadDocument is given the path as its name so
    // that both messages start alike.
    DocumentData a, f;
    try {
      a = ReadDocument(c.bytes, path);
    } catch (const DocumentError& e) {
      fromBytes = e.what();
    }
    try {
      f = ReadDocumentFile(path);
    } catch (const DocumentError& e) {
      fromFile = e.what();
    }
    EXPECT_EQ(fromFile, fromBytes) << c.name;
    EXPECT_TRUE(a == f) << c.name;
  }
  // The loop shows that the two ways of reading agree; this ties their result to the data that was
  // written.
  EXPECT_TRUE(ReadDocumentFile(Path("sound.indd")) == b.Data());
}

TEST_F(DocumentFiles, AFailedSaveLeavesTheOldFile) {
  Session session;
  Document& doc = session.NewDocument(RichDocument(), u"Rich.indd");
  ASSERT_EQ(session.SaveDocumentAs(doc, IDFile(Path("a.indd"))), kSuccess);
  const std::string before = ReadText(Path("a.indd"));
  doc.Edit().Find(doc.Data().Root()->stories[0]);
  // A negative own_length breaks the rules, so the next save fails on the data. The one after it
  // also names a directory that does not exist.
  RecordIf<StoryRecord>(doc.Edit().Find(doc.Data().Root()->stories[0]))->own_length = -1;
  EXPECT_EQ(session.SaveDocumentAs(doc, IDFile(Path("a.indd"))), kFailure);
  EXPECT_EQ(session.SaveDocumentAs(doc, IDFile(Path("no/such/dir/a.indd"))), kFailure);
  EXPECT_EQ(ReadText(Path("a.indd")), before);
  // A single entry in the directory means that the failed saves left no partial or temporary file
  // beside the old one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

}  // namespace
