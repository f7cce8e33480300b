// Strings, numbers in the "C" locale, files and geometry.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "host/text/text_iterator.h"
#include "host/values/file_utils.h"
#include "host/values/geometry.h"
#include "host/values/id_file.h"
#include "host/values/pm_string.h"
#include "tests/support/host_printers.h"

namespace {

TEST(PMString, NumbersWithErrorAndPosition) {
  struct Case {
    const char16_t* text;
    std::int32_t value;
    std::int32_t error;
    std::int32_t position;
  };
  // The position is where reading stopped. In "  -7 " that is 4, and the blank after it is no
  // error, while "13." stops at 2 with trailing text. A number too large is held at the 32-bit
  // maximum, with all 11 digits read. The minimum is written as a difference because 2147483648
  // does not fit a 32-bit int.
  for (const Case& c : std::vector<Case>{{u"42", 42, PMString::kNoError, 2},
                                         {u"  -7 ", -7, PMString::kNoError, 4},
                                         {u"+3", 3, PMString::kNoError, 2},
                                         {u"13.", 13, PMString::kTrailingText, 2},
                                         {u"12 pt", 12, PMString::kTrailingText, 2},
                                         {u"56]", 56, PMString::kTrailingText, 2},
                                         {u"", 0, PMString::kNotANumber, 0},
                                         {u"x1", 0, PMString::kNotANumber, 0},
                                         {u"-", 0, PMString::kNotANumber, 0},
                                         {u"99999999999", 2147483647, PMString::kOutOfRange, 11},
                                         {u"-2147483648", -2147483647 - 1, PMString::kNoError, 11}}) {
    std::int32_t error = -1;
    // No case expects -1, so a position that was never written is noticed.
    std::int32_t position = -1;
    EXPECT_EQ(PMString(c.text).GetAsNumber(&error, &position), c.value) << PMString(c.text).GetPlatformString();
    EXPECT_EQ(error, c.error) << PMString(c.text).GetPlatformString();
    EXPECT_EQ(position, c.position) << PMString(c.text).GetPlatformString();
  }
  // Both output arguments may be left out.
  EXPECT_EQ(PMString("7").GetAsNumber(), 7);
}

TEST(PMString, RealsInTheCLocaleWhateverTheProcessLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the text that the earlier one
  // returned.
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where available, ',' is its decimal separator
  struct Case {
    const char16_t* text;
    double value;
    std::int32_t error;
  };
  // "1,5" must stop at the comma and give 1, even where the process locale takes a comma as the
  // decimal separator. In "3e" the exponent has no digits, so only the 3 is read. Out of range
  // gives 0 here, unlike the whole numbers, which are held at the limit.
  for (const Case& c : std::vector<Case>{{u"1.02", 1.02, PMString::kNoError},
                                         {u"-0.5e2", -50, PMString::kNoError},
                                         {u".25", 0.25, PMString::kNoError},
                                         {u"1,5", 1, PMString::kTrailingText},
                                         {u"3e", 3, PMString::kTrailingText},
                                         {u"abc", 0, PMString::kNotANumber},
                                         {u"1e999", 0, PMString::kOutOfRange}}) {
    std::int32_t error = -1;
    EXPECT_DOUBLE_EQ(PMString(c.text).GetAsDouble(&error), c.value) << PMString(c.text).GetPlatformString();
    EXPECT_EQ(error, c.error) << PMString(c.text).GetPlatformString();
  }
  // The locale belongs to the whole process, so it is restored for the tests that follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
  PMString n;
  n.AsNumber(-120);
  EXPECT_EQ(n, PMString("-120"));
}

TEST(PMString, AsNumberWithAPrecisionRoundsHalfAwayFromZeroInTheCLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  struct Case {
    double value;
    std::int32_t precision;
    const char* text;
  };
  // 2.5 and 1.25 are exact in binary and so true ties: they give "3" and "1.3", where rounding
  // half to even would give "2" and "1.2". -0.4 becomes "0" without a sign, and 7 is padded to
  // three decimals.
  for (const Case& c : std::vector<Case>{{12.0, 0, "12"},
                                         {2.5, 0, "3"},
                                         {-2.5, 0, "-3"},
                                         {-3.78, 0, "-4"},
                                         {-0.4, 0, "0"},
                                         {1.25, 1, "1.3"},
                                         {-3.7800001, 2, "-3.78"},
                                         {7, 3, "7.000"}}) {
    PMString n;
    n.AsNumber(c.value, c.precision, kFalse, kFalse);
    EXPECT_EQ(n, PMString(c.text)) << c.value << " " << c.precision;
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(PMString, UnitsCodePointsAndComparison) {
  // U+1F600 takes two UTF-16 units, so the text has four units but three characters.
  const PMString text(u"a\U0001F600b");
  EXPECT_EQ(text.Length(), 4);
  EXPECT_EQ(text.CharCount(), 3);
  EXPECT_EQ(WideString(u"\xD800x").CharCount(), 2);  // a lone surrogate counts once
  // The first argument asks for case to matter; IsEqual takes the same choice as its second.
  EXPECT_EQ(PMString("Text Anchor").Compare(kFalse, PMString("text anchor")), 0);
  EXPECT_NE(PMString("Text Anchor").Compare(kTrue, PMString("text anchor")), 0);
  EXPECT_LT(PMString("a").Compare(kTrue, PMString("b")), 0);
  EXPECT_GT(PMString("ab").Compare(kTrue, PMString("a")), 0);
  // Ignoring case works beyond ASCII too.
  EXPECT_EQ(PMString(u"\u00C9T\u00C9").IsEqual(PMString(u"\u00E9t\u00E9"), kFalse), kTrue);
  PMString s("name.qdx.qdx");
  EXPECT_EQ(s.IndexOfString(".qdx"), 4);
  // The search starts at 5, past the first match at 4, and so finds the second at 8.
  EXPECT_EQ(s.IndexOfString(".qdx", 5), 8);
  EXPECT_EQ(s.IndexOfString("zz"), -1);
  EXPECT_EQ(s.LastIndexOfWChar(u'.'), 8);
  // The argument is the number of units to take off the end, not the length to keep: 12 - 4 leaves
  // 8.
  s.Truncate(4);
  EXPECT_EQ(s, PMString("name.qdx"));
  // Taking off more than there is empties the text.
  s.Truncate(100);
  EXPECT_TRUE(s.IsEmpty());
  s.AppendW(u"x");
  // A negative position counts as the start, so "x" becomes "<x".
  s.Insert(-3, PMString("<"));
  s.Append(">");
  EXPECT_EQ(s, PMString("<x>"));
  EXPECT_EQ(s[1], u'x');
  // An index past the end reads as 0.
  EXPECT_EQ(s[9], 0);
  // A lone surrogate has no UTF-8 form and is written as U+FFFD, the bytes EF BF BD.
  EXPECT_EQ(PMString(u"\xD800").GetPlatformString(), "\xEF\xBF\xBD");
}

TEST(TextIterator, CopiesUnitsAndStopsAtTheEnd) {
  // The 10 is the position given to the first unit, so positions run from 10 and not from 0.
  TextIterator it(std::make_shared<const std::u16string>(u"ab\U0001F600"), 10);
  EXPECT_EQ(it.Position(), 10);
  EXPECT_EQ(*it, u'a');
  WideString out;
  // Three units are copied, which cuts the surrogate pair in two; the next call brings its second
  // half and the text is whole again.
  EXPECT_EQ(it.AppendToStringAndIncrement(&out, 3), kTrue);
  EXPECT_EQ(out.Length(), 3);
  EXPECT_EQ(it.Position(), 13);
  // Only one unit is left: it is still appended, and kFalse says that fewer than five came.
  EXPECT_EQ(it.AppendToStringAndIncrement(&out, 5), kFalse);
  EXPECT_EQ(out.GetUTF16(), u"ab\U0001F600");
  EXPECT_TRUE(it.IsEnd());
  EXPECT_EQ(*it, 0);
  EXPECT_TRUE(TextIterator().IsEnd());
}

TEST(IDFile, PartsOfAPath) {
  IDFile f;
  // The array holds a NUL in its middle, and sizeof counts everything up to the final one; the
  // path must end at the first NUL.
  const char name[] = "/tmp/a.b/QXX12.tmp\0junk";
  f.SetXString(name, static_cast<std::int32_t>(sizeof name));
  EXPECT_EQ(f.GetPath(), "/tmp/a.b/QXX12.tmp");
  f.SetXString("/x/yz", 4);  // the length counts the terminating NUL, which is missing here
  EXPECT_EQ(f.GetPath(), "/x/");
  // Nothing follows the last '/', so the name is empty.
  EXPECT_EQ(f.GetFileName(), PMString(""));
  EXPECT_EQ(IDFile("/d/Doc.indd").GetFileName(), PMString("Doc.indd"));
  EXPECT_EQ(IDFile("/d/Doc.indd").GetExtension(), PMString("indd"));
  // A dot that starts the name does not begin an extension.
  EXPECT_EQ(IDFile("/d/.profile").GetExtension(), PMString(""));
  EXPECT_EQ(IDFile("/d/Doc.indd").GetParent().GetPath(), "/d");
  // The parent of an entry at the top is "/" and not an empty path.
  EXPECT_EQ(IDFile("/Doc").GetParent().GetPath(), "/");
  EXPECT_EQ(IDFile(PMString(u"/d/\u00E9.qdx")).GetPath(), "/d/\xC3\xA9.qdx");
  IDFile folder("/d");
  FileUtils::AppendPath(&folder, PMString("x.qdx"));
  EXPECT_EQ(folder.GetPath(), "/d/x.qdx");
  // The root already ends in '/', so no second one may be added.
  IDFile root("/");
  FileUtils::AppendPath(&root, PMString("x"));
  EXPECT_EQ(root.GetPath(), "/x");
}

TEST(FileUtils, CopyReplacesTheTargetOnlyWhenItSucceeds) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qdxhost-fu-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [](const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; };
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  write(dir / "src", "new");
  write(dir / "dst", "old");
  EXPECT_EQ(FileUtils::CopyFileW(IDFile((dir / "src").string()), IDFile((dir / "dst").string())), kTrue);
  EXPECT_EQ(read(dir / "dst"), "new");
  write(dir / "dst", "old");
  // A missing source and a folder as source both fail, and the target keeps its old content.
  EXPECT_EQ(FileUtils::CopyFileW(IDFile((dir / "nothing").string()), IDFile((dir / "dst").string())), kFalse);
  EXPECT_EQ(FileUtils::CopyFileW(IDFile(dir.string()), IDFile((dir / "dst").string())), kFalse);  // a folder
  EXPECT_EQ(read(dir / "dst"), "old");
  // Exactly src and dst remain, after the failed copies as well as the good one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);  // no temporary left
  EXPECT_EQ(FileUtils::DoesFileExist(IDFile((dir / "dst").string())), kTrue);
  EXPECT_EQ(FileUtils::DoesFileExist(IDFile(dir.string())), kFalse);
  EXPECT_EQ(FileUtils::IsDirectory(IDFile(dir.string())), kTrue);
  std::filesystem::remove_all(dir);
}

// The copy gives the source's bytes whatever their size (none, less than a
// page, several pieces of a copy buffer), over a longer target too.
TEST(FileUtils, CopyGivesTheSourcesBytesAtAnySize) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qdxhost-fc-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto bytes = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Longer than the largest source, 65536 * 3 + 17 = 196625 bytes, so any old tail left in place
  // would show as 'z'.
  std::ofstream(dir / "dst", std::ios::binary) << std::string(300000, 'z');
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{65536 * 3 + 17}}) {
    SCOPED_TRACE(size);
    std::string data(size, '\0');
    // i * 131 alone repeats every 256 bytes. The added i >> 9 shifts the pattern by one every 512
    // bytes, and by 128 from one 64 KiB piece to the next, so neighbouring pieces that were
    // swapped or repeated would be noticed.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 131 + (i >> 9));
    std::ofstream(dir / "src", std::ios::binary | std::ios::trunc) << data;
    ASSERT_EQ(FileUtils::CopyFileW(IDFile((dir / "src").string()), IDFile((dir / "dst").string())), kTrue);
    EXPECT_EQ(bytes(dir / "dst"), data);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);  // no temporary left
  std::filesystem::remove_all(dir);
}

