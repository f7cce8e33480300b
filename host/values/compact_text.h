#pragma once
// A text of UTF-16 units kept in one byte a unit while it fits (most layout
// text is Latin): every unit below 0x100 is its byte, and the few wider ones
// a story holds (object anchors such as U+FEFF, a stray symbol) stand as a
// mark byte with the unit kept in a side list by position. When the wide
// units grow too many for that to save memory the whole text is widened to
// UTF-16 once; it stays wide after that. What it hands out is always UTF-16,
// and two texts compare by their units, whatever their form.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host {

class CompactText {
 public:
  using size_type = std::size_t;
  using value_type = char16_t;
  static constexpr size_type npos = std::u16string::npos;

  // Reads units by value: there is no char16_t in a narrow text to point at.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = char16_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = char16_t;
    const_iterator() = default;
    const_iterator(const CompactText* text, size_type i) : m_Text(text), m_At(i) {}
    char16_t operator*() const { return (*m_Text)[m_At]; }
    char16_t operator[](difference_type n) const { return (*m_Text)[m_At + static_cast<size_type>(n)]; }
    const_iterator& operator++() { ++m_At; return *this; }
    const_iterator operator++(int) { auto t = *this; ++m_At; return t; }
    const_iterator& operator--() { --m_At; return *this; }
    const_iterator operator--(int) { auto t = *this; --m_At; return t; }
    const_iterator& operator+=(difference_type n) { m_At += static_cast<size_type>(n); return *this; }
    const_iterator& operator-=(difference_type n) { m_At -= static_cast<size_type>(n); return *this; }
    friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
    friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
    friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.m_At) - static_cast<difference_type>(b.m_At);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_At == b.m_At; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_At <=> b.m_At; }

   private:
    const CompactText* m_Text = nullptr;
    size_type m_At = 0;
  };

  CompactText() = default;
  CompactText(std::u16string_view units);  // NOLINT: stands where a std::u16string stood
  CompactText(const char16_t* units) : CompactText(std::u16string_view(units)) {}  // NOLINT
  CompactText(const std::u16string& units) : CompactText(std::u16string_view(units)) {}  // NOLINT
  CompactText(std::u16string&& units);  // NOLINT: taken over when it would be widened anyway

  size_type size() const { return Wide() ? std::get<1>(m_Units).size() : std::get<0>(m_Units).bytes.size(); }
  size_type length() const { return size(); }
  bool empty() const { return size() == 0; }
  // True while the text is kept one byte a unit.
  bool IsNarrow() const { return !Wide(); }
  // Unit i (i < size()).
  char16_t operator[](size_type i) const {
    if (const auto* n = std::get_if<0>(&m_Units)) {
      const auto b = static_cast<unsigned char>(n->bytes[i]);
      return b != kMark ? char16_t{b} : n->WideAt(i);
    }
    return std::get<1>(m_Units)[i];
  }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // The units [pos, pos + n) into out; the range must lie in the text.
  void CopyOut(size_type pos, size_type n, char16_t* out) const;
  // Like std::u16string::substr: pos past the end is clamped to it, n to the rest.
  std::u16string substr(size_type pos = 0, size_type n = npos) const;
  std::u16string ToUtf16() const { return substr(); }
  // For scans for a unit below 0x100 other than kMark: f(std::string_view)
  // with a narrow text's bytes (each such unit is its byte, and no other unit
  // is), f(std::u16string_view) with a wide text's units.
  template <class F>
  decltype(auto) Visit(F&& f) const {
    if (const auto* n = std::get_if<0>(&m_Units)) return f(std::string_view(n->bytes));
    return f(std::u16string_view(std::get<1>(m_Units)));
  }
  // The byte a narrow text holds where its unit is wider (or this value).
  static constexpr unsigned char kMark = 0;

  size_type find(char16_t unit, size_type pos = 0) const;
  size_type find(std::u16string_view units, size_type pos = 0) const;
  // <0, 0 or >0 by units, as std::u16string::compare.
  int compare(std::u16string_view units) const;
  int compare(const CompactText& other) const;
  int compare(const std::u16string& units) const { return compare(std::u16string_view(units)); }
  int compare(const char16_t* units) const { return compare(std::u16string_view(units)); }
  friend bool operator==(const CompactText& a, const CompactText& b) { return a.compare(b) == 0; }
  friend bool operator==(const CompactText& a, std::u16string_view b) { return a.compare(b) == 0; }
  friend bool operator==(const CompactText& a, const char16_t* b) { return a.compare(std::u16string_view(b)) == 0; }
  friend bool operator==(const CompactText& a, const std::u16string& b) { return a.compare(b) == 0; }
  size_type find(const std::u16string& units, size_type pos = 0) const { return find(std::u16string_view(units), pos); }
  size_type find(const char16_t* units, size_type pos = 0) const { return find(std::u16string_view(units), pos); }

  // Edits, as std::u16string's (positions must lie in the text).
  CompactText& insert(size_type pos, std::u16string_view units);
  CompactText& insert(size_type pos, size_type count, char16_t unit);
  CompactText& erase(size_type pos = 0, size_type n = npos);
  CompactText& replace(size_type pos, size_type n, std::u16string_view units);
  CompactText& append(std::u16string_view units) { return insert(size(), units); }
  CompactText& append(size_type count, char16_t unit) { return insert(size(), count, unit); }
  CompactText& operator+=(std::u16string_view units) { return append(units); }
  CompactText& operator+=(char16_t unit) { return append(1, unit); }
  void push_back(char16_t unit) { append(1, unit); }
  void clear();
  void reserve(size_type n);

  // Test output: the units as UTF-16 in a u"..." literal's escapes.
  friend void PrintTo(const CompactText& text, std::ostream* os);

  // Builds a text unit by unit in the narrow form (a reader's), deciding the
  // form once at the end.
  class Builder;

 private:
  struct WideUnit {
    std::uint32_t at;  // index in the text
    char16_t unit;
    friend bool operator==(const WideUnit&, const WideUnit&) = default;
  };
  struct Narrow {
    std::string bytes;            // a unit a byte; kMark where the unit is in `wide`
    std::vector<WideUnit> wide;   // by position: every unit above 0xFF or equal to kMark
    char16_t WideAt(size_type i) const;
  };

  bool Wide() const { return m_Units.index() == 1; }
  void Widen();
  // Widened when the side list costs more than the UTF-16 form would save.
  void Settle();
  // The units [pos, pos + n) (n clamped to the text) become `units`.
  void Splice(size_type pos, size_type n, std::u16string_view units);
  std::variant<Narrow, std::u16string> m_Units;
};

class CompactText::Builder {
 public:
  explicit Builder(size_type expected) { m_Narrow.bytes.reserve(expected); }
  void Put(char16_t unit);
  // Units 0x01 to 0xFF, one a byte (no 0x00: that is kMark's).
  void PutBytes(std::string_view bytes);
  CompactText Done();

 private:
  Narrow m_Narrow;
};

}  // namespace host
