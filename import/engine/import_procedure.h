#pragma once
// The whole import of one container: the stream is copied to a temporary
// file, the embedded document restored into another (at most 64 MiB), opened
// twice (the new document and an untouched reference copy), the container
// walked over the new document, the reference copy closed and both temporary
// files deleted. The new document is the result only when all of it went
// through: on any failure after the first open it is closed again and the
// result stays empty, so a caller never takes an untranslated or half
// rewritten document for a translation.
#include <cstdint>
#include <string>

#include "host/core/uid_ref.h"
#include "host/session/pm_stream.h"
#include "host/values/pm_string.h"

// The largest embedded document the import restores.
constexpr std::uint64_t kMaxEmbeddedDocument = 64ull << 20;

// What went wrong, for a caller that gets no document.
struct QDX_ImportOutcome {
  UIDRef m_Document;  // empty on failure
  PMString m_Message;
};

// Sets *result to the new document, or to the empty reference.
QDX_ImportOutcome ImportContainer(IPMStream* stream);

// The file beside the container the coordinates step writes the document to:
// "<container without its extension>.indd", or, when a file of that name
// exists, the first "<...> (n).indd" that does not.
std::string FreeDocumentPathBeside(const std::string& containerPath);
