#include "import/engine/quillon_import_filter.h"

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
  if (extension.IsEmpty()) return 0;
  return candidate.GetExtension().Compare(kFalse, extension) == 0 ? 2 : 0;
}

ErrorCode QuillonImportFilter::ImportThis(IDataBase*, IPMStream*, std::int32_t, UIDRef*, UIDRef*,
                                          PMString* message) {
  if (message) *message = PMString(kImportNotBuilt);
  return kFailure;
}
