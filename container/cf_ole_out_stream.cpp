/*
 * Passes a stream's bytes through a small front buffer, a deflater if the mode asks for one, and a
 * chunk buffer into the storage. The mode has to be settled at the first flush of the front,
 * because the route taken then holds for the rest of the stream. Close drains the stages in the
 * same order and only then reports the entry to the storage. An exception on the way marks both
 * the stream and its storage failed.
 */
#include "container/cf_ole_out_stream.h"

#include <algorithm>
#include <cstring>

#include "container/cf_ole_out_storage.h"
#include "container/filter_exception.h"
#include "container/little_endian.h"
#include "container/mem_file.h"

// The chunker keeps references to m_Entry and the lent buffers, so both members must stay declared
// before it.
CF_OLEOutStream::CF_OLEOutStream(std::shared_ptr<CF_OLEOutStorage> storage, const CF_StreamEntry& entry,
                                 std::uint32_t record)
    : m_Storage(std::move(storage)),
      m_Entry(entry),
      m_Buffers(m_Storage->LendBuffers()),
      m_Chunker(*m_Storage, m_Entry, *m_Buffers),
      m_Front(m_Buffers->front),
      m_Record(record) {}

CF_OLEOutStream::~CF_OLEOutStream() {
  if (m_State != State::kClosed) m_Storage->StreamAbandoned(*this);
  ReturnBuffers();
}

void CF_OLEOutStream::ReturnBuffers() noexcept {
  // The null test lets the destructor call this again after Close has given the buffers back.
  if (m_Buffers) m_Storage->TakeBackBuffers(std::move(m_Buffers));
}

void CF_OLEOutStream::CheckOpen() const {
  if (m_State == State::kClosed) ThrowFilterException("Write to a closed stream of the code file");
  if (m_State == State::kFailed) ThrowFilterException("Write fault");
}

void CF_OLEOutStream::Write(const void* data, std::uint32_t length) {
  // An empty write returns before the state check, so it does not throw even on a closed stream.
  if (length == 0) return;
  CheckOpen();
  try {
    const auto* p = static_cast<const unsigned char*>(data);
    while (length > 0) {
      // With 1000 bytes waiting, a write of 100 copies 24, flushes the full 1024 and leaves 76 in
      // the front.
      const std::uint32_t n = std::min(length, kFrontSize - m_FrontFill);
      std::memcpy(m_Front + m_FrontFill, p, n);
      m_FrontFill += n;
      p += n;
      length -= n;
      if (m_FrontFill == kFrontSize) FlushFront();
    }
  } catch (...) {
    m_State = State::kFailed;
    m_Storage->MarkFailed();
    throw;
  }
}

void CF_OLEOutStream::FlushFront() {
  if (m_Entry.compressMode == kCF_Choose) {
    // Only Close flushes a partly filled front, so in this mode the front then holds the whole
    // stream and the trial sees all of it. An empty stream ends up stored, as no size is below 0.
    if (m_FrontFill < kFrontSize) {
      MemFile trial;
      {
        std::unique_ptr<LZ_OutStream> deflater = LZ_OutStream::Create(&trial, -1, 15, 8);
        deflater->Write(m_Front, m_FrontFill);
        deflater->Finish();
      }
      m_Entry.compressMode = trial.GetSize() < m_FrontFill ? kCF_Deflate : kCF_Store;
    } else {
      m_Entry.compressMode = kCF_Deflate;
    }
  }
  if (m_Entry.compressMode == kCF_Deflate) {
    if (!m_Deflater) m_Deflater = LZ_OutStream::Create(&m_Chunker, -1, 10, 3);
    m_Deflater->Write(m_Front, m_FrontFill);
  } else {
    m_Chunker.Write(m_Front, m_FrontFill);
  }
  m_FrontFill = 0;
}

void CF_OLEOutStream::Close() {
  if (m_State == State::kClosed) return;
  CheckOpen();
  try {
    FlushFront();
    if (m_Deflater) {
      // Finishing the deflater can still push bytes into the chunker, so it must come before the
      // chunker's own Finish.
      m_Deflater->Finish();
      m_Deflater.reset();
    }
    m_Chunker.Finish();
    m_Storage->StreamClosed(*this);
  } catch (...) {
    m_State = State::kFailed;
    m_Storage->MarkFailed();
    throw;
  }
  m_State = State::kClosed;
  ReturnBuffers();
}

void CF_OLEOutStream::SetKey(std::uint32_t nameId, std::uint32_t elementNumber, std::uint32_t record) {
  m_Entry.nameId = nameId;
  m_Entry.elementNumber = elementNumber;
  m_Record = record;
}

void CF_OLEOutStream::OutImpl::Write(const void* data, std::uint32_t length) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (length > 0) {
    const std::uint32_t n = std::min(length, kChunkSize - m_Fill);
    std::memcpy(m_Buffers.chunk + m_Fill, p, n);
    m_Fill += n;
    p += n;
    length -= n;
    if (m_Fill == kChunkSize) FlushChunk();
  }
}

void CF_OLEOutStream::OutImpl::FlushChunk() {
  const std::uint32_t offset = m_Writer.WriteChunk(m_Buffers.chunk, m_Fill);
  m_Buffers.chunks.push_back({offset, m_Fill});
  m_Fill = 0;
}

void CF_OLEOutStream::OutImpl::Finish() {
  // Written even when empty: 8192 bytes give chunks of 4096, 4096 and 0.
  FlushChunk();
  // A write of no bytes yields the offset at which the chunk list is about to start.
  m_Entry.chunkListOffset = m_Writer.WriteChunk(nullptr, 0);
  // One write, as the cache in front of the code file has always seen it.
  const auto& chunks = m_Buffers.chunks;
  std::vector<unsigned char>& list = m_Buffers.list;
  list.resize(4 + 8 * chunks.size());
  PutU32(list.data(), static_cast<std::uint32_t>(chunks.size()));
  unsigned char* p = list.data() + 4;
  // The list runs from the last chunk to the first; three chunks take 4 + 24 = 28 bytes.
  for (auto it = chunks.rbegin(); it != chunks.rend(); ++it, p += 8) {
    PutU32(p, it->offset);
    PutU32(p + 4, it->length);
  }
  m_Writer.WriteChunk(list.data(), static_cast<std::uint32_t>(list.size()));
}
