#pragma once
// "ParagraphsSet/" of a story, a footnote or a table cell: the text range
// [m_TextPos, m_TextEnd) cut into paragraphs, one "Paragraph[]/" each, and
// each paragraph cut into its "TextRun[]/" items. The import cuts the same
// text the same way, so where a run starts and ends is part of the format.
#include <cstdint>
#include <map>
#include <string>

#include "export/walk/attr_record_writers.h"
#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_processor_with_style_out.h"
#include "host/core/interface_ptr.h"
#include "host/core/uid_ref.h"
#include "host/layout/composition_interfaces.h"
#include "host/objects/conditional_text.h"
#include "host/objects/hyperlinks.h"
#include "host/text/compose_scanner.h"
#include "host/text/strands.h"
#include "host/text/style_interfaces.h"

class AttributeBossList;
class ICharPositionUtils;
class IFootnote;
class IAttributeStrand;
class IComposeScanner;
class ICompositionStyle;
class IStrand;
class ITextModel;
class IDataBase;

// What every paragraph of a text range asks of its text model and of the
// host's utilities, asked once for the range instead of once a paragraph.
struct QDX_ParagraphQueries {
  InterfacePtr<IAttributeStrand> charStyles;
  InterfacePtr<IAttributeStrand> paraStyles;
  InterfacePtr<IStrand> ownedItems;
  InterfacePtr<IComposeScanner> scanner;
  IDataBase* db = nullptr;
  bool endnoteStory = false;
  UIDRef modelRef;
  InterfacePtr<IHyperlinkUtils> hyperlinks;
  InterfacePtr<ICharPositionUtils> positions;  // only for a table cell's paragraphs
  InterfacePtr<IConditionalTextUtils> conditions;
};

class QDX_ParagraphsSetProcessor final : public QDX_OutFolderProcessor {
 public:
  QDX_ParagraphsSetProcessor(QDX_DocumentInfo* context, ITextModel* textModel, std::uint32_t storyIndex,
                             std::int32_t textEnd, std::int32_t textPos, std::int32_t tableNumber,
                             std::int32_t cellValue, std::int32_t page, double width)
      : m_DocInfo(context),
        m_TextModel(textModel),
        m_StoryIndex(storyIndex),
        m_TextEnd(textEnd),
        m_TextPos(textPos),
        m_TableNumber(tableNumber),
        m_CellValue(cellValue),
        m_Page(page),
        m_Width(width) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  ITextModel* m_TextModel;
  std::uint32_t m_StoryIndex;
  std::int32_t m_TextEnd;
  std::int32_t m_TextPos;
  std::int32_t m_TableNumber;
  [[maybe_unused]] std::int32_t m_CellValue;
  std::int32_t m_Page;
  double m_Width;
};

class QDX_ParagraphProcessor final : public QDX_ProcessorWithStyle_Out {
 public:
  QDX_ParagraphProcessor(QDX_DocumentInfo* context, ITextModel* textModel, IStyle* paraStyle,
                         const AttributeBossList* overrides, std::int32_t start, std::int32_t length,
                         std::uint32_t storyIndex, std::uint32_t paraIndex, std::int32_t tableNumber,
                         std::int32_t page, double width, bool isFirst, const QDX_ParagraphQueries& queries)
      : m_DocInfo(context),
        m_TextModel(textModel),
        m_ParaStyle(paraStyle),
        m_ParaOverrides(overrides),
        m_ParaStart(start),
        m_ParaEnd(start + length),
        m_StoryIndex(storyIndex),
        m_ParaIndex(paraIndex),
        m_TableNumber(tableNumber),
        m_Page(page),
        m_Width(width),
        m_IsFirst(isFirst),
        m_Queries(queries) {}
  void Process(QDX_OutFolder& folder) override;

