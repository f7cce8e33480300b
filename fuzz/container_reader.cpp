// Opens the input, held in memory, as a whole container:
// the compound file, the storage root (with its private storage), the code
// file and the book (strings map, ObjectsPool/, the book's attributes);
// then walks every folder reachable from the root, reading each member
// stream through the typed value stream of its code and every "{}" folder
// as bundles of the container's record types. Inflation, the values read
// and the folders visited are bounded, so every input finishes quickly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "container/filter_exception.h"
#include "container/ole_storage.h"
#include "container/qdx_value_type.h"
#include "import/reader/cf_ole_in_storage.h"
#include "import/reader/qdx_book_in.h"
#include "import/reader/qdx_in_nodes.h"
#include "import/reader/qdx_in_records.h"
#include "import/reader/qdx_in_storage.h"

namespace {

constexpr std::uint64_t kInflateLimit = 1 << 20;
constexpr std::uint64_t kValueBudget = 1 << 20;
constexpr std::size_t kFolderBudget = 2048;
constexpr int kMaxDepth = 32;

class Names final : public CF_EnumerableInStorage::IdentifierReceiver {
 public:
  bool Receive(const char* name, std::uint32_t number) override {
    items.emplace_back(name, number);
    return items.size() < 10000;
  }
  std::vector<std::pair<std::string, std::uint32_t>> items;
};

struct Walker {
  std::uint64_t values = 0;
  std::size_t folders = 0;

  template <typename T>
  void Drain(QDX_InStream2& stream) {
    auto* typed = dynamic_cast<QDX_In<T>*>(&stream);
    if (!typed) __builtin_trap();
    if constexpr (std::is_void_v<T>) {
      unsigned char buf[512];
      while (values < kValueBudget) {
        const std::uint32_t n = typed->Read(buf, sizeof buf);
        if (n == 0 || n > sizeof buf) break;
        values += n;
      }
    } else {
      T buf[16];
      while (values < kValueBudget) {
        const std::uint32_t n = typed->Read(buf, 16);
        if (n > 16) __builtin_trap();
        values += n + 1;
        if (n < 16) break;
      }
    }
  }

  void Stream(QDX_InFolder2& folder, const char* name, std::uint32_t number) {
    for (std::uint16_t code = 0; code < kQDX_TypeCodeCount; ++code) {
      ReferredPtr<QDX_InStream2> stream;
      folder.OpenValueStream(stream, *QDX_TypeOfCode(code), name, number);
      if (!stream) continue;
      if (stream->ElementType() != *QDX_TypeOfCode(code)) __builtin_trap();
      QDX_VisitTypeCode(code, [&]<typename T>() { Drain<T>(*stream); });
      return;
    }
  }

  template <typename Record>
  void Bundle(QDX_InFolder2& folder, const QDX_FieldsEnumerator& prototype, const char* name, std::uint32_t number) {
    ReferredPtr<QDX_InBundle2> bundle;
    folder.OpenBundle(bundle, prototype, name, number);
    if (!bundle) return;
    Record record;
    while (values < kValueBudget && bundle->ReadRecord(record)) ++values;
  }

  void Folder(QDX_InFolder2& folder, int depth) {
    if (depth > kMaxDepth || ++folders > kFolderBudget) return;
    auto* listed = dynamic_cast<CF_EnumerableInFolder*>(&folder.Folder());
    if (!listed) return;
    Names members;
    listed->EnumerateStreams(members);
    for (const auto& [name, number] : members.items) {
      try {
        Stream(folder, name.c_str(), number);
      } catch (const FilterException&) {
      }
    }
    Names subs;
    listed->EnumerateFolders(subs);
    for (const auto& [name, number] : subs.items) {
      try {
        const char* n = name.c_str();
        if (name.size() >= 2 && name.compare(name.size() - 2, 2, "{}") == 0) {
          Bundle<QDX_Attr_Rec_In>(folder, QDX_Attr_Rec(), n, number);
          Bundle<QDX_NumberedString_In>(folder, QDX_NumberedString(), n, number);
          Bundle<QDX_SpecialChar_Rec_In>(folder, QDX_SpecialChar_Rec(), n, number);
          Bundle<QDX_PlaceHolder_Rec_In>(folder, QDX_PlaceHolder_Rec(), n, number);
          Bundle<QDX_Attr_InXRef>(folder, QDX_RefPoint_Rec(), n, number);
          Bundle<QDX_TextVariables_Rec_In>(folder, QDX_TextVariables_Rec(), n, number);
        }
        ReferredPtr<QDX_InFolder2> sub;
        folder.OpenSubFolder(sub, n, number);
        if (sub) Folder(*sub, depth + 1);
      } catch (const FilterException&) {
      }
    }
  }
};

// Walks "Book/" from the book's own processing and checks what it read.
struct Book final : QDX_Book_In {
  Walker* walker;
  explicit Book(Walker& w) : walker(&w) {}
  bool Process(QDX_InFolder& folder) override {
    if (!ObjectsPool()) __builtin_trap();
    walker->Folder(dynamic_cast<QDX_InFolder2&>(folder), 0);
    struct Check final : QDX_AttrsReceiver {
      bool ReceiveAttribute(const char16_t* name, const char16_t* value) override {
        if (!name || !value) __builtin_trap();
        return true;
      }
    } check;
    Attrs().EnumerateAttributes(check, StringsMap(), nullptr);
    // A text may be held under several references; the one it finds gives it back.
    for (const auto& [text, ref] : StringsMap().ByText()) {
      const char16_t* held = StringsMap().GetString(ref);
      if (!held || text != held) __builtin_trap();
    }
    for (const auto& [ref, text] : StringsMap().ByRef()) {
      const std::uint32_t found = StringsMap().FindString(text.c_str());
      if (found == kQDX_None) continue;
      const char16_t* back = StringsMap().GetString(found);
      if (!back || text != back) __builtin_trap();
    }
    return true;
  }
};

void Run(std::shared_ptr<std::vector<std::uint8_t>> bytes) {
  Walker walker;
  try {
    OLEStorage file(std::move(bytes), u"input");
    {
      ReferredPtr<QDX_InStorage> storage(QDX_InStorage::Create(file));
      if (storage->HasPrivateStorage()) {
        try {
          storage->GetPrivateStorage();
        } catch (const FilterException&) {
        }
      }
      storage.Reset();  // its sub-storages are opened share-exclusive
    }
    // The root as the storage builds it, with a bound on inflation.
    OLEStorage textAndCode(file, u"QuillonTextAndCode", kOleReadMode);
    std::shared_ptr<CF_OLEInStorage> reader = CF_OLEInStorage::Create(textAndCode);
    reader->SetInflateLimit(kInflateLimit);
    ReferredPtr<QDX_InFolder2> root;
    QDX_OpenRootFolder(root, std::move(reader));
    if (!root) return;
    try {
      Book book(walker);
      QDX_Book_In_Opener(book).Process(*root);
    } catch (const FilterException&) {
    }
    walker.Folder(*root, 0);
  } catch (const FilterException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run(std::make_shared<std::vector<std::uint8_t>>(data, data + size));
  return 0;
}
