#pragma once
// The elements of one storage, as they were when the enumerator was made, in
// sibling order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/cfb/stat_info.h"
#include "platform/win/hresult.h"

namespace cfb {

class ElementEnumerator {
 public:
  explicit ElementEnumerator(std::vector<StatInfo> elements);

  // S_OK with the next element, or S_FALSE at the end.
  HRESULT Next(StatInfo* element);
  // S_OK, or S_FALSE when fewer than count elements were left.
  HRESULT Skip(std::uint32_t count);
  HRESULT Reset();
  // A second enumerator at the same place.
  HRESULT Clone(std::unique_ptr<ElementEnumerator>* out) const;

 private:
  std::vector<StatInfo> elements_;
  std::size_t next_ = 0;
};

}  // namespace cfb
