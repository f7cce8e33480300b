/*
 * Puts a write cache over a newly created stream, leaving a gap at its start that WriteHeader
 * fills last, writing past the cache.
 */
#include "container/cf_out_container.h"

#include "container/container_names.h"
#include "container/little_endian.h"
#include "container/ole_storage.h"
#include "container/ole_stream.h"

namespace {

constexpr std::uint32_t kHeaderSize = 8;

OLEStream* CreateCodeFile(OLEStorage& storage) { return new OLEStream(storage, kCF_CodeFileStream, kOleCreateMode); }

}  // namespace

CF_OutContainer::CF_OutContainer(OLEStorage& storage) : CF_OutContainer(storage, CreateCodeFile(storage)) {}

CF_OutContainer::CF_OutContainer(OLEStorage&, OLEStream* stream) : CachedOutStream(stream, true), m_Stream(stream) {
  PresetFlushed(kHeaderSize);
  m_Stream->Seek(static_cast<std::int32_t>(kHeaderSize), kSeekBegin);
}

void CF_OutContainer::WriteHeader(std::uint32_t entryCount, std::uint32_t directoryOffset) {
  // Cached bytes must go out before the seek to 0. Afterwards the stream stands just behind the
  // header, so nothing may be appended any more.
  Flush();
  unsigned char header[kHeaderSize];
  PutU32(header, entryCount);
  PutU32(header + 4, directoryOffset);
  m_Stream->Seek(0, kSeekBegin);
  m_Stream->Write(header, kHeaderSize);
}
