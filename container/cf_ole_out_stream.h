#pragma once
// One logical stream of the code file. Bytes are gathered in a 1024-byte
// front buffer (where mode 2 decides on compression), deflated or not, and
// cut into chunks of 4096 bytes that go to the code file as they fill. Close
// writes the last chunk and the chunk list and records the stream in its
// storage. The stream keeps its storage alive. The two buffers are lent by
// the storage while the stream is open (a container has hundreds of
// thousands of streams, nearly all a few bytes long: a fresh 5 KiB per
// stream costs more in the allocator than the bytes cost to write).
#include <cstdint>
#include <memory>
#include <vector>

#include "container/cf_out_storage.h"
#include "container/lz_out_stream.h"

class CF_OLEOutStorage;

struct CF_StreamBuffers {
  static constexpr std::uint32_t kFrontSize = 1024;
  static constexpr std::uint32_t kChunkSize = 4096;
  struct Chunk {
    std::uint32_t offset;
    std::uint32_t length;
  };
  unsigned char front[kFrontSize];
  unsigned char chunk[kChunkSize];
  // The stream's chunks and its chunk list as written; their room is kept
  // for the next stream.
  std::vector<Chunk> chunks;
  std::vector<unsigned char> list;
};

class CF_OLEOutStream final : public CF_OutStream {
 public:
  static constexpr std::uint32_t kFrontSize = CF_StreamBuffers::kFrontSize;
  static constexpr std::uint32_t kChunkSize = CF_StreamBuffers::kChunkSize;

  // record: the stream's record in its storage.
  CF_OLEOutStream(std::shared_ptr<CF_OLEOutStorage> storage, const CF_StreamEntry& entry, std::uint32_t record);
  CF_OLEOutStream(const CF_OLEOutStream&) = delete;
  CF_OLEOutStream& operator=(const CF_OLEOutStream&) = delete;
  // Writes nothing; an open stream leaves its storage failed.
  ~CF_OLEOutStream() override;

  void Write(const void* data, std::uint32_t length) override;
  void Close() override;
  // Takes the key (nameId, elementNumber) and record of a rename; the rest stays.
  void SetKey(std::uint32_t nameId, std::uint32_t elementNumber, std::uint32_t record);
  const CF_StreamEntry& GetEntry() const { return m_Entry; }
  bool IsClosed() const { return m_State == State::kClosed; }
  // Kept by the storage: the stream's record and its place among the open streams.
  std::uint32_t Record() const { return m_Record; }
  std::uint32_t OpenSlot() const { return m_OpenSlot; }
  void SetOpenSlot(std::uint32_t slot) { m_OpenSlot = slot; }

 private:
  enum class State { kOpen, kClosed, kFailed };

  // The chunker: 4096-byte chunks appended to the code file.
  class OutImpl final : public OutStream {
   public:
    OutImpl(CF_OLEOutStorage& writer, CF_StreamEntry& entry, CF_StreamBuffers& buffers)
        : m_Writer(writer), m_Entry(entry), m_Buffers(buffers) {}
    void Write(const void* data, std::uint32_t length) override;
    // The final chunk (possibly empty) and the chunk list.
    void Finish();

   private:
    void FlushChunk();

    CF_OLEOutStorage& m_Writer;
    CF_StreamEntry& m_Entry;
    CF_StreamBuffers& m_Buffers;  // chunk: kChunkSize bytes
    std::uint32_t m_Fill = 0;
  };

  void FlushFront();
  void CheckOpen() const;
  // Gives the buffers back to the storage once nothing more is written.
  void ReturnBuffers() noexcept;

  std::shared_ptr<CF_OLEOutStorage> m_Storage;
  CF_StreamEntry m_Entry;
  std::unique_ptr<CF_StreamBuffers> m_Buffers;
  OutImpl m_Chunker;
  std::unique_ptr<LZ_OutStream> m_Deflater;
  unsigned char* m_Front;
  std::uint32_t m_FrontFill = 0;
  std::uint32_t m_Record;
  std::uint32_t m_OpenSlot = 0;
  State m_State = State::kOpen;
};
