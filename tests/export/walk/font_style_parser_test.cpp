/*
 * Feeds font style names to ApplyFontStyle and checks which attribute slots it fills. The slots
 * hold references into a string map that the fixture shares with the export context, so the tests
 * add their input strings there and turn the resulting slots back into words for comparison. A
 * small font map read from memory supplies two families with style names of their own; other
 * families fall back on the English names. Further tests cover a style that is absent or unknown
 * and the empty state in which slots begin.
 */
#include "export/walk/font_style_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "container/font_map.h"
#include "container/qdx_records.h"
#include "export/walk/qdx_document_info.h"
#include "tests/support/host_fixture.h"

namespace {

class FontStyles : public hosttest::HostFixture {
 protected:
  // The map has to be loaded before a test applies a style, because families missing from it are
  // judged by the English names.
  FontStyles() {
    static const char map[] =
        "[Minion Pro]\nDefaultRegular=Regular\nDefaultBold=Semibold\nDefaultItalic=Italic\n"
        "DefaultBoldItalic=Semibold Italic\n"
        "[Fett Sans]\nDefaultRegular=Normal\nDefaultBold=Fett\nDefaultItalic=Kursiv\nDefaultBoldItalic=Fett Kursiv\n";
    // The size leaves out the terminating null, so the reader sees only the text. The cast merely
    // satisfies fmemopen's signature, as mode "rb" does not write to the array.
    ReadFontMap(context.m_Options.m_FontMap, fmemopen(const_cast<char*>(map), sizeof map - 1, "rb"));
  }
  // Keeps three outcomes apart: "-" for an empty slot, "<not held>" for a reference unknown to the
  // map, and otherwise the text, which may itself be empty, as in the case with the style "".
  std::u16string Text(std::int32_t slot) const {
    const char16_t* t = strings.GetString(static_cast<std::uint32_t>(slot));
    return slot == kNoSlotValue ? u"-" : t ? t : u"<not held>";
  }
  // Declared before context, which receives its address and so must not outlive it.
  QDX_StringsMap_Out strings;
  QDX_DocumentInfo context{nullptr, nullptr, nullptr, &strings};
};

TEST_F(FontStyles, StyleNamesToBoldAndItalic) {
  // If a family failed to load, its cases would silently be judged by the English names.
  ASSERT_EQ(context.m_Options.m_FontMap.size(), 2u);
  // In short, a recognised name sets both bold and italic to "on" or "off" and no typeface. An
  // unrecognised one goes unchanged into the first private slot, unless bold was already set or
  // there are no private slots. For Minion Pro, "Semibold" is the bold name, so "Bold" counts as
  // unrecognised there.
  const struct {
    const char16_t* family;  // null: no font family
    const char16_t* style;
    bool withPrivate;
    const char16_t* boldBefore;  // null: not set
    std::u16string bold, italic, typeface;
  } cases[] = {
      // Fonts the map does not list: the four English names.
      {u"Arial", u"Bold", true, nullptr, u"on", u"off", u"-"},
      {u"Arial", u"Italic", true, nullptr, u"off", u"on", u"-"},
      {u"Arial", u"Bold Italic", true, nullptr, u"on", u"on", u"-"},
      {u"Arial", u"Regular", true, nullptr, u"off", u"off", u"-"},
      {nullptr, u"Bold", true, nullptr, u"on", u"off", u"-"},
      {u"Arial", u"Bold", false, u"off", u"on", u"off", u"-"},  // a value set before is replaced
      {u"Helvetica Neue", u"Semibold", true, nullptr, u"-", u"-", u"Semibold"},
      {u"Arial", u"bold", true, nullptr, u"-", u"-", u"bold"},  // names are compared exactly
      {u"Arial", u"Bold ", true, nullptr, u"-", u"-", u"Bold "},
      {u"Arial", u"Bold Oblique", true, nullptr, u"-", u"-", u"Bold Oblique"},
      {u"Arial", u"Black", true, u"on", u"on", u"-", u"-"},  // "bold" already set: kept
      {u"Arial", u"Semibold", false, nullptr, u"-", u"-", u"-"},  // a paragraph: no private slots
      {u"Arial", u"", true, nullptr, u"-", u"-", u""},
      // Listed fonts decide by their own names.
      {u"Minion Pro", u"Semibold", true, nullptr, u"on", u"off", u"-"},
      {u"Minion Pro", u"Semibold Italic", true, nullptr, u"on", u"on", u"-"},
      {u"Minion Pro", u"Italic", true, nullptr, u"off", u"on", u"-"},
      {u"Minion Pro", u"Regular", true, nullptr, u"off", u"off", u"-"},
      {u"Minion Pro", u"Bold", true, nullptr, u"-", u"-", u"Bold"},
      {u"Minion Pro", u"Bold Italic", false, nullptr, u"-", u"-", u"-"},
      {u"Fett Sans", u"Fett Kursiv", true, nullptr, u"on", u"on", u"-"},
      {u"Fett Sans", u"Normal", true, nullptr, u"off", u"off", u"-"},
      {u"Fett Sans", u"Regular", true, nullptr, u"-", u"-", u"Regular"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::u16string(c.family ? c.family : u"(none)")) + " / " +
                 ::testing::PrintToString(std::u16string(c.style)));
    // Fresh slots for each case, so that a value left by one case cannot satisfy the next.
    StandardAttrSlots standard;
    RunAttrSlots run;
    if (c.family) standard.m_Slots[0] = static_cast<std::int32_t>(strings.AddString(c.family));
    if (c.boldBefore) standard.m_Slots[1] = static_cast<std::int32_t>(strings.AddString(c.boldBefore));
    // Without private slots a null pointer is passed; run then stays untouched and its typeface
    // reads "-".
    ApplyFontStyle(context, strings.AddString(c.style), standard, c.withPrivate ? run.m_Private.data() : nullptr);
    EXPECT_EQ(Text(standard.m_Slots[1]), c.bold);
    EXPECT_EQ(Text(standard.m_Slots[2]), c.italic);
    EXPECT_EQ(Text(run.m_Private[0]), c.typeface);
    // Slots 1 and 2 were compared above and slot 0 holds the family given as input; the rest must
    // stay empty, as must the private slots after the first.
    for (std::size_t i = 3; i < kStandardSlotCount; ++i) EXPECT_EQ(standard.m_Slots[i], kNoSlotValue);
    for (std::size_t i = 1; i < kPrivateSlotCount; ++i) EXPECT_EQ(run.m_Private[i], kNoSlotValue);
  }
}

