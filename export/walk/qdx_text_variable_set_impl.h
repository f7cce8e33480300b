#pragma once
// "TextVariablesSet/": the document's text variables, one
// "TextVariablesDec[]/" item per variable in the order of the document's
// variable table. An item is two runs for a custom text (the variable's UID
// text and name, then its text) and four for any other kind (UID text and
// name, the text before the value, UID text and kind name, the text after).
#include <cstdint>

#include "container/qdx_processor_with_attrs_out.h"
#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_processor_with_style_out.h"
#include "export/walk/qdx_set_out.h"

class ITextVariable;

class QDX_TextVariableSet_Impl final : public QDX_TextVariablesSet_Out {
 public:
  explicit QDX_TextVariableSet_Impl(QDX_DocumentInfo* context) : m_DocInfo(context) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
};

class QDX_TextVariables_Out : public QDX_ProcessorWithAttrs_Out, public QDX_ProcessorWithStyle_Out {
 public:
  virtual void AddChild(QDX_OutFolder& folder, QDX_OutFolderProcessor& child, std::uint32_t number,
                        const char* name) {
    folder.ProcessSubFolder(child, name, number);
  }
};

class QDX_TextVariableDeclaration final : public QDX_TextVariables_Out {
 public:
  QDX_TextVariableDeclaration(QDX_DocumentInfo* context, ITextVariable* variable, std::uint32_t uid)
      : m_DocInfo(context), m_Variable(variable), m_VariableUID(uid) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  ITextVariable* m_Variable;
  std::uint32_t m_VariableUID;
};

// The kind name written for a variable type; the empty text for a type
// without one.
const char16_t* TextVariableKindName(std::uint32_t type);
