/*
 * Runs the import of one book container into a new document. Process switches a document setting
 * off, builds the context and the restorer, and hands both to Walk, which does the steps in a
 * fixed order. The book attributes come first, because the exporter build they set steers the
 * private data reader and the later steps that depend on a build. DocumentRestorer collects what
 * has to be undone while the walk goes on, so that the normal end, a refusal and an exception
 * share one way back.
 */
#include "import/engine/qdx_book_in_impl.h"

#include <string>
#include <vector>

#include "container/filter_exception.h"
#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/core/utils_boss.h"
#include "host/objects/bookmarks.h"
#include "host/objects/conditional_text.h"
#include "host/objects/xml_elements.h"
#include "host/ui/message_box.h"
#include "host/ui/progress_bar.h"
#include "import/engine/book_walk_steps.h"
#include "import/engine/import_flags.h"
#include "import/engine/import_log.h"
#include "host/text/languages.h"
#include "import/engine/languages.h"
#include "import/engine/qdx_document_info.h"
#include "import/engine/qdx_walk_processors.h"
#include "import/engine/source_data_type.h"

namespace {

// Goes depth first and files each bookmark under its destination's UID, with its parent and its
// place among the siblings. Two bookmarks with the same destination leave one entry, the first
// met, because emplace doesn't overwrite. The depth limit bounds the recursion: the root's
// children are read at depth 0, and a call at depth 65 returns at once.
void CollectBookmarks(std::map<std::uint32_t, QDX_BookmarkIn>& map, IDataBase* db, const UIDRef& parent,
                      std::int32_t depth) {
  InterfacePtr<IBookmarkUtils> utils = UtilsBoss::Query<IBookmarkUtils>();
  if (!utils || depth > 64) return;
  const std::int32_t count = utils->GetChildCount(parent);
  for (std::int32_t i = 0; i < count; ++i) {
    const UIDRef child = utils->GetNthChild(parent, static_cast<std::uint32_t>(i));
    InterfacePtr<IBookmark> bookmark(db, child.GetUID(), kIID_Bookmark);
    if (bookmark) map.emplace(bookmark->GetDestinationUID(), QDX_BookmarkIn{parent, static_cast<std::uint32_t>(i)});
    CollectBookmarks(map, db, child, depth + 1);
  }
}

// Needs both utilities; if either is missing, the tags stay as they are.
void UntagXMLElements(IDocument* document) {
  InterfacePtr<IXMLElementUtils> elements = UtilsBoss::Query<IXMLElementUtils>();
  InterfacePtr<IXMLUntagUtils> untag = UtilsBoss::Query<IXMLUntagUtils>();
  if (!elements || !untag) return;
  // The elements as they were before the first was untagged.
  for (const XMLReference& element : elements->GetElements(document)) {
    if (element.GetUID() != kInvalidUID) untag->Untag(element, 1, 0);
  }
}

// Writes value even when it returns false, so callers pass a local and copy it to the context only
// after success.
bool IsNumber(const char16_t* text, std::int32_t& value) {
  std::int32_t error = 0;
  value = PMString(text).GetAsNumber(&error);
  return error == 0;
}

}  // namespace

// What the walk changed in the document and puts back: the setting, the
// conditions' states, the links. Restore is called on every path, before
// anything is thrown on; it is never left to a destructor.
class DocumentRestorer {
 public:
  DocumentRestorer(QDX_DocumentInfo& context, DocumentSettingSwitch& setting)
      : m_Context(context), m_Setting(setting) {}
  void StatesSaved(IDataBase* db) { m_StatesDb = db; }
  std::vector<RelinkRecord>& Links() { return m_Links; }
  // True when the setting is back on (or was never on).
  bool Restore() {
    // A repeated call only reports the first result. This matters when the walk has already
    // restored and a later step, such as the cross-reference rewriting, throws: Process calls
    // Restore again, and nothing is put back twice.
    if (m_Done) return m_SettingBack;
    m_Done = true;
    m_SettingBack = m_Setting.Restore();
    // The database is null until StatesSaved, so a container refused before that point leaves the
    // conditions untouched.
    if (m_StatesDb) RestoreListStates(m_Context, m_StatesDb);
    if (m_StatesDb && !m_Links.empty()) RelinkDocumentLinks(m_StatesDb, m_Links);
    // The command that switches the setting on again failed: once more,
    // now that the rest is back.
    if (!m_SettingBack) m_SettingBack = m_Setting.Restore();
    return m_SettingBack;
  }

