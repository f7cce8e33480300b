#include "host/values/compact_text.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>

namespace host {

namespace {

bool FitsNarrow(std::u16string_view units) {
  return std::all_of(units.begin(), units.end(), [](char16_t u) { return u < 0x100; });
}

void PutNarrow(std::u16string_view units, char* out) {
  std::transform(units.begin(), units.end(), out, [](char16_t u) { return static_cast<char>(u); });
}

std::string Narrowed(std::u16string_view units) {
  std::string out(units.size(), '\0');
  PutNarrow(units, out.data());
  return out;
}

void CheckPosition(std::size_t pos, std::size_t size, const char* what) {
  if (pos > size) throw std::out_of_range(what);
}

}  // namespace

CompactText::CompactText(std::u16string_view units) {
  if (FitsNarrow(units)) {
    m_Units.emplace<0>(Narrowed(units));
  } else {
    m_Units.emplace<1>(units);
  }
}

CompactText::CompactText(std::u16string&& units) {
  if (FitsNarrow(units)) {
    m_Units.emplace<0>(Narrowed(units));
  } else {
    m_Units.emplace<1>(std::move(units));
  }
}

CompactText CompactText::FromLatin1(std::string bytes) {
  CompactText t;
  t.m_Units.emplace<0>(std::move(bytes));
  return t;
}

void CompactText::Widen() {
  if (Wide()) return;
  const std::string& n = std::get<0>(m_Units);
  std::u16string w(n.size(), u'\0');
  std::transform(n.begin(), n.end(), w.begin(), [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
  m_Units.emplace<1>(std::move(w));
}

void CompactText::CopyOut(size_type pos, size_type n, char16_t* out) const {
  if (const auto* s = std::get_if<0>(&m_Units)) {
    const char* from = s->data() + pos;
    for (size_type i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(from[i]);
    return;
  }
  std::copy_n(std::get<1>(m_Units).data() + pos, n, out);
}

std::u16string CompactText::substr(size_type pos, size_type n) const {
  const size_type size = this->size();
  CheckPosition(pos, size, "CompactText::substr");
  n = std::min(n, size - pos);
  std::u16string out(n, u'\0');
  CopyOut(pos, n, out.data());
  return out;
}

CompactText::size_type CompactText::find(char16_t unit, size_type pos) const {
  if (const auto* s = std::get_if<0>(&m_Units)) {
    if (unit >= 0x100) return npos;
    return s->find(static_cast<char>(unit), pos);
  }
  return std::get<1>(m_Units).find(unit, pos);
}

CompactText::size_type CompactText::find(std::u16string_view units, size_type pos) const {
  if (const auto* s = std::get_if<0>(&m_Units)) {
    if (!FitsNarrow(units)) return npos;
    return s->find(Narrowed(units), pos);
  }
  return std::get<1>(m_Units).find(units, pos);
}

int CompactText::compare(std::u16string_view units) const {
  if (Wide()) return std::u16string_view(std::get<1>(m_Units)).compare(units);
  const std::string& s = std::get<0>(m_Units);
  const size_type n = std::min(s.size(), units.size());
  for (size_type i = 0; i < n; ++i) {
    const char16_t a = static_cast<unsigned char>(s[i]);
    if (a != units[i]) return a < units[i] ? -1 : 1;
  }
  return s.size() == units.size() ? 0 : (s.size() < units.size() ? -1 : 1);
}

int CompactText::compare(const CompactText& other) const {
  if (!Wide() && !other.Wide()) {
    const int c = std::get<0>(m_Units).compare(std::get<0>(other.m_Units));  // bytes compare unsigned
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (other.Wide()) return compare(std::u16string_view(std::get<1>(other.m_Units)));
  return -other.compare(std::u16string_view(std::get<1>(m_Units)));
}

CompactText& CompactText::insert(size_type pos, std::u16string_view units) {
  CheckPosition(pos, size(), "CompactText::insert");
  if (auto* s = std::get_if<0>(&m_Units); s && FitsNarrow(units)) {
    s->insert(pos, units.size(), '\0');
    PutNarrow(units, s->data() + pos);
    return *this;
  }
  Widen();
  std::get<1>(m_Units).insert(pos, units);
  return *this;
}

CompactText& CompactText::insert(size_type pos, size_type count, char16_t unit) {
  CheckPosition(pos, size(), "CompactText::insert");
  if (auto* s = std::get_if<0>(&m_Units); s && unit < 0x100) {
    s->insert(pos, count, static_cast<char>(unit));
    return *this;
  }
  Widen();
  std::get<1>(m_Units).insert(pos, count, unit);
  return *this;
}

CompactText& CompactText::erase(size_type pos, size_type n) {
  std::visit([&](auto& s) { s.erase(pos, n); }, m_Units);
  return *this;
}

CompactText& CompactText::replace(size_type pos, size_type n, std::u16string_view units) {
  CheckPosition(pos, size(), "CompactText::replace");
  if (auto* s = std::get_if<0>(&m_Units); s && FitsNarrow(units)) {
    s->replace(pos, n, units.size(), '\0');
    PutNarrow(units, s->data() + pos);
    return *this;
  }
  Widen();
  std::get<1>(m_Units).replace(pos, n, units);
  return *this;
}

void CompactText::clear() {
  std::visit([](auto& s) { s.clear(); }, m_Units);
}

void CompactText::reserve(size_type n) {
  std::visit([&](auto& s) { s.reserve(n); }, m_Units);
}

void PrintTo(const CompactText& text, std::ostream* os) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  *os << "u\"";
  for (const char16_t u : text) {
    if (u >= 0x20 && u < 0x7F && u != '"' && u != '\\') {
      *os << static_cast<char>(u);
    } else {
      *os << "\\x" << kHex[(u >> 12) & 0xF] << kHex[(u >> 8) & 0xF] << kHex[(u >> 4) & 0xF] << kHex[u & 0xF];
    }
  }
  *os << '"' << (text.IsNarrow() ? "" : " (wide)");
}

}  // namespace host
