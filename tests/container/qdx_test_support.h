#pragma once
// Node-layer tests: processors from lambdas, and a container whose root
// folder is handed to a function and released (finishing the code file).
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "container/code_file_test_support.h"
#include "container/qdx_out_nodes.h"
#include "container/qdx_records.h"

namespace qdxtest {

struct FolderFn final : QDX_OutFolderProcessor {
  explicit FolderFn(std::function<void(QDX_OutFolder&)> f) : fn(std::move(f)) {}
  void Process(QDX_OutFolder& folder) override { fn(folder); }
  std::function<void(QDX_OutFolder&)> fn;
};
struct StreamFn final : QDX_OutStreamProcessor {
  explicit StreamFn(std::function<void(QDX_OutStream&)> f) : fn(std::move(f)) {}
  void Process(QDX_OutStream& stream) override { fn(stream); }
  std::function<void(QDX_OutStream&)> fn;
};
struct BundleFn final : QDX_OutBundleProcessor {
  explicit BundleFn(std::function<void(QDX_OutBundle&)> f) : fn(std::move(f)) {}
  void Process(QDX_OutBundle& bundle) override { fn(bundle); }
  std::function<void(QDX_OutBundle&)> fn;
};

// Writes a container whose root folder fn fills.
inline void WriteTree(cftest::ContainerFile& file, const std::function<void(QDX_OutFolder2&)>& fn) {
  file.Write(false, [&](const std::shared_ptr<CF_OLEOutStorage>& storage) {
    ReferredPtr<QDX_OutFolder2> root;
    QDX_CreateRootFolder(root, storage);
    fn(*root);
    root.Reset();
  });
}

// Writes values of T as the stream `name` of folder.
template <typename T>
void WriteValues(QDX_OutFolder& folder, const char* name, const std::vector<T>& values) {
  StreamFn p([&](QDX_OutStream& s) {
    std::unique_ptr<T[]> copy(new T[values.size() + 1]);  // vector<bool> has no data()
    std::copy(values.begin(), values.end(), copy.get());
    QDX_OutCast<T>(s).Write(copy.get(), static_cast<std::uint32_t>(values.size()));
  });
  folder.ProcessStream(p, typeid(T), name, 0);
}

// The stored bytes of the member stream `name` of the root folder, or of
// a first-level sub-folder given by its folder number.
inline cftest::Bytes StoredStream(const cftest::ContainerFile& file, const std::string& name, int folderNumber = -1,
                                  std::uint32_t elementNumber = 0) {
  const cftest::CodeFileLayout layout(file.CodeFile());
  std::string full;
  if (folderNumber >= 0) full = "\x01" + std::to_string(folderNumber);
  full += "\x01" + name;
  const auto* record = layout.Find(full, elementNumber);
  if (!record) return {0xEE};  // a marker no stream of the tests holds
  return layout.Stored(*record);
}

}  // namespace qdxtest
