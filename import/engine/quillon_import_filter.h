#pragma once
// Dimport's import provider: names the format and its extension, claims the
// candidates whose extension is the container's, and takes the imports the
// host hands it.
#include "host/books/open_commands.h"
#include "host/core/ipm_unknown.h"

class QuillonImportFilter : public IImportProvider {
 public:
  explicit QuillonImportFilter(IPMUnknown* boss) : m_Boss(boss) {}
  virtual ~QuillonImportFilter() = default;

  IPMUnknown* QueryInterface(PMIID iid) const override { return m_Boss->QueryInterface(iid); }
  void AddRef() const override { m_Boss->AddRef(); }
  void Release() const override { m_Boss->Release(); }
  host::Boss& GetBoss() const override { return m_Boss->GetBoss(); }

  // The translated format name and extension.
  PMString GetFormatName() const;
  PMString GetExtension() const;
  // 2 for a candidate whose extension is the container's (without regard
  // to case), else 0; its type code does not decide (a file of a kind the
  // host does not know is not ours for that alone).
  std::int32_t CanImportThisFile(const ImportCandidate& candidate) override;
  // The whole import (import_procedure.h): the new document in *result, or
  // the empty reference, a failure and its message.
  ErrorCode ImportThis(IDataBase* db, IPMStream* stream, std::int32_t uiFlags, UIDRef* result, UIDRef* reserved,
                       PMString* message) override;

 private:
  IPMUnknown* m_Boss;  // no reference: the boss owns this object
};

constexpr const char* kImportFormatNameKey = "0xb4f00+100SDK RIZA Format";
constexpr const char* kImportFileExtensionKey = "0xb4f00+100file_extension RIZA";
