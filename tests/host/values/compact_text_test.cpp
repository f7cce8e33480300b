// The text kept one byte a unit while it fits: every answer and every edit
// must be the one std::u16string gives for the same units.
#include "host/values/compact_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using host::CompactText;

// Reads through the iterators, so that they are checked apart from ToUtf16().
std::u16string Units(const CompactText& t) { return std::u16string(t.begin(), t.end()); }

// compare() promises only the sign of its result, so signs are what the tests compare.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Every read of `t` against the same read of `ref`.
void ExpectReadsOf(const CompactText& t, const std::u16string& ref, const std::string& what) {
  SCOPED_TRACE(what);
  // Stops here on a wrong size, because the loops below index both texts up to ref.size().
  ASSERT_EQ(t.size(), ref.size());
  EXPECT_EQ(t.empty(), ref.empty());
  EXPECT_EQ(t.ToUtf16(), ref);
  EXPECT_EQ(Units(t), ref);
  for (std::size_t i = 0; i < ref.size(); ++i) EXPECT_EQ(t[i], ref[i]) << i;
  // Includes the position just at the end, where substr gives an empty text and CopyOut copies
  // nothing.
  for (std::size_t pos = 0; pos <= ref.size(); ++pos) {
    EXPECT_EQ(t.substr(pos), ref.substr(pos));
    EXPECT_EQ(t.substr(pos, 2), ref.substr(pos, 2));
    // Exactly as long as the rest of the text and filled with '?', so a unit that CopyOut leaves
    // unwritten shows up.
    std::u16string out(ref.size() - pos, u'?');
    t.CopyOut(pos, out.size(), out.data());
    EXPECT_EQ(out, ref.substr(pos));
  }
  EXPECT_THROW((void)t.substr(ref.size() + 1), std::out_of_range);
  // Units on both sides of the limits: 0x7F and 0x80, then 0xFF and 0x100. U+01FF has the low byte
  // 0xFF and U+0100 the low byte 0x00, so a search that cut units down to a byte would find false
  // matches.
  for (const char16_t u : {u'a', u'\r', u'\x7F', u'\x80', u'\xFF', u'\u0100', u'\u01FF', u'\xD83D', u'\xDE00'}) {
    for (std::size_t from : {std::size_t{0}, std::size_t{1}}) {
      EXPECT_EQ(t.find(u, from), ref.find(u, from)) << int(u) << " from " << from;
    }
  }
  // The empty needle counts too: from position 1 it is found at 1 in a text of one unit or more,
  // but not found in an empty text.
  for (const std::u16string needle : {u"", u"b", u"\xFF", u"\x80\xFF", u"\u0100", u"\xFF\u0100", u"\U0001F600"}) {
    EXPECT_EQ(t.find(needle, 1), ref.find(needle, 1)) << needle.size();
  }
  EXPECT_EQ(t, ref);
  // The text built afresh may have the other form: after "everything erased" t is wide, while a
  // new empty text is narrow, and they must still be equal.
  EXPECT_EQ(t, CompactText(ref));
}

