/*
 * Turns chunks scattered over the code file into one continuous run of bytes. Opening checks the
 * chunk list and loads its records; reading then takes chunks off the back of that list, through a
 * small buffer for short requests and straight into the caller's memory for long ones. For a
 * compressed entry an inflater sits between this chunk reader and the caller.
 */
#include "import/reader/cf_ole_in_stream.h"

#include <algorithm>
#include <cstring>

#include "container/filter_exception.h"
#include "container/little_endian.h"

namespace {

[[noreturn]] void Corrupt() { ThrowFilterException("The code file is corrupt"); }

}  // namespace

// m_Storage and m_Entry are declared before m_Impl and so are set first; the constructor of m_Impl
// already reads the file through them.
CF_OLEInStream::CF_OLEInStream(std::shared_ptr<CF_OLEInStorage> storage, const CF_OLEInStorage::Entry& entry,
                               std::uint64_t inflateLimit)
    : m_Storage(std::move(storage)), m_Entry(entry), m_Impl(*m_Storage, m_Entry), m_InflateLimit(inflateLimit) {}

CF_OLEInStream::~CF_OLEInStream() = default;

std::uint32_t CF_OLEInStream::Read(void* buffer, std::uint32_t count) {
  std::uint32_t n = 0;
  if (m_Entry.compressed != 1) {
    n = m_Impl.ReadAhead(buffer, count) ? count : m_Impl.Read(buffer, count);
  } else {
    // Made at the first read, the inflater pulls its compressed input from m_Impl; the bytes
    // counted below are then inflated ones.
    if (!m_Inflater) m_Inflater = LZ_InStream::Create(&m_Impl, 10, m_InflateLimit);
    n = m_Inflater->Read(buffer, count);
  }
  m_Storage->CountStreamBytes(n);
  return n;
}

CF_OLEInStream::ChunkListHead CF_OLEInStream::ReadChunkListHead(CF_OLEInStorage& reader,
                                                                 const CF_OLEInStorage::Entry& entry) {
  const std::uint64_t size = reader.Size();
  const std::uint64_t list = entry.chunkListOffset;
  // The sums are 64-bit, so a large offset cannot wrap. In a 100-byte file a list at 90 passes,
  // but its first record would end at 102 and is left out.
  if (list + 4 > size) Corrupt();
  // Most streams have one chunk: the count and its record in one read
  // where the file holds them.
  unsigned char head[4 + 8];
  ChunkListHead out;
  out.withFirst = list + sizeof head <= size;
  reader.ReadAt(head, out.withFirst ? sizeof head : 4, entry.chunkListOffset);
  out.count = GetU32(head);
  if (out.withFirst) std::memcpy(out.first, head + 4, sizeof out.first);
  return out;
}

CF_OLEInStream::InImpl::InImpl(CF_OLEInStorage& reader, const CF_OLEInStorage::Entry& entry) : m_Reader(reader) {
  const std::uint64_t size = reader.Size();
  const std::uint64_t list = entry.chunkListOffset;
  const ChunkListHead head = ReadChunkListHead(reader, entry);
  const bool withFirst = head.withFirst;
  const std::uint64_t count = head.count;
  // list + 4 <= size is already ensured, so the subtraction cannot wrap. With 20 bytes left a
  // count of 2 passes and 3 is refused before memory is reserved for it.
  if (count * 8 > size - (list + 4)) Corrupt();
  std::uint64_t total = 0;
  auto read = [&](const unsigned char* record) {
    const Chunk c{GetU32(record), GetU32(record + 4)};
    // Chunks never overlap, so together they cannot exceed the file.
    total += c.length;
    if (total > size) Corrupt();
    return c;
  };
  if (count == 0) return;
  if (count == 1 && withFirst) {
    m_Single = read(head.first);
    m_HasSingle = true;
    return;
  }
  m_Chunks.reserve(static_cast<std::size_t>(count));
  auto add = [&](const unsigned char* record) { m_Chunks.push_back(read(record)); };
  std::vector<unsigned char> records(static_cast<std::size_t>(count * 8));
  reader.ReadAt(records.data(), static_cast<std::uint32_t>(records.size()), static_cast<std::uint32_t>(list + 4));
  for (std::size_t i = 0; i < count; ++i) add(records.data() + 8 * i);
}

// Call it with a current chunk and an empty buffer, whose contents it replaces. m_Position moves
// by what is taken from the file, not by what is handed out: a 700-byte chunk gives 512, then 188.
std::uint32_t CF_OLEInStream::InImpl::Fill() {
  // What the file still holds of the current chunk, up to kAhead.
  const Chunk& c = *Current();
  const std::uint64_t at = static_cast<std::uint64_t>(c.offset) + m_Position;
  const std::uint64_t inFile = at < m_Reader.Size() ? m_Reader.Size() - at : 0;
  const auto k = static_cast<std::uint32_t>(std::min<std::uint64_t>({c.length - m_Position, inFile, kAhead}));
  if (k) m_Reader.ReadAt(m_Ahead, k, static_cast<std::uint32_t>(at));
  m_Position += k;
  m_AheadAt = 0;
  m_AheadEnd = k;
  return k;
}

std::uint32_t CF_OLEInStream::InImpl::Read(void* buffer, std::uint32_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  // A small read the bytes read ahead hold (a value of a record's column).
  if (count <= m_AheadEnd - m_AheadAt) {
    std::memcpy(out, m_Ahead + m_AheadAt, count);
    m_AheadAt += count;
    return count;
  }
  std::uint32_t done = 0;
  while (done < count) {
    if (m_AheadAt < m_AheadEnd) {
      const std::uint32_t k = std::min(count - done, m_AheadEnd - m_AheadAt);
      std::memcpy(out + done, m_Ahead + m_AheadAt, k);
      m_AheadAt += k;
      done += k;
      continue;
    }
    const Chunk* current = Current();
    if (!current) break;
    const Chunk& c = *current;
    if (m_Position >= c.length) {
      DropCurrent();
      m_Position = 0;
      continue;
    }
    // Under 256 bytes the buffer is filled and the next pass serves them. Fill gives 0 here only
    // when the file ends at or before this position, and the check below then throws.
    if (count - done < kAhead / 2 && Fill() > 0) continue;
    // A large read, or the file ends inside the chunk: read it directly
    // (damage is found here, as always).
    const std::uint32_t k = std::min(count - done, c.length - m_Position);
    const std::uint64_t at = static_cast<std::uint64_t>(c.offset) + m_Position;
    if (at + k > m_Reader.Size()) Corrupt();
    m_Reader.ReadAt(out + done, k, static_cast<std::uint32_t>(at));
    done += k;
    m_Position += k;
  }
  return done;
}
