#pragma once
// Import walk tests: containers written through the node layer (the book's
// "Attrs{}", "DocumentsSet/" with its documents and stories), read back with
// a book whose own processing the test gives, and processors that record
// the levels the walk hands over.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "container/qdx_book_out.h"
#include "container/qdx_out_storage.h"
#include "container/qdx_test_support.h"
#include "import/engine/qdx_document_info.h"
#include "import/engine/qdx_import_processors.h"
#include "import/reader/qdx_book_in.h"
#include "import/reader/qdx_in_storage.h"

namespace importtest {

struct BookOut final : QDX_Book_Out {
  std::function<void(QDX_Book_Out&, QDX_OutFolder&)> fn;
  void Process(QDX_OutFolder& folder) override {
    if (fn) fn(*this, folder);
  }
};

inline void WriteContainer(const std::string& path, BookOut& book) {
  OLEStorage file(path.c_str(), kOleCreateMode, nullptr);
  ReferredPtr<QDX_OutStorage> root(QDX_OutStorage::Create(file));
  root->GetPrivateStorage();
  root->ProcessRoot(book);
  root.Reset();
  file.Close();
}

// Folder `name` #number of folder, filled by fn.
inline void Sub(QDX_OutFolder& folder, const char* name, std::uint32_t number,
                const std::function<void(QDX_OutFolder&)>& fn) {
  qdxtest::FolderFn p(fn);
  folder.ProcessSubFolder(p, name, number);
}

// An "Attrs{}" bundle of the given (name, value) pairs.
inline void Attrs(QDX_OutFolder& folder, QDX_StringsMap& strings,
                  const std::vector<std::pair<std::u16string, std::u16string>>& attrs) {
  QDX_AttrsSet_Out set;
  for (const auto& [name, value] : attrs) set.SetAttribute(name.c_str(), value.c_str(), strings);
  set.WriteBundle(folder, "Attrs{}");
}

// A "ParagraphsSet/" that holds its story's number as the stream "n".
inline void Paragraphs(QDX_OutFolder& story, std::int32_t mark) {
  Sub(story, "ParagraphsSet/", 0, [&](QDX_OutFolder& set) { qdxtest::WriteValues<std::int32_t>(set, "n", {mark}); });
}

struct BookIn final : QDX_Book_In {
  std::function<void(BookIn&, QDX_InFolder&)> fn;
  bool Process(QDX_InFolder& folder) override {
    fn(*this, folder);
    return true;
  }
};

inline bool ReadContainer(const std::string& path, BookIn& book) {
  OLEStorage file(path.c_str(), kOleReadMode, nullptr);
  ReferredPtr<QDX_InStorage> storage(QDX_InStorage::Create(file));
  return storage->ProcessRoot(book);
}

// One visit of a "ParagraphsSet/": what the walk gave and the mark the
// container holds there.
struct ParagraphsVisit {
  QDX_ParagraphsSetArgs args;
  std::int32_t mark = -1;
  std::int32_t storyFlag = 1;
  UID currentStory = kInvalidUID;
};

class RecordingProcessors : public QDX_ImportProcessors {
 public:
  std::vector<ParagraphsVisit> visits;
  std::vector<std::string> levels;
  std::function<void(QDX_DocumentInfo&)> onParagraphs;

  std::unique_ptr<QDX_InFolderProcessor> ParagraphsSet(QDX_DocumentInfo& context,
                                                       const QDX_ParagraphsSetArgs& args) override;
  std::unique_ptr<QDX_InFolderProcessor> TextVariableSet(QDX_DocumentInfo&) override {
    return Level("TextVariablesSet/");
  }
  std::unique_ptr<QDX_InFolderProcessor> IndexDocument(QDX_DocumentInfo&) override { return Level("Document[]/1"); }
  void ProcessStoryTables(QDX_DocumentInfo&, const UIDRef& story, std::int32_t number) override {
    levels.push_back("tables of " + std::to_string(story.GetUID()) + " #" + std::to_string(number));
  }

 private:
  std::unique_ptr<QDX_InFolderProcessor> Level(std::string name);
};

}  // namespace importtest
