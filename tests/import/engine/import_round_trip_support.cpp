/*
 * Carries an import test from an open document to a container, optionally through a translation,
 * and back into a document through the host. SetUp has to run first, because it loads the plug-ins
 * and makes the scratch folder that holds the containers and, through TMPDIR, the temporary files.
 * The container is read back by nested folder callbacks that gather texts and paragraph counts in
 * one walk, the document straight from its story records. The document side drops the units that
 * objects stand on, so that its strings can be compared with the container's.
 */
#include "tests/import/engine/import_round_trip_support.h"

#include <unistd.h>

#include <set>

#include <gtest/gtest.h>

#include "container/ole_storage.h"
#include "host/books/export_provider.h"
#include "host/books/open_commands.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/document/document_interfaces.h"
#include "host/plugins/plugin_host.h"
#include "host/plugins/service_registry.h"
#include "host/session/session_interfaces.h"
#include "import/reader/qdx_book_in.h"
#include "import/reader/qdx_in_records.h"
#include "import/reader/qdx_in_storage.h"

namespace importtest {

namespace fs = std::filesystem;

void RoundTrip::SetUp() {
  ASSERT_TRUE(session.Part<host::PluginHost>().LoadFolder(QDX_PLUGINS_DIR).empty());
  char pattern[] = "/tmp/qdx-import-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  m_Dir = pattern;
  // A folder of its own for TMPDIR keeps files of other processes out, so a test can demand that
  // it is empty after an import.
  m_Temp = m_Dir / "temp";
  fs::create_directory(m_Temp);
  if (const char* old = std::getenv("TMPDIR")) {
    m_HadTemp = true;
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    m_OldTemp = old;
  }
  ::setenv("TMPDIR", m_Temp.c_str(), 1);
}

void RoundTrip::TearDown() {
  // A variable that was not set before is removed again, not left as an empty string.
  if (m_HadTemp) ::setenv("TMPDIR", m_OldTemp.c_str(), 1);
  else ::unsetenv("TMPDIR");
  std::error_code ec;
  // The error_code overload doesn't throw, so a failed removal can't keep the base TearDown from
  // running.
  fs::remove_all(m_Dir, ec);
  hosttest::HostFixture::TearDown();
}

// Asks the registered export providers in turn and uses the first that accepts the document in its
// own format 0. If none does, no file appears and the EXPECT reports it, but the path is still
// returned.
std::string RoundTrip::Export(host::Document& doc, const std::string& name) {
  const std::string target = (m_Dir / (name + ".qdx")).string();
  IDataBase* db = doc.GetDataBase();
  InterfacePtr<IDocument> document(db, db->GetRootUID(), kIID_Document);
  InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), kIID_ServiceRegistry);
  for (std::int32_t n = 0; registry && n < registry->GetServiceProviderCount(kService_ExportProvider); ++n) {
    InterfacePtr<IPMUnknown> object(registry->QueryNthServiceProvider(kService_ExportProvider, n));
    InterfacePtr<IExportProvider> provider(object, kIID_ExportProvider);
    if (!provider) continue;
    const PMString format = provider->GetFormatName(0);
    if (!provider->CanExportThisFormat(document.get(), document.get(), format)) continue;
    provider->ExportToFile(IDFile(target), document.get(), document.get(), format, 0);
    break;
  }
  EXPECT_TRUE(fs::exists(target)) << "the export wrote no container";
  return target;
}

std::string RoundTrip::Translate(const std::string& container, const qdxtest::TextFunction& fn,
                                 const std::string& name) {
  const std::string target = (m_Dir / (name + ".qdx")).string();
  qdxtest::PseudoTranslate(container, target, fn);
  return target;
}