TEST(CompactText, EditsGiveTheUnitsOfTheSameEditOnUtf16) {
  using Edit = std::function<void(CompactText&, std::u16string&)>;
  // Each of these helpers returns an edit that does the same call on the text and on its
  // reference. The arguments are captured by copy because the edit is run long after the helper
  // has returned.
  auto insert = [](std::size_t at, std::u16string units) -> Edit {
    return [=](CompactText& t, std::u16string& r) { t.insert(at, units); r.insert(at, units); };
  };
  auto fill = [](std::size_t at, std::size_t count, char16_t unit) -> Edit {
    return [=](CompactText& t, std::u16string& r) { t.insert(at, count, unit); r.insert(at, count, unit); };
  };
  auto erase = [](std::size_t at, std::size_t n) -> Edit {
    return [=](CompactText& t, std::u16string& r) { t.erase(at, n); r.erase(at, n); };
  };
  auto replace = [](std::size_t at, std::size_t n, std::u16string units) -> Edit {
    return [=](CompactText& t, std::u16string& r) { t.replace(at, n, units); r.replace(at, n, units); };
  };
  auto append = [](std::u16string units) -> Edit {
    return [=](CompactText& t, std::u16string& r) { t += units; r += units; };
  };
  struct Case {
    const char* name;
    std::u16string start;
    std::vector<Edit> edits;
    // The form expected once all edits are done; a text that has become wide stays wide even if
    // only bytes, or nothing, remain.
    bool narrow;  // after the edits
  };
  const std::u16string han(20, u'\u4E2D');  // more wide units than a short text keeps aside
  // Two units that do not fit in a byte, few enough for a short text to stay narrow.
  const std::u16string anchors = u"\uFEFF\uFFFC";
  // Positions count units, also those kept aside. In "a deletion of anchors", erase(1, 3) takes
  // U+FEFF, b and U+FFFC and leaves a, c, U+0100, d; erase(2, 2) then leaves "ac".
  const std::vector<Case> cases = {
      {"empty", u"", {}, true},
      {"empty insert", u"", {insert(0, u"")}, true},
      {"0x7F 0x80 0xFF stay narrow", u"", {append(u"\x7F"), append(u"\x80"), append(u"\xFF")}, true},
      {"a unit 0x00 (the mark byte)", u"a", {insert(0, std::u16string(2, u'\0')), append(std::u16string(1, u'\0'))}, true},
      {"a few wide units kept aside", u"a\u0100b\uFEFF", {}, true},
      {"anchors inserted at the start, middle and end", u"abc\r",
       {insert(0, anchors), insert(3, anchors), append(anchors)}, true},
      {"anchors before others move them", u"a\uFEFFb\uFFFCc", {insert(1, u"xy\u0100"), insert(0, u"\xFF")}, true},
      {"a replacement over anchors", u"a\uFEFFb\uFFFCc\u0100d", {replace(1, 4, u"\u2028q"), erase(0, 1)}, true},
      {"a deletion of anchors", u"a\uFEFFb\uFFFCc\u0100d", {erase(1, 3), erase(2, 2)}, true},
      {"a repeated byte", u"ab", {fill(1, 3, u'\xFF')}, true},
      {"a repeated wide unit", u"ab", {fill(1, 3, u'\u0100')}, true},
      {"a replacement of bytes", u"abcd", {replace(0, 3, u"\xFF\x80\x7F\x01")}, true},
      {"a replacement past the end is clamped", u"ab\uFEFFcd", {replace(2, 99, u"\xE9")}, true},
      {"surrogates", u"a\r", {insert(1, u"\U0001F600")}, true},
      {"a lone surrogate", u"ab", {insert(1, std::u16string(1, u'\xD800'))}, true},
      {"widening at the start of an edit", u"abc\xFF", {insert(2, han + u"xy")}, false},
      {"widening in the middle of an edit", u"a\x80\xFF", {insert(1, u"x" + han + u"y")}, false},
      {"widening at the end of an edit", u"abc\r", {append(u"xy" + han)}, false},
      {"widening by a replacement", u"ab\uFEFFcd", {replace(1, 2, han)}, false},
      {"widening by a repeated unit", u"ab", {fill(1, 20, u'\u0100')}, false},
      {"wide from the start", han + u"a", {}, false},
      {"wide text keeps its form with only bytes left", u"ab" + han, {erase(2, std::u16string::npos)}, false},
      {"everything erased", han, {erase(0, std::u16string::npos)}, false},
      {"edits after widening", u"abc", {append(han), insert(0, u"\xFF"), erase(1, 2), replace(0, 1, u"\U0001F600")},
       false},
      {"erase in a narrow text", u"a\x80\xFF\r", {erase(1, 2), erase(1, std::u16string::npos)}, true},
  };
  for (const Case& c : cases) {
    CompactText t(c.start);
    std::u16string ref = c.start;
    for (const Edit& e : c.edits) e(t, ref);
    ExpectReadsOf(t, ref, c.name);
    EXPECT_EQ(t.IsNarrow(), c.narrow) << c.name;
  }
}

