#pragma once
// The host's string: UTF-16 text (char16_t). Lengths and positions count
// UTF-16 units; CharCount counts code points.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/values/base_types.h"

class WideString;

class PMString {
 public:
  // Error outputs of GetAsNumber and GetAsDouble.
  static constexpr std::int32_t kNoError = 0;
  static constexpr std::int32_t kNotANumber = 1;    // no digits
  static constexpr std::int32_t kTrailingText = 2;  // a number followed by other text
  static constexpr std::int32_t kOutOfRange = 3;

  PMString() = default;
  PMString(const char* utf8);  // NOLINT: implicit, as string literals are used everywhere
  PMString(const char16_t* text);  // NOLINT
  PMString(std::u16string text);   // NOLINT
  explicit PMString(const WideString& text);
  static PMString FromUtf8(std::string_view utf8);

  const std::u16string& GetUTF16() const { return m_Text; }
  const char16_t* GrabUTF16Buffer() const { return m_Text.c_str(); }
  std::int32_t Length() const;     // UTF-16 units
  std::int32_t CharCount() const;  // code points
  bool IsEmpty() const { return m_Text.empty(); }
  char16_t operator[](std::int32_t index) const;  // 0 out of range
  void clear() { m_Text.clear(); }
  void SetString(std::u16string text) { m_Text = std::move(text); }

  void Append(const PMString& text) { m_Text += text.m_Text; }
  void Append(const char* utf8);
  void AppendW(const char16_t* text);
  void AppendW(char16_t unit) { m_Text.push_back(unit); }
  void Insert(std::int32_t position, const PMString& text);  // position clamped to the text
  void Remove(std::int32_t position, std::int32_t count);    // clamped
  void Truncate(std::int32_t count);                         // removes count units at the end

  // <0, 0 or >0; without caseSensitive ASCII and Latin-1 letters compare caseless.
  std::int32_t Compare(bool16 caseSensitive, const PMString& other) const;
  bool16 IsEqual(const PMString& other, bool16 caseSensitive = kTrue) const;
  std::int32_t IndexOfString(const PMString& what, std::int32_t from = 0) const;  // -1: none
  std::int32_t LastIndexOfWChar(char16_t unit) const;                             // -1: none

  // Numbers in the "C" locale: leading blanks, a sign, digits (and for reals
  // a '.' fraction and an exponent). The value read so far is returned even
  // with an error; position gets the index of the first unit not taken.
  std::int32_t GetAsNumber(std::int32_t* error = nullptr, std::int32_t* position = nullptr) const;
  PMReal GetAsDouble(std::int32_t* error = nullptr, std::int32_t* position = nullptr) const;
  void AsNumber(std::int32_t value);  // the text becomes the decimal number
  // The text becomes value with `precision` decimals (the "C" form, no
  // exponent), rounded half away from zero; the two flags are accepted and
  // change nothing.
  void AsNumber(PMReal value, std::int32_t precision, bool16 a = kFalse, bool16 b = kFalse);

  std::string GetPlatformString() const;  // UTF-8 (a lone surrogate becomes U+FFFD)

  // A key becomes its text in the loaded string tables; an unknown key, and a
  // string marked not translatable, stay as they are.
  void Translate();
  void SetTranslatable(bool16 translatable) { m_Translatable = translatable != kFalse; }
  bool16 IsTranslatable() const { return m_Translatable ? kTrue : kFalse; }
  // The text becomes key, to be translated when shown.
  void SetKey(const PMString& key) { m_Text = key.m_Text; m_Translatable = true; }

  friend bool operator==(const PMString& a, const PMString& b) { return a.m_Text == b.m_Text; }
  friend auto operator<=>(const PMString& a, const PMString& b) { return a.m_Text <=> b.m_Text; }

 private:
  std::u16string m_Text;
  bool m_Translatable = true;
};

namespace host {
// Where PMString::Translate looks keys up (the string tables of the loaded
// plug-ins): the text of key, or false when no table has it.
using StringTranslator = bool (*)(const std::u16string& key, std::u16string* text);
void SetStringTranslator(StringTranslator translator);
}  // namespace host

// UTF-16 text of the text model and of names; the same rules as PMString.
class WideString {
 public:
  WideString() = default;
  WideString(const char16_t* text);  // NOLINT
  WideString(std::u16string text);   // NOLINT
  explicit WideString(const PMString& text) : m_Text(text.GetUTF16()) {}

  const std::u16string& GetUTF16() const { return m_Text; }
  const char16_t* GrabUTF16Buffer() const { return m_Text.c_str(); }
  std::int32_t Length() const;     // UTF-16 units
  std::int32_t CharCount() const;  // code points
  bool empty() const { return m_Text.empty(); }
  char16_t operator[](std::int32_t index) const;  // 0 out of range
  void clear() { m_Text.clear(); }
  void Append(char16_t unit) { m_Text.push_back(unit); }
  void Append(const WideString& text) { m_Text += text.m_Text; }
  void Append(std::u16string_view text) { m_Text.append(text); }

  friend bool operator==(const WideString& a, const WideString& b) { return a.m_Text == b.m_Text; }
  friend auto operator<=>(const WideString& a, const WideString& b) { return a.m_Text <=> b.m_Text; }

 private:
  std::u16string m_Text;
};
