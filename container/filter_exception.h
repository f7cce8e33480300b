#pragma once
// The one failure type of the storage, stream and compression code: a
// formatted English message (at most 1023 characters) and a code (always 0).
#include <cstdarg>
#include <cstdint>

class FilterException {
 public:
  FilterException(std::uint32_t code, const char* format, va_list args);
  FilterException(const FilterException& other);
  FilterException& operator=(const FilterException& other);
  virtual ~FilterException();

  // Never null: a missing message reads as the empty text.
  const char* Message() const { return m_Message ? m_Message : ""; }
  std::uint32_t Code() const { return m_Code; }

 private:
  char* m_Message = nullptr;
  std::uint32_t m_Code = 0;
};

// Formats as win::FormatMessageV does ("%s" 8-bit, "%ls" UTF-16) and throws.
[[noreturn]] void ThrowFilterException(const char* format, ...);
