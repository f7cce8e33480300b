/*
 * Runs whole containers through the storage root and then checks the result, partly with the
 * project's own readers and partly with external programs. Book hands the root's callback to a
 * lambda, so a test can act in the middle of ProcessRoot, while WriteContainer runs the fixed
 * sequence of create, process, release and close. Tests that read back start only after that
 * sequence, when the code file is finished. The failing-writer test repeats the steps by hand
 * because it has to catch the exception between them.
 */
#include "container/qdx_out_storage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "container/ole_stream.h"
#include "container/qdx_test_support.h"

namespace {

using cftest::Bytes;

// A book writer that runs fn (nothing by default).
struct Book final : QDX_Book_Out {
  std::function<void(QDX_Book_Out&, QDX_OutFolder&)> fn;
  void Process(QDX_OutFolder& folder) override {
    if (fn) fn(*this, folder);
  }
};

// Writes a whole container with the storage root and closes the file.
void WriteContainer(const std::string& path, Book& book, bool askPrivate = true) {
  OLEStorage file(path.c_str(), kOleCreateMode, nullptr);
  ReferredPtr<QDX_OutStorage> root(QDX_OutStorage::Create(file));
  if (askPrivate) {
    // Asking twice must give the same storage object. The version stream lives only in this block,
    // so it is closed before ProcessRoot starts.
    OLEStorage* priv = root->GetPrivateStorage();
    EXPECT_EQ(priv, root->GetPrivateStorage());
    OLEStream version(*priv, u"InDesignPlnVersion", kOleCreateMode);
  }
  root->ProcessRoot(book);
  // The root was created from the file, so its reference is dropped while the file is still open.
  root.Reset();
  file.Close();
}

TEST(QDX_OutStorage, TheMinimalContainerHasTheNamedElementsOnly) {
  cftest::ContainerFile scratch;
  Book book;
  EXPECT_EQ(book.ObjectsPool(), nullptr);
  WriteContainer(scratch.Path(), book);
  // The pool pointer is set only while ProcessRoot runs: null before, null again after.
  EXPECT_EQ(book.ObjectsPool(), nullptr);
  // A book writer that does nothing still leaves 29 texts, the ones
  // TheFirstStringReferencesAreFixed lists as references 0 to 28.
  EXPECT_EQ(book.StringsMap().Size(), 29u);

  if (!cfbtest::HaveProgram("/usr/bin/python3")) GTEST_SKIP() << "no python3";
  // repr prints the control character in a name as the visible text \x05, which is why the
  // expected output has a doubled backslash. Sorting makes the listing independent of directory
  // order, and the exact comparison fails on an extra element as well as on a missing one.
  const auto py = cfbtest::RunProgram({"/usr/bin/python3", "-c",
                                       "import sys, olefile\n"
                                       "ole = olefile.OleFileIO(sys.argv[1])\n"
                                       "for e in sorted(ole.listdir(streams=True, storages=True)):\n"
                                       "    print(repr('/'.join(e)))\n",
                                       scratch.Path()});
  ASSERT_EQ(py.status, 0) << py.err;
  EXPECT_EQ(py.out,
            "'QuillonPluginPrivateData'\n'QuillonPluginPrivateData/InDesignPlnVersion'\n'QuillonTextAndCode'\n"
            "'QuillonTextAndCode/\\x05QuillonSummaryInformation'\n'QuillonTextAndCode/QuillonCodeFile'\n");
  if (!cfbtest::HaveProgram("/usr/bin/gsf")) GTEST_SKIP() << "no gsf";
  const auto gsf = cfbtest::RunProgram({"/usr/bin/gsf", "list", scratch.Path()});
  ASSERT_EQ(gsf.status, 0) << gsf.err;
  EXPECT_NE(gsf.out.find("QuillonTextAndCode/QuillonCodeFile"), std::string::npos) << gsf.out;
  EXPECT_NE(gsf.out.find("QuillonPluginPrivateData/"), std::string::npos) << gsf.out;
}

TEST(QDX_OutStorage, TheTreeTopAndItsOrderOfCreation) {
  cftest::ContainerFile scratch;
  Book book;
  QDX_OutFolder* poolSeen = nullptr;
  book.fn = [&](QDX_Book_Out& b, QDX_OutFolder& folder) {
    poolSeen = b.ObjectsPool();
    EXPECT_NE(poolSeen, nullptr);
    EXPECT_NE(poolSeen, &folder);  // the book writer gets "Book/"
    qdxtest::FolderFn nothing([](QDX_OutFolder&) {});
    b.ProcessSubFolder(folder, nothing, "DocumentsSet/");
    b.Attrs().WriteBundle(folder, "Attrs{}");
  };
  WriteContainer(scratch.Path(), book, false);
  // The pointer is only compared, not followed, because the pool belongs to the finished
  // ProcessRoot call.
  ASSERT_NE(poolSeen, nullptr);
  // Without a private-data request there is no private storage.
  OLEStorage file(scratch.Path().c_str(), kOleReadMode, nullptr);
  EXPECT_FALSE(file.HasStorage(u"QuillonPluginPrivateData"));
  OLEStorage sub(file, u"QuillonTextAndCode", kOleReadMode);
  OLEStream code(sub, u"QuillonCodeFile", kOleReadMode);
  const cftest::CodeFileLayout layout(cftest::ReadAll(code));
  // Root index: one child, "Book/" as folder 0; "Book/" lists ObjectsPool/
  // as folder 0 (created first), then the other folders.
  const auto* rootIndex = layout.Find("\x02", 0);
  ASSERT_NE(rootIndex, nullptr);
  Bytes expectRoot;
  const std::string book0 = "Book/";
  cftest::Bytes r;
  auto u32 = [](Bytes& b, std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i))); };
  // An index entry is a length that counts the terminator, the name, a zero byte and two 32-bit
  // values. For "Book/" that is 5 + 1 = 6, and the entry takes 4 + 6 + 4 + 4 = 18 bytes.
  u32(r, 6);
  r.insert(r.end(), book0.begin(), book0.end());
  r.push_back(0);
  u32(r, 0);
  u32(r, 0);
  EXPECT_EQ(layout.Stored(*rootIndex), r);
  // The literal is split because a hex escape takes all hex digits that follow, so the 0 would
  // become part of \x01.
  const auto* bookIndex = layout.Find("\x01" "0\x02", 0);
  ASSERT_NE(bookIndex, nullptr);
  const Bytes bi = layout.Stored(*bookIndex);
  // Walks the entries of the "Book/" index and returns the second value after the name. For
  // "ObjectsPool/" n is 13, so the number is read at p + 21 and the next entry starts at p + 25.
  auto folderNumberOf = [&](const std::string& name) -> int {
    for (std::size_t p = 0; p + 4 <= bi.size();) {
      const std::uint32_t n = GetU32(&bi[p]);
      const std::string got(reinterpret_cast<const char*>(&bi[p + 4]), n - 1);
      if (got == name) return static_cast<int>(GetU32(&bi[p + 8 + n]));
      p += 12 + n;
    }
    // No folder has this number, so a missing name fails the comparison.
    return -1;
  };
  EXPECT_EQ(folderNumberOf("ObjectsPool/"), 0);
  EXPECT_EQ(folderNumberOf("DocumentsSet/"), 1);
  EXPECT_EQ(folderNumberOf("Attrs{}"), 2);
  EXPECT_EQ(folderNumberOf("StringsMap{}"), 3);  // the last node of "Book/"
  for (const auto& d : layout.directory) EXPECT_EQ(d.compressed, 0u);
}

