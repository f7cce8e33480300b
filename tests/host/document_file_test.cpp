/*
 * Checks that a one-paragraph document gives the same bytes when it is written, read back and
 * written again.
 */
#include "host/document_file.h"

#include <gtest/gtest.h>

#include "tests/support/document_builder.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;

TEST(DocumentFile, Smoke) {
  DocumentBuilder b;
  b.Story().Para(u"Hello", b.BasicParagraph());
  const std::string bytes = WriteDocument(b.Build());
  EXPECT_EQ(WriteDocument(ReadDocument(bytes, "x")), bytes);
}

}  // namespace
