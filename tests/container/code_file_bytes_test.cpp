// Containers written through the code file keep their bytes whatever the
// storage below does to gather its disk writes. The cases were hashed from
// the writer that made one disk write per write it was given; the second
// one grows another stream between the code file's writes, so the moments
// at which the code file's cache hands its bytes down are part of the file.
#include <gtest/gtest.h>

#include <functional>

#include "container/cf_ole_out_stream.h"
#include "container/code_file_test_support.h"

namespace {

using cftest::Bytes;
using cftest::Pattern;
using Storage = std::shared_ptr<CF_OLEOutStorage>;

void Put(const Storage& s, const char* name, std::uint32_t number, const Bytes& data, std::uint32_t mode,
         std::size_t piece) {
  auto stream = s->CreateStream(name, number, mode);
  for (std::size_t at = 0; at < data.size(); at += piece) {
    stream->Write(data.data() + at, static_cast<std::uint32_t>(std::min(piece, data.size() - at)));
  }
  stream->Close();
}

struct Case {
  const char* name;
  bool compression;
  std::function<void(OLEStorage& root, const Storage& s)> write;
  std::size_t size;
  std::uint32_t crc;
};

TEST(CodeFileBytes, TodaysContainersStayByteForByte) {
  const Case cases[] = {
      {"stored and deflated streams", true,
       [](OLEStorage&, const Storage& s) {
         Put(s, "big", 0, Pattern(3u << 20, 1), kCF_Store, 4096);
         Put(s, "odd", 1, Pattern(100000, 2), kCF_Store, 1000);
         Put(s, "text", 2, Bytes(300000, 'a'), kCF_Deflate, 777);
         for (std::uint32_t i = 0; i < 300; ++i) Put(s, "small", 10 + i, Pattern(i * 7, i), kCF_Choose, 50);
         s->Finish();
       },
       3608576, 2553014433u},
      {"another stream grows between", false,
       [](OLEStorage& root, const Storage& s) {
         OLEStream other(root, u"Beside", kOleCreateMode);
         const Bytes beside = Pattern(3000, 9);
         auto stream = s->CreateStream("story", 0, kCF_Store);
         const Bytes piece = Pattern(5000, 8);
         for (int i = 0; i < 200; ++i) {
           stream->Write(piece.data(), static_cast<std::uint32_t>(piece.size() - static_cast<std::size_t>(i)));
           other.Write(beside.data(), static_cast<std::uint32_t>(beside.size()));
         }
         stream->Close();
         s->Finish();
       },
       1597952, 2841664146u},
  };
  for (const Case& c : cases) {
    cfbtest::TempDir dir;
    const std::string path = dir.File("c.qdx");
    {
      OLEStorage file(path.c_str(), kOleCreateMode, nullptr);
      {
        OLEStorage sub(file, u"QuillonTextAndCode", kOleCreateMode);
        c.write(file, CF_OLEOutStorage::Create(sub, c.compression));
      }
      file.Close();
    }
    const cfbtest::Bytes bytes = cfbtest::ReadFileBytes(path);
    EXPECT_EQ(bytes.size(), c.size) << c.name;
    EXPECT_EQ(cfbtest::Crc(bytes), c.crc) << c.name;
  }
}

}  // namespace
