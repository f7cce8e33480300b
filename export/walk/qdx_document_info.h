#pragma once
// The context of one export walk: the handles every processor needs, the
// walk's settings, the registries that become the private data after the
// walk, and the state one processor leaves for the next. Built once by the
// book writer; every processor gets a pointer to it. The interface
// pointers are borrowed; the context owns its containers and settings.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "container/ini_options.h"
#include "container/qdx_out_nodes.h"
#include "container/qdx_strings_map.h"
#include "export/walk/attr_slots.h"
#include "export/walk/hyperlink_ranges.h"
#include "export/walk/page_record.h"
#include "export/walk/private_attr_record.h"
#include "export/walk/walk_position.h"
#include "host/core/uid_ref.h"
#include "host/document/document_interfaces.h"
#include "host/text/text_types.h"

// The plug-in ID whose "id.ini" and "idSpecFonts.map" the walk reads.
constexpr std::uint32_t kExportPluginID = kSettingsPluginID;

struct QDX_TableEntry {
  std::uint32_t m_CharCount = 0;
  std::uint32_t m_TableUID = 0;
  friend bool operator==(const QDX_TableEntry&, const QDX_TableEntry&) = default;
};

struct QDX_BookmarkDest {
  UIDRef m_Parent;
  std::uint32_t m_Index = 0;
};

// Text the walk put into the document (the "**" before a table that opens a
// footnote), taken out again after the walk, last first.
struct QDX_InsertedText {
  UIDRef m_TextModel;
  TextIndex m_At = 0;
  std::int32_t m_Length = 0;
};

struct QDX_MasterPageEntry {
  std::uint32_t m_Page = 0;
  std::uint8_t m_Applied = 0;
};

class QDX_DocumentInfo;

// The pending table index registered for a table, removed from the pending
// list; -1 when the table is not pending.
std::int32_t FindTableId(QDX_DocumentInfo* context, std::uint32_t tableUID);

class QDX_DocumentInfo {
 public:
  QDX_DocumentInfo(IDocument* document, IDocumentObject* docObject, QDX_OutFolder* objectsPool,
                   QDX_StringsMap_Out* stringsMap);
  QDX_DocumentInfo(const QDX_DocumentInfo&) = delete;
  QDX_DocumentInfo& operator=(const QDX_DocumentInfo&) = delete;
  virtual ~QDX_DocumentInfo();

  virtual IDocumentObject* GetDocumentObject() { return m_DocObject; }
  virtual QDX_StringsMap_Out* GetStringsMap() { return m_StringsMap; }

  // The next number of "ObjectsPool/", shared by tables, notes and index marks.
  std::int32_t InsertTable(const QDX_WalkPosition& position, std::uint32_t charCount, std::uint32_t tableUID);
  std::uint32_t InsertBookmark(const QDX_WalkPosition& position, std::uint32_t uid);
  // Type 2 index mark, 4 footnote, 8 endnote; others add nothing.
  void InsertMarker(const QDX_WalkPosition& position, std::uint32_t poolNumber, std::uint32_t uid,
                    std::int32_t markerType);
  std::int32_t InsertObject(const QDX_WalkPosition& position);
  std::int32_t InsertHyperLink(const QDX_WalkPosition& position);
  void InsertMasterPage(std::uint32_t nameRef, std::uint32_t page);
  void SetMasterPageUsed(std::uint32_t nameRef);
  // A page below 1 stands for m_LastCoordPage.
  bool IsMasterPageUsed(std::int32_t page, std::uint8_t& applied) const;
  // The record of a page; null when the page has none or its record could
  // not be read (an invalid record is absent to every look-up).
  const PageRecord* FindPageRecord(std::int32_t page) const;
  // The page a master-page name gives: its first page, the next one for the
  // second page of a spread (kind 2) or for a pasteboard item right of the
  // first page; -1 for a name that is no master spread's.
  std::int32_t GetNumPage(std::uint32_t nameRef, std::uint32_t pageKind, bool onPasteboard, double x) const;
  // The document page holding the point, searching forward from the first
  // document page; the last page for a point beyond every page. Asked for
  // every paragraph, so it searches an index of the pages (built again when
  // pages are added), which gives the forward search's answer.
  std::int32_t FindPageByPosition(double x, double y) const;
  void NextItemNumber() { ++m_ItemNumber; }
  void EnterNested() { ++m_NestingLevel; }
  void LeaveNested() { --m_NestingLevel; }
  QDX_OutFolder* GetObjectsPool() { return m_ObjectsPool; }
  // The number the name of a page reads as; none when the page has no name.
  // Asked of the host once per page: names do not change during a walk, and
  // every paragraph asks for the page of its frame.
  std::optional<std::int32_t> PageNameNumber(UID page);
  // The strings-map reference of a string literal, as AddString gives it.
  // Every record names its attribute by a literal, so the reference is kept
  // by the literal's address after the first asking (which enters the text
  // where it always did). Only for texts of static storage that never
  // change; any other text goes to AddString.
  std::uint32_t LiteralRef(const char16_t* literal);

