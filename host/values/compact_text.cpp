/*
 * Stores UTF-16 text in one of two forms: narrow, with one byte a unit and a sorted side list for
 * units that do not fit, or wide, as a plain u16string. Edits go through Splice, apart from a
 * shortcut for repeated bytes, and Settle widens a text when too many wide units come in. Splice
 * leaves a wide text wide; clear() starts again narrow. Builder fills a narrow text directly and
 * settles it once, in Done.
 */
#include "host/values/compact_text.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <stdexcept>

namespace host {

namespace {

// The mark's own value does not count as a byte, because in the byte string it points to the side
// list.
bool IsByte(char16_t u) { return u < 0x100 && u != CompactText::kMark; }

void CheckPosition(std::size_t pos, std::size_t size, const char* what) {
  if (pos > size) throw std::out_of_range(what);
}

// Positions of the side list are 32-bit; a longer text is kept wide.
constexpr std::size_t kMaxNarrow = std::numeric_limits<std::uint32_t>::max();

// The first of the side list's units [from, to) at or past position `pos`.
template <class It>
It FirstAt(It from, It to, std::size_t pos) {
  return std::lower_bound(from, to, pos, [](const auto& w, std::size_t at) { return w.at < at; });
}

}  // namespace

char16_t CompactText::Narrow::WideAt(size_type i) const {
  const auto it = FirstAt(wide.begin(), wide.end(), i);
  return it != wide.end() && it->at == i ? it->unit : char16_t{kMark};
}

CompactText::CompactText(std::u16string_view units) { Splice(0, 0, units); }

// Same limits as Settle, tested up front so that a text bound to be wide is moved in as it is: 17
// wide units in 100 stay wide (136 > 100), 20 in 200 go narrow (160 < 200).
CompactText::CompactText(std::u16string&& units) {
  const auto wideUnits = static_cast<std::size_t>(std::count_if(units.begin(), units.end(), [](char16_t u) { return !IsByte(u); }));
  if (wideUnits > 16 && wideUnits * 8 > units.size()) {
    m_Units.emplace<1>(std::move(units));
  } else {
    Splice(0, 0, units);
  }
}

// The step through unsigned char keeps 0xE9 from turning into 0xFFE9, and the side list then
// overwrites the marks. n lives inside m_Units, so w must be complete before emplace destroys it.
void CompactText::Widen() {
  if (Wide()) return;
  const Narrow& n = std::get<0>(m_Units);
  std::u16string w(n.bytes.size(), u'\0');
  std::transform(n.bytes.begin(), n.bytes.end(), w.begin(), [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
  for (const WideUnit& u : n.wide) w[u.at] = u.unit;
  m_Units.emplace<1>(std::move(w));
}

void CompactText::Settle() {
  if (const Narrow* n = std::get_if<0>(&m_Units); n && n->wide.size() > 16 && n->wide.size() * 8 > n->bytes.size()) {
    Widen();
  }
}

void CompactText::Splice(size_type pos, size_type n, std::u16string_view units) {
  const size_type size = this->size();
  CheckPosition(pos, size, "CompactText: position past the end");
  n = std::min(n, size - pos);
  if (Narrow* t = std::get_if<0>(&m_Units); t && size - n + units.size() > kMaxNarrow) Widen();
  if (auto* w = std::get_if<1>(&m_Units)) {
    w->replace(pos, n, units);
    return;
  }
  Narrow& t = std::get<0>(m_Units);
  const size_type m = units.size();
  auto first = FirstAt(t.wide.begin(), t.wide.end(), pos);
  auto last = FirstAt(first, t.wide.end(), pos + n);
  // Shift the entries past the cut before erase, which invalidates last. With entries at 2, 5 and
  // 9, replacing 3 units at 4 by 1 drops 5 and turns 9 into 7. The position erase returns is where
  // new entries belong, which keeps the list sorted for FirstAt.
  for (auto it = last; it != t.wide.end(); ++it) it->at = static_cast<std::uint32_t>(it->at - n + m);
  first = t.wide.erase(first, last);
  t.bytes.replace(pos, n, m, static_cast<char>(kMark));
  // One pass putting every unit's low byte (most are bytes), then the wider
  // ones marked and kept aside.
  char* out = t.bytes.data() + pos;
  bool anyWide = false;
  for (size_type k = 0; k < m; ++k) {
    out[k] = static_cast<char>(units[k]);
    // Subtracting 1 wraps 0 to the largest unsigned, so one comparison catches 0 as well as 0x100
    // and up.
    anyWide |= static_cast<unsigned>(units[k]) - 1u >= 0xFFu;  // not 0x01 to 0xFF
  }
  if (!anyWide) return;
  std::vector<WideUnit> added;
  for (size_type k = 0; k < m; ++k) {
    if (IsByte(units[k])) continue;
    out[k] = static_cast<char>(kMark);
    added.push_back({static_cast<std::uint32_t>(pos + k), units[k]});
  }
  t.wide.insert(first, added.begin(), added.end());
  Settle();
}

// No bounds check here: pos + n must lie within the text, which substr sees to.
void CompactText::CopyOut(size_type pos, size_type n, char16_t* out) const {
  if (const Narrow* t = std::get_if<0>(&m_Units)) {
    const char* from = t->bytes.data() + pos;
    for (size_type i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(from[i]);
    auto it = FirstAt(t->wide.begin(), t->wide.end(), pos);
    for (; it != t->wide.end() && it->at < pos + n; ++it) out[it->at - pos] = it->unit;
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
  if (const Narrow* t = std::get_if<0>(&m_Units)) {
    if (IsByte(unit)) return t->bytes.find(static_cast<char>(unit), pos);
    // Units that are not bytes are looked up in the side list, whose order makes the first hit the
    // lowest position.
    for (const WideUnit& w : t->wide) {
      if (w.at >= pos && w.unit == unit) return w.at;
    }
    return npos;
  }
  return std::get<1>(m_Units).find(unit, pos);
}

CompactText::size_type CompactText::find(std::u16string_view units, size_type pos) const {
  if (Wide()) return std::get<1>(m_Units).find(units, pos);
  const size_type size = this->size();
  if (units.empty()) return pos <= size ? pos : npos;
  // Jumps to each place where the first unit matches; once the rest is shorter than units, no
  // later place can fit. "aab" in "aaab" fails at 0 and matches at 1.
  for (size_type at = find(units[0], pos); at != npos && units.size() <= size - at; at = find(units[0], at + 1)) {
    size_type k = 1;
    while (k < units.size() && (*this)[at + k] == units[k]) ++k;
    if (k == units.size()) return at;
  }
  return npos;
}

int CompactText::compare(std::u16string_view units) const {
  if (Wide()) return std::u16string_view(std::get<1>(m_Units)).compare(units);
  const size_type size = this->size();
  const size_type n = std::min(size, units.size());
  for (size_type i = 0; i < n; ++i) {
    const char16_t a = (*this)[i];
    if (a != units[i]) return a < units[i] ? -1 : 1;
  }
  return size == units.size() ? 0 : (size < units.size() ? -1 : 1);
}

int CompactText::compare(const CompactText& other) const {
  const Narrow* a = std::get_if<0>(&m_Units);
  const Narrow* b = std::get_if<0>(&other.m_Units);
  if (a && b && a->wide.empty() && b->wide.empty()) {
    const int c = a->bytes.compare(b->bytes);  // bytes compare unsigned
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (!b) return compare(std::u16string_view(std::get<1>(other.m_Units)));
  // other is narrow here, so its compare gives -1, 0 or 1, and negating that turns the order
  // round.
  if (!a) return -other.compare(std::u16string_view(std::get<1>(m_Units)));
  // With side entries the bytes cannot decide, as a mark hides the real unit; compare the units
  // themselves.
  const size_type n = std::min(size(), other.size());
  for (size_type i = 0; i < n; ++i) {
    const char16_t x = (*this)[i];
    const char16_t y = other[i];
    if (x != y) return x < y ? -1 : 1;
  }
  return size() == other.size() ? 0 : (size() < other.size() ? -1 : 1);
}

CompactText& CompactText::insert(size_type pos, std::u16string_view units) {
  Splice(pos, 0, units);
  return *this;
}

CompactText& CompactText::insert(size_type pos, size_type count, char16_t unit) {
  // Checked before the side list is shifted, so a bad position throws with the text unchanged.
  CheckPosition(pos, size(), "CompactText: position past the end");
  if (Narrow* t = std::get_if<0>(&m_Units); t && IsByte(unit) && size() + count <= kMaxNarrow) {
    auto it = FirstAt(t->wide.begin(), t->wide.end(), pos);
    for (; it != t->wide.end(); ++it) it->at = static_cast<std::uint32_t>(it->at + count);
    // More bytes only lower the share of wide units, so no Settle is needed.
    t->bytes.insert(pos, count, static_cast<char>(unit));
    return *this;
  }
  Splice(pos, 0, std::u16string(count, unit));
  return *this;
}

CompactText& CompactText::erase(size_type pos, size_type n) {
  Splice(pos, n, {});
  return *this;
}

CompactText& CompactText::replace(size_type pos, size_type n, std::u16string_view units) {
  Splice(pos, n, units);
  return *this;
}

void CompactText::clear() { m_Units.emplace<0>(); }

void CompactText::reserve(size_type n) {
  if (Narrow* t = std::get_if<0>(&m_Units)) {
    t->bytes.reserve(n);
  } else {
    std::get<1>(m_Units).reserve(n);
  }
}

void CompactText::Builder::Put(char16_t unit) {
  if (m_Narrow.bytes.size() >= kMaxNarrow) throw std::length_error("CompactText: a text too long to build");
  // The entry goes in before the byte, while the size is still this unit's index.
  if (!IsByte(unit)) m_Narrow.wide.push_back({static_cast<std::uint32_t>(m_Narrow.bytes.size()), unit});
  m_Narrow.bytes.push_back(IsByte(unit) ? static_cast<char>(unit) : static_cast<char>(kMark));
}

void CompactText::Builder::PutBytes(std::string_view bytes) {
  if (bytes.size() > kMaxNarrow - m_Narrow.bytes.size()) throw std::length_error("CompactText: a text too long to build");
  m_Narrow.bytes.append(bytes);
}

CompactText CompactText::Builder::Done() {
  CompactText t;
  // Asks for spare room above an eighth back: 800 bytes in a capacity of 1000 shrink (200 > 100),
  // 800 in 850 do not.
  if (m_Narrow.bytes.capacity() - m_Narrow.bytes.size() > m_Narrow.bytes.size() / 8) m_Narrow.bytes.shrink_to_fit();
  m_Narrow.wide.shrink_to_fit();
  t.m_Units.emplace<0>(std::move(m_Narrow));
  // A moved-from Narrow has unspecified contents; the reset leaves the builder empty for another
  // text.
  m_Narrow = Narrow{};
  t.Settle();
  return t;
}

// U+00E9 prints as \x00E9, and a surrogate pair as two escapes.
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