// Null covers each way to fail: no command or data interface, a failed command, an unset result,
// or a result whose database belongs to no document of the session.
host::Document* RoundTrip::Open(const std::string& file) {
  UIDRef opened;
  {
    // The inner block releases the command before the documents are searched; only the UIDRef
    // outlives it.
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_OpenFileCmd));
    InterfacePtr<IOpenFileCmdData> data(cmd, kIID_OpenFileCmdData);
    if (!cmd || !data) return nullptr;
    data->Set(IDFile(file), 2, 2, 0, 0);
    if (CmdUtils::ProcessCommand(cmd) != kSuccess) return nullptr;
    opened = cmd->GetItemListReference().GetRef(0);
  }
  if (!opened.IsSet()) return nullptr;
  for (host::Document* doc : session.Documents())
    if (doc->GetDataBase() == opened.GetDataBase()) return doc;
  return nullptr;
}

namespace {

// Collects a stream of 16-bit units one by one until a read no longer yields exactly one. A stream
// of another element type fails the cast and leaves the text empty.
struct Units final : QDX_InStreamProcessor {
  std::u16string text;
  bool Process(QDX_InStream& stream) override {
    auto* in = dynamic_cast<QDX_In<unsigned short>*>(&stream);
    unsigned short u = 0;
    while (in && in->Read(&u, 1) == 1) text.push_back(static_cast<char16_t>(u));
    return true;
  }
};

// Turns special-character records into the units the document's text holds for them. The caller
// sets strings before the bundle is processed, since Process uses it unchecked.
struct Specials final : QDX_InBundleProcessor {
  QDX_StringsMap* strings = nullptr;
  std::u16string text;
  bool Process(QDX_InBundle& bundle) override {
    QDX_Attr_InSpecialChar record;
    while (bundle.ReadRecord(record)) {
      const char16_t* name = strings->GetString(record.m_NameRef);
      const char16_t* data = record.m_DataRef == kQDX_None ? nullptr : strings->GetString(record.m_DataRef);
      const std::u16string n = name ? name : u"";
      const std::u16string d = data ? data : u"";
      // A tabulator's data picks the unit: "0" gives U+0008, "2" gives U+0007, anything else, or
      // no data, a plain tab. Names not listed here add nothing.
      if (n == u"tabulator") text.push_back(d == u"0" ? u'\u0008' : d == u"2" ? u'\u0007' : u'\t');
      if (n == u"section_break") text.push_back(u'\u0019');
      if (n == u"page_number") text.push_back(u'\u0018');
    }
    return true;
  }
};

// Lets a lambda serve as folder processor. It reports success whatever the lambda finds, so a
// false from ProcessSubFolder can be read as "no such folder" by the loops below.
struct Fn final : QDX_InFolderProcessor {
  std::function<void(QDX_InFolder&)> fn;
  explicit Fn(std::function<void(QDX_InFolder&)> f) : fn(std::move(f)) {}
  bool Process(QDX_InFolder& folder) override {
    fn(folder);
    return true;
  }
};

// Walks stories, paragraphs and runs with one lambda per level, each declared inside the level
// above so it can append to that level's string. The loops know no count beforehand: they raise
// the index until ProcessSubFolder returns false.
struct Book final : QDX_Book_In {
  std::vector<std::u16string> texts;
  std::vector<std::uint32_t> paragraphCounts;
  bool Process(QDX_InFolder& book) override {
    Fn stories([&](QDX_InFolder& set) {
      for (std::uint32_t s = 0;; ++s) {
        std::u16string story;
        Fn one([&](QDX_InFolder& st) {
          Fn paragraphs([&](QDX_InFolder& ps) {
            for (std::uint32_t p = 0;; ++p) {
              Fn para([&](QDX_InFolder& pf) {
                for (std::uint32_t r = 0;; ++r) {
                  std::u16string run;
                  Fn runFn([&](QDX_InFolder& rf) {
                    Units units;
                    // A run holds either plain units or special characters. The bundle is tried
                    // only when there is no unit stream; the return below leaves just this run's
                    // lambda.
                    if (rf.ProcessStream(units, typeid(unsigned short), "!1:Unicodes", 0)) {
                      run = units.text;
                      // One final return is dropped because the paragraph adds its own: "Hello\r"
                      // becomes "Hello" and then "Hello\r" again. Returns inside a run stay, so a
                      // translated "alpha\rbeta\r" still counts as two paragraphs of text.
                      if (!run.empty() && run.back() == u'\r') run.pop_back();
                      return;
                    }
                    Specials specials;
                    specials.strings = &StringsMap();
                    if (rf.ProcessBundle(specials, QDX_SpecialChar_Rec(), "!1:SpecialChars{}", 0))
                      run = specials.text;
                  });
                  if (!pf.ProcessSubFolder(runFn, "TextRun[]/", r)) break;
                  story += run;
                }
                // Added once for each paragraph found, even one without runs, so empty paragraphs
                // keep their place.
                story += u'\r';
              });
              if (!ps.ProcessSubFolder(para, "Paragraph[]/", p)) {
                // p is the first index not found and so equals the number of paragraphs: with
                // folders 0 to 2 the loop stops at p = 3.
                paragraphCounts.push_back(p);
                break;
              }
            }
          });
          st.ProcessSubFolder(paragraphs, "ParagraphsSet/", 0);
        });
        // The lambda has filled story by the time this returns true; the index past the last story
        // breaks off before an empty text is added.
        if (!set.ProcessSubFolder(one, "Story[]/", s)) break;
        texts.push_back(story);
      }
    });
    // Only document 0 is read. The results are ignored, so a container without these folders gives
    // empty lists.
    Fn document([&](QDX_InFolder& doc) { doc.ProcessSubFolder(stories, "StoriesSet/", 0); });
    Fn documents([&](QDX_InFolder& docs) { docs.ProcessSubFolder(document, "Document[]/", 0); });
    book.ProcessSubFolder(documents, "DocumentsSet/", 0);
    return true;
  }
};

// Units left out by value, wherever they stand. U+0018 and U+0019, which Specials produces for the
// container side, are not among them and remain in both texts.
bool IsObjectUnit(char16_t c) {
  return c == 0xFFFC || c == 0xFEFF || c == 0x0016 || c == 0x0017 || c == 0x0004;
}

}  // namespace