  IDocument* m_Document;
  std::int32_t m_ThreadKind = 0;
  std::uint8_t m_RunExtended = 0;
  std::uint8_t m_FirstRun = 1;
  std::int32_t m_DropCapChars = 0;
  std::int32_t m_DropCapLines = 0;
  double m_FrameLeft = 0;
  double m_FrameWidth = 0;
  double m_ParaValue = 0;
  std::uint8_t m_ParaKind1 = 0;
  std::uint8_t m_ParaKind2 = 0;
  K2Vector<UID> m_Conditions;
  std::map<std::uint32_t, std::array<std::uint32_t, 3>> m_RGBColors;
  std::map<std::uint32_t, std::array<std::uint32_t, 4>> m_CMYKColors;
  std::map<std::uint32_t, RunAttrSlots> m_ParaStyles;
  std::map<std::uint32_t, RunAttrSlots> m_CharStyles;
  std::int32_t m_TableIdx = -1;
  std::uint32_t m_BookmarkKey = 80000;
  std::vector<std::uint32_t> m_PlaceHolderTypes;
  std::vector<std::uint32_t> m_SeeUIDs;
  IniOptions m_Options;
  std::vector<PageRecord> m_Pages;
  std::int32_t m_LastCoordPage = 0;
  std::array<double, 4> m_LastCoords{};
  double m_RunMax = 0;
  double m_RunAttrMax = 0;
  std::int64_t m_RunThreadValue = 0;
  double m_FrameAngle = 0;
  std::uint8_t m_FrameRotated = 0;
  std::uint32_t m_MaxUniqueID = 0;
  std::int32_t m_UniqueID = -1;
  std::map<std::uint32_t, std::uint32_t> m_SeenUniqueIDs;
  std::map<std::uint32_t, QDX_BookmarkDest> m_BookmarkDests;
  IDocumentObject* m_DocObject;
  QDX_OutFolder* m_ObjectsPool;
  QDX_StringsMap_Out* m_StringsMap;
  std::map<std::uint32_t, PrivateAttrRecord> m_PrivateAttrs;
  // The values a run's private record is matched by (its character style
  // and every slot but the paragraph's 20-23) -> the first key registered
  // with them: RegisterPrivateAttrs asks it instead of comparing every
  // record held, once per run. Filled only there, beside m_PrivateAttrs.
  using PrivateAttrMatch = std::array<std::uint32_t, 1 + kPrivateSlotCount - 4>;
  struct PrivateAttrMatchHash {
    std::size_t operator()(const PrivateAttrMatch& match) const noexcept {
      std::uint64_t h = 0x9E3779B97F4A7C15ull;
      for (std::size_t i = 0; i + 1 < match.size(); i += 2)
        h = (h ^ (match[i] | static_cast<std::uint64_t>(match[i + 1]) << 32)) * 0x100000001B3ull;
      if (match.size() % 2) h = (h ^ match.back()) * 0x100000001B3ull;
      return static_cast<std::size_t>(h ^ (h >> 29));
    }
  };
  std::unordered_map<PrivateAttrMatch, std::uint32_t, PrivateAttrMatchHash> m_PrivateAttrIndex;
  // The record registered or found last, asked first (runs after one
  // another mostly share it): its key and its entry in m_PrivateAttrs.
  std::uint32_t m_LastPrivateAttrKey = 0;
  const PrivateAttrRecord* m_LastPrivateAttr = nullptr;
  std::map<std::uint32_t, QDX_TableEntry> m_Tables;
  std::vector<std::uint32_t> m_TableIdxs;
  std::vector<std::uint32_t> m_IndexMarks;
  std::map<std::uint32_t, std::uint32_t> m_Bookmarks;
  std::vector<std::uint32_t> m_Footnotes;
  std::vector<std::uint32_t> m_Endnotes;
  std::uint32_t m_PrivateAttrKey = 0;
  std::int32_t m_ObjectNumber = 0;
  std::uint32_t m_ItemNumber = 0;
  std::int32_t m_NestingLevel = 0;
  std::multimap<std::uint32_t, QDX_MasterPageEntry> m_MasterPages;
  std::vector<QDX_InsertedText> m_InsertedTexts;

 private:
  std::map<UID, std::optional<std::int32_t>> m_PageNameNumbers;
  struct KeptLiteral {
    const char16_t* text = nullptr;
    std::uint32_t ref = 0;
  };
  // Open addressing by the address; a full table asks the map.
  std::array<KeptLiteral, 256> m_KeptLiterals{};
  const QDX_StringsMap_Out* m_KeptFor = nullptr;  // the map they were asked of
  // For FindPageByPosition: per node of a tree over the document pages, the
  // largest right and bottom edge of a readable page and the largest top of
  // a readable page following one (less the margin the search compares with).
  struct PageSearch {
    std::size_t pages = 0, masters = 0;  // m_Pages and m_MasterPages when built
    bool built = false;
    std::size_t leaves = 0;
    std::vector<double> right, bottom, nextTop;
  };
  mutable PageSearch m_PageSearch;
  void BuildPageSearch() const;
  bool PageHolds(std::size_t node, double x, double y) const;

 public:
  // Where asking for a hyperlink source can find one (hyperlink_ranges.h).
  QDX_HyperlinkRanges m_HyperlinkRanges;
  // The strings-map reference of each style's name (style_ref.h), by UID.
  std::map<UID, std::uint32_t> m_StyleRefs;
};