  QDX_DocumentInfo* m_DocInfo;
  ITextModel* m_TextModel;
  IStyle* m_ParaStyle;
  const AttributeBossList* m_ParaOverrides;
  std::int32_t m_ParaStart;
  std::int32_t m_ParaEnd;
  std::uint32_t m_StoryIndex;
  std::uint32_t m_ParaIndex;
  std::int32_t m_TableNumber;
  std::int32_t m_Page;
  double m_Width;
  bool m_IsFirst;
  float m_LineWidth = 0;
  float m_LastX = 0;
  float m_LastY = 0;
  // What the character classification met, for the coordinates.
  bool m_InlineObjectMet = false;
  double m_InlineExtent = 0;
  bool m_TableMet = false;
  std::map<std::int32_t, std::int32_t> m_ObjectOffsets;

 private:
  // The style run being cut and what its characters share.
  struct StyleRun {
    std::int32_t pos = 0;
    std::int32_t len = 0;
    std::u16string text;
    InterfacePtr<IStyle> charStyle;
    InterfacePtr<IStyle> nestedStyle;
    const AttributeBossList* overrides = nullptr;
    std::uint32_t styleRef = 0;
    std::int32_t runStart = 0;
    std::int32_t number = 0;  // of the style run within the paragraph
    // The hyperlink source that cuts the run.
    bool hyperlinkFound = false;
    TextIndex hyperlinkStart = 0;
    TextIndex hyperlinkEnd = 0;
    std::int32_t hyperlinkUID = -1;
    bool hyperlinkIsXRef = false;
    std::int32_t hyperlinkDest = -1;
  };

  void WritePending(QDX_OutFolder& folder, StyleRun& run, std::int32_t i);
  QDX_WalkPosition Position(const StyleRun& run, std::int32_t i) const;
  void AddHolder(QDX_OutFolder& folder, std::uint32_t objectID, std::uint32_t kind);
  void AddHolder(QDX_OutFolder& folder, std::uint32_t objectID, std::uint32_t kind, QDX_NumberSpace space);
  void AddRefPoint(QDX_OutFolder& folder, std::uint32_t objectID, std::uint32_t refType, std::uint32_t markerType,
                   const char16_t* name, std::uint32_t number);
  void AddSpecial(QDX_OutFolder& folder, StyleRun& run, std::int32_t i, const char16_t* name, const char16_t* data,
                  std::uint8_t flag);
  void AddLinkEnd(QDX_OutFolder& folder, const StyleRun& run, std::int32_t i);
  // "**" before a table that opens the footnote's text, as the import
  // expects; taken out again after the walk.
  void InsertMarkBeforeTable(IFootnote* footnote);
  void AddRun(QDX_OutFolder& folder, QDX_OutFolderProcessor& run);
  // One character of the style run; may write runs and move run.runStart.
  void Classify(QDX_OutFolder& folder, StyleRun& run, std::int32_t& i, IStrand* ownedItems);
  // The owned items of the style run being walked, collected once per run
  // and handed out by position.
  void CollectRunItems(IStrand* strand, TextIndex from, TextIndex end);
  void ItemsAt(IStrand* strand, TextIndex at, K2Vector<OwnedItemData>& items);
  // Whether an owned item of the run lies at `at` (moving the hand-out on).
  bool HasItemAt(IStrand* strand, TextIndex at);
  // The position of the next owned item HasItemAt would hand out (every
  // unit before it has none); the lowest index when the text was edited
  // since the items were collected, so that HasItemAt is asked.
  TextIndex ItemFreeUntil() const;
  // The host's position utility is queried once per paragraph by the caller,
  // and only for a table cell's paragraph (the others never use the widths).
  void MeasureCharacter(const ICharPositionUtils* positions, std::int32_t i, TextIndex at);
  UID NestedStyle(const ICompositionStyle* settings, UID charUID, TextIndex pos) const;

  struct RunItems {
    K2Vector<OwnedItemData> all;
    std::size_t next = 0;
    TextIndex end = 0;
    std::size_t edits = 0;  // m_InsertedTexts.size() when collected
  };
  RunItems m_RunItems;
  const QDX_ParagraphQueries& m_Queries;
  IDataBase* m_DataBase = nullptr;
  bool m_EndnoteStory = false;
  std::int32_t m_RunNumber = 0;
  float m_LargestLine = 0;
  float m_CurrentLine = 0;
};
