// Writes the seed corpus of fuzz/code_file_reader: the code files of a few
// small containers made by the writer. Disabled, so the test run never
// writes into the source tree; run it by hand:
//   import_reader_tests --gtest_also_run_disabled_tests --gtest_filter='*FuzzSeeds*'
// (QDX_SEED_DIR overrides fuzz/corpus/code_file_reader).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "container/cf_out_folder.h"
#include "container/code_file_test_support.h"
#include "import/reader/code_file_bytes.h"

namespace {

using cftest::Bytes;
using Storage = std::shared_ptr<CF_OLEOutStorage>;

// Writes one whole stream and closes it before returning, so streams made through here never
// overlap. The target may be the root or any folder.
void Put(CF_OutStorage& where, const char* name, std::uint32_t number, const Bytes& data) {
  auto stream = where.CreateStream(name, number, kCF_Choose);
  cftest::WriteBytes(*stream, data);
  stream->Close();
}

// A nested tree used as the callback of save. Each folder is closed before its parent and Finish
// comes last, since nothing can be added after it.
void SmallTree(const Storage& s) {
  auto root = CreateRootFolder(s);
  auto book = root->CreateFolder("Book/", 0);
  book->CreateFolder("ObjectsPool/", 0)->Close();
  auto story = book->CreateFolder("Story[]/", 0);
  for (std::uint32_t p = 0; p < 3; ++p) {
    auto paragraph = story->CreateFolder("Paragraph[]/", p);
    Put(*paragraph, "StyleRef", 0, {6, 0, 1, 0, 0, 0});
    auto run = paragraph->CreateFolder("TextRun[]/", 0);
    Put(*run, "!1:Unicodes", 0, {5, 0, 'H', 0, 'i', 0});
    run->Close();
    paragraph->Close();
  }
  story->Close();
  auto strings = book->CreateFolder("StringsMap{}", 0);
  Put(*strings, "m_Ref", 0, {6, 0, 0, 0, 0, 0});
  Put(*strings, "m_String", 0, {11, 0, 1, 0, 'a', 0});
  strings->Close();
  book->Close();
  root->Close();
  s->Finish();
}

TEST(FuzzSeeds, DISABLED_WriteFuzzSeeds) {
  const char* dir = std::getenv("QDX_SEED_DIR");
  // The variable wins over the source tree when it is set; missing parent directories are created.
  const std::filesystem::path out = dir ? dir : std::string(QDX_SOURCE_DIR) + "/fuzz/corpus/code_file_reader";
  std::filesystem::create_directories(out);
  // Each seed gets a fresh container, and only the code file's bytes are saved, not the compound
  // file around them. An existing seed of the same name is overwritten.
  auto save = [&](const char* name, bool compression, const std::function<void(const Storage&)>& fn) {
    cftest::ContainerFile file;
    file.Write(compression, fn);
    const Bytes code = file.CodeFile();
    std::ofstream(out / name, std::ios::binary).write(reinterpret_cast<const char*>(code.data()),
                                                      static_cast<std::streamsize>(code.size()));
  };
  save("empty", false, [](const Storage& s) { s->Finish(); });
  save("tree-stored", false, SmallTree);
  save("tree-deflated", true, [](const Storage& s) {
    auto root = CreateRootFolder(s);
    Put(*root, "text", 0, Bytes(3000, 'x'));
    Put(*root, "random", 1, cftest::Pattern(600, 3));
    auto sub = root->CreateFolder("Attrs{}", 0);
    Put(*sub, "m_NameRef", 0, Bytes(1200, 0));
    sub->Close();
    root->Close();
    s->Finish();
  });
  // The inline-name directory of version 1.0, which the writer never makes.
  cfbytes::CodeFileBytes inline_names;
  // The contents of the first entry's stream, 14 bytes built by hand because the writer is not
  // involved in this seed.
  Bytes index;
  cfbytes::U32(index, 2);
  index.insert(index.end(), {'a', 0});
  cfbytes::U32(index, 0);
  cfbytes::U32(index, 0);
  inline_names.Add("\x02", 0, 0, inline_names.Stream(index));
  // The literals are split because a hex escape takes in every hex digit after it: "\x010" would
  // be one character. The empty stream still gets a list with one chunk of length 0.
  inline_names.Add("\x01" "0\x02", 0, 0, inline_names.Stream({}));
  // 5000 bytes split into chunks of 4096 and 904, so this list has two items, stored last first.
  inline_names.Add("\x01" "0\x01" "s", 0, 0, inline_names.Stream(cftest::Pattern(5000, 2), 4096));
  // The ids of 0 given above do not matter here: with inline names the directory holds the names
  // themselves and no name table follows.
  const Bytes v10 = inline_names.Build(true);
  std::ofstream(out / "inline-names", std::ios::binary)
      .write(reinterpret_cast<const char*>(v10.data()), static_cast<std::streamsize>(v10.size()));
  save("chunks", false, [](const Storage& s) {
    auto root = CreateRootFolder(s);
    Put(*root, "long", 0, cftest::Pattern(9000, 4));
    // An empty stream whose number has the top bit set, the first value that does not fit a signed
    // 32-bit integer.
    Put(*root, "empty", 0x80000000u, {});
    root->Close();
    s->Finish();
  });
}

}  // namespace
