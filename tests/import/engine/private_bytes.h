/*
 * Lays out a binary stream for tests by hand. Each appending call adds to the end of one byte
 * buffer and returns the builder, so a chain of calls reads in stream order.
 */
#pragma once
// Private data written by hand: little-endian u32 values and strings.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace importtest {

class PrivateBytes {
 public:
  PrivateBytes& U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) m_Bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  PrivateBytes& U32s(std::initializer_list<std::uint32_t> values) {
    for (std::uint32_t v : values) U32(v);
    return *this;
  }
  PrivateBytes& Repeat(std::uint32_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) U32(v);
    return *this;
  }
  // The length counts UTF-16 units, not bytes, and no terminator follows: u"Ab" becomes 02 00 00
  // 00 41 00 62 00.
  PrivateBytes& Str(const std::u16string& text) {
    U32(static_cast<std::uint32_t>(text.size()));
    for (char16_t u : text) {
      m_Bytes.push_back(static_cast<unsigned char>(u));
      m_Bytes.push_back(static_cast<unsigned char>(u >> 8));
    }
    return *this;
  }
  PrivateBytes& Raw(std::initializer_list<unsigned char> bytes) {
    m_Bytes.insert(m_Bytes.end(), bytes);
    return *this;
  }
  const std::vector<unsigned char>& Get() const { return m_Bytes; }

 private:
  std::vector<unsigned char> m_Bytes;
};

}  // namespace importtest
