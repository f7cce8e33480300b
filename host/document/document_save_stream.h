#pragma once
// A copy of the document saved into a stream of bytes instead of a file:
// the bytes SaveACopy writes, handed over a piece at a time, so neither a
// file nor a whole copy in memory is needed (the export embeds its copy so).
#include <cstddef>
#include <cstdint>

#include "host/core/id_types.h"
#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"

// Where the bytes go; the caller's own object, not reference-counted.
class IDocumentByteSink {
 public:
  // false stops the save, which then fails.
  virtual bool Write(const std::uint8_t* bytes, std::size_t count) = 0;

 protected:
  ~IDocumentByteSink() = default;
};

// The runtime's own interface of the document object.
constexpr PMIID kIID_DocumentSaveToStream{0x7F000020};

class IDocumentSaveToStream : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_DocumentSaveToStream;
  // Writes the document as it is now into sink, through the save-a-copy
  // command (which the fault injector can fail); its own file, name and
  // modified flag stay. A sink that refuses bytes fails the save.
  virtual ErrorCode SaveACopyTo(IDocumentByteSink& sink) const = 0;
};

namespace host {
class ClassRegistry;
void RegisterDocumentSaveToStream(ClassRegistry& classes);
}  // namespace host
