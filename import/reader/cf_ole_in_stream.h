#pragma once
// One logical input stream of the code file: its chunk list is read when it
// opens (count and lengths checked against the file), its chunks are read
// from the last listed to the first, each at its own offset, so any number
// of streams can be read interleaved; small reads are served from up to
// 512 bytes of the current chunk read at once. A compressed stream (flag exactly 1)
// inflates through zlib with window bits 10 up to an output limit. The
// stream keeps its container alive.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "container/lz_in_stream.h"
#include "import/reader/cf_in_storage.h"
#include "import/reader/cf_ole_in_storage.h"

class CF_OLEInStream final : public CF_InStream {
 public:
  CF_OLEInStream(std::shared_ptr<CF_OLEInStorage> storage, const CF_OLEInStorage::Entry& entry,
                 std::uint64_t inflateLimit);
  CF_OLEInStream(const CF_OLEInStream&) = delete;
  CF_OLEInStream& operator=(const CF_OLEInStream&) = delete;
  ~CF_OLEInStream() override;

  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  // A read the bytes read ahead hold whole (a value of a record's column),
  // inline and counted as Read counts it; false, nothing read, otherwise.
  bool ReadHeld(void* buffer, std::uint32_t count) {
    if (m_Entry.compressed == 1 || !m_Impl.ReadAhead(buffer, count)) return false;
    m_Storage->CountStreamBytes(count);
    return true;
  }
  const CF_OLEInStorage::Entry& GetEntry() const { return m_Entry; }

  // The start of an entry's chunk list as a stream reads it when it opens:
  // the count, and the first chunk's record in the same read where the
  // file holds it. A list that cannot start in the file is corrupt.
  struct ChunkListHead {
    std::uint32_t count = 0;
    bool withFirst = false;
    unsigned char first[8] = {};
  };
  static ChunkListHead ReadChunkListHead(CF_OLEInStorage& reader, const CF_OLEInStorage::Entry& entry);

 private:
  class InImpl final : public InStream {
   public:
    InImpl(CF_OLEInStorage& reader, const CF_OLEInStorage::Entry& entry);
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    // A read the bytes read ahead hold (a value of a record's column): what
    // Read gives, without its call. False, nothing read, otherwise.
    bool ReadAhead(void* buffer, std::uint32_t count) {
      if (count > m_AheadEnd - m_AheadAt) return false;
      std::memcpy(buffer, m_Ahead + m_AheadAt, count);
      m_AheadAt += count;
      return true;
    }

   private:
    struct Chunk {
      std::uint32_t offset;
      std::uint32_t length;
    };
    // Bytes of the current chunk read ahead for small reads (values of a
    // few bytes each): never past the chunk's end or the file's, so a
    // damaged chunk fails the same read as without them.
    static constexpr std::uint32_t kAhead = 512;
    std::uint32_t Fill();
    // The chunk being read; null after the last.
    const Chunk* Current() const { return !m_Chunks.empty() ? &m_Chunks.back() : m_HasSingle ? &m_Single : nullptr; }
    void DropCurrent() {
      if (!m_Chunks.empty()) {
        m_Chunks.pop_back();
      } else {
        m_HasSingle = false;
      }
    }

    CF_OLEInStorage& m_Reader;
    // Most streams have one chunk, kept here without a list.
    Chunk m_Single{0, 0};
    bool m_HasSingle = false;
    std::vector<Chunk> m_Chunks;  // of more: in file order, the stream's last chunk first
    std::uint32_t m_Position = 0;  // in the current chunk, of what was read from the file
    std::uint32_t m_AheadAt = 0;   // the part of m_Ahead not yet handed out
    std::uint32_t m_AheadEnd = 0;
    unsigned char m_Ahead[kAhead];
  };

  std::shared_ptr<CF_OLEInStorage> m_Storage;
  CF_OLEInStorage::Entry m_Entry;
  InImpl m_Impl;
  std::uint64_t m_InflateLimit;
  std::unique_ptr<LZ_InStream> m_Inflater;
};
