#pragma once
// Stepping through the two sequences of a paragraph at once: the document's
// source runs (NextTRFromSource), the container's "TextRun[]/" items
// (NextTRFromQDX) and the objects inside a source run
// (HasTextRunGotObjectOrTable). Lengths are UTF-16 units and a run never
// ends inside a surrogate pair.
#include <cstdint>

#include "import/engine/run_record.h"

class QDX_DocumentInfo;
class QDX_InFolder;
class QDX_ParagraphProcessor;

// What NextTRFromQDX read.
struct QDX_RunFromQDX {
  bool exists = false;  // a "TextRun[]/" item (or a pending kind) was there
  std::int32_t length = 0;
  bool objectQDX = false;
  bool tableQDX = false;
  bool hyperlinkQDX = false;
  bool bookmarkQDX = false;
  bool xrefQDX = false;
  std::int32_t folderID = -1;  // a placeholder's pool folder
  bool footnote = false;       // a footnote's placeholder
  std::int32_t returns = 0;    // column breaks standing for a return of their own
};

// What HasTextRunGotObjectOrTable found.
struct QDX_SourceObject {
  std::int32_t offset = -1;  // in the current source run; -1 none
  bool object = false;
  bool table = false;
  bool bookmark = false;
};

// Length of the next source run from m_CurrPos (its paragraph return left
// out), 0 at the end of the paragraph's text.
std::int32_t NextTRFromSource(QDX_ParagraphProcessor& p);
// Reads the next container run (its text is written at m_CurrPos).
QDX_RunFromQDX NextTRFromQDX(QDX_ParagraphProcessor& p, QDX_InFolder& paragraph, std::int32_t mode);
QDX_SourceObject HasTextRunGotObjectOrTable(QDX_DocumentInfo& context, std::int32_t story, std::int32_t paragraph,
                                            std::int32_t textRun, std::int32_t tableID, RunRecord& record);
QDX_SourceObject RealHasTextRunGotObjectOrTable(QDX_DocumentInfo& context, RunRecord& record);
// Units of table number t as the private data gives them; 0 when unknown.
std::int32_t FindSizeTable(QDX_DocumentInfo& context, std::int32_t t);
// Units of the table whose anchor stands at `at` in the document: its
// character and the continuations after it.
std::int32_t TableUnitsAt(RunRecord& record, std::int32_t at);

// The unit at `at` of the model's text; 0 past its end.
char16_t UnitAt(ITextModel* model, std::int32_t at);
// The same of the record's story, through the view it keeps.
char16_t UnitAt(const RunRecord& r, std::int32_t at);
