#pragma once
// The element types of typed value streams and their 16-bit type codes,
// shared by writer and reader. The stored 32-bit "long" is int32_t, its
// unsigned form uint32_t, a UTF-16 string std::u16string. Any other type
// has code 0 (raw bytes).
#include <cstdint>
#include <string>
#include <typeinfo>

#include "container/variant.h"

constexpr std::uint16_t kQDX_Raw = 0;
constexpr std::uint16_t kQDX_TypeCodeCount = 13;

template <typename T>
struct QDX_TypeCode {
  static constexpr std::uint16_t value = kQDX_Raw;
};
#define QDX_TYPE_CODE(T, code) \
  template <>                  \
  struct QDX_TypeCode<T> {     \
    static constexpr std::uint16_t value = code;  \
  }
QDX_TYPE_CODE(bool, 1);
QDX_TYPE_CODE(char, 2);
QDX_TYPE_CODE(unsigned char, 3);
QDX_TYPE_CODE(std::int16_t, 4);
QDX_TYPE_CODE(std::uint16_t, 5);
QDX_TYPE_CODE(std::int32_t, 6);
QDX_TYPE_CODE(std::uint32_t, 7);
QDX_TYPE_CODE(float, 8);
QDX_TYPE_CODE(double, 9);
QDX_TYPE_CODE(std::string, 10);
QDX_TYPE_CODE(std::u16string, 11);
QDX_TYPE_CODE(Variant, 12);
#undef QDX_TYPE_CODE

// The code of a run-time type: exact identity, 0 for any other type.
std::uint16_t QDX_TypeCodeOf(const std::type_info& type);
// The type of a code below 13 (void for 0); null for any other code.
const std::type_info* QDX_TypeOfCode(std::uint16_t code);

// Calls fn.template operator()<T>() for the element type T of code (void
// for 0); code must be below 13.
template <typename Fn>
decltype(auto) QDX_VisitTypeCode(std::uint16_t code, Fn&& fn) {
  switch (code) {
    case 1: return fn.template operator()<bool>();
    case 2: return fn.template operator()<char>();
    case 3: return fn.template operator()<unsigned char>();
    case 4: return fn.template operator()<std::int16_t>();
    case 5: return fn.template operator()<std::uint16_t>();
    case 6: return fn.template operator()<std::int32_t>();
    case 7: return fn.template operator()<std::uint32_t>();
    case 8: return fn.template operator()<float>();
    case 9: return fn.template operator()<double>();
    case 10: return fn.template operator()<std::string>();
    case 11: return fn.template operator()<std::u16string>();
    case 12: return fn.template operator()<Variant>();
    default: return fn.template operator()<void>();
  }
}