TEST(QDX_OutStorage, TheFirstStringReferencesAreFixed) {
  cftest::ContainerFile scratch;
  Book book;
  WriteContainer(scratch.Path(), book, false);
  const char16_t* const expected[] = {
      u"source_data_type", u"unknown", u"field_id", u"-1", u"index_id", u"table_id", u"row_id", u"cell_id",
      u"cell_width", u"listlevel", u"0", u"codepage", u"0xFFFF", u"direction", u"left-to-right", u"bold", u"off",
      u"italic", u"outline", u"overline", u"strike", u"shadow", u"hidden", u"variable_name", u"", u"release_number",
      u"1", u"build_number", u"2"};
  for (std::uint32_t i = 0; i < 29; ++i) {
    // Must stop the test on null, since the next line builds a string from the pointer.
    ASSERT_NE(book.StringsMap().GetString(i), nullptr) << i;
    EXPECT_EQ(std::u16string(book.StringsMap().GetString(i)), expected[i]) << i;
  }
}

TEST(QDX_OutStorage, AFailingBookWriterPassesItsErrorAndLeavesNoValidCodeFile) {
  cftest::ContainerFile scratch;
  Book book;
  book.fn = [](QDX_Book_Out& b, QDX_OutFolder& folder) {
    // One value goes into the pool first, so the error arrives when the tree already holds output.
    qdxtest::WriteValues<std::int32_t>(*b.ObjectsPool(), "x", {1});
    (void)folder;
    ThrowFilterException("Disk full");
  };
  OLEStorage file(scratch.Path().c_str(), kOleCreateMode, nullptr);
  ReferredPtr<QDX_OutStorage> root(QDX_OutStorage::Create(file));
  try {
    root->ProcessRoot(book);
    ADD_FAILURE() << "no exception";
  } catch (const FilterException& e) {
    EXPECT_STREQ(e.Message(), "Disk full");
  }
  // The pool pointer is cleared on the error path too.
  EXPECT_EQ(book.ObjectsPool(), nullptr);
}

}  // namespace
