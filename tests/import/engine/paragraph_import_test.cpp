// The paragraph level on containers written by hand: a story's paragraphs
// rewritten from "Paragraph[]/" items whose runs a test chooses.
#include <gtest/gtest.h>

#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/text/text_model.h"
#include "host/text/compose_scanner.h"
#include "host/text/drawing_style.h"
#include "import/engine/text_run_stepping.h"
#include "import/engine/qdx_paragraph_processor_in.h"
#include "import/engine/qdx_paragraphs_set_in.h"
#include "import/engine/qdx_walk_processors.h"
#include "import/engine/text_replacement.h"
#include "tests/import/engine/walk_test_support.h"
#include "tests/support/document_builder.h"
#include "tests/support/text_object_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using importtest::Attrs;
using importtest::BookIn;
using importtest::BookOut;
using importtest::Sub;

using RunFn = std::function<void(QDX_OutFolder& run, QDX_StringsMap& strings)>;

RunFn Text(std::u16string text) {
  return [text](QDX_OutFolder& run, QDX_StringsMap& strings) {
    Attrs(run, strings, {{u"cSize", u"12"}});
    qdxtest::WriteValues<std::uint16_t>(run, "!1:Unicodes", std::vector<std::uint16_t>(text.begin(), text.end()));
  };
}

struct SpecialOut final : QDX_OutRecord, QDX_SpecialChar_Rec {
  void WriteField(std::uint32_t index, QDX_OutStream* stream) const override {
    QDX_WriteValue<std::int32_t>(stream, static_cast<std::int32_t>(index == 0 ? m_NameRef : m_DataRef));
  }
};

RunFn Special(std::u16string name) {
  return [name](QDX_OutFolder& run, QDX_StringsMap& strings) {
    qdxtest::BundleFn records([&](QDX_OutBundle& bundle) {
      SpecialOut record;
      record.m_NameRef = strings.AddString(name.c_str());
      record.m_DataRef = kQDX_None;
      bundle.WriteRecord(record);
    });
    run.ProcessBundle(records, QDX_SpecialChar_Rec(), "!1:SpecialChars{}", 0);
  };
}

RunFn Holder(std::u16string marker) {
  return [marker](QDX_OutFolder& run, QDX_StringsMap& strings) {
    Attrs(run, strings, {{u"marker_type", marker}});
    qdxtest::BundleFn none([](QDX_OutBundle&) {});
    run.ProcessBundle(none, QDX_PlaceHolder_Rec(), "!1:PlaceHolders{}", 0);
  };
}

struct HolderOut final : QDX_OutRecord, QDX_PlaceHolder_Rec {
  void WriteField(std::uint32_t index, QDX_OutStream* stream) const override {
    const std::uint32_t v = index == 0 ? m_ObjectFolderID : index == 1 ? m_ObjectTypeRef : m_ObjectUID;
    QDX_WriteValue<std::int32_t>(stream, static_cast<std::int32_t>(v));
  }
};

// A placeholder whose object's texts are in the pool's "StoriesSet/" #folder.
RunFn HolderOf(std::u16string marker, std::uint32_t folder) {
  return [marker, folder](QDX_OutFolder& run, QDX_StringsMap& strings) {
    Attrs(run, strings, {{u"marker_type", marker}});
    qdxtest::BundleFn one([&](QDX_OutBundle& bundle) {
      HolderOut record;
      record.m_ObjectFolderID = folder;
      record.m_ObjectTypeRef = kQDX_None;
      record.m_ObjectUID = kQDX_None;
      bundle.WriteRecord(record);
    });
    run.ProcessBundle(one, QDX_PlaceHolder_Rec(), "!1:PlaceHolders{}", 0);
  };
}

class ParagraphImport : public hosttest::HostFixture {
 protected:
  // One story of these paragraphs.
  void Write(const std::vector<std::vector<RunFn>>& paragraphs) {
    out.fn = [=](QDX_Book_Out& book, QDX_OutFolder& folder) {
      Sub(folder, "DocumentsSet/", 0, [&](QDX_OutFolder& set) {
        Sub(set, "Document[]/", 0, [&](QDX_OutFolder& doc) {
          Sub(doc, "StoriesSet/", 0, [&](QDX_OutFolder& stories) {
            Sub(stories, "Story[]/", 0, [&](QDX_OutFolder& story) {
              Sub(story, "ParagraphsSet/", 0, [&](QDX_OutFolder& ps) {
                for (std::uint32_t p = 0; p < paragraphs.size(); ++p) {
                  Sub(ps, "Paragraph[]/", p, [&](QDX_OutFolder& para) {
                    for (std::uint32_t r = 0; r < paragraphs[p].size(); ++r)
                      Sub(para, "TextRun[]/", r, [&](QDX_OutFolder& run) { paragraphs[p][r](run, book.StringsMap()); });
                  });
                }
              });
            });
          });
        });
      });
    };
    importtest::WriteContainer(file.Path(), out);
  }
  // A document of one placed story of these units.
  host::Document& Document(const std::u16string& text) {
    const UID spread = b.Spread();
    const UID page = b.Page(spread, PMRect(0, 0, 600, 800));
    auto story = b.Story();
    story.Paragraph(b.BasicParagraph());
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\uFFFC') {
        story.Text(text.substr(from, i - from));
        story.Anchor(u'\uFFFC', kClass_InlineObject, b.Object(kClass_InlineObject));
        from = i + 1;
      }
    }
    story.Text(text.substr(from));
    b.Frame(story, page, PMRect(0, 0, 300, 700));
    m_Story = story.Uid();
    return b.Open(session);
  }
  std::u16string Import(host::Document& doc, const std::function<void(QDX_DocumentInfo&)>& prepare = {}) {
    InterfacePtr<IDocument> document(doc.GetDataBase(), doc.GetDataBase()->GetRootUID(), kIID_Document);
    InterfacePtr<IDocumentObject> object(doc.GetDataBase(), doc.GetDataBase()->GetRootUID(), kIID_DocumentObject);
    BookIn book;
    book.fn = [&](BookIn& self, QDX_InFolder& folder) {
      QDX_DocumentInfo context(object.get(), self.ObjectsPool(), &self.StringsMap(), m_Version);
      context.m_ExporterBuild = m_Build;
      QDX_TextImportProcessors processors;
      context.SetProcessors(&processors);
      if (prepare) prepare(context);
      QDX_DocumentsSet_Impl set(&context, document.get());
      folder.ProcessSubFolder(set, "DocumentsSet/", 0);
      failed = context.m_Failed != 0;
    };
    EXPECT_TRUE(importtest::ReadContainer(file.Path(), book));
    const host::StoryRecord* story = doc.Data().Get<host::StoryRecord>(m_Story);
    return story ? story->text.substr(0, static_cast<std::size_t>(story->own_length)) : std::u16string();
  }

  // One story of one paragraph holding a footnote, whose own paragraph is
  // in the pool's "StoriesSet/" #7.
  void WriteWithFootnote(const std::vector<RunFn>& main, const std::vector<RunFn>& footnote) {
    out.fn = [=](QDX_Book_Out& book, QDX_OutFolder& folder) {
      auto paragraph = [&](QDX_OutFolder& ps, const std::vector<RunFn>& runs) {
        Sub(ps, "Paragraph[]/", 0, [&](QDX_OutFolder& para) {
          for (std::uint32_t r = 0; r < runs.size(); ++r)
            Sub(para, "TextRun[]/", r, [&](QDX_OutFolder& run) { runs[r](run, book.StringsMap()); });
        });
      };
      Sub(*book.ObjectsPool(), "StoriesSet/", 7, [&](QDX_OutFolder& set) {
        Sub(set, "Story[]/", 0, [&](QDX_OutFolder& story) {
          Sub(story, "ParagraphsSet/", 0, [&](QDX_OutFolder& ps) { paragraph(ps, footnote); });
        });
      });
      Sub(folder, "DocumentsSet/", 0, [&](QDX_OutFolder& set) {
        Sub(set, "Document[]/", 0, [&](QDX_OutFolder& doc) {
          Sub(doc, "StoriesSet/", 0, [&](QDX_OutFolder& stories) {
            Sub(stories, "Story[]/", 0, [&](QDX_OutFolder& story) {
              Sub(story, "ParagraphsSet/", 0, [&](QDX_OutFolder& ps) { paragraph(ps, main); });
            });
          });
        });
      });
    };
    importtest::WriteContainer(file.Path(), out);
  }
  // The story's whole text, its threads too.
  std::u16string WholeText(host::Document& doc) const { return doc.Data().Get<host::StoryRecord>(m_Story)->text.ToUtf16(); }

  // A document of one placed story that fill writes.
  host::Document& Built(const std::function<void(hosttest::StoryBuilder&)>& fill) {
    const UID spread = b.Spread();
    const UID page = b.Page(spread, PMRect(0, 0, 600, 800));
    auto story = b.Story();
    fill(story);
    b.Frame(story, page, PMRect(0, 0, 300, 700));
    m_Story = story.Uid();
    return b.Open(session);
  }
  // A paragraph style whose text breaks to the next column.
  UID Breaking(const char16_t* name) {
    auto style = b.ParagraphStyle(name);
    style.Composition().break_kind = 1;
    return style.Uid();
  }

  cftest::ContainerFile file;
  BookOut out;
  hosttest::DocumentBuilder b;
  UID m_Story = kInvalidUID;
  bool failed = false;
  std::uint32_t m_Version = 15;
  std::int32_t m_Build = 245;
};