 private:
  QDX_DocumentInfo& m_Context;
  DocumentSettingSwitch& m_Setting;
  IDataBase* m_StatesDb = nullptr;
  std::vector<RelinkRecord> m_Links;
  bool m_Done = false;
  bool m_SettingBack = false;
};

// Without a strings map no record can be read, and m_Accepted stays false, so Walk refuses the
// container.
bool QDX_SimpleAttrsBundleProcessor::Process(QDX_InBundle& bundle) {
  QDX_StringsMap* strings = m_Context->GetStringsMap();
  if (!strings) return false;
  QDX_Attr_In record;
  while (bundle.ReadRecord(record)) {
    const char16_t* name = strings->GetString(record.m_NameRef);
    const char16_t* value = strings->GetString(record.m_ValueRef);
    // A record whose name or value reference has no text is passed over.
    if (name && value) Record(name, value);
  }
  // Containers without source_data_type pass (older exporters).
  if (!m_SourceSeen) m_Accepted = true;
  const std::int32_t style = m_Context->m_Settings.LanguageTextStyle;
  // The setting only fills a gap: with LanguageTextStyle 2, a change_lang of "1" stays 1, and a
  // missing change_lang gives 2. Styles outside 0 to 2 are ignored.
  if (m_Context->m_ChangeLanguageMode == -1 && style >= 0 && style <= 2) m_Context->m_ChangeLanguageMode = style;
  return true;
}

// Takes one attribute at a time, so record order counts: att_lang has an effect only after
// new_lang has found a spelling variant. Names not listed here are ignored.
void QDX_SimpleAttrsBundleProcessor::Record(const std::u16string& name, const char16_t* value) {
  QDX_DocumentInfo& c = *m_Context;
  if (name == u"source_data_type") {
    m_SourceSeen = true;
    const QDX_SourceDataType source = ParseSourceDataType(value);
    if (!source.m_WellFormed) {
      // m_SourceSeen is already set, so the leniency for containers without this attribute can't
      // turn the refusal round.
      m_Accepted = false;
      return;
    }
    c.m_ExporterBuild = source.m_Build;
    m_Accepted = source.m_Accepted;
    if (source.m_CC2018) c.m_SourceKindRef = c.GetStringsMap()->AddString(u"InDesign CC_2018");
  } else if (name == u"new_lang") {
    std::int32_t lcid = 0;
    if (!IsNumber(value, lcid)) return;
    const std::uint32_t code = static_cast<std::uint32_t>(lcid);
    InterfacePtr<IPMUnknown> languages(c.GetDocumentObject(), kIID_LanguageList);
    c.m_NewLanguageUID = FindOrAddDocumentLanguage(code, languages.get(), m_Document);
    c.m_SpellingVariant = GetSpellingVariant(code, &c.m_Settings);
    // Code 0 leaves the dictionary name as it was.
    if (code != 0) c.m_DictionaryName = GetDictionaryLanguageName(code, c.m_SpellingVariant);
  } else if (name == u"change_lang") {
    std::int32_t mode = 0;
    if (IsNumber(value, mode)) c.m_ChangeLanguageMode = mode;
  } else if (name == u"att_lang") {
    if (c.m_SpellingVariant == -1) return;
    const std::int32_t variant = ParseSpellingVariant(value);
    if (variant != -1) c.m_SpellingVariant = variant;
  } else if (name == u"delete_spec_object") {
    if (std::u16string_view(value) == u"on") m_DeleteSpecObject = true;
  } else if (name == u"skip_hidden_conditional_text") {
    if (std::u16string_view(value) == u"on") m_SkipHidden = true;
  }
}

QDX_Book_In_Impl::QDX_Book_In_Impl(IDocument* newDocument, InStream* privateStream, std::uint32_t version,
                                   IDocument* referenceCopy, const IDFile& containerFile)
    : m_Document(newDocument),
      m_PrivateStream(privateStream),
      m_Version(version),
      m_ReferenceCopy(referenceCopy),
      m_ContainerFile(containerFile) {}

