/*
 * Builds the exception's text in a stack buffer and keeps an exact-size heap copy that each object
 * owns alone.
 */
#include "container/filter_exception.h"

#include <cstring>

#include "platform/win/format_message.h"

FilterException::FilterException(std::uint32_t code, const char* format, va_list args) : m_Code(code) {
  char buf[win::kMessageBufferSize];
  const std::size_t n = format ? win::FormatMessageV(buf, sizeof buf, format, args) : 0;
  // Needs n below the buffer size; a null format gives n = 0 and so an empty text.
  buf[n] = '\0';
  m_Message = new char[n + 1];
  std::memcpy(m_Message, buf, n + 1);
}

FilterException::FilterException(const FilterException& other) : m_Code(other.m_Code) {
  if (other.m_Message) {
    const std::size_t n = std::strlen(other.m_Message);
    m_Message = new char[n + 1];
    std::memcpy(m_Message, other.m_Message, n + 1);
  }
}

FilterException& FilterException::operator=(const FilterException& other) {
  if (this != &other) {
    // Copying first leaves this object unchanged if the allocation throws; the old text goes with
    // the temporary.
    FilterException copy(other);
    std::swap(m_Message, copy.m_Message);
    m_Code = copy.m_Code;
  }
  return *this;
}

FilterException::~FilterException() { delete[] m_Message; }

void ThrowFilterException(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  FilterException e(0, format, ap);
  // Must come before the throw, which leaves the function.
  va_end(ap);
  throw e;
}
