#pragma once
// The 8-bit string buffer under its own name, as the font map keys it.
#include "container/string_bufer.h"

class CharBuffer : public StringBufer<char> {
 public:
  using StringBufer<char>::StringBufer;
  CharBuffer() = default;
  CharBuffer(const CharBuffer&) = default;
  CharBuffer& operator=(const CharBuffer&) = default;
  ~CharBuffer() override = default;
};

// Order of the font map: the texts as C strings, bytes taken as signed.
bool operator<(const CharBuffer& a, const CharBuffer& b);
