#pragma once
// Writing the translated text: one container "TextRun[]/" item
// (QDX_TextRunProcessor), its text stream and special characters, and
// CreateText, the one operation that deletes, inserts and replaces text of a
// RunRecord's story. Sizes are UTF-16 units; a surrogate pair is never split.
#include <cstdint>
#include <string>
#include <string_view>

#include "import/engine/qdx_processors_in.h"
#include "import/engine/run_record.h"

// Replaces the oldSize units at m_CurrPos by the first newSize units of
// m_Text; m_CurrPos moves by newSize and m_ParaEnd by newSize - oldSize.
// Tables, table continuations and (unless keepSpecObjects) U+FEFF markers in
// the old text are never deleted: the rest around them is, they stay after
// the new text and m_CurrPos moves past them too. False when nothing could be
// written (a position at or past the paragraph's end, negative sizes, new
// text holding U+0016 or U+0017, a host failure).
bool CreateText(RunRecord& record, std::int32_t oldSize, std::int32_t newSize, bool checkParagraph,
                bool keepSpecObjects);

// The character of a special-character record (0 for a break, whose kind goes
// to breakKind, and for an unknown name).
char16_t SpecialCharFromName(std::u16string_view name, const char16_t* data, std::int32_t& breakKind);

// Run kinds of a container run.
enum QDX_RunKind : std::int32_t {
  kRunText = 0,
  kRunObject = 1,
  kRunTable = 2,
  kRunHyperlink = 3,
  kRunBookmarkStart = 4,
  kRunBookmarkEnd = 5,
  kRunXRef = 6,
  kRunComment = 7,
  kRunTextAnchor = 8,
};

class QDX_TextRunProcessor final : public QDX_TextRun_In {
 public:
  QDX_TextRunProcessor(QDX_DocumentInfo* context, RunRecord* record, std::int32_t mode, std::int32_t story)
      : m_Context(context), m_Record(record), m_Mode(mode), m_Story(story) {}
  bool Process(QDX_InFolder& folder) override;

  std::int32_t RunLength() const { return m_RunLen; }
  std::int32_t Kind() const { return m_Kind; }
  // A placeholder's pool folder (-1 none) and marker type ("table", "footnote", ...).
  std::int32_t FolderID() const { return m_FolderID; }
  const std::u16string& Marker() const { return m_Marker; }
  // Column-break records of the run that stand for a return of their own.
  std::int32_t Returns() const { return m_Returns; }

 private:
  QDX_DocumentInfo* m_Context;
  RunRecord* m_Record;
  std::int32_t m_Mode;
  [[maybe_unused]] std::int32_t m_Story;
  std::int32_t m_RunLen = 0;
  std::int32_t m_Kind = kRunText;
  std::int32_t m_FolderID = -1;
  std::u16string m_Marker;
  std::int32_t m_Returns = 0;
};

class QDX_TextStreamProcessor final : public QDX_InStreamProcessor {
 public:
  QDX_TextStreamProcessor(QDX_DocumentInfo* context, RunRecord* record, std::int32_t oldSize)
      : m_Context(context), m_Record(record), m_OldSize(oldSize) {}
  bool Process(QDX_InStream& stream) override;
  // Units written into the document.
  std::int32_t Count() const { return m_Count; }

 private:
  QDX_DocumentInfo* m_Context;
  RunRecord* m_Record;
  std::int32_t m_OldSize;
  std::int32_t m_Count = 0;
};

class QDX_AttrsBundleProcessorSpecialChar final : public QDX_InBundleProcessor {
 public:
  QDX_AttrsBundleProcessorSpecialChar(QDX_DocumentInfo* context, RunRecord* record, std::int32_t oldSize)
      : m_Context(context), m_Record(record), m_OldSize(oldSize) {}
  bool Process(QDX_InBundle& bundle) override;
  std::int32_t Count() const { return m_Count; }
  std::int32_t Returns() const { return m_Returns; }

 private:
  QDX_DocumentInfo* m_Context;
  RunRecord* m_Record;
  std::int32_t m_OldSize;
  std::int32_t m_Count = 0;
  std::int32_t m_Returns = 0;
};

class QDX_ParagraphProcessor;
// The paragraph's return carries a break the container did not give: it is
// replaced by a plain return (private data from version 9). m_BreakReplaced
// is set only when the break is really gone; the paragraph keeps its length.
void SetBreak(QDX_ParagraphProcessor& processor);