TEST(Geometry, MatricesTransformAndInvert) {
  // The rotation applies first, then the translation: (1, 0) turns to (0, -1) and moves to (10,
  // 19). The other order would give (20, -11).
  const PMMatrix m = PMMatrix::Rotation(std::acos(0.0)).Then(PMMatrix::Translation(10, 20));
  PMPoint p(1, 0);
  m.Transform(&p);
  // A tolerance is needed because acos(0.0) is only close to a quarter turn, so the cosine is not
  // exactly 0.
  EXPECT_NEAR(p.x, 10, 1e-12);
  EXPECT_NEAR(p.y, 19, 1e-12);  // y down: a quarter turn counter-clockwise on screen
  const PMPoint back = m.Inverse().Transformed(p);
  EXPECT_NEAR(back.x, 1, 1e-12);
  EXPECT_NEAR(back.y, 0, 1e-12);
  // A matrix with determinant 0 has no inverse; the result is then the default matrix.
  EXPECT_EQ(PMMatrix(0, 0, 0, 0, 1, 1).Inverse(), PMMatrix());
  // The arguments are left, top, right and bottom, so the width is 11 - 1 and the height 7 - 2.
  const PMRect r(1, 2, 11, 7);
  EXPECT_EQ(r.Width(), 10);
  EXPECT_EQ(r.Height(), 5);
  EXPECT_EQ(r.RightBottom(), PMPoint(11, 7));
}

}  // namespace
