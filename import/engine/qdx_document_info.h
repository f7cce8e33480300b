#pragma once
// The import context: one per import, built by the book walk and handed to
// every processor. It holds the new document's object, the container's
// strings map and "ObjectsPool/", the import's settings (the whole "id.ini"
// beside Dimport), the private data, the book attributes, the state the
// paragraph and run level keeps between runs, and the import log.
// Interface pointers are borrowed; the context owns its containers.
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "container/ini_options.h"
#include "container/qdx_records.h"
#include "container/qdx_strings_map.h"
#include "host/core/uid_ref.h"
#include "host/document/document_interfaces.h"
#include "host/values/k2_vector.h"
#include "host/values/pm_string.h"
#include "import/engine/private_data_fields.h"
#include "import/reader/qdx_in_nodes.h"

class RangeProgressBar;
class IPMUnknown;
class QDX_ImportProcessors;

// The import plug-in's own ID: its context reads the settings beside it.
constexpr std::uint32_t kImportPluginID = kSettingsPluginID + 0x64;

struct QDX_VariableInstance {
  std::shared_ptr<std::u16string> m_Text;
  std::u16string m_Name;
};

struct QDX_BookmarkIn {
  UIDRef m_Parent;
  std::uint32_t m_Index = 0;
};

class QDX_DocumentInfo : public QDX_PrivateDataFields {
 public:
  QDX_DocumentInfo(IDocumentObject* documentObject, QDX_InFolder* objectsPool, QDX_StringsMap* stringsMap,
                   std::uint32_t version);
  QDX_DocumentInfo(const QDX_DocumentInfo&) = delete;
  QDX_DocumentInfo& operator=(const QDX_DocumentInfo&) = delete;
  // Closes a log still open (without its last line); writes nothing.
  virtual ~QDX_DocumentInfo();

  virtual IDocumentObject* GetDocumentObject() const { return m_DocumentObject; }
  virtual QDX_StringsMap* GetStringsMap() const { return m_StringsMap; }
  std::uint32_t Version() const { return m_Version; }
  // The processors the walk hands its leaves to (never null).
  QDX_ImportProcessors& Processors() const { return *m_Processors; }
  void SetProcessors(QDX_ImportProcessors* processors);
  // True when the progress bar exists and reports a cancellation.
  bool Cancelled() const;

