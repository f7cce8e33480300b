#pragma once
// Hand-made code files for the reader tests: chunks, chunk lists, directory
// entries (inline names or name ids) and name tables laid out byte by byte,
// so that every field can be damaged on purpose.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "container/little_endian.h"
#include "container/mem_file.h"
#include "container/property_set.h"
#include "import/reader/cf_ole_in_storage.h"

namespace cfbytes {

using Bytes = std::vector<unsigned char>;

inline void U32(Bytes& b, std::uint32_t v) {
  unsigned char w[4];
  PutU32(w, v);
  b.insert(b.end(), w, w + 4);
}
inline void U16(Bytes& b, std::uint16_t v) {
  unsigned char w[2];
  PutU16(w, v);
  b.insert(b.end(), w, w + 2);
}

struct Entry {
  std::string name;
  std::uint32_t nameId;
  std::uint32_t elementNumber;
  std::uint8_t compressed;
  std::uint32_t chunkListOffset;
};

class CodeFileBytes {
 public:
  CodeFileBytes() : m_Bytes(8, 0) {}

  std::uint32_t End() const { return static_cast<std::uint32_t>(m_Bytes.size()); }
  std::uint32_t Raw(const Bytes& data) {
    const std::uint32_t at = End();
    m_Bytes.insert(m_Bytes.end(), data.begin(), data.end());
    return at;
  }
  // A chunk list; chunks are given first to last and stored last first.
  std::uint32_t List(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& chunks) {
    const std::uint32_t at = End();
    U32(m_Bytes, static_cast<std::uint32_t>(chunks.size()));
    for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
      U32(m_Bytes, it->first);
      U32(m_Bytes, it->second);
    }
    return at;
  }
  // One stored stream in chunks of at most `chunk` bytes; returns its list.
  std::uint32_t Stream(const Bytes& data, std::uint32_t chunk = 4096) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> chunks;
    std::size_t done = 0;
    do {
      const std::size_t n = std::min<std::size_t>(chunk, data.size() - done);
      chunks.push_back({Raw(Bytes(data.data() + done, data.data() + done + n)), static_cast<std::uint32_t>(n)});
      done += n;
    } while (done < data.size());
    return List(chunks);
  }
  void Add(const std::string& name, std::uint32_t id, std::uint32_t number, std::uint32_t list,
           std::uint8_t compressed = 0) {
    m_Entries.push_back({name, id, number, compressed, list});
  }

  // The finished bytes: directory (inline names when `inlineNames`), then
  // the name table of the distinct (name, id) pairs unless inline.
  Bytes Build(bool inlineNames) const {
    Bytes b = m_Bytes;
    PutU32(b.data(), static_cast<std::uint32_t>(m_Entries.size()));
    PutU32(b.data() + 4, static_cast<std::uint32_t>(b.size()));
    for (const Entry& e : m_Entries) {
      if (inlineNames) {
        b.push_back(static_cast<unsigned char>(e.name.size()));
        b.insert(b.end(), e.name.begin(), e.name.end());
      } else {
        U32(b, e.nameId);
      }
      U32(b, e.elementNumber);
      b.push_back(e.compressed);
      U32(b, e.chunkListOffset);
    }
    if (!inlineNames) {
      std::vector<std::pair<std::string, std::uint32_t>> names;
      for (const Entry& e : m_Entries) {
        if (std::find(names.begin(), names.end(), std::make_pair(e.name, e.nameId)) == names.end()) {
          names.push_back({e.name, e.nameId});
        }
      }
      U32(b, static_cast<std::uint32_t>(names.size()));
      for (const auto& [name, id] : names) {
        U16(b, static_cast<std::uint16_t>(name.size()));
        b.insert(b.end(), name.begin(), name.end());
        U32(b, id);
      }
    }
    return b;
  }

 private:
  Bytes m_Bytes;
  std::vector<Entry> m_Entries;
};

// A property set holding the given version (major 3001, minor 3000); a
// negative number leaves the property out.
inline void SetVersion(PropertySet& set, int major, int minor) {
  if (major >= 0) set.Set(Property(3001, Variant(static_cast<std::uint16_t>(major))));
  if (minor >= 0) set.Set(Property(3000, Variant(static_cast<std::uint16_t>(minor))));
}

inline std::unique_ptr<InFile> MemoryOf(const Bytes& bytes) {
  auto file = std::make_unique<MemFile>();
  if (!bytes.empty()) file->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  file->Seek(0, kSeekBegin);
  return file;
}

inline std::shared_ptr<CF_OLEInStorage> Open(const Bytes& code, int major = 1, int minor = 1) {
  PropertySet set(u"\x0005QuillonSummaryInformation");
  SetVersion(set, major, minor);
  return CF_OLEInStorage::CreateOver(MemoryOf(code), set);
}

inline Bytes ReadAll(InStream& in, std::uint32_t piece = 1000) {
  Bytes out;
  std::vector<unsigned char> buf(piece);
  for (;;) {
    const std::uint32_t n = in.Read(buf.data(), piece);
    if (n == 0) break;
    out.insert(out.end(), buf.data(), buf.data() + n);
  }
  return out;
}

inline Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace cfbytes
