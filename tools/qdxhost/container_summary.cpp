/*
 * Opens a container for reading and turns its folder tree into the counts of a ContainerSummary.
 * SummarizeContainer makes two passes over the same storage: ObjectCounter goes down the whole
 * book folder for the objects in text, then nested loops go through the first document for
 * stories, paragraphs and runs. Child passes a null parent on as a null result, so a chain of
 * opens can be tested once at its end. Longs and StringsOf decode column streams, and the strings
 * have to be loaded before the walk because runs store their marker names and values as references
 * into them.
 */
#include "tools/qdxhost/container_summary.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "container/container_names.h"
#include "container/ole_storage.h"
#include "import/reader/cf_in_folder.h"
#include "import/reader/cf_ole_in_storage.h"

namespace {

using Folder = std::unique_ptr<CF_EnumerableInFolder>;

// Every sub-folder of that name, in index order.
std::vector<Folder> Items(CF_EnumerableInFolder& folder, const std::string& name) {
  // Only collects numbers; the folders are opened once the enumeration is over. The name is held
  // by reference, which holds because the receiver lives no longer than the call to Items.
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
  // A folder that does not open is left out, so callers may dereference every item, but the result
  // can be shorter than the list of numbers.
  for (std::uint32_t n : numbers.numbers)
    if (auto item = folder.OpenEnumerableFolder(name.c_str(), n)) items.push_back(std::move(item));
  return items;
}

Folder Child(CF_EnumerableInFolder* folder, const char* name, std::uint32_t number = 0) {
  return folder ? folder->OpenEnumerableFolder(name, number) : nullptr;
}

// A stream's bytes, at most `limit` of them.
std::vector<unsigned char> ReadStream(CF_EnumerableInFolder& folder, const char* name, std::size_t limit = 1 << 24) {
  std::vector<unsigned char> bytes;
  auto in = folder.OpenStream(name, 0);
  if (!in) return bytes;
  unsigned char buffer[4096];
  // The size is tested between blocks. The default limit of 1 << 24 is exactly 4096 full blocks,
  // so a longer stream is cut right at the limit.
  while (bytes.size() < limit) {
    const std::uint32_t n = in->Read(buffer, sizeof buffer);
    bytes.insert(bytes.end(), buffer, buffer + n);
    // A short block means the end: 5000 bytes come as 4096 and 904. A stream of exactly 4096 bytes
    // takes a second read that yields 0.
    if (n < sizeof buffer) break;
  }
  return bytes;
}

// The elements of a "long" column (type 6); empty for any other type.
std::vector<std::int32_t> Longs(CF_EnumerableInFolder& bundle, const char* column) {
  const auto b = ReadStream(bundle, column);
  std::vector<std::int32_t> values;
  // The first two bytes are the column's type, low byte first. A missing stream arrives here as an
  // empty vector and gives no values either.
  if (b.size() < 2 || (b[0] | (b[1] << 8)) != 6) return values;
  // Values follow the type as four bytes each, low byte first; a tail shorter than four bytes is
  // ignored. 06 00 FF FF FF FF gives the single value -1. The bytes are widened to unsigned before
  // shifting so that the top one never shifts into a sign bit.
  for (std::size_t at = 2; at + 4 <= b.size(); at += 4)
    values.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
                                               (static_cast<std::uint32_t>(b[at + 2]) << 16) |
                                               (static_cast<std::uint32_t>(b[at + 3]) << 24)));
  return values;
}

// "StringsMap{}": reference -> text.
std::map<std::int32_t, std::u16string> StringsOf(CF_EnumerableInFolder& book) {
  std::map<std::int32_t, std::u16string> strings;
  Folder map = Child(&book, "StringsMap{}");
  if (!map) return strings;
  const auto refs = Longs(*map, "m_Ref");
  const auto b = ReadStream(*map, "m_String");
  if (b.size() < 2 || (b[0] | (b[1] << 8)) != 11) return strings;
  std::size_t at = 2;
  // The two columns run in parallel: the nth reference belongs to the nth text, and each text is a
  // 16-bit count of UTF-16 units followed by the units. 02 00 41 00 42 00 reads as "AB". A count
  // that runs past the end cuts the text short, and the references after it get no entry. A
  // repeated reference keeps its last text.
  for (std::int32_t ref : refs) {
    if (at + 2 > b.size()) break;
    const std::size_t n = static_cast<std::size_t>(b[at] | (b[at + 1] << 8));
    at += 2;
    std::u16string text;
    for (std::size_t i = 0; i < n && at + 2 <= b.size(); ++i, at += 2)
      text.push_back(static_cast<char16_t>(b[at] | (b[at + 1] << 8)));
    strings[ref] = std::move(text);
  }
  return strings;
}

// Collects all children with their names copied into strings, so Walk can open them after the
// enumeration without relying on the receiver's pointers.
struct AllFolders final : CF_EnumerableInStorage::IdentifierReceiver {
  bool Receive(const char* name, std::uint32_t number) override {
    names.emplace_back(name, number);
    return true;
  }
  std::vector<std::pair<std::string, std::uint32_t>> names;
};

