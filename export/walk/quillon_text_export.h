#pragma once
// The export driver: one open document to one finished ".qdx" container.
// The container is built in a temporary file ("QXX" prefix, in the
// temporary folder) and reaches the host stream, and then a named target,
// only when it is complete: after any failure the target keeps what it had
// and the result is false. Both temporary files are deleted on every path,
// also when an exception other than FilterException passes to the caller.
//
// Inside the container, beside the node tree, "QuillonPluginPrivateData"
// holds "InDesignPlnVersion" (u32 15), "InDesignPrivate" (private_data.h)
// and "InDesignDocument", the saved copy of the document as one zlib
// stream. The copy is saved before the walk, unless a story holds
// unaccepted tracked changes and SilentMode or AcceptAllTrackChanges asks
// for them to be accepted: then the walk accepts them first and the copy
// is saved after it. A failed save fails the export.
#include <cstdint>
#include <string>

#include "host/document/document_interfaces.h"
#include "host/session/pm_stream.h"
#include "host/values/id_file.h"

// The version of the private data format.
constexpr std::uint32_t kPrivateDataVersion = 15;

struct QuillonTextExport {
  IPMStream* m_OutStream;
  IDocument* m_Document;
  std::uint32_t m_HostVersion;  // 130 for the host of this plug-in
  // After a failed Export: why, when the failure came with a message (the
  // exception's text); the callers that can say it do. Empty otherwise.
  std::string m_FailureText{};

  // target may be empty (only the host stream gets the container).
  bool Export(IDFile target);
};
