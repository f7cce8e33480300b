#pragma once
// The text of a logged event (session/event_log.h), kept by a command as its
// description.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace host {

// An event's text: a ready string, or a pattern and the numbers that go into
// it, written out only when the text is read. Every edit is a logged
// command, and its description is rarely read, so making one costs no
// formatting and no allocation.
class EventText {
 public:
  static constexpr std::size_t kMaxNumbers = 6;
  EventText() = default;
  EventText(std::string text) : m_Text(std::move(text)) {}  // NOLINT: a ready text, as a string
  EventText(const char* text) : m_Text(text) {}             // NOLINT
  // `pattern` with each '%' the next number in decimal. The pattern must
  // outlive the text (a string literal): it is read when the text is.
  template <class... N>
  static EventText Formatted(const char* pattern, N... numbers) {
    static_assert(sizeof...(N) <= kMaxNumbers, "too many numbers for an event text");
    static_assert((std::is_integral_v<N> && ...), "an event text's numbers are whole numbers");
    EventText t;
    t.m_Pattern = pattern;
    std::size_t i = 0;
    ((t.m_Numbers[i++] = static_cast<std::int64_t>(numbers)), ...);
    t.m_Count = static_cast<std::uint8_t>(i);
    return t;
  }
  std::string Str() const;
  void AppendTo(std::string& out) const;

 private:
  const char* m_Pattern = nullptr;  // null: the text is m_Text
  std::uint8_t m_Count = 0;
  std::int64_t m_Numbers[kMaxNumbers] = {};
  std::string m_Text;
};

}  // namespace host
