/*
 * Exports one document: readies it, walks its contents into the output folder, then writes the
 * attributes and private data gathered on the way. Getting ready can accept tracked changes, show
 * hidden conditional text and remove XML tags, so it has to come before the walk. Two guards undo
 * the temporary edits, the shown conditions and the texts inserted by the walk, even when the walk
 * ends early. The context made in Process links the steps: the walk fills it and the closing steps
 * read it.
 */
#include "export/walk/qdx_book_out_impl.h"

#include <string>

#include "container/ini_options.h"
#include "container/number_format.h"
#include "export/walk/container_node_names.h"
#include "export/walk/private_data.h"
#include "export/walk/qdx_documents_set_impl.h"
#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/core/utils_boss.h"
#include "host/objects/bookmarks.h"
#include "host/objects/conditional_text.h"
#include "host/objects/xml_elements.h"
#include "host/session/alerts.h"
#include "host/session/locale_setting.h"
#include "host/text/text_model.h"
#include "host/text/text_model_cmds.h"
#include "host/text/track_changes.h"

namespace {

constexpr std::int32_t kJapaneseFeatureSetId = 0x101;

// An unlisted code gives an empty string, not null, so the result can be appended as it is.
const char* HostVersionSuffix(std::uint32_t code) {
  switch (code) {
    case 15: return "1.5";
    case 20: return "2.0";
    case 30: return "CS";
    case 40: return "CS2";
    case 50: return "CS3";
    case 60: return "CS4";
    case 70: return "CS5";
    case 75: return "CS55";
    case 80: return "CS6";
    case 90: return "CC";
    case 100: return "CC_2014";
    case 110: return "CC_2015";
    case 120: return "CC_2017";
    case 130: return "CC_2018";
    case 140: return "CC_2019";
    case 150: return "CC_2020";
    case 160: return "CC_2021";
    case 170: return "CC_2022";
    default: return "";
  }
}

// Without the track-changes utility the answer is no.
bool HasUnacceptedChanges(const UIDRef& story) {
  InterfacePtr<ITrackChangesUtils> utils = UtilsBoss::Query<ITrackChangesUtils>();
  return utils && utils->HasUnacceptedChanges(story) != kFalse;
}

void AcceptAllChanges(const UIDRef& story) {
  InterfacePtr<ITextModel> model(story, kIID_TextModel);
  if (!model) return;
  InterfacePtr<ITrackChangesSwitch> tracking(model, kIID_TrackChangesSwitch);
  // Tracking goes off before the changes are accepted, and this function does not turn it on
  // again.
  if (tracking) tracking->SetTrackChanges(0);
  auto strand = InterfacePtr<ITrackChangesStrand>::Adopt(
      model->QueryStrand(kClass_TrackChangesStrand, kIID_TrackChangesStrand));
  if (!strand) return;
  std::unique_ptr<IChangeIterator> changes(strand->QueryChangeIterator(0, -1));
  if (!changes) return;
  // The first change is accepted before Next is called, so the iterator must already stand on one;
  // a null iterator has returned above.
  do {
    changes->Accept(0, 1, 0);
  } while (changes->Next());
}

// Puts the conditions' states back when the walk ends early; the success
// path restores them itself, at its own point.
class ListStatesGuard {
 public:
  // Keeps a reference to the states, so the vector must outlive the guard.
  ListStatesGuard(IDataBase* db, const std::vector<std::int16_t>& states) : m_DataBase(db), m_States(states) {}
  ListStatesGuard(const ListStatesGuard&) = delete;
  ListStatesGuard& operator=(const ListStatesGuard&) = delete;
  ~ListStatesGuard() {
    if (m_Armed) RestoreListStates(nullptr, m_DataBase, m_States);
  }
  void Restore() {
    // Disarmed first, so the destructor does not restore a second time, even if the call below
    // throws.
    m_Armed = false;
    RestoreListStates(nullptr, m_DataBase, m_States);
  }

