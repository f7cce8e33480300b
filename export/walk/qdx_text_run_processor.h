#pragma once
// The processors of the runs that hold text: plain text, special characters,
// breaks and text variables (QDX_TextRunProcessor), a bookmark's name
// (QDX_BookmarkTextRunProcessor), and the stream of a run's UTF-16 units.
// Every pointer they hold is borrowed from the paragraph walk, the tables of
// special characters or the host, all of which outlive the run.
#include <cstdint>

#include "export/walk/text_run_schemas.h"
#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_set_out.h"
#include "export/walk/qdx_text_run_out.h"

class AttributeBossList;
class IStyle;
class ITextModel;

// "!1:Unicodes": the units of the text, without terminator.
class QDX_TextStreamProcessor final : public QDX_OutStreamProcessor {
 public:
  QDX_TextStreamProcessor(const char16_t* text, std::int32_t length) : m_Text(text), m_Length(length) {}
  void Process(QDX_OutStream& stream) override;

 private:
  const char16_t* m_Text;
  std::int32_t m_Length;
};

class QDX_UnicodesRun_Out : public virtual QDX_TextRun_Out {
 public:
  virtual void AddText(QDX_OutFolder& folder, QDX_OutStreamProcessor& processor, const char* name);
};

class QDX_TextRunProcessor final : public QDX_SpecialCharsRun_Out,
                                   public QDX_UnicodesRun_Out,
                                   public QDX_TextVariablesRun_Out,
                                   public QDX_ConditionalTextRun_Out {
 public:
  // text is null for a break run; name is the special character's or
  // break's name, or a variable's current text; value the special
  // character's data, or the variable's UID as decimal text.
  QDX_TextRunProcessor(QDX_DocumentInfo* context, ITextModel* textModel, const IStyle* charStyle,
                       const IStyle* nestedStyle, const AttributeBossList* overrides, const char16_t* text,
                       std::int32_t length, std::uint32_t paraStyleRef, const char16_t* name, const char16_t* value,
                       bool nonStandardSymbol, bool isTextVariable)
      : m_DocInfo(context),
        m_TextModel(textModel),
        m_CharStyle(charStyle),
        m_NestedStyle(nestedStyle),
        m_Overrides(overrides),
        m_Text(text),
        m_Length(length),
        m_ParaStyleRef(paraStyleRef),
        m_SpecialName(name),
        m_SpecialValue(value),
        m_NonStandardSymbol(nonStandardSymbol),
        m_IsTextVariable(isTextVariable) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  [[maybe_unused]] ITextModel* m_TextModel;
  const IStyle* m_CharStyle;
  const IStyle* m_NestedStyle;
  const AttributeBossList* m_Overrides;
  const char16_t* m_Text;
  std::int32_t m_Length;
  std::uint32_t m_ParaStyleRef;
  const char16_t* m_SpecialName;
  const char16_t* m_SpecialValue;
  bool m_NonStandardSymbol;
  bool m_IsTextVariable;
};

class QDX_BookmarkTextRunProcessor final : public QDX_UnicodesRun_Out {
 public:
  QDX_BookmarkTextRunProcessor(QDX_DocumentInfo* context, const char16_t* text, std::uint32_t length,
                               const IStyle* charStyle, const IStyle* nestedStyle,
                               const AttributeBossList* overrides, std::uint32_t paraStyleRef)
      : m_DocInfo(context),
        m_Text(text),
        m_Length(length),
        m_CharStyle(charStyle),
        m_NestedStyle(nestedStyle),
        m_Overrides(overrides),
        m_ParaStyleRef(paraStyleRef) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  const char16_t* m_Text;
  std::uint32_t m_Length;
  const IStyle* m_CharStyle;
  const IStyle* m_NestedStyle;
  const AttributeBossList* m_Overrides;
  std::uint32_t m_ParaStyleRef;
};

// "ConditionalTextListSet/" of a run: one "ConditionalTextList[]/" per
// condition of the context's m_Conditions, in order.
class QDX_ConditionalTextListSet_Impl final : public QDX_ConditionalTextListSet_Out {
 public:
  explicit QDX_ConditionalTextListSet_Impl(QDX_DocumentInfo* context) : m_DocInfo(context) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
};

class QDX_ConditionalTextListProcessor final : public QDX_ConditionalTextRun_Out {
 public:
  QDX_ConditionalTextListProcessor(QDX_DocumentInfo* context, const char16_t* id, const char16_t* name)
      : m_DocInfo(context), m_ConditionID(id), m_ConditionName(name) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  const char16_t* m_ConditionID;
  const char16_t* m_ConditionName;
};

class QDX_BundleProcessorConditionalText final : public QDX_OutBundleProcessor {
 public:
  void Process(QDX_OutBundle& bundle) override;

  QDX_DocumentInfo* m_DocInfo = nullptr;
  const char16_t* m_ConditionID = nullptr;
  const char16_t* m_ConditionName = nullptr;
};
