#include "container/qdx_value_type.h"

namespace {
struct TypeOf {
  template <typename T>
  const std::type_info* operator()() const {
    return &typeid(T);
  }
};
}  // namespace

std::uint16_t QDX_TypeCodeOf(const std::type_info& type) {
  for (std::uint16_t code = 1; code < kQDX_TypeCodeCount; ++code) {
    if (*QDX_TypeOfCode(code) == type) return code;
  }
  return kQDX_Raw;
}

const std::type_info* QDX_TypeOfCode(std::uint16_t code) {
  if (code >= kQDX_TypeCodeCount) return nullptr;
  return QDX_VisitTypeCode(code, TypeOf{});
}