std::vector<std::u16string> RoundTrip::ContainerTexts(const std::string& container) {
  OLEStorage file(container.c_str(), kOleReadMode, nullptr);
  // Built on file and declared after it, so storage is destroyed first.
  ReferredPtr<QDX_InStorage> storage(QDX_InStorage::Create(file));
  Book book;
  storage->ProcessRoot(book);
  return book.texts;
}

std::vector<std::uint32_t> RoundTrip::ContainerParagraphs(const std::string& container) {
  OLEStorage file(container.c_str(), kOleReadMode, nullptr);
  ReferredPtr<QDX_InStorage> storage(QDX_InStorage::Create(file));
  Book book;
  storage->ProcessRoot(book);
  return book.paragraphCounts;
}

std::vector<std::u16string> RoundTrip::DocumentTexts(const host::Document& doc) {
  std::vector<std::u16string> texts;
  const host::DocumentData& data = doc.Data();
  const host::DocumentRecord* root = data.Root();
  if (!root) return texts;
  // Follows the root's story list, not the order of the object table. A listed UID without a story
  // record is skipped and gets no entry, so later texts move up by one.
  for (UID uid : root->stories) {
    const host::StoryRecord* story = data.Get<host::StoryRecord>(uid);
    if (!story) continue;
    // Positions of owned items in the story's text; the unit at such a place is dropped whatever
    // its value.
    std::set<TextIndex> owned;
    for (const auto& item : story->owned_items) owned.insert(item.at);
    std::u16string text;
    for (std::int32_t i = 0; i < story->own_length; ++i) {
      const char16_t c = story->text[static_cast<std::size_t>(i)];
      if (!IsObjectUnit(c) && !owned.count(i)) text.push_back(c);
    }
    texts.push_back(text);
  }
  return texts;
}

std::vector<std::string> RoundTrip::TempFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(m_Temp)) names.push_back(entry.path().filename().string());
  return names;
}

std::vector<std::string> RoundTrip::DirFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(m_Dir))
    if (entry.path() != m_Temp) names.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting lets two listings be compared with ==.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace importtest
