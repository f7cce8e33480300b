/*
 * Writes small containers to scratch files, reads them back through QDX_InStorage and checks what
 * the book object holds afterwards. On both sides ProcessRoot drives the work and calls the book's
 * Process override, which the two local structs use to add content or to note what is visible at
 * that moment. The writer's root is released and its file closed before a reader opens the same
 * path. The second test covers containers lacking a part, where ProcessRoot fails before Process
 * is reached.
 */
#include "import/reader/qdx_book_in.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "container/qdx_out_storage.h"
#include "container/test_streams.h"
#include "import/reader/qdx_in_storage.h"
#include "import/reader/qdx_reader_test_support.h"

namespace {

using qdx_test::MessageOf;

struct BookOut final : QDX_Book_Out {
  std::function<void(QDX_Book_Out&, QDX_OutFolder&)> fn;
  void Process(QDX_OutFolder& folder) override {
    if (fn) fn(*this, folder);
  }
};

// The pool pointer is null again once ProcessRoot has returned, so whether it was open has to be
// noted inside Process.
struct BookIn final : QDX_Book_In {
  int calls = 0;
  bool poolOpen = false;
  bool Process(QDX_InFolder&) override {
    ++calls;
    poolOpen = ObjectsPool() != nullptr;
    return true;
  }
};

void WriteContainer(const std::string& path, BookOut& book) {
  OLEStorage file(path.c_str(), kOleCreateMode, nullptr);
  ReferredPtr<QDX_OutStorage> root(QDX_OutStorage::Create(file));
  // Called for its effect alone: the test that reads this container back expects HasPrivateStorage
  // to be true.
  root->GetPrivateStorage();
  root->ProcessRoot(book);
  root.Reset();
  file.Close();
}

std::u16string Attr(BookIn& book, const char16_t* name) {
  const char16_t* v = book.Attrs().GetAttribute(name, book.StringsMap());
  // A std::u16string must not be built from a null pointer, so an absent attribute turns into a
  // marker that a failed comparison can print.
  return v ? v : u"<null>";
}

TEST(QDX_Book_In, TheMinimalContainerReadsBack) {
  cftest::ContainerFile scratch;
  BookOut out;
  out.fn = [](QDX_Book_Out& b, QDX_OutFolder& folder) {
    b.Attrs().SetAttribute(u"source_data_type", u"test", b.StringsMap());
    b.Attrs().WriteBundle(folder, "Attrs{}");
  };
  WriteContainer(scratch.Path(), out);
  OLEStorage file(scratch.Path().c_str(), kOleReadMode, nullptr);
  ReferredPtr<QDX_InStorage> storage(QDX_InStorage::Create(file));
  EXPECT_TRUE(storage->HasPrivateStorage());
  EXPECT_EQ(storage->GetPrivateStorage(), storage->GetPrivateStorage());
  EXPECT_TRUE(storage->HasPrivateStorage());  // also while it is open
  BookIn book;
  EXPECT_TRUE(storage->ProcessRoot(book));
  EXPECT_EQ(book.calls, 1);
  EXPECT_TRUE(book.poolOpen);
  EXPECT_EQ(book.ObjectsPool(), nullptr);
  // The positions are checked, not just the presence: the empty string has an entry of its own,
  // 24, between variable_name at 23 and release_number at 25.
  EXPECT_EQ(book.StringsMap().FindString(u"source_data_type"), 0u);
  EXPECT_EQ(book.StringsMap().FindString(u"variable_name"), 23u);
  EXPECT_EQ(book.StringsMap().FindString(u""), 24u);
  EXPECT_EQ(book.StringsMap().FindString(u"release_number"), 25u);
  EXPECT_EQ(book.StringsMap().FindString(u"2"), 28u);
  EXPECT_EQ(Attr(book, u"release_number"), u"1");
  EXPECT_EQ(Attr(book, u"build_number"), u"2");
  EXPECT_EQ(Attr(book, u"source_data_type"), u"test");
  EXPECT_EQ(Attr(book, u"codepage"), u"0xFFFF");
  // Releases the storage while the book is still alive; left to scope exit, the book, declared
  // later, would be destroyed first.
  storage.Reset();
}

TEST(QDX_Book_In, AContainerWithoutBookOrObjectsPoolIsCorrupt) {
  cftest::ContainerFile noBook;
  qdxtest::WriteTree(noBook, [](QDX_OutFolder& root) { qdxtest::WriteValues<std::int32_t>(root, "x", {1}); });
  cftest::ContainerFile noPool;
  qdxtest::WriteTree(noPool, [](QDX_OutFolder& root) {
    qdxtest::FolderFn book([](QDX_OutFolder& f) {
      QDX_StringsMap_Out s;
      s.AddString(u"held");
      s.WriteBundle(f, "StringsMap{}");
    });
    root.ProcessSubFolder(book, "Book/", 0);
  });
  for (const auto* file : {&noBook, &noPool}) {
    OLEStorage root(file->Path().c_str(), kOleReadMode, nullptr);
    ReferredPtr<QDX_InStorage> storage(QDX_InStorage::Create(root));
    EXPECT_FALSE(storage->HasPrivateStorage());
    BookIn book;
    EXPECT_EQ(MessageOf([&] { storage->ProcessRoot(book); }), "The code file is corrupt");
    EXPECT_EQ(book.calls, 0);
    // The strings are loaded before the absent pool is noticed, so the book keeps them although
    // ProcessRoot failed.
    if (file == &noPool) {
      EXPECT_EQ(book.StringsMap().FindString(u"held"), 0u);
    }
    EXPECT_NE(MessageOf([&] { storage->GetPrivateStorage(); }), "");
  }
}

}  // namespace
