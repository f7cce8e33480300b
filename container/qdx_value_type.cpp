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
  // Asked for every stream made: the type objects themselves first, which
  // is nearly always the answer; a copy of one from elsewhere compares by
  // name below.
  static const std::type_info* const kTypes[kQDX_TypeCodeCount] = {
      nullptr,           &typeid(bool),     &typeid(char),        &typeid(unsigned char), &typeid(std::int16_t),
      &typeid(std::uint16_t), &typeid(std::int32_t), &typeid(std::uint32_t), &typeid(float), &typeid(double),
      &typeid(std::string), &typeid(std::u16string), &typeid(Variant)};
  for (std::uint16_t code = 1; code < kQDX_TypeCodeCount; ++code) {
    if (kTypes[code] == &type) return code;
  }
  for (std::uint16_t code = 1; code < kQDX_TypeCodeCount; ++code) {
    if (*QDX_TypeOfCode(code) == type) return code;
  }
  return kQDX_Raw;
}

const std::type_info* QDX_TypeOfCode(std::uint16_t code) {
  if (code >= kQDX_TypeCodeCount) return nullptr;
  return QDX_VisitTypeCode(code, TypeOf{});
}