// Adds to a summary it does not own, which must outlive it. The counts are increased and never
// reset, so walking the same folder twice would double them.
class ObjectCounter {
 public:
  ObjectCounter(ContainerSummary& summary, std::map<std::int32_t, std::u16string> strings)
      : m_Summary(summary), m_Strings(std::move(strings)) {}

  // Every run below the folder; the tree is written depth first and holds
  // no cycles, but its depth is bounded all the same.
  void Walk(CF_EnumerableInFolder& folder, int depth = 0) {
    // The starting folder is depth 0. A run 65 levels down is still counted, since Run is called
    // before the descent, but nothing beneath it is.
    if (depth > 64) return;
    AllFolders children;
    folder.EnumerateFolders(children);
    for (const auto& [name, number] : children.names) {
      Folder child = folder.OpenEnumerableFolder(name.c_str(), number);
      if (!child) continue;
      // Run looks at this one run only; the walk then goes on into it, so runs nested below, at
      // whatever kind of folder, are counted in their turn.
      if (name == "TextRun[]/") Run(*child);
      // Declarations are counted, not walked: their records are no text.
      if (name == "TextVariablesDec[]/") {
        ++m_Summary.variables;
        continue;
      }
      Walk(*child, depth + 1);
    }
  }

 private:
  // An unknown reference reads as empty text, which equals none of the kinds compared in Run.
  std::u16string Text(std::int32_t ref) const {
    auto it = m_Strings.find(ref);
    return it == m_Strings.end() ? std::u16string() : it->second;
  }
  std::u16string Attr(CF_EnumerableInFolder& run, const std::u16string& name) const {
    Folder attrs = Child(&run, "Attrs{}");
    if (!attrs) return {};
    const auto names = Longs(*attrs, "m_NameRef");
    const auto values = Longs(*attrs, "m_ValueRef");
    // Names and values are parallel columns; the shorter one sets the end, and the first matching
    // name wins.
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
      if (Text(names[i]) == name) return Text(values[i]);
    return {};
  }
  void Run(CF_EnumerableInFolder& run) {
    // The tests in Run are independent, so one run can add to several counts.
    if (Child(&run, "ConditionalTextListSet/")) ++m_Summary.conditionalRuns;
    if (Child(&run, "!1:TextVariables{}")) ++m_Summary.variableRuns;
    if (Folder holder = Child(&run, "!1:PlaceHolders{}")) {
      const std::u16string kind = Attr(run, u"marker_type");
      if (kind == u"table") ++m_Summary.tables;
      if (kind == u"footnote") ++m_Summary.footnotes;
      if (kind == u"index") ++m_Summary.indexMarks;
      const auto uids = Longs(*holder, "m_ObjectUID");
      // A first UID of -1, or an empty column, means the placeholder names no endnote and is not
      // counted.
      if (kind == u"endnote" && !uids.empty() && uids[0] != -1) ++m_Summary.endnotes;
    }
    if (Folder point = Child(&run, "!1:RefPoints{}")) {
      const auto types = Longs(*point, "m_RefTypeRef");
      // Points of other types are passed over, so a range with a start and an end counts once.
      // This return leaves Run altogether: a test added below this block would be skipped for such
      // runs.
      if (types.empty() || Text(types[0]) != u"start") return;
      const std::u16string kind = Attr(run, u"marker_type");
      if (kind == u"hypertext" || kind == u"XRefResult") ++m_Summary.links;
      if (kind == u"bookmark") ++m_Summary.bookmarks;
    }
  }

  ContainerSummary& m_Summary;
  std::map<std::int32_t, std::u16string> m_Strings;
};

}  // namespace

ContainerSummary SummarizeContainer(const std::string& path) {
  ContainerSummary summary;
  OLEStorage file(path.c_str(), kOleReadMode, nullptr);
  OLEStorage textAndCode(file, kCF_TextAndCodeStorage, kOleReadMode);
  // The folders are declared after the two storages and therefore destroyed before them; keep that
  // order.
  Folder root = CreateRootInFolder(CF_OLEInStorage::Create(textAndCode));
  Folder book = Child(root.get(), "Book/");
  Folder documents = Child(book.get(), "DocumentsSet/");
  Folder document = Child(documents.get(), "Document[]/", 0);
  // The objects are counted over the whole book, even when it has no document 0. Without a book
  // the summary stays all zero and no error is raised.
  if (book) {
    ObjectCounter counter(summary, StringsOf(*book));
    counter.Walk(*book);
  }
  Folder stories = Child(document.get(), "StoriesSet/");
  if (!stories) return summary;
  for (auto& story : Items(*stories, "Story[]/")) {
    ++summary.stories;
    Folder paragraphs = Child(story.get(), "ParagraphsSet/");
    if (!paragraphs) continue;
    for (auto& paragraph : Items(*paragraphs, "Paragraph[]/")) {
      ++summary.paragraphs;
      // Takes only runs directly under the paragraph, so this count can be lower than the number
      // of runs ObjectCounter visits.
      summary.textRuns += static_cast<std::uint32_t>(Items(*paragraph, "TextRun[]/").size());
    }
  }
  return summary;
}
