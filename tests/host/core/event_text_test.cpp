// An event text is a ready string or a pattern with numbers, written out
// as the numbers were given.
#include "host/core/event_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using host::EventText;

TEST(EventText, PatternsAreWrittenOutAsTheNumbersWereGiven) {
  const std::int32_t minusFive = -5;
  const std::size_t units = 12;
  const std::uint32_t uid = std::numeric_limits<std::uint32_t>::max();
  const struct {
    EventText text;
    std::string want;
  } cases[] = {
      {EventText::Formatted("insert % units at % in story %", units, 0, std::uint32_t{17}),
       "insert 12 units at 0 in story 17"},
      {EventText::Formatted("delete % units at % in story %", minusFive, std::int32_t{-1}, uid),
       "delete -5 units at -1 in story 4294967295"},
      {EventText::Formatted("%%", 1, 2), "12"},
      {EventText::Formatted("% at the start, and at the end %", 7, 8), "7 at the start, and at the end 8"},
      {EventText::Formatted("no numbers"), "no numbers"},
      // A '%' without a number left stays as it is.
      {EventText::Formatted("50% of %, then %", 3), "503 of %, then %"},
      {EventText::Formatted("six: % % % % % %", 1, 2, 3, 4, 5, std::numeric_limits<std::int64_t>::min()),
       "six: 1 2 3 4 5 -9223372036854775808"},
      {EventText::Formatted(""), ""},
      // Ready texts are kept as given, '%' and all.
      {EventText("100% ready"), "100% ready"},
      {EventText(std::string("a\0b", 3)), std::string("a\0b", 3)},
      {EventText(), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text.Str(), c.want);
    std::string appended = "> ";
    c.text.AppendTo(appended);
    EXPECT_EQ(appended, "> " + c.want);
    // A copy, and a copy of a copy moved from, read the same.
    EventText copy = c.text;
    const EventText moved = std::move(copy);
    EXPECT_EQ(moved.Str(), c.want);
  }
}

}  // namespace
