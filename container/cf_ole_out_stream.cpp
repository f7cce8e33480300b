#include "container/cf_ole_out_stream.h"

#include <algorithm>
#include <cstring>

#include "container/cf_ole_out_storage.h"
#include "container/filter_exception.h"
#include "container/little_endian.h"
#include "container/mem_file.h"

CF_OLEOutStream::CF_OLEOutStream(std::shared_ptr<CF_OLEOutStorage> storage, const CF_StreamEntry& entry)
    : m_Storage(std::move(storage)),
      m_Entry(entry),
      m_Buffers(m_Storage->LendBuffers()),
      m_Chunker(*m_Storage, m_Entry, m_Buffers->chunk),
      m_Front(m_Buffers->front) {}

CF_OLEOutStream::~CF_OLEOutStream() {
  if (m_State != State::kClosed) m_Storage->StreamAbandoned(*this);
  ReturnBuffers();
}

void CF_OLEOutStream::ReturnBuffers() noexcept {
  if (m_Buffers) m_Storage->TakeBackBuffers(std::move(m_Buffers));
}

void CF_OLEOutStream::CheckOpen() const {
  if (m_State == State::kClosed) ThrowFilterException("Write to a closed stream of the code file");
  if (m_State == State::kFailed) ThrowFilterException("Write fault");
}

void CF_OLEOutStream::Write(const void* data, std::uint32_t length) {
  if (length == 0) return;
  CheckOpen();
  try {
    const auto* p = static_cast<const unsigned char*>(data);
    while (length > 0) {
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
      m_Deflater->Finish();
      m_Deflater.reset();
    }
    m_Chunker.Finish();
  } catch (...) {
    m_State = State::kFailed;
    m_Storage->MarkFailed();
    throw;
  }
  m_State = State::kClosed;
  ReturnBuffers();
}

void CF_OLEOutStream::SetKey(const CF_StreamEntry& key) {
  m_Entry.nameId = key.nameId;
  m_Entry.elementNumber = key.elementNumber;
}

void CF_OLEOutStream::OutImpl::Write(const void* data, std::uint32_t length) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (length > 0) {
    const std::uint32_t n = std::min(length, kChunkSize - m_Fill);
    std::memcpy(m_Buffer + m_Fill, p, n);
    m_Fill += n;
    p += n;
    length -= n;
    if (m_Fill == kChunkSize) FlushChunk();
  }
}

void CF_OLEOutStream::OutImpl::FlushChunk() {
  const std::uint32_t offset = m_Writer.WriteChunk(m_Buffer, m_Fill);
  m_Chunks.push_back({offset, m_Fill});
  m_Fill = 0;
}

void CF_OLEOutStream::OutImpl::Finish() {
  FlushChunk();
  m_Entry.chunkListOffset = m_Writer.WriteChunk(nullptr, 0);
  std::vector<unsigned char> list(4 + 8 * m_Chunks.size());
  PutU32(list.data(), static_cast<std::uint32_t>(m_Chunks.size()));
  unsigned char* p = list.data() + 4;
  for (auto it = m_Chunks.rbegin(); it != m_Chunks.rend(); ++it, p += 8) {
    PutU32(p, it->offset);
    PutU32(p + 4, it->length);
  }
  m_Writer.WriteChunk(list.data(), static_cast<std::uint32_t>(list.size()));
  m_Writer.RegisterClosedStream(m_Entry);
}
