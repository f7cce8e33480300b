#pragma once
// The OLE stream "QuillonCodeFile" behind a write cache. Writing starts at
// offset 8; the 8 header bytes are written last, by WriteHeader.
#include <cstdint>

#include "container/cached_out_stream.h"

class OLEStorage;
class OLEStream;

class CF_OutContainer : public CachedOutStream {
 public:
  // Creates (replacing) "QuillonCodeFile" in the storage.
  explicit CF_OutContainer(OLEStorage& storage);
  // Flushes the cache, then writes the header at offset 0.
  void WriteHeader(std::uint32_t entryCount, std::uint32_t directoryOffset);

 private:
  CF_OutContainer(OLEStorage& storage, OLEStream* stream);

  OLEStream* m_Stream;  // owned by the cache
};