TEST_F(FontStyles, NoStyleChangesNothing) {
  // The string map is still empty here, so no reference at all can be held by it.
  for (std::uint32_t ref : {kQDX_None, 4711u}) {  // no "cTypeface"; a reference the map does not hold
    StandardAttrSlots standard;
    RunAttrSlots run;
    ApplyFontStyle(context, ref, standard, run.m_Private.data());
    for (std::int32_t v : standard.m_Slots) EXPECT_EQ(v, kNoSlotValue);
    for (std::int32_t v : run.m_Private) EXPECT_EQ(v, kNoSlotValue);
  }
  // Looking up an unknown reference must not add a string either.
  EXPECT_EQ(strings.Size(), 0u);
}

TEST(AttrSlots, EverySlotStartsEmpty) {
  StandardAttrSlots standard;
  // Overwriting the slots first makes the reset prove itself, since a new object is already empty.
  for (std::int32_t& v : standard.m_Slots) v = 5;
  ResetStandardAttrSlots(standard);
  for (std::int32_t v : standard.m_Slots) EXPECT_EQ(v, kNoSlotValue);
  const RunAttrSlots run;
  // Begins at 1 for m_BaseStyleRef, which is checked on its own; the two loops must add the other
  // 56, so a slot added or removed shows up in the total.
  std::size_t values = 1;
  EXPECT_EQ(run.m_BaseStyleRef, kNoSlotValue);
  for (std::int32_t v : run.m_Private) {
    EXPECT_EQ(v, kNoSlotValue);
    ++values;
  }
  for (std::int32_t v : run.m_Standard.m_Slots) {
    EXPECT_EQ(v, kNoSlotValue);
    ++values;
  }
  EXPECT_EQ(values, 57u);
}

}  // namespace
