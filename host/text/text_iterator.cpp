#include "host/text/text_iterator.h"

TextIterator::TextIterator(std::shared_ptr<const std::u16string> text, TextIndex position)
    : m_Text(std::move(text)), m_Start(position) {}

char16_t TextIterator::operator*() const { return IsEnd() ? char16_t{0} : (*m_Text)[m_Offset]; }

TextIterator& TextIterator::operator++() {
  if (!IsEnd()) ++m_Offset;
  return *this;
}

TextIndex TextIterator::Position() const { return m_Start + static_cast<TextIndex>(m_Offset); }

std::int32_t TextIterator::Remaining() const {
  return IsEnd() ? 0 : static_cast<std::int32_t>(m_Text->size() - m_Offset);
}

bool16 TextIterator::AppendToStringAndIncrement(WideString* out, std::int32_t count) {
  if (count <= 0) return kTrue;
  const auto want = static_cast<std::size_t>(count);
  const std::size_t left = IsEnd() ? 0 : m_Text->size() - m_Offset;
  const std::size_t n = want < left ? want : left;
  if (n > 0 && out) out->Append(std::u16string_view(*m_Text).substr(m_Offset, n));
  m_Offset += n;
  return n == want ? kTrue : kFalse;
}