 private:
  IDataBase* m_DataBase;
  const std::vector<std::int16_t>& m_States;
  bool m_Armed = true;
};

// Takes out the text the walk put into the document, last first, so every
// recorded position is still where it was put; also when the walk ends early.
class InsertedTextsGuard {
 public:
  explicit InsertedTextsGuard(QDX_DocumentInfo& context) : m_Context(context) {}
  InsertedTextsGuard(const InsertedTextsGuard&) = delete;
  InsertedTextsGuard& operator=(const InsertedTextsGuard&) = delete;
  ~InsertedTextsGuard() {
    try {
      Undo();
    } catch (...) {
      // Nothing may leave a destructor; what could not be taken out stays.
    }
  }
  // Last first matters because a later insertion moves earlier ones. Text put at 10 moves to 13
  // when three units go in at 5; taking those out first brings it back to 10.
  void Undo() {
    auto& inserted = m_Context.m_InsertedTexts;
    while (!inserted.empty()) {
      const QDX_InsertedText text = inserted.back();
      // Popped before the deletion, so an entry that fails is not tried again and the loop ends.
      inserted.pop_back();
      InterfacePtr<ITextModelCmds> commands(text.m_TextModel, kIID_TextModelCmds);
      if (!commands) continue;
      InterfacePtr<ICommand> remove(commands->DeleteCmd(RangeData(text.m_At, text.m_Length)));
      if (remove) CmdUtils::ProcessCommand(remove.get());
    }
  }

 private:
  QDX_DocumentInfo& m_Context;
};

}  // namespace

void VersionTag(PMString& text) {
  for (const char* piece : {"[", "13.0", ".", "24", ".", "245", "]"}) text.Append(piece);
}

PMString VersionText(std::uint32_t hostVersion, bool japanese) {
  PMString text("InDesign ");
  text.Append(HostVersionSuffix(hostVersion));
  if (japanese) text.Append("J");
  VersionTag(text);
  return text;
}

// Walks the bookmark tree depth first, storing each destination with the bookmark's parent and its
// index there. emplace keeps the first entry, so of two bookmarks with one destination the one met
// first wins.
void CollectBookmarks(std::map<std::uint32_t, QDX_BookmarkDest>& map, IDataBase* db, const UIDRef& parent) {
  InterfacePtr<IBookmarkUtils> utils = UtilsBoss::Query<IBookmarkUtils>();
  if (!utils) return;
  const std::int32_t count = utils->GetChildCount(parent);
  for (std::int32_t i = 0; i < count; ++i) {
    const UIDRef child = utils->GetNthChild(parent, static_cast<std::uint32_t>(i));
    InterfacePtr<IBookmark> bookmark(db, child.GetUID(), kIID_Bookmark);
    if (bookmark) map.emplace(bookmark->GetDestinationUID(), QDX_BookmarkDest{parent, static_cast<std::uint32_t>(i)});
    CollectBookmarks(map, db, child);
  }
}

// The states carry no IDs and are matched by position in RestoreListStates, so the order of the
// conditions has to stay the same in between. Without the utility the list stays empty and
// restoring changes nothing.
void SaveListStates(QDX_DocumentInfo*, IDataBase* db, std::vector<std::int16_t>& states) {
  states.clear();
  InterfacePtr<IConditionalTextUtils> utils = UtilsBoss::Query<IConditionalTextUtils>();
  if (!utils) return;
  const K2Vector<UID>* conditions = utils->GetConditions(db);
  if (!conditions) return;
  states.reserve(conditions->size());
  for (UID condition : *conditions) states.push_back(utils->GetState(UIDRef(db, condition)));
}

void RestoreListStates(QDX_DocumentInfo*, IDataBase* db, const std::vector<std::int16_t>& states) {
  InterfacePtr<IConditionalTextUtils> utils = UtilsBoss::Query<IConditionalTextUtils>();
  if (!utils) return;
  const K2Vector<UID>* conditions = utils->GetConditions(db);
  if (!conditions) return;
  // Copied first: a state change is an edit, which may renew the list.
  const K2Vector<UID> list = *conditions;
  // Stops at the shorter list, so conditions added since the save keep their state.
  for (std::size_t i = 0; i < list.size() && i < states.size(); ++i) {
    utils->SetState(UIDRef(db, list[i]), states[i]);
  }
}

QDX_Book_Out_Impl::QDX_Book_Out_Impl(IDocument* document, OutStream* privateData, std::uint32_t hostVersion)
    : m_Document(document), m_PrivateData(privateData), m_HostVersion(hostVersion) {}

QDX_Book_Out_Impl::~QDX_Book_Out_Impl() = default;