std::int32_t BreakKindAt(host::Document& doc, UID story, TextIndex at) {
  InterfacePtr<IComposeScanner> scanner(doc.GetDataBase(), story, kIID_ComposeScanner);
  if (!scanner) return -1;
  TextIterator chunk;
  IDrawingStyle* raw = nullptr;
  std::int32_t len = 0;
  scanner->QueryDataAt(&chunk, at, &raw, &len);
  InterfacePtr<IDrawingStyle> style(raw);
  InterfacePtr<ICompositionStyle> settings(style.get(), kIID_CompositionStyle);
  return settings ? settings->GetBreakKind() : 0;
}

// Below build 227 every paragraph is the host's; from 227 two paragraphs of
// one style joined at a column break are one container paragraph, whose
// inner return stays where the container's return-break stands.
struct JoinCase {
  const char* name;
  std::int32_t build;
  bool joinedContainer;
  std::u16string want;
};

class JoinAtBreaks : public ParagraphImport, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(JoinAtBreaks, AsTheExporterBuildSays) {
  const UID broken = Breaking(u"Broken");
  host::Document& doc = Built([&](hosttest::StoryBuilder& s) {
    s.Para(u"ab", broken).Para(u"cd", broken).Para(u"ef", b.BasicParagraph());
  });
  if (GetParam().joinedContainer) {
    Write({{Text(u"AB"), Special(u"column_break"), Special(u"column_break"), Text(u"CD"), Special(u"column_break"),
            Special(u"column_break")},
           {Text(u"EF\r")}});
  } else {
    Write({{Text(u"AB"), Special(u"column_break"), Special(u"column_break")},
           {Text(u"CD"), Special(u"column_break"), Special(u"column_break")},
           {Text(u"EF\r")}});
  }
  m_Build = GetParam().build;
  EXPECT_EQ(Import(doc), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Builds, JoinAtBreaks,
    ::testing::Values(JoinCase{"Build226", 226, false, u"AB\rCD\rEF\r"},
                      JoinCase{"Build227", 227, true, u"AB\rCD\rEF\r"},
                      // The older rules cut by the host's paragraphs whatever the container.
                      JoinCase{"Build226OnAJoinedContainer", 226, true, u"ABCD\rEF\ref\r"}),
    [](const ::testing::TestParamInfo<JoinCase>& p) { return std::string(p.param.name); });

// A return whose break the container does not give becomes a plain return
// (private data from version 9), the next paragraph starting exactly after it.
TEST_F(ParagraphImport, ABreakTheContainerLacksBecomesAPlainReturn) {
  auto breakChar = b.CharacterStyle(u"Break");
  breakChar.Composition().break_kind = 1;
  const UID breaking = breakChar.Uid();
  host::Document& doc = Built([&](hosttest::StoryBuilder& s) {
    // Another style after it: the paragraphs are not joined.
    s.Paragraph(b.BasicParagraph()).Text(u"ab").Text(u"\r", breaking);
    s.Para(u"cd", b.ParagraphStyle(u"Next").Uid());
  });
  Write({{Text(u"AB")}, {Text(u"CD\r")}});
  m_Version = 9;
  EXPECT_EQ(Import(doc), u"AB\rCD\r");
  EXPECT_EQ(BreakKindAt(doc, m_Story, 2), 0);
}

TEST_F(ParagraphImport, AColumnBreakRecordWritesNoCharacter) {
  host::Document& doc = Document(u"abc\rdef\r");
  Write({{Text(u"ABC"), Special(u"column_break")}, {Text(u"DEF\r")}});
  EXPECT_EQ(Import(doc), u"ABC\rDEF\r");
}

// A container object the paragraph's text does not have: the paragraph
// still ends as one, without its "*", and the next keeps its place.
TEST_F(ParagraphImport, AnObjectTheSourceLacksKeepsTheParagraphsAligned) {
  host::Document& doc = Document(u"x y\rsecond\rthird\r");
  Write({{Text(u"X"), Holder(u"object"), Text(u" Y")}, {Text(u"SECOND\r")}, {Text(u"THIRD\r")}});
  EXPECT_EQ(Import(doc), u"X Y\rSECOND\rTHIRD\r");
}

TEST_F(ParagraphImport, ObjectsStayWhereTheyAre) {
  host::Document& doc = Document(u"one \uFFFC two\rnext\r");
  Write({{Text(u"ONE "), Holder(u"object"), Text(u" TWO TWO\r")}, {Text(u"NEXT\r")}});
  EXPECT_EQ(Import(doc), u"ONE \uFFFC TWO TWO\rNEXT\r");
}

// Several objects in one source run: each is met at its own offset (the
// run's items are looked up together), the text between them rewritten.
TEST_F(ParagraphImport, ObjectsOfOneRunAreMetInTurn) {
  host::Document& doc = Document(u"a\uFFFCbb\uFFFC\uFFFCc\rnext\r");
  Write({{Text(u"A"), Holder(u"object"), Text(u"BB"), Holder(u"object"), Holder(u"object"), Text(u"C\r")},
         {Text(u"NEXT\r")}});
  EXPECT_EQ(Import(doc), u"A\uFFFCBB\uFFFC\uFFFCC\rNEXT\r");
  EXPECT_FALSE(failed);
}

TEST_F(ParagraphImport, AViolatedOrderStopsWithoutPlaceholder) {
  host::Document& doc = Document(u"a\uFFFCb\rsecond\r");
  Write({{Text(u"A"), Holder(u"table"), Text(u"B\r")}, {Text(u"SECOND\r")}});
  answers.ExpectAlert(host::AlertKind::kError, u"The import failed.\nThe order of objects was violated.\nTable ID = ");
  const std::u16string text = Import(doc);
  EXPECT_TRUE(failed);
  EXPECT_EQ(text.find(u'*'), std::u16string::npos) << "a stray placeholder";
  EXPECT_NE(text.find(u'\uFFFC'), std::u16string::npos);
}

// Only the run's very last return is the paragraph's; one at a chunk's end
// stays, and a pair is never cut between chunks.
TEST_F(ParagraphImport, AReturnAtAChunksEndStays) {
  const std::u16string a(1021, u'a');
  host::Document& doc = Document(u"source\r");
  Write({{Text(a + u"\rtail\r")}});
  EXPECT_EQ(Import(doc), a + u"\rtail\r");
}

TEST_F(ParagraphImport, APairIsNeverCutBetweenChunks) {
  const std::u16string a(1021, u'a');
  host::Document& doc = Document(u"source\r");
  Write({{Text(a + u"\U0001F600tail\r")}});
  EXPECT_EQ(Import(doc), a + u"\U0001F600tail\r");
}

// Table continuations up to the paragraph's end: stepped over in a loop,
// never one call per unit; they stay, and the text deleted around them.
TEST_F(ParagraphImport, TableContinuationsAtTheParagraphsEnd) {
  const std::u16string many(20000, u'\u0017');
  host::Document& doc = Document(u"ab" + many + u"\rnext\r");
  Write({{Text(u"AB\r")}, {Text(u"NEXT\r")}});
  const std::u16string text = Import(doc);
  EXPECT_TRUE(text == many + u"AB\rNEXT\r") << text.size() << " units";
  EXPECT_EQ(text.substr(text.size() - 8), u"AB\rNEXT\r");
}

// Outside the SaveAt range the text stays and every position stays exact.
TEST_F(ParagraphImport, OutsideSaveAtTheTextStays) {
  host::Document& doc = Document(u"one\rtwo\rthree\r");
  Write({{Text(u"ONE"), Text(u"!\r")}, {Text(u"TWO"), Text(u"!\r")}, {Text(u"THREE"), Text(u"!\r")}});
  EXPECT_EQ(Import(doc,
                   [](QDX_DocumentInfo& c) {
                     c.m_Settings.m_SaveAtFirst = 2;
                     c.m_Settings.m_SaveAtLast = 2;
                   }),
            u"one\rTWO!\rthree\r");
}

// A chunk the host refuses: the run counts what was written before it.
TEST_F(ParagraphImport, ACountIsWhatWasWritten) {
  host::Document& doc = Document(u"x\r");
  Write({{Text(std::u16string(1500, u'z') + u"\r")}});
  InterfacePtr<ITextModel> model(doc.GetDataBase(), m_Story, kIID_TextModel);
  InterfacePtr<IDocumentObject> object(doc.GetDataBase(), doc.GetDataBase()->GetRootUID(), kIID_DocumentObject);
  std::int32_t count = -1;
  BookIn book;
  book.fn = [&](BookIn& self, QDX_InFolder& root) {
    QDX_DocumentInfo context(object.get(), self.ObjectsPool(), &self.StringsMap(), 15);
    RunRecord record(&context, model.get(), 2, 1);
    record.m_ParaStart = 0;  // inside the paragraph: a plain insertion
    session.Faults().FailCommand(kClass_InsertTextCmd, 1, 1);
    // DocumentsSet/Document[]/StoriesSet/Story[]/ParagraphsSet/Paragraph[]/TextRun[]/
    std::function<void(QDX_InFolder&, int)> down;
    const char* path[] = {"DocumentsSet/", "Document[]/", "StoriesSet/", "Story[]/", "ParagraphsSet/", "Paragraph[]/",
                          "TextRun[]/"};
    struct Down final : QDX_InFolderProcessor {
      std::function<void(QDX_InFolder&)> fn;
      bool Process(QDX_InFolder& f) override {
        fn(f);
        return true;
      }
    };
    down = [&](QDX_InFolder& f, int level) {
      if (level == 7) {
        QDX_TextStreamProcessor text(&context, &record, 0);
        f.ProcessStream(text, typeid(unsigned short), "!1:Unicodes", 0);
        count = text.Count();
        return;
      }
      Down next;
      next.fn = [&](QDX_InFolder& g) { down(g, level + 1); };
      f.ProcessSubFolder(next, path[level], 0);
    };
    down(root, 0);
  };
  EXPECT_TRUE(importtest::ReadContainer(file.Path(), book));
  EXPECT_EQ(count, 1022);
}

// A run's units come whole whatever their number against the pieces they
// are read in (short of one, exactly one, a piece and a unit, several), and
// a special character's run between two text runs takes the room they are
// read into without leaving anything of it in the next.
class RunLengths : public ParagraphImport, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RunLengths, ComeWhole) {
  std::u16string body;
  for (std::size_t i = 0; i < GetParam(); ++i) body.push_back(static_cast<char16_t>(u'a' + i % 26));
  host::Document& doc = Document(u"source text\r");
  Write({{Text(body), Special(u"page_number"), Text(u"tail"), Special(u"section_break"), Text(body + u"\r")}});
  EXPECT_EQ(Import(doc), body + u"\u0018tail\u0019" + body + u"\r");
  EXPECT_FALSE(failed);
}

