#pragma once
// A view of a container that shows only the streams outside every folder:
// names without the marks 0x01 and 0x02.
#include <memory>

#include "import/reader/cf_in_storage.h"

class CF_UnfoldedStorage final : public CF_EnumerableInStorage {
 public:
  explicit CF_UnfoldedStorage(std::shared_ptr<CF_EnumerableInStorage> container) : m_Container(std::move(container)) {}

  Variant GetProperty(std::uint32_t id) override;
  // Null for a name holding a folder mark.
  std::unique_ptr<CF_InStream> OpenStream(const char* name, std::uint32_t elementNumber) override;
  bool EnumerateStreams(IdentifierReceiver& receiver) override;

 private:
  std::shared_ptr<CF_EnumerableInStorage> m_Container;
};
