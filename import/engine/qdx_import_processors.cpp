/*
 * The base class answers null from its three factories and does nothing for tables, so a derived
 * class overrides just the levels it reads.
 */
#include "import/engine/qdx_import_processors.h"

std::unique_ptr<QDX_InFolderProcessor> QDX_ImportProcessors::ParagraphsSet(QDX_DocumentInfo&,
                                                                           const QDX_ParagraphsSetArgs&) {
  return nullptr;
}

std::unique_ptr<QDX_InFolderProcessor> QDX_ImportProcessors::TextVariableSet(QDX_DocumentInfo&) { return nullptr; }

std::unique_ptr<QDX_InFolderProcessor> QDX_ImportProcessors::IndexDocument(QDX_DocumentInfo&) { return nullptr; }

void QDX_ImportProcessors::ProcessStoryTables(QDX_DocumentInfo&, const UIDRef&, std::int32_t) {}

QDX_ImportProcessors& QDX_ImportProcessors::None() {
  // Built on the first call and shared by later ones; callers get a reference and must not delete
  // it.
  static QDX_ImportProcessors none;
  return none;
}
