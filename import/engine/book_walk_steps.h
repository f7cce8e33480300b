#pragma once
// The document-level work of the book walk on the new document: the
// document setting switched off for the walk and back on after it, the
// links unlinked for the walk and relinked after it, and the texts of
// cross-reference sources rewritten with their targets' former texts.
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/interface_ptr.h"
#include "host/core/uid_ref.h"
#include "host/document/document_interfaces.h"
#include "host/values/pm_string.h"

class ICommand;
class QDX_DocumentInfo;

// The setting 0x244 of the document object, switched through command 0x23D.
class DocumentSettingSwitch {
 public:
  explicit DocumentSettingSwitch(IDocumentObject* documentObject);
  DocumentSettingSwitch(const DocumentSettingSwitch&) = delete;
  DocumentSettingSwitch& operator=(const DocumentSettingSwitch&) = delete;
  ~DocumentSettingSwitch();
  // Reads the setting and runs the command with 0; false when the command
  // could not be made or run (then nothing was changed).
  bool SwitchOff();
  // When the setting was on: runs the same command with 1; true when it
  // is on again (or was never on). Once on again, further calls do nothing.
  bool Restore();
  bool WasOn() const { return m_WasOn; }

 private:
  IDocumentObject* m_DocumentObject;
  ICommand* m_Command = nullptr;
  bool m_WasOn = false;
  bool m_Pending = false;
};

// One link of the new document, as it is relinked after the walk.
struct RelinkRecord {
  PMString m_URI;
  UIDRef m_Resource;
  UID m_ResourceUID = kInvalidUID;
  std::uint32_t m_Object = 0;
  std::uint32_t m_Class = 0;
  std::uint32_t m_Kind = 0;
};

// Records the document's links and unlinks them.
void UnlinkDocumentLinks(IDocument* document, std::vector<RelinkRecord>& records);
// Relinks every recorded link; links already linked stay as they are.
void RelinkDocumentLinks(IDataBase* db, const std::vector<RelinkRecord>& records);

// The text of the cross-reference source uid after its format's prefix:
// its text model, position and count; false (nothing read) when uid is no
// source or its range does not hold the prefix and the two marks.
struct CrossRefSourceText {
  InterfacePtr<IPMUnknown> m_TextModel;
  TextIndex m_Position = 0;
  std::int32_t m_Count = 0;
  std::u16string m_Text;
};
bool ReadCrossRefSourceText(QDX_DocumentInfo& context, UID uid, CrossRefSourceText& out);
// Every pair of m_XRefPairs, ascending: the source shows its target's
// former text. The new text is inserted first and the old one deleted only
// after that succeeded.
void RewriteCrossReferences(QDX_DocumentInfo& context);
