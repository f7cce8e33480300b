/*
 * Answers the host's questions about the format and passes the stream to ImportContainer, turning
 * its outcome into an error code.
 */
#include "import/engine/quillon_import_filter.h"

#include "import/engine/import_procedure.h"

PMString QuillonImportFilter::GetFormatName() const {
  PMString name(kImportFormatNameKey);
  name.Translate();
  return name;
}

PMString QuillonImportFilter::GetExtension() const {
  PMString extension(kImportFileExtensionKey);
  extension.Translate();
  return extension;
}

std::int32_t QuillonImportFilter::CanImportThisFile(const ImportCandidate& candidate) {
  const PMString extension = GetExtension();
  // Without this test an empty extension would match candidates that have none.
  if (extension.IsEmpty()) return 0;
  return candidate.GetExtension().Compare(kFalse, extension) == 0 ? 2 : 0;
}

ErrorCode QuillonImportFilter::ImportThis(IDataBase*, IPMStream* stream, std::int32_t, UIDRef* result, UIDRef*,
                                          PMString* message) {
  // Cleared first, so a failed import leaves an empty reference; the message is written only on
  // failure.
  if (result) *result = UIDRef();
  QDX_ImportOutcome outcome = ImportContainer(stream);
  if (!outcome.m_Document.IsSet()) {
    if (message) *message = outcome.m_Message;
    return kFailure;
  }
  if (result) *result = outcome.m_Document;
  return kSuccess;
}
