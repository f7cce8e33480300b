#include "tools/qdxhost/container_summary.h"

#include <functional>
#include <memory>
#include <vector>

#include "container/container_names.h"
#include "container/ole_storage.h"
#include "import/reader/cf_in_folder.h"
#include "import/reader/cf_ole_in_storage.h"

namespace {

using Folder = std::unique_ptr<CF_EnumerableInFolder>;

// Every sub-folder of that name, in index order.
std::vector<Folder> Items(CF_EnumerableInFolder& folder, const std::string& name) {
  struct Numbers final : CF_EnumerableInStorage::IdentifierReceiver {
    explicit Numbers(const std::string& n) : name(n) {}
    bool Receive(const char* folderName, std::uint32_t number) override {
      if (name == folderName) numbers.push_back(number);
      return true;
    }
    const std::string& name;
    std::vector<std::uint32_t> numbers;
  } numbers(name);
  folder.EnumerateFolders(numbers);
  std::vector<Folder> items;
  for (std::uint32_t n : numbers.numbers)
    if (auto item = folder.OpenEnumerableFolder(name.c_str(), n)) items.push_back(std::move(item));
  return items;
}

Folder Child(CF_EnumerableInFolder* folder, const char* name, std::uint32_t number = 0) {
  return folder ? folder->OpenEnumerableFolder(name, number) : nullptr;
}

}  // namespace

ContainerSummary SummarizeContainer(const std::string& path) {
  ContainerSummary summary;
  OLEStorage file(path.c_str(), kOleReadMode, nullptr);
  OLEStorage textAndCode(file, kCF_TextAndCodeStorage, kOleReadMode);
  Folder root = CreateRootInFolder(CF_OLEInStorage::Create(textAndCode));
  Folder book = Child(root.get(), "Book/");
  Folder documents = Child(book.get(), "DocumentsSet/");
  Folder document = Child(documents.get(), "Document[]/", 0);
  Folder stories = Child(document.get(), "StoriesSet/");
  if (!stories) return summary;
  for (auto& story : Items(*stories, "Story[]/")) {
    ++summary.stories;
    Folder paragraphs = Child(story.get(), "ParagraphsSet/");
    if (!paragraphs) continue;
    for (auto& paragraph : Items(*paragraphs, "Paragraph[]/")) {
      ++summary.paragraphs;
      summary.textRuns += static_cast<std::uint32_t>(Items(*paragraph, "TextRun[]/").size());
    }
  }
  return summary;
}
