// Opens the input as the bytes of "QuillonCodeFile" (with a property set of
// version 1.1, then again of version 1.0 for the inline-name directory),
// walks every folder from the root through the index streams, lists every
// logical stream and reads each to its end. Inflation and the bytes read
// per input are bounded, so every input finishes quickly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "container/filter_exception.h"
#include "container/mem_file.h"
#include "container/property_set.h"
#include "import/reader/cf_in_folder.h"
#include "import/reader/cf_ole_in_storage.h"

namespace {

constexpr std::uint64_t kInflateLimit = 1 << 20;
// 33554432 bytes, counted over both passes of one Run. The budget is tested before a read of at
// most 4096 bytes, so the total can pass it by up to 4095.
constexpr std::uint64_t kReadBudget = 32 << 20;
// Also ends the walk if folders lead back to each other.
constexpr std::size_t kFolderBudget = 4096;

struct Walk {
  std::uint64_t read = 0;

  void Drain(CF_InStream* stream) {
    if (!stream) return;
    unsigned char buf[4096];
    while (read < kReadBudget) {
      const std::uint32_t n = stream->Read(buf, sizeof buf);
      if (n == 0) break;
      // A trap, because the catch clauses in Run would hide a FilterException.
      if (n > sizeof buf) __builtin_trap();
      read += n;
    }
  }
};

class Names final : public CF_EnumerableInStorage::IdentifierReceiver {
 public:
  // Copies each name, so the list does not depend on the caller's buffer. The 100000th name is
  // still kept, but answered with false.
  bool Receive(const char* name, std::uint32_t number) override {
    items.emplace_back(name, number);
    return items.size() < 100000;
  }
  std::vector<std::pair<std::string, std::uint32_t>> items;
};

// The size must fit 32 bits, since the write below narrows it.
void Run(const std::uint8_t* data, std::size_t size, int minor) {
  auto file = std::make_unique<MemFile>();
  if (size) file->Write(data, static_cast<std::uint32_t>(size));
  file->Seek(0, kSeekBegin);
  PropertySet version(u"\x0005QuillonSummaryInformation");
  // 3001 is fixed at 1 and 3000 takes minor, so minor 0 gives version 1.0.
  version.Set(Property(3001, Variant(static_cast<std::uint16_t>(1))));
  version.Set(Property(3000, Variant(static_cast<std::uint16_t>(minor))));
  Walk walk;
  try {
    std::shared_ptr<CF_OLEInStorage> storage = CF_OLEInStorage::CreateOver(std::move(file), version);
    // Set before the first enumeration, so that the limit holds for all that follows.
    storage->SetInflateLimit(kInflateLimit);
    Names all;
    storage->EnumerateStreams(all);
    for (const auto& [name, number] : all.items) {
      // Caught per stream, so one unreadable stream does not keep the others from being read.
      try {
        auto stream = storage->OpenStream(name.c_str(), number);
        walk.Drain(stream.get());
      } catch (const FilterException&) {
      }
    }
    // An explicit stack instead of recursion: deeply nested folders cannot exhaust the call stack.
    std::vector<std::unique_ptr<CF_EnumerableInFolder>> todo;
    todo.push_back(CreateRootInFolder(storage));
    for (std::size_t visited = 0; !todo.empty() && visited < kFolderBudget; ++visited) {
      std::unique_ptr<CF_EnumerableInFolder> folder = std::move(todo.back());
      todo.pop_back();
      Names members;
      // Outside the inner try: a failed listing, here or of the subfolders, ends this Run.
      folder->EnumerateStreams(members);
      for (const auto& [name, number] : members.items) {
        try {
          auto stream = folder->OpenStream(name.c_str(), number);
          walk.Drain(stream.get());
        } catch (const FilterException&) {
        }
      }
      Names subs;
      folder->EnumerateFolders(subs);
      for (const auto& [name, number] : subs.items) {
        try {
          if (auto sub = folder->OpenEnumerableFolder(name.c_str(), number)) todo.push_back(std::move(sub));
        } catch (const FilterException&) {
        }
      }
    }
  } catch (const FilterException&) {
  }
}

}  // namespace

// Each Run builds its own file and Walk, so the second starts with a full budget.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  Run(data, size, 1);
  Run(data, size, 0);
  return 0;
}
