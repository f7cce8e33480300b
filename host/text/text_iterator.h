#pragma once
// A position in a text chunk. It holds its own copy of the chunk's text, so
// an edit of the text model never invalidates it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class TextIterator {
 public:
  TextIterator() = default;
  // The units [0, text.size()) of a chunk that starts at text index `position`.
  TextIterator(std::shared_ptr<const std::u16string> text, TextIndex position);
  // The same for `size` units held in one block (a chunk copied in one allocation).
  TextIterator(std::shared_ptr<const char16_t[]> units, std::size_t size, TextIndex position);

  // Inline: callers step through a chunk unit by unit.
  bool IsEnd() const { return !m_Text || m_Offset >= m_Size; }
  char16_t operator*() const { return IsEnd() ? char16_t{0} : m_Text.get()[m_Offset]; }  // 0 at the end
  TextIterator& operator++() {
    if (!IsEnd()) ++m_Offset;
    return *this;
  }
  TextIndex Position() const { return m_Start + static_cast<TextIndex>(m_Offset); }  // text index of the current unit
  std::int32_t Remaining() const { return IsEnd() ? 0 : static_cast<std::int32_t>(m_Size - m_Offset); }

  // Copies up to count UTF-16 units to the end of *out and moves past them;
  // kFalse when fewer were left (those are copied).
  bool16 AppendToStringAndIncrement(WideString* out, std::int32_t count);

 private:
  std::shared_ptr<const char16_t[]> m_Text;  // m_Size units; null: no chunk
  std::size_t m_Size = 0;
  std::size_t m_Offset = 0;
  TextIndex m_Start = 0;
};