INSTANTIATE_TEST_SUITE_P(Units, RunLengths, ::testing::Values(0, 1, 1021, 1022, 1023, 2044, 2045, 3066));

}  // namespace

namespace {

class BreakAndStepping : public hosttest::HostFixture {
 protected:
  // A story of one paragraph run of this style holding text, its returns
  // from the character style `returns` when given.
  ITextModel* Story(const std::u16string& text, bool styleBreaks, bool returnBreaks) {
    auto breakChar = b.CharacterStyle(u"Break");
    breakChar.Composition().break_kind = 1;
    auto breaking = b.ParagraphStyle(u"Broken");
    breaking.Composition().break_kind = 1;
    auto story = b.Story();
    story.Paragraph(styleBreaks ? breaking.Uid() : b.BasicParagraph());
    std::size_t from = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i < text.size() && text[i] != u'\r') continue;
      if (i > from) story.Text(text.substr(from, i - from));
      if (i < text.size()) story.Text(u"\r", returnBreaks ? std::optional<UID>(breakChar.Uid()) : std::nullopt);
      from = i + 1;
    }
    m_Story = story.Uid();
    host::Document& doc = b.Open(session);
    m_Doc = &doc;
    m_Model = InterfacePtr<ITextModel>(doc.GetDataBase(), m_Story, kIID_TextModel);
    m_Object = InterfacePtr<IDocumentObject>(doc.GetDataBase(), doc.GetDataBase()->GetRootUID(), kIID_DocumentObject);
    return m_Model.get();
  }
  std::u16string Text() const { return m_Doc->Data().Get<host::StoryRecord>(m_Story)->text.ToUtf16(); }
  void TearDown() override {
    m_Model.reset();
    m_Object.reset();
    HostFixture::TearDown();
  }

  hosttest::DocumentBuilder b;
  host::Document* m_Doc = nullptr;
  UID m_Story = kInvalidUID;
  InterfacePtr<ITextModel> m_Model;
  InterfacePtr<IDocumentObject> m_Object;
};

