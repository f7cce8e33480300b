// The paragraph level on containers written by hand: a story's paragraphs
// rewritten from "Paragraph[]/" items whose runs a test chooses.
#include <gtest/gtest.h>

#include "host/core/class_ids.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/text/text_model.h"
#include "import/engine/qdx_paragraph_processor_in.h"
#include "import/engine/qdx_paragraphs_set_in.h"
#include "import/engine/qdx_walk_processors.h"
#include "import/engine/text_replacement.h"
#include "tests/import/engine/walk_test_support.h"
#include "tests/support/document_builder.h"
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
      QDX_DocumentInfo context(object.get(), self.ObjectsPool(), &self.StringsMap(), 15);
      context.m_ExporterBuild = 245;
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

  cftest::ContainerFile file;
  BookOut out;
  hosttest::DocumentBuilder b;
  UID m_Story = kInvalidUID;
  bool failed = false;
};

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

}  // namespace
