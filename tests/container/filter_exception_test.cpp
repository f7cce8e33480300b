/*
 * These tests throw through ThrowFilterException or OleErrorText and compare the message that
 * arrives with the exception. The first group covers formatting, the length limit and ownership of
 * the text; the second maps OLE result codes and an object name to messages. Caught is the common
 * path for most of them: it runs a function, expects a FilterException with code 0 and hands back
 * its text.
 */
#include "container/filter_exception.h"

#include <gtest/gtest.h>

#include <string>

#include "container/ole_error_text.h"

namespace {

// The text is copied into a std::string while the exception still exists. Exceptions of another
// type pass through and fail the test in gtest.
std::string Caught(auto&& fn) {
  try {
    fn();
  } catch (const FilterException& e) {
    EXPECT_EQ(e.Code(), 0u);
    return e.Message();
  }
  // Needed because the empty string returned below would otherwise satisfy a test that expects an
  // empty message.
  ADD_FAILURE() << "no FilterException";
  return {};
}

TEST(FilterException, FormatsNarrowAndUtf16Arguments) {
  EXPECT_EQ(Caught([] { ThrowFilterException("Can not open the file '%s'", "/tmp/a b"); }),
            "Can not open the file '/tmp/a b'");
  // Here %ls takes a UTF-16 string, and the message holds it as UTF-8: U+00E4 becomes the bytes C3
  // A4.
  EXPECT_EQ(Caught([] { ThrowFilterException("'%ls' %d", u"Stre\u00e4m", 42); }),
            "'Stre\xC3\xA4m' 42");
}

TEST(FilterException, NullFormatGivesEmptyMessage) {
  EXPECT_EQ(Caught([] { ThrowFilterException(nullptr); }), "");
}

TEST(FilterException, LongMessageIsCutAt1023) {
  const std::string big(3000, 'x');
  // 3000 characters go in and the first 1023 come out; the excess is dropped without a different
  // error.
  const std::string msg = Caught([&] { ThrowFilterException("%s", big.c_str()); });
  EXPECT_EQ(msg, std::string(1023, 'x'));
}

TEST(FilterException, CopyOwnsItsMessage) {
  FilterException* copy = nullptr;
  try {
    ThrowFilterException("first %d", 1);
  } catch (const FilterException& e) {
    // Made on the heap so that it outlives the handler, at whose end the thrown object is
    // destroyed.
    copy = new FilterException(e);
    EXPECT_NE(copy->Message(), e.Message());
  }
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->Message(), "first 1");
  FilterException second = *copy;
  // Deleting the source before the last check shows that the second copy does not point into the
  // first one's text.
  delete copy;
  EXPECT_STREQ(second.Message(), "first 1");
}

struct OleCase {
  std::uint32_t code;
  const char16_t* name;
  const char* message;
};

// Several codes share a text, and a null name is shown as an empty one. Some messages do not use
// the name at all, such as the one for "Out of memory.".
TEST(OleErrorText, MessageTable) {
  const OleCase cases[] = {
      {0x80030001u, u"S", "Invalid flags combination while accessing 'S'"},
      {0x800300FFu, u"S", "Invalid flags combination while accessing 'S'"},
      {0x80030002u, nullptr, "File or storage object '' does not exist"},
      {0x80030003u, u"P", "File or storage object 'P' does not exist"},
      {0x80030004u, u"F", "Too many open files while accessing F'"},
      {0x80030005u, u"A", "Insufficient permissions to work with file or storage object 'A'"},
      {0x80030020u, u"A", "Insufficient permissions to work with file or storage object 'A'"},
      {0x80030021u, u"A", "Insufficient permissions to work with file or storage object 'A'"},
      {0x80030008u, u"M", "Out of memory."},
      {0x8007000Eu, u"M", "Out of memory."},
      {0x80030009u, u"X", "Invalid object pointer"},
      {0x8003001Du, u"W", "Disk error while writing to 'W'"},
      {0x80030050u, u"E", "File or storage object 'E' already exists"},
      {0x80030057u, u"I", "Invalid argument"},
      {0x80070057u, u"I", "Invalid argument"},
      {0x80030070u, u"F", "There is no space left on the storage device while writing to 'F'"},
      {0x800300FCu, u"B", "'B' is invalid name"},
      {0x80030102u, u"R", "The storage object 'R' has been invalidated"},
      {0x80030103u, u"C", "Data cannot be written to 'C' for reasons other than no access or space"},
      {0x80030104u, u"O", "The storage format of 'O' is not supported"},
      {0x80030105u, u"O", "The storage format of 'O' is not supported"},
      {1u, u"QuillonCodeFile", "Data could not be read from the stream 'QuillonCodeFile'"},
      {0x8000FFFFu, u"U", "Unknown OLE exception"},
      {0x80004005u, u"U", "Unknown exception."},
  };
  // The codes are kept unsigned to be written in hex; the cast gives the signed HRESULT that
  // OleErrorText takes.
  for (const auto& c : cases) {
    EXPECT_EQ(Caught([&] { OleErrorText(static_cast<HRESULT>(c.code), c.name); }), c.message)
        << std::hex << c.code;
  }
}

// Every disk-full result keeps throwing, as does everything after it; a
// silenced storage layer would report a corrupt container as written.
TEST(OleErrorText, DiskFullNeverSilencesLaterFailures) {
  // Repeated because a state kept between calls would show only from the second call on; the
  // access error afterwards checks that other codes still throw too.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Caught([] { OleErrorText(STG_E_MEDIUMFULL, u"f.qdx"); }),
              "There is no space left on the storage device while writing to 'f.qdx'");
  }
  EXPECT_EQ(Caught([] { OleErrorText(STG_E_ACCESSDENIED, u"x"); }),
            "Insufficient permissions to work with file or storage object 'x'");
}

}  // namespace