  K2Vector<UID> m_RunConditions;
  K2Vector<UID> m_ParagraphConditions;
  std::uint8_t m_LastCharConditioned = 0;
  std::map<std::uint32_t, std::uint32_t> m_XRefPairs;
  std::map<std::uint32_t, std::u16string> m_XRefTexts;
  std::int32_t m_InSaveAtRange = 1;
  PMString m_DictionaryName;
  std::int32_t m_SpellingVariant = -1;
  std::uint8_t m_HighlightSwatchesMade = 0;
  std::int32_t m_ChangeLanguageMode = -1;
  std::int32_t m_StoryProcessFlag = 1;
  std::uint32_t m_NewLanguageUID = 0;
  std::FILE* m_LogFile = nullptr;
  std::int32_t m_ParagraphNumber = 1;
  PMString m_LogPath;
  std::uint8_t m_Failed = 0;
  std::int32_t m_ExporterBuild = -1;
  std::uint8_t m_BreakReplaced = 0;
  std::vector<std::int32_t> m_PendingRunKinds;
  std::vector<std::int32_t> m_PendingTableSizes;
  std::int32_t m_curTableIDSource = -1;
  std::int32_t m_ObjectsPoolFolder = -1;
  std::uint32_t m_SourceKindRef = kQDX_None;
  IniOptions m_Settings;
  std::int32_t m_BreakStyleUID = -1;
  std::uint8_t m_ColumnBreakPending = 0;
  std::uint8_t m_ColumnBreakAfterTab = 0;
  std::int32_t m_ColumnBreakCount = 0;
  std::int32_t m_SourceColumnBreak = 0;
  std::uint8_t m_SecondColumnBreak = 0;
  std::uint8_t m_JoinedParagraph = 0;
  IPMUnknown* m_PendingXRef = nullptr;  // borrowed; the stepping owns its reference
  std::uint8_t m_FootnoteSeen = 0;
  UIDRef m_CurrentStory;
  std::uint8_t m_BreakStepped = 0;
  std::vector<QDX_VariableInstance> m_VariableInstances;
  std::uint8_t m_VariableDeleted = 0;
  std::uint8_t m_KeepPlaceholder = 0;
  std::int32_t m_AnchorIndex = -1;
  std::map<std::int32_t, std::int32_t> m_UsedUniqueIDs;
  std::map<std::uint32_t, QDX_BookmarkIn> m_Bookmarks;
  std::vector<std::uint32_t> m_StoryTables;
  std::uint32_t m_NestingDepth = 0;
  std::uint8_t m_DeleteSpecObject = 0;
  std::uint8_t m_SkipHiddenConditionalText = 0;
  std::unique_ptr<RangeProgressBar> m_Progress;
  std::vector<std::int16_t> m_ListStates;
  // Room the text path reuses from run to run: a container run's units.
  std::u16string m_RunUnits;
  // An insertion's units as the text model's edit takes them, its room kept.
  WideString m_EditUnits;
  // The reference of "marker_type" once asked for (kQDX_None until then, and
  // when the map refused it): a text keeps its reference while the map lives.
  std::uint32_t m_MarkerTypeRef = kQDX_None;
  bool m_MarkerTypeAsked = false;
  // ParagraphAttrNameOf's answers by reference (kind 0: not known).
  struct NameKindMemo {
    struct Entry {
      std::uint32_t ref = kQDX_None;
      std::uint8_t kind = 0;
    };
    Entry& At(std::uint32_t ref) { return m_Entries[ref % m_Entries.size()]; }
    std::array<Entry, 64> m_Entries{};
  };
  NameKindMemo m_ParagraphNames;

 private:
  IDocumentObject* m_DocumentObject;
  QDX_InFolder* m_ObjectsPool;
  QDX_StringsMap* m_StringsMap;
  std::uint32_t m_Version;
  QDX_ImportProcessors* m_Processors;

 public:
  QDX_InFolder* ObjectsPool() const { return m_ObjectsPool; }
};

// The private data into the context, with its strings map, version and
// exporter build (private_data_reader.h).
void ReadPrivateData(QDX_DocumentInfo& context, InStream& stream);

// The states of the document's conditions, in the condition list's order,
// into m_ListStates; and back, as many as both lists hold.
void SaveListStates(QDX_DocumentInfo& context, IDataBase* db);
void RestoreListStates(QDX_DocumentInfo& context, IDataBase* db);
// The (name, text) of every text-variable instance of the reference copy,
// read with every condition shown; the condition states are put back.
void CollectVariableInstances(QDX_DocumentInfo& context, IDocument* referenceCopy);

// Which of the names a paragraph's attributes are read for the text of a
// name reference of the context's strings map is (kNone: the reference
// names no text, or there is no map). Every paragraph names the same few
// references, so the answer is kept by reference: a text held under a
// reference stays while the map lives (one naming none is asked again).
enum class ParagraphAttrName : std::uint8_t { kNone = 0, kOther, kUniqueID, kPage };
ParagraphAttrName ParagraphAttrNameOf(QDX_DocumentInfo& context, std::uint32_t ref);

// 0 for a null or empty text; "0x" then hexadecimal digits, else a decimal
// number with its sign, read from the text's first 255 units; 0 when no
// number is there. Values beyond 32 bits are held to the i32 range
// (hexadecimal: to 0xFFFFFFFF, taken as its bits).
std::int32_t ParseNumber(const char16_t* text);
// Removes every occurrence of the code point; the number removed.
std::int32_t RemoveCodePoint(std::u16string& text, char32_t codePoint);
