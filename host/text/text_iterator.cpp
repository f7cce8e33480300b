#include "host/text/text_iterator.h"

TextIterator::TextIterator(std::shared_ptr<const std::u16string> text, TextIndex position)
    : m_Text(std::move(text)), m_Start(position) {}

bool16 TextIterator::AppendToStringAndIncrement(WideString* out, std::int32_t count) {
  if (count <= 0) return kTrue;
  const auto want = static_cast<std::size_t>(count);
  const std::size_t left = IsEnd() ? 0 : m_Text->size() - m_Offset;
  const std::size_t n = want < left ? want : left;
  if (n > 0 && out) out->Append(std::u16string_view(*m_Text).substr(m_Offset, n));
  m_Offset += n;
  return n == want ? kTrue : kFalse;
}
