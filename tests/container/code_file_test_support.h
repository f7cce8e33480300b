/*
 * A test hands ContainerFile a function that fills a writer; once the compound file is closed, its
 * streams are fetched by reopening it from the path. CodeFileLayout parses the code file's bytes
 * in its constructor, first the header, then the directory and the names behind it. Chunk lists
 * are followed later, from a directory record such as Find returns. The parser takes counts and
 * offsets as they stand, so it needs the bytes of a finished code file.
 */
#pragma once
// Containers for the code-file tests: a compound file in a scratch folder
// with the storage "QuillonTextAndCode", written through the code-file
// writer, and its streams read back as bytes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "container/cf_ole_out_storage.h"
#include "container/little_endian.h"
#include "container/ole_storage.h"
#include "container/ole_stream.h"
#include "platform/cfb/cfb_test_support.h"

namespace cftest {

using Bytes = std::vector<unsigned char>;

// A short read is not the end, only a read of 0 is: 2500 bytes may arrive as 1000, 1000, 500 and
// then 0.
inline Bytes ReadAll(InStream& in) {
  Bytes out;
  unsigned char buf[1000];
  for (;;) {
    const std::uint32_t n = in.Read(buf, sizeof buf);
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

inline void WriteBytes(OutStream& out, const Bytes& bytes) {
  if (!bytes.empty()) out.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// Xorshift generator: the same n and seed give the same bytes, which checksums rely on. The + 1
// starts seed 0 at 1, since a state of 0 would stay 0 and give only zero bytes.
inline Bytes Pattern(std::size_t n, std::uint32_t seed) {
  Bytes b(n);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& c : b) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<unsigned char>(x >> 24);
  }
  return b;
}

class ContainerFile {
 public:
  ContainerFile() : m_Path(m_Dir.File("c.qdx")) {}

  // Runs fn on a new writer and closes the compound file; fn calls Finish
  // (or not, to leave the code file unfinished).
  void Write(bool compression, const std::function<void(const std::shared_ptr<CF_OLEOutStorage>&)>& fn) {
    OLEStorage file(m_Path.c_str(), kOleCreateMode, nullptr);
    {
      // The inner block ends the writer and the sub-storage, in that order, before the file below
      // them is closed.
      OLEStorage sub(file, u"QuillonTextAndCode", kOleCreateMode);
      std::shared_ptr<CF_OLEOutStorage> storage = CF_OLEOutStorage::Create(sub, compression);
      fn(storage);
    }
    file.Close();
  }

  Bytes Stream(const char16_t* name) const {
    OLEStorage file(m_Path.c_str(), kOleReadMode, nullptr);
    OLEStorage sub(file, u"QuillonTextAndCode", kOleReadMode);
    OLEStream s(sub, name, kOleReadMode);
    return ReadAll(s);
  }
  Bytes CodeFile() const { return Stream(u"QuillonCodeFile"); }
  Bytes PropertySetBytes() const { return Stream(u"\x0005QuillonSummaryInformation"); }
  const std::string& Path() const { return m_Path; }

 private:
  // Must stay declared before m_Path, whose initializer asks it for the file name.
  cfbtest::TempDir m_Dir;
  std::string m_Path;
};

// The parsed code file, for exact checks of the writer's layout.
struct ChunkRecord {
  std::uint32_t offset;
  std::uint32_t length;
  bool operator==(const ChunkRecord&) const = default;
};
// Takes 13 bytes in the file (4 + 4 + 1 + 4). The struct may be padded, so the fields are read one
// by one.
struct DirectoryRecord {
  std::uint32_t nameId;
  std::uint32_t elementNumber;
  std::uint8_t compressed;
  std::uint32_t chunkListOffset;
};
struct NameRecord {
  std::string name;
  std::uint32_t nameId;
};

struct CodeFileLayout {
  explicit CodeFileLayout(const Bytes& b) : bytes(b) {
    entryCount = GetU32(&b[0]);
    directoryOffset = GetU32(&b[4]);
    std::size_t p = directoryOffset;
    for (std::uint32_t i = 0; i < entryCount; ++i, p += 13) {
      directory.push_back({GetU32(&b[p]), GetU32(&b[p + 4]), b[p + 8], GetU32(&b[p + 9])});
    }
    nameCount = GetU32(&b[p]);
    p += 4;
    // Runs to the end of the bytes and not to nameCount, so a test can compare the two. A name of
    // 3 characters takes 9 bytes: 2 for its length, 3 for the text, 4 for the id.
    while (p < b.size()) {
      const std::uint16_t n = GetU16(&b[p]);
      NameRecord r{std::string(reinterpret_cast<const char*>(&b[p + 2]), n), GetU32(&b[p + 2 + n])};
      names.push_back(r);
      p += 6 + n;
    }
  }
  std::vector<ChunkRecord> ChunkList(std::uint32_t offset) const {
    std::vector<ChunkRecord> out;
    const std::uint32_t n = GetU32(&bytes[offset]);
    for (std::uint32_t i = 0; i < n; ++i) {
      out.push_back({GetU32(&bytes[offset + 4 + 8 * i]), GetU32(&bytes[offset + 8 + 8 * i])});
    }
    return out;
  }
  // The stored bytes of a directory record: its chunks, first to last.
  Bytes Stored(const DirectoryRecord& r) const {
    Bytes out;
    const auto list = ChunkList(r.chunkListOffset);
    // The list holds the stream's last chunk first, so it is walked backwards.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      out.insert(out.end(), bytes.data() + it->offset, bytes.data() + it->offset + it->length);
    }
    return out;
  }
  // The pointer leads into directory and is good only while this layout lives; nullptr means no
  // record has both the name and the number.
  const DirectoryRecord* Find(const std::string& name, std::uint32_t number) const {
    for (const NameRecord& n : names) {
      if (n.name != name) continue;
      for (const DirectoryRecord& d : directory) {
        if (d.nameId == n.nameId && d.elementNumber == number) return &d;
      }
    }
    return nullptr;
  }

  Bytes bytes;
  std::uint32_t entryCount = 0;
  std::uint32_t directoryOffset = 0;
  std::vector<DirectoryRecord> directory;
  std::uint32_t nameCount = 0;
  std::vector<NameRecord> names;
};

}  // namespace cftest