// The order of steps is part of the result: edits to the document, the walk, removal of inserted
// texts, attributes, private data, and last the conditions' states. Without a document object it
// returns before writing, though changes may have been accepted by then.
void QDX_Book_Out_Impl::Process(QDX_OutFolder& folder) {
  const IniOptions settings;
  // Silent mode accepts the changes as well, so the warning below is not shown in it.
  const bool acceptChanges = settings.SilentMode || settings.AcceptAllTrackChanges;
  bool changesFound = false;

  InterfacePtr<IStoryList> stories(m_Document, kIID_StoryList);
  if (stories) {
    const std::int32_t count = stories->GetStoryCount();
    for (std::int32_t i = 0; i < count; ++i) {
      const UIDRef story = stories->GetNthStoryUIDRef(i);
      if (!story.IsSet()) continue;
      // Asked before the changes are accepted, since afterwards they would be gone. One story with
      // changes is enough, so later ones are not asked.
      if (!changesFound && HasUnacceptedChanges(story)) changesFound = true;
      if (acceptChanges) AcceptAllChanges(story);
    }
  }

  const UIDRef documentRef = GetUIDRef(m_Document);
  InterfacePtr<IDocumentObject> docObject(documentRef, kIID_DocumentObject);
  if (!docObject) return;

  QDX_DocumentInfo context(m_Document, docObject.get(), ObjectsPool(), &StringsMap());
  QDX_StringsMap& strings = StringsMap();

  const bool japanese = WLocaleSetting::GetLocale().GetFeatureSetId() == kJapaneseFeatureSetId;
  const PMString version = VersionText(m_HostVersion, japanese);
  Attrs().SetAttribute(u"source_data_type", version.GrabUTF16Buffer(), strings);
  Attrs().SetAttribute(u"internal_version", version.GrabUTF16Buffer(), strings);
  Attrs().SetAttribute(u"delete_spec_object", u"off", strings);
  if (context.m_Options.SkipHiddenConditionalText) {
    Attrs().SetAttribute(u"skip_hidden_conditional_text", u"on", strings);
  }

  IDataBase* db = GetDataBase(docObject.get());
  const UIDRef rootRef = db ? db->GetRootRef() : UIDRef();
  // Gathered before the walk, so destinations can be looked up in the context while text is
  // processed.
  CollectBookmarks(context.m_BookmarkDests, db, rootRef);

  std::vector<std::int16_t> states;
  // Must come before hidden text is shown, or the changed states would be saved.
  SaveListStates(&context, db, states);
  ListStatesGuard restoreStates(db, states);
  if (!context.m_Options.SkipHiddenConditionalText) {
    InterfacePtr<IConditionalTextUtils> conditional = UtilsBoss::Query<IConditionalTextUtils>();
    if (conditional) conditional->ShowHiddenConditionalText(docObject.get(), 1);
  }

  if (context.m_Options.DeleteXMLTags) {
    InterfacePtr<IXMLElementUtils> elements = UtilsBoss::Query<IXMLElementUtils>();
    InterfacePtr<IXMLUntagUtils> untag = UtilsBoss::Query<IXMLUntagUtils>();
    if (elements && untag) {
      for (const XMLReference& element : elements->GetElements(m_Document)) {
        if (element.GetUID() != kInvalidUID) untag->Untag(element, 1, 0);
      }
    }
  }

  // Declared after restoreStates and so destroyed before it: on an early exit the inserted texts
  // go first, then the conditions change back.
  InsertedTextsGuard insertedTexts(context);
  QDX_DocumentsSet_Impl documentsSet(&context, m_Document);
  ProcessSubFolder(folder, documentsSet, qdx_nodes::kDocumentsSet);
  // Taken out here on the normal path; the guard's destructor then finds an empty list.
  insertedTexts.Undo();

  if (changesFound && !acceptChanges) {
    PMString name;
    m_Document->GetName(name);
    PMString message(kTrackChangesWarning);
    message.Append(name);
    CAlert::WarningAlert(message);
  }

  // The largest ID is known only after the walk, which is why the attributes are written after the
  // subfolder.
  char16_t maxUniqueID[32];
  FormatLong(context.m_MaxUniqueID, 32, maxUniqueID, false);
  Attrs().SetAttribute(u"maxuniqID", maxUniqueID, strings);
  Attrs().WriteBundle(folder, qdx_nodes::kAttrs);

  // Follows the walk because runs register their private attributes in the context during it. A
  // null stream skips this step.
  if (m_PrivateData) WritePrivateData(context, *m_PrivateData);
  restoreStates.Restore();
}
