#pragma once
// The colour texts the host reports for a colour without a swatch: "RGB"
// or "CMYK" somewhere in the text (a substring test, "RGB" winning), then
// the components in 0..1 as decimal numbers. Anything that is not a digit
// separates numbers; signs are never part of one. Numbers are read by the
// "C" rules whatever the process locale.
#include <cstdint>

class ColorValueParser {
 public:
  // The text is not copied and must outlive the parser; null reads as "".
  explicit ColorValueParser(const char16_t* text);

  // 0 none (not parsed), 1 RGB, 2 CMYK.
  std::int32_t Mode() const { return m_Mode; }

  // The next run of digits and points (at most 255 units; a longer one
  // continues as the next token), or "" past the last number. The result
  // stays valid until the next call.
  const char16_t* NextToken();

  // The next number x 255 for RGB, else x 100, truncated toward zero (so
  // 0..1 gives 0..255 or 0..100); 0 past the last number. Held to the
  // 32-bit range.
  std::int32_t NextComponent();

 private:
  const char16_t* m_Text;
  std::int32_t m_Pos = 0;
  char16_t m_Token[256];
  std::int32_t m_Mode = 0;
};