// Returns true whenever it returns at all, even for a refused container; callers learn what
// happened from Result.
bool QDX_Book_In_Impl::Process(QDX_InFolder& folder) {
  // Also the outcome that remains when the walk throws, since the others are set only where Walk
  // returns.
  m_Outcome = Outcome::kNotRun;
  if (!m_Document) return true;
  InterfacePtr<IDocumentObject> documentObject(m_Document->GetDocumentRef(), kIID_DocumentObject);
  if (!documentObject) return true;
  DocumentSettingSwitch setting(documentObject.get());
  if (!setting.SwitchOff()) return true;

  QDX_DocumentInfo context(documentObject.get(), ObjectsPool(), &StringsMap(), m_Version);
  context.SetProcessors(m_Processors);
  PrepareContext(context);
  DocumentRestorer restorer(context, setting);
  try {
    Walk(folder, context, documentObject.get(), restorer);
  } catch (...) {
    // Must come before the rethrow: the context and the setting switch that the restorer refers to
    // are gone once this function is left.
    restorer.Restore();
    CloseImportLogEarly(context);
    throw;
  }
  return true;
}

void QDX_Book_In_Impl::Walk(QDX_InFolder& folder, QDX_DocumentInfo& context, IDocumentObject* documentObject,
                            DocumentRestorer& restorer) {
  OpenImportLog(context, m_ContainerFile.GetString());
  CollectVariableInstances(context, m_ReferenceCopy);

  QDX_SimpleAttrsBundleProcessor attrs(&context, m_Document);
  folder.ProcessBundle(attrs, QDX_Attr_In(), "Attrs{}", 0);
  if (!attrs.Accepted()) {
    // Silent mode suppresses only the message; the container is refused either way.
    if (!context.m_Settings.SilentMode) MessageBoxW(nullptr, u"Invalid file", nullptr, MB_OK);
    CloseImportLogEarly(context);
    restorer.Restore();
    m_Outcome = Outcome::kRefused;
    return;
  }
  context.m_DeleteSpecObject = attrs.DeleteSpecObject() ? 1 : 0;
  context.m_SkipHiddenConditionalText = attrs.SkipHiddenConditionalText() ? 1 : 0;

  // Runs after the attributes, since the reader is given m_ExporterBuild, which is -1 until
  // source_data_type has been read.
  if (m_PrivateStream) ReadPrivateData(context, *m_PrivateStream);

  // The count is unsigned and the bar's range signed: without the cap, 0x80000000 paragraphs would
  // become a negative total.
  const std::int32_t total = static_cast<std::int32_t>(std::min<std::uint32_t>(context.m_ParagraphTotal, 0x7FFFFFFF));
  context.m_Progress =
      std::make_unique<RangeProgressBar>("Importing File", 1, total, total > 50 ? kTrue : kFalse, kTrue, nullptr, 0);
  // The bar has its total by now, so the field goes back to 0 for the walk.
  context.m_ParagraphTotal = 0;

  IDataBase* db = GetDataBase(documentObject);
  if (db) CollectBookmarks(context.m_Bookmarks, db, db->GetRootRef(), 0);
  // Has to precede the showing of the conditions below, or the shown states would be saved and
  // later put back as if they were the document's own.
  SaveListStates(context, db);
  restorer.StatesSaved(db);
  if (!context.m_SkipHiddenConditionalText) {
    InterfacePtr<IConditionalTextUtils> conditions = UtilsBoss::Query<IConditionalTextUtils>();
    if (conditions) conditions->ShowHiddenConditionalText(documentObject, 1);
  }
  // An unknown build is -1 and fails this test, so the tags of such a container are kept whatever
  // the setting says.
  if (context.m_ExporterBuild >= 129 && context.m_Settings.DeleteXMLTags) UntagXMLElements(m_Document);
  // The restorer's own list is handed over, so the records are at hand for Restore even if the
  // walk throws.
  UnlinkDocumentLinks(m_Document, restorer.Links());

  QDX_DocumentsSet_Impl documents(&context, m_Document);
  folder.ProcessSubFolder(documents, "DocumentsSet/", 0);
  context.m_VariableInstances.clear();

  // If the setting can't be switched on again, the cross-reference texts are not rewritten.
  if (!restorer.Restore()) {
    CloseImportLogEarly(context);
    m_Outcome = Outcome::kRestoreFailed;
    return;
  }
  // Runs after the restore, with the condition states and links already back.
  if (context.m_ExporterBuild >= 229) RewriteCrossReferences(context);
  CloseImportLog(context);
  m_Outcome = Outcome::kWalked;
}
