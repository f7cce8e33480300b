/*
 * Supplies simple record types for the text walk and declares the lookups that turn special
 * characters and break codes into names. The two bundle processors carry their fields but write
 * nothing when processed, while the AddRecords of each run class hands the caller's processor to
 * the folder with a default-built record of its own kind. The conditional-text attribute puts its
 * texts into the document's string map when it is built and later writes their references as
 * fields.
 */
#pragma once
// TEMPORARY stand-ins until the record writers land; replaced at merge.
#include <cstdint>

#include "container/qdx_records.h"
#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_text_run_out.h"

class QDX_Attr_Out : public QDX_Attr_Rec {};

class QDX_AttrsBundleProcessorSpecialChar : public QDX_OutBundleProcessor {
 public:
  void Process(QDX_OutBundle&) override {}
  QDX_DocumentInfo* m_DocInfo = nullptr;
  const char16_t* m_Name = nullptr;
  const char16_t* m_Data = nullptr;
};
class QDX_AttrsBundleProcessorTextVariables : public QDX_OutBundleProcessor {
 public:
  void Process(QDX_OutBundle&) override {}
  QDX_DocumentInfo* m_DocInfo = nullptr;
  const char16_t* m_UID = nullptr;
  const char16_t* m_Value = nullptr;
};

// The base is virtual, so a class deriving from several of these run types shares a single
// QDX_TextRun_Out.
class QDX_SpecialCharsRun_Out : public virtual QDX_TextRun_Out {
 public:
  virtual void AddRecords(QDX_OutFolder& folder, QDX_OutBundleProcessor& p, const char* name) {
    folder.ProcessBundle(p, QDX_SpecialChar_Rec(), name, 0);
  }
};
class QDX_TextVariablesRun_Out : public virtual QDX_TextRun_Out {
 public:
  virtual void AddRecords(QDX_OutFolder& folder, QDX_OutBundleProcessor& p, const char* name) {
    folder.ProcessBundle(p, QDX_TextVariables_Rec(), name, 0);
  }
};
class QDX_ConditionalTextRun_Out : public virtual QDX_TextRun_Out {
 public:
  virtual void AddRecords(QDX_OutFolder& folder, QDX_OutBundleProcessor& p, const char* name) {
    folder.ProcessBundle(p, QDX_ConditionalText_Rec(), name, 0);
  }
};

bool LookupSpecialChar(char16_t c, const char16_t** name, const char16_t** data, std::uint8_t* flag);
bool LookupBreakType(std::uint32_t code, const char16_t** name);

class QDX_Attr_OutConditionalText : public QDX_ConditionalText_Rec, public QDX_OutRecord {
 public:
  QDX_Attr_OutConditionalText(QDX_DocumentInfo& context, const char16_t* uid, const char16_t* value) {
    m_UIDRef = context.GetStringsMap()->AddString(uid);
    m_ValueRef = context.GetStringsMap()->AddString(value);
  }
  // Field 0 is the uid's reference and field 1 the value's; another index writes nothing.
  void WriteField(std::uint32_t index, QDX_OutStream* stream) const override {
    if (index == 0) QDX_WriteValue(stream, static_cast<std::int32_t>(m_UIDRef));
    if (index == 1) QDX_WriteValue(stream, static_cast<std::int32_t>(m_ValueRef));
  }
};
