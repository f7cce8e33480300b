// Writes the seed corpus of fuzz/container_reader: a few small whole
// containers made by the writer, and two whose version property set names
// one value from every entry of its table. Disabled, so the test run never writes
// into the source tree; run it by hand:
//   import_reader_tests --gtest_also_run_disabled_tests --gtest_filter='*ContainerSeeds*'
// (QDX_SEED_DIR overrides fuzz/corpus/container_reader).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "container/ole_stream.h"
#include "container/qdx_out_storage.h"
#include "container/qdx_test_support.h"
#include "container/shared_value_sets.h"
#include "import/reader/qdx_reader_test_support.h"

namespace {

// With no fn set, Process adds nothing, which is how the minimal seed gets a container holding
// just what the writer puts there itself.
struct Book final : QDX_Book_Out {
  std::function<void(QDX_Book_Out&, QDX_OutFolder&)> fn;
  void Process(QDX_OutFolder& folder) override {
    if (fn) fn(*this, folder);
  }
};

void Write(const std::string& path, bool compress, Book& book) {
  OLEStorage file(path.c_str(), kOleCreateMode, nullptr);
  ReferredPtr<QDX_OutStorage> root(QDX_OutStorage::Create(file, compress));
  OLEStream version(*root->GetPrivateStorage(), u"InDesignPlnVersion", kOleCreateMode);
  // The length is passed because the literal has zero bytes inside: the stream gets 01 00 00 00,
  // where a length taken from the first terminator would give one byte.
  version.Write("\x01\0\0\0", 4);
  root->ProcessRoot(book);
  root.Reset();
  file.Close();
}

// Puts many kinds of node into one container: attributes, typed value streams, bundles and nested
// folders. The paragraph callback runs four times, for two paragraphs in each of the two places
// the story is written.
void Content(QDX_Book_Out& b, QDX_OutFolder& folder) {
  QDX_StringsMap& s = b.StringsMap();
  b.Attrs().SetAttribute(u"fore_color_red", u"10", s);
  b.Attrs().SetAttribute(u"hyphen_char", u"-", s);
  b.Attrs().WriteBundle(folder, "Attrs{}");
  qdxtest::FolderFn paragraph([&](QDX_OutFolder& p) {
    qdxtest::WriteValues<std::uint16_t>(p, "!1:Unicodes", {'H', 'i'});
    qdxtest::WriteValues<std::int32_t>(p, "StyleRef", {3});
    qdxtest::WriteValues<bool>(p, "b", {true});
    qdxtest::WriteValues<double>(p, "d", {1.5});
    qdxtest::WriteValues<std::string>(p, "s", {"abc"});
    qdxtest::WriteValues<std::u16string>(p, "w", {u"abc"});
    qdxtest::WriteValues<Variant>(p, "v", {Variant(static_cast<std::int32_t>(2))});
    // One callback fills both bundles. The columns come from the prototype given to ProcessBundle,
    // not from the record written, so the same two-value record serves for either.
    qdxtest::BundleFn holders([](QDX_OutBundle& bundle) { bundle.WriteRecord(QDX_Attr_Rec_Out(1, 2)); });
    p.ProcessBundle(holders, QDX_PlaceHolder_Rec(), "!1:PlaceHolders{}", 0);
    p.ProcessBundle(holders, QDX_RefPoint_Rec(), "!1:RefPoints{}", 0);
  });
  qdxtest::FolderFn story([&](QDX_OutFolder& st) {
    // The index tells the two folders apart, since both are written under the same name pattern.
    for (std::uint32_t i = 0; i < 2; ++i) st.ProcessSubFolder(paragraph, "Paragraph[]/", i);
  });
  // The same story goes both into the objects pool and below the book's own folder, so a reader
  // meets it by either route.
  b.ObjectsPool()->ProcessSubFolder(story, "Story[]/", 0);
  b.ProcessSubFolder(folder, story, "DocumentsSet/");
}

TEST(ContainerSeeds, DISABLED_WriteContainerSeeds) {
  const char* dir = std::getenv("QDX_SEED_DIR");
  const std::filesystem::path out = dir ? dir : std::string(QDX_SOURCE_DIR) + "/fuzz/corpus/container_reader";
  // Directories that already exist are no error, so the seeds can be written again over the old
  // ones.
  std::filesystem::create_directories(out);
  Book minimal;
  Write((out / "minimal").string(), false, minimal);
  Book content;
  content.fn = Content;
  Write((out / "content-stored").string(), false, content);
  // Same content as the stored seed, so the two differ just in the compress flag and lead a reader
  // through both forms of the same streams.
  Book deflated;
  deflated.fn = Content;
  Write((out / "content-deflated").string(), true, deflated);
  qdxreadtest::WriteWithPropertySet((out / "shared-text-value").string(), qdx_test::SharedTextSet());
  qdxreadtest::WriteWithPropertySet((out / "shared-clipboard-value").string(), qdx_test::SharedClipboardSet());
}

}  // namespace
