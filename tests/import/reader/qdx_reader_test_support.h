#pragma once
// Reader node tests: containers the writer makes (or raw streams written
// byte by byte through the code file), opened again through the reader.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "container/container_names.h"
#include "container/ole_stream.h"
#include "container/qdx_test_support.h"
#include "import/reader/cf_ole_in_storage.h"
#include "import/reader/qdx_in_nodes.h"

namespace qdxreadtest {

using cftest::Bytes;

// The root folder of a written container.
struct Opened {
  explicit Opened(const std::string& path)
      : file(path.c_str(), kOleReadMode, nullptr), sub(file, u"QuillonTextAndCode", kOleReadMode) {
    std::shared_ptr<CF_OLEInStorage> reader = CF_OLEInStorage::Create(sub);
    weakReader = reader;
    QDX_OpenRootFolder(root, reader);
  }
  OLEStorage file;
  OLEStorage sub;
  std::weak_ptr<CF_OLEInStorage> weakReader;
  ReferredPtr<QDX_InFolder2> root;
};

// Streams by folder ("" the root, else a sub-folder of the root, number 0)
// and name, written as given (type codes included).
using RawTree = std::map<std::string, std::map<std::string, Bytes>>;
inline void WriteRaw(cftest::ContainerFile& file, const RawTree& tree) {
  file.Write(false, [&](const std::shared_ptr<CF_OLEOutStorage>& storage) {
    auto root = CreateRootFolder(storage);
    for (const auto& [folderName, streams] : tree) {
      std::unique_ptr<CF_OutFolder> sub;
      if (!folderName.empty()) sub = root->CreateFolder(folderName.c_str(), 0);
      CF_OutFolder& folder = sub ? *sub : *root;
      for (const auto& [name, bytes] : streams) {
        auto s = folder.CreateStream(name.c_str(), 0, kCF_Store);
        cftest::WriteBytes(*s, bytes);
        s->Close();
      }
      if (sub) sub->Close();
    }
    root->Close();
    storage->Finish();
  });
}

// A container at path whose code file is empty and whose version property
// set is the given stream, as an outside (damaged or hostile) file may hold it.
inline void WriteWithPropertySet(const std::string& path, const Bytes& properties) {
  OLEStorage file(path.c_str(), kOleCreateMode, nullptr);
  {
    OLEStorage sub(file, kCF_TextAndCodeStorage, kOleCreateMode);
    CF_OLEOutStorage::Create(sub, false)->Finish();
    OLEStream stream(sub, kCF_PropertiesStream, kOleCreateMode);
    stream.Write(properties.data(), static_cast<std::uint32_t>(properties.size()));
  }
  file.Close();
}

struct InFolderFn final : QDX_InFolderProcessor {
  explicit InFolderFn(std::function<void(QDX_InFolder&)> f) : fn(std::move(f)) {}
  bool Process(QDX_InFolder& folder) override {
    ++calls;
    fn(folder);
    return true;
  }
  std::function<void(QDX_InFolder&)> fn;
  int calls = 0;
};
struct InStreamFn final : QDX_InStreamProcessor {
  explicit InStreamFn(std::function<void(QDX_InStream&)> f) : fn(std::move(f)) {}
  bool Process(QDX_InStream& stream) override {
    ++calls;
    fn(stream);
    return true;
  }
  std::function<void(QDX_InStream&)> fn;
  int calls = 0;
};
struct InBundleFn final : QDX_InBundleProcessor {
  explicit InBundleFn(std::function<void(QDX_InBundle&)> f) : fn(std::move(f)) {}
  bool Process(QDX_InBundle& bundle) override {
    ++calls;
    fn(bundle);
    return true;
  }
  std::function<void(QDX_InBundle&)> fn;
  int calls = 0;
};

// Every value of stream `name` of folder, read one at a time.
template <typename T>
std::vector<T> ReadValues(QDX_InFolder2& folder, const char* name) {
  ReferredPtr<QDX_InStream2> stream;
  folder.OpenValueStream(stream, typeid(T), name, 0);
  std::vector<T> out;
  if (!stream) return out;
  auto& typed = dynamic_cast<QDX_In<T>&>(*stream);
  T value{};
  while (typed.Read(&value, 1) == 1) out.push_back(value);
  return out;
}

}  // namespace qdxreadtest