struct SetBreakCase {
  const char* name;
  std::uint32_t version;
  bool styleBreaks;     // the paragraph style breaks to the next column
  bool returnBreaks;    // the return alone does, by its character style
  std::int32_t given;   // the break kind the container gave
  bool inSaveAt;
  bool replaced;
};

class SetBreakCases : public BreakAndStepping,
                      public ::testing::WithParamInterface<std::tuple<SetBreakCase, bool>> {};

// m_BreakReplaced is set only when the break is really gone; the position,
// the paragraph's end and its text stay exact on every path, whether the
// paragraph's text end (its return) is known or read.
TEST_P(SetBreakCases, MarksOnlyAReplacementThatHappened) {
  const auto& [c, endKnown] = GetParam();
  ITextModel* model = Story(u"ab\rcd\r", c.styleBreaks, c.returnBreaks);
  const std::int32_t before = BreakKindAt(*m_Doc, m_Story, 2);
  QDX_DocumentInfo context(m_Object.get(), nullptr, nullptr, c.version);
  context.m_InSaveAtRange = c.inSaveAt ? 1 : 0;
  QDX_ParagraphProcessor p(&context, 0, 0, RunRecord(&context, model, 3, 0), -1, false);
  p.Record().m_CurrPos = 2;
  p.Record().m_BreakKind = c.given;
  if (endKnown) {
    p.Record().m_TextEnd = 2;
    p.Record().m_TextEndFor = 3;
    p.Record().m_TextEndTotal = model->GetTotalLength();
  }
  SetBreak(p);
  EXPECT_EQ(context.m_BreakReplaced != 0, c.replaced);
  EXPECT_EQ(p.Record().m_CurrPos, 2);
  EXPECT_EQ(p.Record().m_ParaEnd, 3);
  EXPECT_EQ(Text(), u"ab\rcd\r");
  EXPECT_EQ(BreakKindAt(*m_Doc, m_Story, 2), c.replaced ? 0 : before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetBreakCases,
    ::testing::Combine(
        ::testing::Values(SetBreakCase{"TheReturnsOwnBreakGoes", 9, false, true, 0, true, true},
                          SetBreakCase{"Version15", 15, false, true, 0, true, true},
                          SetBreakCase{"BelowVersion9", 8, false, true, 0, true, false},
                          SetBreakCase{"TheContainerGaveTheBreak", 9, false, true, 1, true, false},
                          SetBreakCase{"OutsideSaveAt", 9, false, true, 0, false, false},
                          // A plain return put in keeps the style's break: nothing was replaced.
                          SetBreakCase{"TheParagraphStyleBreaks", 9, true, false, 0, true, false},
                          SetBreakCase{"NoBreak", 9, false, false, 0, true, false}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<SetBreakCase, bool>>& p) {
      return std::string(std::get<0>(p.param).name) + (std::get<1>(p.param) ? "EndKnown" : "EndRead");
    });

struct SteppingCase {
  const char* name;
  std::u16string text;  // the story's whole text, a final return or none
  std::int32_t begin;
  std::int32_t end;  // the record's end, beyond the story's text when larger
  std::int32_t length;
};

class SourceRuns : public BreakAndStepping, public ::testing::WithParamInterface<SteppingCase> {};

// A source run never reaches past the units the story holds, never cuts a
// pair and never takes a return: the paragraph's own is left out, one inside
// a joined paragraph is a run of its own.
TEST_P(SourceRuns, StayInsideTheText) {
  const SteppingCase& c = GetParam();
  ITextModel* model = Story(c.text, false, false);
  QDX_DocumentInfo context(m_Object.get(), nullptr, nullptr, 15);
  QDX_ParagraphProcessor p(&context, 0, 0, RunRecord(&context, model, c.end, c.begin), -1, true);
  EXPECT_EQ(NextTRFromSource(p), c.length);
  EXPECT_EQ(p.Record().m_PosTREnd, c.begin + c.length);
  EXPECT_LE(p.Record().m_PosTREnd, static_cast<std::int32_t>(c.text.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceRuns,
    ::testing::Values(SteppingCase{"AHighUnitAtTheStorysEndPastWhichTheRecordReaches", u"ab\xD83D", 0, 10, 3},
                      SteppingCase{"APairInTheRun", u"a\U0001F600b", 0, 10, 4},
                      SteppingCase{"APairAtTheRunsEnd", u"a\U0001F600\r", 0, 4, 3},
                      SteppingCase{"TheParagraphsReturnIsLeftOut", u"ab\r", 0, 3, 2},
                      SteppingCase{"AnInnerReturnEndsTheRun", u"ab\rcd\r", 0, 6, 2},
                      SteppingCase{"AnInnerReturnIsARunOfItsOwn", u"ab\rcd\r", 2, 6, 1}),
    [](const ::testing::TestParamInfo<SteppingCase>& p) { return std::string(p.param.name); });

struct ObjectScanCase {
  const char* name;
  std::u16string text;
  std::int32_t itemAt;  // an owned item on that unit; -1: none
  ClassID itemClass;
  std::int32_t begin;
  std::int32_t end;  // the paragraph's end
  bool deleteSpecObject;
  bool object;
  bool table;
  std::int32_t offset;  // from begin, when either holds
};

class ObjectScan : public BreakAndStepping, public ::testing::WithParamInterface<ObjectScanCase> {};

// The scan of a source run for an object or a table: plain units before
// the one that counts are passed whatever their number, and the scan ends
// at a return, at U+0017 or at the paragraph's end, wherever these lie.
TEST_P(ObjectScan, FindsTheFirstUnitThatCounts) {
  const ObjectScanCase& c = GetParam();
  auto story = b.Story();
  story.Paragraph(b.BasicParagraph());
  story.Text(c.text);
  if (c.itemAt >= 0) story.OwnedItem(c.itemAt, c.itemClass, story.Uid());
  m_Story = story.Uid();
  host::Document& doc = b.Open(session);
  m_Doc = &doc;
  m_Model = InterfacePtr<ITextModel>(doc.GetDataBase(), m_Story, kIID_TextModel);
  m_Object = InterfacePtr<IDocumentObject>(doc.GetDataBase(), doc.GetDataBase()->GetRootUID(), kIID_DocumentObject);
  QDX_DocumentInfo context(m_Object.get(), nullptr, nullptr, 15);
  context.m_DeleteSpecObject = c.deleteSpecObject ? 1 : 0;
  RunRecord r(&context, m_Model.get(), c.end, c.begin);
  const QDX_SourceObject found = RealHasTextRunGotObjectOrTable(context, r);
  EXPECT_EQ(found.object, c.object);
  EXPECT_EQ(found.table, c.table);
  if (c.object || c.table) {
    EXPECT_EQ(found.offset, c.offset);
  }
  EXPECT_EQ(r.m_CurrPos, c.begin);
}

const std::u16string kLong(300, u'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectScan,
    ::testing::Values(
        ObjectScanCase{"PlainTextHasNone", u"abcdef\r", -1, kClass_InlineObject, 0, 7, false, false, false, 0},
        ObjectScanCase{"AnObjectFirst", u"\xFFFC" "abc\r", -1, kClass_InlineObject, 0, 5, false, true, false, 0},
        ObjectScanCase{"AnObjectAfterLongText", kLong + u"\xFFFC\r", -1, kClass_InlineObject, 0, 302, false, true,
                       false, 300},
        ObjectScanCase{"AnObjectFromAPosition", u"abc\xFFFC" "de\r", -1, kClass_InlineObject, 2, 7, false, true, false,
                       1},
        ObjectScanCase{"AnObjectOnTheLastUnitOfTheParagraph", u"abc\xFFFC", -1, kClass_InlineObject, 0, 4, false, true,
                       false, 3},
        ObjectScanCase{"AnObjectPastTheParagraphsEnd", u"abc\xFFFC\r", -1, kClass_InlineObject, 0, 3, false, false,
                       false, 0},
        ObjectScanCase{"AnObjectAfterAReturn", u"ab\rc\xFFFC\r", -1, kClass_InlineObject, 0, 6, false, false, false,
                       0},
        ObjectScanCase{"AnObjectAfterU0017", u"ab\x0017\xFFFC\r", -1, kClass_InlineObject, 0, 5, false, false, false,
                       0},
        ObjectScanCase{"AnItemOnAPlainUnit", u"abcdef\r", 4, kClass_FootnoteReference, 0, 7, false, true, false, 4},
        ObjectScanCase{"AnItemOnAPlainUnitAfterLongText", kLong + u"yz\r", 301, kClass_FootnoteReference, 0, 303,
                       false, true, false, 301},
        ObjectScanCase{"AnItemBeforeThePosition", u"abcdef\r", 1, kClass_FootnoteReference, 2, 7, false, false, false,
                       0},
        ObjectScanCase{"AnItemPastTheParagraphsEnd", u"abcdef\r", 5, kClass_FootnoteReference, 0, 4, false, false,
                       false, 0},
        ObjectScanCase{"ATableAnchor", u"ab\x0016\x0017\r", 2, kClass_TableAnchor, 0, 5, false, false, true, 2},
        ObjectScanCase{"U0016WithoutAnItemIsPassed", u"ab\x0016" "c\xFFFC\r", -1, kClass_TableAnchor, 0, 6, false,
                       true, false, 4},
        ObjectScanCase{"AZeroWidthSpaceIsAnObject", u"abc\xFEFF" "d\r", -1, kClass_InlineObject, 0, 6, false, true,
                       false, 3},
        ObjectScanCase{"AZeroWidthSpaceIsPassedWhenDeleted", u"abc\xFEFF" "d\xFFFC\r", -1, kClass_InlineObject, 0, 7,
                       true, true, false, 5},
        ObjectScanCase{"U0004OutsideEndnotesIsPassed", u"ab\x0004" "c\xFFFC\r", -1, kClass_InlineObject, 0, 6, false,
                       true, false, 4},
        ObjectScanCase{"UnitsFromFEFFOnThatAreNoObject", u"a\xFFFD\xFFFF" "b\xFFFC\r", -1, kClass_InlineObject, 0, 6,
                       false, true, false, 4}),
    [](const ::testing::TestParamInfo<ObjectScanCase>& p) { return std::string(p.param.name); });

}  // namespace

namespace {

struct FootnoteTableCase {
  const char* name;
  std::vector<RunFn> footnote;  // the footnote's paragraph in the container
  bool outsideSaveAt;
  std::u16string want;  // the footnote's thread; empty: only no placeholder
};

class FootnoteWithTable : public ParagraphImport, public ::testing::WithParamInterface<FootnoteTableCase> {};

// A footnote that begins with a table: its placeholder ("ab", or the
// container's "**" written in its place) never stays, whatever way the
// footnote's paragraph ends.
TEST_P(FootnoteWithTable, LeavesNoPlaceholder) {
  const FootnoteTableCase& c = GetParam();
  UID table = kInvalidUID;
  host::Document& doc = Built([&](hosttest::StoryBuilder& s) {
    s.Paragraph(b.BasicParagraph()).Text(u"see");
    const UID note = hosttest::FootnoteReference(b, s);
    s.Text(u" here").End();
    hosttest::FootnoteThread(s, note, u"");
    table = hosttest::Table(b, s, 1, 1, {{0, 0}});
    s.Text(u"after").End();
    hosttest::CellText(b, s, table, {0, 0}, u"cell\r");
  });
  WriteWithFootnote({Text(u"SEE"), HolderOf(u"footnote", 7), Text(u" HERE\r")}, c.footnote);
  if (c.name == std::string("OrderViolated")) {
    answers.ExpectAlert(host::AlertKind::kError, u"The import failed.\nThe order of objects was violated.\nTable ID = ");
  }
  Import(doc, [&](QDX_DocumentInfo& context) {
    if (!c.outsideSaveAt) return;
    context.m_Settings.m_SaveAtFirst = 5;
    context.m_Settings.m_SaveAtLast = 6;
  });
  const std::u16string text = WholeText(doc);
  EXPECT_EQ(text.find(u"ab"), std::u16string::npos) << ::testing::PrintToString(text);
  EXPECT_EQ(text.find(u"**"), std::u16string::npos) << ::testing::PrintToString(text);
  const std::size_t thread = text.find(u"\u0004\t");
  ASSERT_NE(thread, std::u16string::npos);
  if (!c.want.empty()) {
    EXPECT_EQ(text.substr(thread), c.want);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FootnoteWithTable,
    ::testing::Values(
        FootnoteTableCase{"Matched", {Text(u"**"), Holder(u"table"), Text(u"AFTER\r")}, false,
                          u"\u0004\t\u0016AFTER\rcell\r"},
        FootnoteTableCase{"NoTableRun", {Text(u"**"), Text(u"AFTER\r")}, false, {}},
        FootnoteTableCase{"OutsideSaveAt", {Text(u"**"), Holder(u"table"), Text(u"AFTER\r")}, true,
                          u"\u0004\t\u0016after\rcell\r"},
        FootnoteTableCase{"OrderViolated", {Text(u"**"), Holder(u"object"), Text(u"AFTER\r")}, false, {}}),
    [](const ::testing::TestParamInfo<FootnoteTableCase>& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// A story's text, runs, changes and conditions as one line, to compare
// imports.
std::string Described(const host::StoryRecord& s) {
  std::string out;
  for (char16_t c : s.text) out += c == u'\r' ? '|' : static_cast<char>(c);
  auto runs = [&](const char* what, const std::vector<host::StyleRunData>& rs) {
    out += std::string(" ") + what + ":";
    for (const host::StyleRunData& r : rs) out += " " + std::to_string(r.length) + "/" + std::to_string(r.style);
  };
  runs("paragraphs", s.paragraph_runs);
  runs("characters", s.character_runs);
  out += " changes:";
  for (const host::TrackedChangeData& c : s.changes)
    out += " " + std::to_string(static_cast<int>(c.kind)) + "@" + std::to_string(c.start) + "+" +
           std::to_string(c.length);
  out += " conditions:";
  for (const host::ConditionRunData& c : s.condition_runs)
    out += " " + std::to_string(c.start) + "+" + std::to_string(c.length);
  return out;
}

}  // namespace

struct RunJoinCase {
  const char* name;
  bool tracked;
  bool switchOff;
  bool conditions;
  const char* want;
};

class RunsJoin : public ParagraphImport, public ::testing::WithParamInterface<RunJoinCase> {};

// A run's text written inside a paragraph takes what the text before it
// has: its character run, its condition ranges; in a story that tracks
// changes (or cannot say whether it does) every edit is a change of its own.
TEST_P(RunsJoin, TheTextBeforeThem) {
  const RunJoinCase& c = GetParam();
  const UID one = b.CharacterStyle(u"One").Uid(), two = b.CharacterStyle(u"Two").Uid();
  const UID condition = b.Condition(u"C");
  host::Document& doc = Built([&](hosttest::StoryBuilder& s) {
    s.Paragraph(b.BasicParagraph()).Text(u"ab ", one).Text(u"cd ", two).Text(u"ef").End();
    s.Para(u"gh", b.BasicParagraph());
    if (c.tracked) s.TrackChanges(true);
    if (c.switchOff) s.SwitchOff(kIID_TrackChangesSwitch);
    if (c.conditions) s.Conditions(0, 3, {condition}).Conditions(6, 6, {condition});
  });
  Write({{Text(u"AB "), Text(u"CD "), Text(u"EF\r")}, {Text(u"GH\r")}});
  Import(doc);
  EXPECT_EQ(Described(*doc.Data().Get<host::StoryRecord>(m_Story)), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Stories, RunsJoin,
    ::testing::Values(
        RunJoinCase{"Plain", false, false, false,
                    "AB CD EF|GH| paragraphs: 9/5 3/5 characters: 8/7 1/6 3/6 changes: conditions:"},
        RunJoinCase{"Conditions", false, false, true,
                    "AB CD EF|GH| paragraphs: 9/5 3/5 characters: 8/7 1/6 3/6 changes: conditions: 0+8 8+4"},
        // Tracked deletions keep their text: the "*" of each run stays as one.
        RunJoinCase{"Tracked", true, false, false,
                    "a*ab *AB cd *CD ef*f|gh| paragraphs: 21/5 3/5 characters: 9/7 7/8 5/6 3/6 changes: 1@0+6 "
                    "0@1+2 0@5+1 0@6+3 1@9+4 0@12+1 0@13+3 1@16+3 0@18+2 conditions:"},
        RunJoinCase{"NoSwitch", false, true, false,
                    "AB CD EF|GH| paragraphs: 9/5 3/5 characters: 8/7 1/6 3/6 changes: conditions:"}),
    [](const ::testing::TestParamInfo<RunJoinCase>& p) { return std::string(p.param.name); });

namespace {

// CreateText on a story, right after a step read the units (the deletion
// takes them from the step) or without one (it reads them itself): the same
// commands, the same text, positions and answer either way, as the edits
// were made before the text was taken from where it stands.
struct EditCase {
  const char* name;
  std::u16string text;  // the story's text
  std::int32_t at;      // the position; the paragraph starts at 0 unless atStart
  bool atStart;         // the paragraph starts at `at`
  std::int32_t end;     // the paragraph's end
  std::int32_t oldSize;
  std::u16string fresh;  // the text written
  bool keepSpecObjects;
  bool inSaveAt;
  std::u16string want;
  bool ok;
  std::int32_t currPos;
  std::int32_t paraEnd;
  std::size_t commands;  // text commands run
};

class TextEdits : public BreakAndStepping, public ::testing::WithParamInterface<std::tuple<EditCase, bool>> {};

TEST_P(TextEdits, AsTheyStand) {
  const auto& [c, stepFirst] = GetParam();
  ITextModel* model = Story(c.text, false, false);
  QDX_DocumentInfo context(m_Object.get(), nullptr, nullptr, 15);
  context.m_InSaveAtRange = c.inSaveAt ? 1 : 0;
  QDX_ParagraphProcessor p(&context, 0, 0, RunRecord(&context, model, c.end, c.at), -1, true);
  RunRecord& r = p.Record();
  if (!c.atStart) r.m_ParaStart = 0;
  if (stepFirst) {
    NextTRFromSource(p);
    r.m_CurrPos = c.at;
  }
  session.Events().Clear();
  r.m_Text = c.fresh;
  const bool ok = CreateText(r, c.oldSize, static_cast<std::int32_t>(c.fresh.size()), true, c.keepSpecObjects);
  EXPECT_EQ(ok, c.ok);
  EXPECT_EQ(Text(), c.want);
  EXPECT_EQ(r.m_CurrPos, c.currPos);
  EXPECT_EQ(r.m_ParaEnd, c.paraEnd);
  EXPECT_EQ(session.Events().Texts("command").size(), c.commands);
  EXPECT_TRUE(r.m_Text.empty() || !c.ok);
  // The length the record keeps for its next questions is the story's.
  EXPECT_EQ(r.Total(), model->GetTotalLength());
  // A second edit right after goes where the first left the position.
  r.m_Text = u"+";
  if (c.ok && r.m_CurrPos < r.m_ParaEnd && r.m_CurrPos <= static_cast<std::int32_t>(c.want.size())) {
    EXPECT_TRUE(CreateText(r, 0, 1, true, c.keepSpecObjects));
    const std::u16string after = Text();
    EXPECT_EQ(after.size(), c.want.size() + (c.inSaveAt ? 1 : 0));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextEdits,
    ::testing::Combine(
        ::testing::Values(
            EditCase{"ARunReplaced", u"abcdef\r", 2, false, 7, 2, u"XYZ", false, true, u"abXYZef\r", true, 5, 8, 2},
            EditCase{"AllOfTheRest", u"abcdef\r", 1, false, 7, 5, u"Q", false, true, u"aQ\r", true, 2, 3, 2},
            EditCase{"OnlyADeletion", u"abcdef\r", 1, false, 7, 3, u"", false, true, u"aef\r", true, 1, 4, 1},
            EditCase{"OnlyAnInsertion", u"abcdef\r", 3, false, 7, 0, u"Q", false, true, u"abcQdef\r", true, 4, 8, 1},
            // The marker stays, the text around it goes in two deletions.
            EditCase{"AMarkerStays", u"ab\uFEFFcd\r", 1, false, 6, 3, u"Q", false, true, u"aQ\uFEFFd\r", true, 3, 5,
                     3},
            EditCase{"AMarkerGoesWhenAsked", u"ab\uFEFFcd\r", 1, false, 6, 3, u"Q", true, true, u"aQd\r", true, 2, 4, 2},
            EditCase{"OnlyMarkers", u"a\uFEFF\uFEFFb\r", 1, false, 5, 2, u"", false, true, u"a\uFEFF\uFEFFb\r", true,
                     3, 5, 0},
            EditCase{"U001FIsLeftOut", u"abcdef\r", 2, false, 7, 1, u"X\u001FY\u001F", false, true, u"abXYdef\r", true,
                     4, 8, 2},
            EditCase{"U0016IsRefused", u"abcdef\r", 2, false, 7, 1, u"X\u0016", false, true, u"abcdef\r", false, 2, 7,
                     0},
            EditCase{"U0017IsRefused", u"abcdef\r", 2, false, 7, 1, u"\u0017", false, true, u"abcdef\r", false, 2, 7,
                     0},
            // At a paragraph's start the first unit is replaced by the text and itself.
            EditCase{"AtTheParagraphsStart", u"ab\rcd\r", 3, true, 6, 0, u"XY", false, true, u"ab\rXYcd\r", true, 5, 8,
                     1},
            EditCase{"ReplacedAtTheParagraphsStart", u"ab\rcd\r", 3, true, 6, 1, u"XY", false, true, u"ab\rXYd\r", true,
                     5, 7, 2},
            EditCase{"AtTheParagraphsEnd", u"abc\r", 4, false, 4, 0, u"X", false, true, u"abc\r", false, 4, 4, 0},
            // The story's last paragraph has no return: its end is still inside it.
            EditCase{"AtTheStorysEndWithoutAReturn", u"ab\rcd", 5, false, 5, 0, u"X", false, true, u"ab\rcdX", true, 6,
                     6, 1},
            EditCase{"ReplacingAtTheStorysEnd", u"ab\rcd", 5, false, 5, 1, u"X", false, true, u"ab\rcd", false, 5, 5,
                     0},
            EditCase{"OutsideSaveAt", u"abcdef\r", 2, false, 7, 2, u"XYZ", false, false, u"abcdef\r", true, 4, 7, 0},
            EditCase{"PastTheStorysEnd", u"abc", 1, false, 9, 5, u"Z", false, true, u"aZ", true, 5, 8, 2},
            // Units that stay at both ends of the old text: one deletion between them.
            EditCase{"KeptAtBothEnds", u"a\u0017bc\u0016\r", 1, false, 6, 4, u"Q", false, true,
                     u"aQ\u0017\u0016\r", true, 4, 5, 2},
            EditCase{"AllOfItStays", u"a\u0016\u0017b\r", 1, false, 5, 2, u"", false, true, u"a\u0016\u0017b\r",
                     true, 3, 5, 0},
            // Units beside those that stay or are refused are plain text.
            EditCase{"BesideTheMarkerGoes", u"a\uFEFE\uFF00\u0015\u0018b\r", 1, false, 7, 4, u"Q", false, true,
                     u"aQb\r", true, 2, 4, 2},
            EditCase{"BesideTheRefusedIsWritten", u"abc\r", 1, false, 4, 0, u"\u0015\u001D\u001E\u0020", false,
                     true, u"a\u0015\u001D\u001E\u0020bc\r", true, 5, 8, 1},
            EditCase{"U0016AfterU001FIsRefused", u"abcdef\r", 2, false, 7, 1, u"X\u001FY\u0016", false, true,
                     u"abcdef\r", false, 2, 7, 0}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<EditCase, bool>>& p) {
      return std::string(std::get<0>(p.param).name) + (std::get<1>(p.param) ? "AfterAStep" : "Alone");
    });

}  // namespace

namespace {

// CreateText when the host refuses an edit or does less of it than asked:
// what is left in the story, the answer and the positions stay what the
// host's report of each edit says (the run counts only what was written),
// the same commands ran, and the host's error code is clean afterwards.
struct EditFaultCase {
  const char* name;
  std::u16string text;
  std::int32_t at;
  bool atStart;
  std::int32_t oldSize;
  std::u16string fresh;
  ClassID command;     // the command class that fails or is limited
  std::int32_t limit;  // -1: it fails; else at most this many units
  std::u16string want;
  bool ok;
  std::int32_t currPos;
  std::int32_t paraEnd;
  std::vector<std::string> commands;  // the command events, in order
};

class TextEditFaults : public BreakAndStepping, public ::testing::WithParamInterface<EditFaultCase> {};

TEST_P(TextEditFaults, TakeWhatTheHostDid) {
  const EditFaultCase& c = GetParam();
  ITextModel* model = Story(c.text, false, false);
  QDX_DocumentInfo context(m_Object.get(), nullptr, nullptr, 15);
  context.m_InSaveAtRange = 1;
  QDX_ParagraphProcessor p(&context, 0, 0,
                           RunRecord(&context, model, static_cast<std::int32_t>(c.text.size()), c.at), -1, true);
  RunRecord& r = p.Record();
  if (!c.atStart) r.m_ParaStart = 0;
  if (c.limit < 0) {
    session.Faults().FailCommand(c.command);
  } else {
    session.Faults().LimitEdit(c.command, c.limit);
  }
  session.Events().Clear();
  r.m_Text = c.fresh;
  EXPECT_EQ(CreateText(r, c.oldSize, static_cast<std::int32_t>(c.fresh.size()), true, false), c.ok);
  EXPECT_EQ(Text(), c.want);
  EXPECT_EQ(r.m_CurrPos, c.currPos);
  EXPECT_EQ(r.m_ParaEnd, c.paraEnd);
  std::vector<std::string> ran = session.Events().Texts("command");
  for (std::string& t : ran) t = t.substr(0, t.find(" in story "));
  EXPECT_EQ(ran, c.commands);
  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
  // The length kept is what the host left, not what was asked.
  EXPECT_EQ(r.Total(), model->GetTotalLength());
  session.Faults().Clear();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextEditFaults,
    ::testing::Values(
        EditFaultCase{"InsertRefused", u"abcdef\r", 2, false, 2, u"XYZ", kClass_InsertTextCmd, -1, u"abef\r", false, 2,
                      5, {"delete 2 units at 2", "insert 3 units at 2", "failed: InsertText (error 1, injected)"}},
        EditFaultCase{"InsertCutShort", u"abcdef\r", 2, false, 2, u"XYZ", kClass_InsertTextCmd, 1, u"abXef\r", false,
                      2, 5, {"delete 2 units at 2", "insert 3 units at 2", "partial: inserted 1 of 3 units"}},
        EditFaultCase{"DeleteRefused", u"abcdef\r", 2, false, 2, u"XYZ", kClass_DeleteTextCmd, -1, u"abXYZcdef\r",
                      true, 7, 10, {"delete 2 units at 2", "failed: DeleteText (error 1, injected)", "insert 3 units at 2"}},
        EditFaultCase{"DeleteCutShort", u"abcdef\r", 2, false, 2, u"XYZ", kClass_DeleteTextCmd, 1, u"abXYZdef\r", true,
                      6, 9, {"delete 2 units at 2", "partial: deleted 1 of 2 units", "insert 3 units at 2"}},
        EditFaultCase{"ReplaceRefused", u"ab\rcd\r", 3, true, 0, u"XY", kClass_ReplaceTextCmd, -1, u"ab\rcd\r", false,
                      3, 6, {"replace 1 units at 3 with 3", "failed: ReplaceText (error 1, injected)"}},
        EditFaultCase{"ReplaceCutShort", u"ab\rcd\r", 3, true, 0, u"XY", kClass_ReplaceTextCmd, 0, u"ab\rXYccd\r",
                      false, 3, 6, {"replace 1 units at 3 with 3", "partial: replaced 0 of 1 units"}}),
    [](const ::testing::TestParamInfo<EditFaultCase>& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// From build 227 the paragraph's text end is taken from the look-up that
// joins paragraphs at column breaks, not read again: the text comes out as
// with the older rules (which read it), with or without a final return,
// for paragraphs of a return alone, and for one that ends the story (whose
// translation is written at the story's end once its own text is gone).
struct TextEndCase {
  const char* name;
  std::u16string source;
  std::vector<std::u16string> runs;  // one container paragraph each
  std::u16string want;
};

class TextEndKnown : public ParagraphImport, public ::testing::WithParamInterface<std::tuple<TextEndCase, int>> {};

TEST_P(TextEndKnown, AsWhenRead) {
  const auto& [c, build] = GetParam();
  host::Document& doc = Document(c.source);
  ASSERT_EQ(WholeText(doc), c.source);
  std::vector<std::vector<RunFn>> paragraphs;
  for (const std::u16string& run : c.runs) paragraphs.push_back({Text(run)});
  Write(paragraphs);
  m_Build = build;
  EXPECT_EQ(Import(doc), c.want);
  EXPECT_FALSE(failed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextEndKnown,
    ::testing::Combine(
        ::testing::Values(TextEndCase{"Returns", u"ab\rcd\r", {u"AB\r", u"CD\r"}, u"AB\rCD\r"},
                          TextEndCase{"NoFinalReturn", u"ab\rcd", {u"AB\r", u"CDE"}, u"AB\rCDE"},
                          TextEndCase{"AReturnAlone", u"ab\r\rcd\r", {u"AB\r", u"\r", u"CD\r"}, u"AB\r\rCD\r"},
                          TextEndCase{"LongerAndShorter", u"a\rbcdef\rg\r", {u"AAAA\r", u"B\r", u"GG\r"},
                                      u"AAAA\rB\rGG\r"},
                          TextEndCase{"AnObjectLast", u"ab\uFFFC\rc\r", {u"AB\r", u"C\r"}, u"AB\uFFFC\rC\r"}),
        ::testing::Values(226, 245)),
    [](const ::testing::TestParamInfo<std::tuple<TextEndCase, int>>& p) {
      return std::string(std::get<0>(p.param).name) + "Build" + std::to_string(std::get<1>(p.param));
    });

}  // namespace
