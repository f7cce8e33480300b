/*
 * Captures the bytes that code writes to an OutStream and builds the little-endian bytes they are
 * to be compared with. VectorOut appends each write to one vector; Bytes also appends and returns
 * itself, so calls chain in stream order until Get gives the result.
 */
#pragma once
// Small helpers of the export walk tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "container/byte_streams.h"

namespace walktest {

class VectorOut final : public OutStream {
 public:
  void Write(const void* buffer, std::uint32_t count) override {
    const auto* p = static_cast<const unsigned char*>(buffer);
    bytes.insert(bytes.end(), p, p + count);
  }
  std::vector<unsigned char> bytes;
};

// Expected bytes, built from u32 values and UTF-16 texts.
class Bytes {
 public:
  Bytes& U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) m_Bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  Bytes& U32s(std::initializer_list<std::uint32_t> values) {
    for (std::uint32_t v : values) U32(v);
    return *this;
  }
  // Length and units.
  Bytes& Text(const std::u16string& text) {
    // The length counts UTF-16 units, not bytes: "A" becomes 01 00 00 00 41 00.
    U32(static_cast<std::uint32_t>(text.size()));
    for (char16_t c : text) {
      m_Bytes.push_back(static_cast<unsigned char>(c));
      m_Bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    return *this;
  }
  const std::vector<unsigned char>& Get() const { return m_Bytes; }

 private:
  std::vector<unsigned char> m_Bytes;
};

}  // namespace walktest
