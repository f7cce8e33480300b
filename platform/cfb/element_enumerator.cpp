/*
 * Walks its own list of elements with one index that never passes the end, so a clone moves
 * independently.
 */
#include "platform/cfb/element_enumerator.h"

#include <utility>

namespace cfb {

ElementEnumerator::ElementEnumerator(std::vector<StatInfo> elements) : elements_(std::move(elements)) {}

HRESULT ElementEnumerator::Next(StatInfo* element) {
  if (next_ >= elements_.size()) return S_FALSE;
  *element = elements_[next_++];
  return S_OK;
}

HRESULT ElementEnumerator::Skip(std::uint32_t count) {
  // Comparing with what is left avoids overflow: with 2 left, Skip(3) goes to the end and returns
  // S_FALSE.
  const std::size_t left = elements_.size() - next_;
  if (count > left) {
    next_ = elements_.size();
    return S_FALSE;
  }
  next_ += count;
  return S_OK;
}

HRESULT ElementEnumerator::Reset() {
  next_ = 0;
  return S_OK;
}

HRESULT ElementEnumerator::Clone(std::unique_ptr<ElementEnumerator>* out) const {
  *out = std::make_unique<ElementEnumerator>(*this);
  return S_OK;
}

}  // namespace cfb