TEST(CompactText, EditsOutsideTheTextAreRefusedAsUtf16Refuses) {
  // One text of bytes alone and one with a wide unit kept aside. Both have three units, so 3 would
  // still be a valid place to insert and 4 is the first that is not.
  for (const char16_t* start : {u"abc", u"a\u0100c"}) {
    CompactText t(start);
    EXPECT_THROW(t.insert(4, u"x"), std::out_of_range);
    EXPECT_THROW(t.insert(4, u"\u0100"), std::out_of_range);
    EXPECT_THROW(t.insert(4, 1, u'x'), std::out_of_range);
    EXPECT_THROW(t.erase(4, 1), std::out_of_range);
    // The position is checked even though nothing would be replaced.
    EXPECT_THROW(t.replace(4, 0, u"\u0100"), std::out_of_range);
    // A refused edit must leave the text as it was, also when the new units would have needed
    // keeping aside.
    EXPECT_EQ(t, std::u16string(start));
  }
}

// Texts of either form order by their units, as UTF-16 strings do: a byte
// above 0x7F is a unit above 0x7F, not a negative char.
TEST(CompactText, ComparesByUnitsWhateverTheForm) {
  CompactText widened(u"\x80" + std::u16string(20, u'\u0100'));
  widened.erase(1);  // wide, holding only 0x80
  // Makes sure the list below really holds a wide text; otherwise the comparison between the two
  // forms would test nothing.
  ASSERT_FALSE(widened.IsNarrow());
  const std::vector<CompactText> texts = {CompactText(), CompactText(u"\x7F"), CompactText(u"\x80"), widened,
                                          CompactText(u"\x80\x01"), CompactText(u"\xFF"), CompactText(u"\u0100"),
                                          CompactText(u"\U0001F600"), CompactText(u"a\r"),
                                          CompactText(u"a\uFEFF"), CompactText(u"a\uFEFFb"),
                                          CompactText(std::u16string(1, u'\0')), CompactText(u"\x01")};
  for (const CompactText& a : texts) {
    // Each pair is met in both orders, and each text also meets itself.
    for (const CompactText& b : texts) {
      const int want = Sign(a.ToUtf16().compare(b.ToUtf16()));
      EXPECT_EQ(Sign(a.compare(b)), want) << ::testing::PrintToString(a) << " " << ::testing::PrintToString(b);
      EXPECT_EQ(Sign(a.compare(b.ToUtf16())), want);
      EXPECT_EQ(a == b, want == 0);
    }
  }
  // Equal units make equal texts, though one side is wide and the other narrow.
  EXPECT_EQ(widened, CompactText(u"\x80"));
}

// A reader's text, unit by unit: narrow while the units kept aside stay few.
TEST(CompactText, ABuiltTextTakesItsFormAtTheEnd) {
  struct Case {
    std::u16string units;
    bool narrow;
  };
  // How many wide units are few depends on the length: 30 of them leave a text of 330 units narrow
  // but make one of 130 wide. The second case passes its length because the literal contains a
  // NUL, at which it would otherwise end.
  const std::vector<Case> cases = {
      {u"", true},
      {std::u16string(u"a\0\x7F\x80\xFF\r", 6), true},
      {std::u16string(30, u'\uFEFF') + std::u16string(300, u'x'), true},  // many aside in a long text
      {std::u16string(30, u'\uFEFF') + std::u16string(100, u'x'), false},
      {u"\U0001F600", true},
  };
  for (const Case& c : cases) {
    CompactText::Builder b(c.units.size());
    for (const char16_t u : c.units) b.Put(u);
    // The form is settled only here, when the length and the number of wide units are both known.
    const CompactText t = b.Done();
    ExpectReadsOf(t, c.units, ::testing::PrintToString(t));
    EXPECT_EQ(t.IsNarrow(), c.narrow) << ::testing::PrintToString(t);
  }
  // A scan for a byte unit sees it where the text has it, and nowhere else.
  const CompactText t(u"\r\uFEFFa\r\u010D");
  // U+010D has the low byte 0x0D, the same as '\r', so a scan of low bytes alone would wrongly
  // report index 4 as well.
  std::vector<std::size_t> returns;
  // The lambda is generic because the type of the units handed to it may depend on the text's
  // form.
  t.Visit([&](auto units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
      if (units[i] == '\r') returns.push_back(i);
    }
  });
  EXPECT_EQ(returns, (std::vector<std::size_t>{0, 3}));
}

}  // namespace
