/*
 * Stores 8-bit and UTF-16 strings, building prefix and text in one buffer so that each string
 * reaches the stream in a single Write.
 */
#include "container/string_writers.h"

#include <vector>

#include "container/filter_exception.h"
#include "container/little_endian.h"

namespace {

// The largest count the u16 prefix can hold; without the check, the casts below would turn a
// length of 65536 into 0.
constexpr std::size_t kMaxUnits = 0xFFFF;

void CheckLength(std::size_t units) {
  if (units > kMaxUnits) {
    ThrowFilterException("A string of %lu units is too long to be stored", static_cast<unsigned long>(units));
  }
}

}  // namespace

void WriteString(const std::string& text, OutStream& out) {
  CheckLength(text.size());
  std::vector<unsigned char> bytes(2 + text.size());
  PutU16(bytes.data(), static_cast<std::uint16_t>(text.size()));
  std::copy(text.begin(), text.end(), bytes.begin() + 2);
  out.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void WriteWString(const std::u16string& text, OutStream& out) {
  CheckLength(text.size());
  // The prefix counts units, not bytes: u"AB" takes six bytes, 02 00 41 00 42 00.
  std::vector<unsigned char> bytes(2 + 2 * text.size());
  PutU16(bytes.data(), static_cast<std::uint16_t>(text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) PutU16(bytes.data() + 2 + 2 * i, text[i]);
  out.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}
