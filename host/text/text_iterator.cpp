/*
 * Walks a shared block of UTF-16 units; m_Offset counts from the block's start, and m_Start is
 * added just to report a text index.
 */
#include "host/text/text_iterator.h"

TextIterator::TextIterator(std::shared_ptr<const std::u16string> text, TextIndex position)
    : m_Start(position) {
  if (text) {
    m_Size = text->size();
    const char16_t* units = text->data();
    m_Text = std::shared_ptr<const char16_t[]>(std::move(text), units);  // shares the string's ownership
  }
}

TextIterator::TextIterator(std::shared_ptr<const char16_t[]> units, std::size_t size, TextIndex position)
    : m_Text(std::move(units)), m_Size(m_Text ? size : 0), m_Start(position) {}

bool16 TextIterator::AppendToStringAndIncrement(WideString* out, std::int32_t count) {
  if (count <= 0) return kTrue;
  const auto want = static_cast<std::size_t>(count);
  const std::size_t left = IsEnd() ? 0 : m_Size - m_Offset;
  // Asking for 5 units with 3 left copies 3, stops at the end and returns kFalse; a null `out`
  // still advances.
  const std::size_t n = want < left ? want : left;
  if (n > 0 && out) out->Append(std::u16string_view(m_Text.get() + m_Offset, n));
  m_Offset += n;
  return n == want ? kTrue : kFalse;
}
