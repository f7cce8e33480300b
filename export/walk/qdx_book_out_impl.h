#pragma once
// The book writer: fills "Book/" for one document. It prepares the document
// (tracked changes, conditional text, XML tags), builds the export
// context, writes "DocumentsSet/", the book's "Attrs{}" and, after the
// walk, the private data. The conditions' states it changes are put back
// on every path, also when the walk fails.
#include <cstdint>
#include <map>
#include <vector>

#include "container/byte_streams.h"
#include "container/qdx_book_out.h"
#include "export/walk/qdx_document_info.h"
#include "host/document/document_interfaces.h"
#include "host/values/pm_string.h"

class IDataBase;

// The text of the warning about unaccepted tracked changes (the document's
// name follows).
inline constexpr const char* kTrackChangesWarning =
    "Warning. QDX might not be correct.\nThere are track changes that are not yet accepted.\n"
    "Please accept all changes before creating QDX.\n\nFile:  ";

class QDX_Book_Out_Impl final : public QDX_Book_Out {
 public:
  // privateData receives the private data after the walk; not owned.
  QDX_Book_Out_Impl(IDocument* document, OutStream* privateData, std::uint32_t hostVersion);
  ~QDX_Book_Out_Impl() override;

  void Process(QDX_OutFolder& folder) override;

 private:
  IDocument* m_Document;
  OutStream* m_PrivateData;
  std::uint32_t m_HostVersion;
};

// "[13.0.24.245]", the plug-in's own version, appended to text.
void VersionTag(PMString& text);
// "InDesign " + the host version's suffix + "J" for the Japanese feature
// set + the version tag.
PMString VersionText(std::uint32_t hostVersion, bool japanese);
// Every bookmark below parent, under its destination UID (the first one
// met keeps a destination).
void CollectBookmarks(std::map<std::uint32_t, QDX_BookmarkDest>& map, IDataBase* db, const UIDRef& parent);
// The states of the document's conditions, in the condition list's order.
void SaveListStates(QDX_DocumentInfo* context, IDataBase* db, std::vector<std::int16_t>& states);
void RestoreListStates(QDX_DocumentInfo* context, IDataBase* db, const std::vector<std::int16_t>& states);
