/*
 * Changes the new document through host commands and reads its links and cross-reference sources.
 * DocumentSettingSwitch keeps one command between SwitchOff and Restore and runs it with 0, then
 * with 1. RewriteCrossReferences locates each source's text with ReadCrossRefSourceText, saves it
 * in the context's m_XRefTexts and then replaces it, so later pairs can still find a text that is
 * already overwritten. The link part collects one record for each link whose resource can be
 * opened.
 */
#include "import/engine/book_walk_steps.h"

#include <memory>

#include "host/core/command.h"
#include "host/core/command_data.h"
#include "host/core/data_base.h"
#include "host/core/object_access.h"
#include "host/core/utils_boss.h"
#include "host/objects/file_links.h"
#include "host/objects/hyperlinks.h"
#include "host/text/compose_scanner.h"
#include "host/text/document_setting.h"
#include "host/text/text_model.h"
#include "host/text/text_model_cmds.h"
#include "import/engine/qdx_document_info.h"

DocumentSettingSwitch::DocumentSettingSwitch(IDocumentObject* documentObject) : m_DocumentObject(documentObject) {}

// Releases the command but does not switch the setting back on; Restore has to be called for that
// before the object goes away.
DocumentSettingSwitch::~DocumentSettingSwitch() {
  if (m_Command) m_Command->Release();
}

namespace {

// Target and value are written anew on each call, which lets the same command object serve for
// both switching off and restoring. Without either data interface the command is not run.
bool RunSetting(ICommand* command, const UIDRef& target, std::int32_t value) {
  InterfacePtr<ITargetData> data(command, kIID_TargetData);
  InterfacePtr<IIntData> number(command, kIID_IntData);
  if (!data || !number) return false;
  data->Set(target);
  number->Set(value);
  return CmdUtils::ProcessCommand(command) == kSuccess;
}

}  // namespace

bool DocumentSettingSwitch::SwitchOff() {
  InterfacePtr<IDocSetting> flag(m_DocumentObject, kIID_DocSetting);
  // A document object without the setting's interface counts as off, so Restore will have nothing
  // to do. The command below runs with 0 in either case.
  m_WasOn = flag && flag->Get() != 0;
  m_Command = CmdUtils::CreateCommand(kClass_DocSettingCmd);
  if (!m_Command) return false;
  if (!RunSetting(m_Command, GetUIDRef(m_DocumentObject), 0)) return false;
  // Set only after the command succeeded, so a failed SwitchOff leaves Restore with nothing to
  // undo.
  m_Pending = m_WasOn;
  return true;
}

bool DocumentSettingSwitch::Restore() {
  if (!m_Pending) return true;
  // On failure m_Pending stays set, so Restore can be called again.
  if (!m_Command || !RunSetting(m_Command, GetUIDRef(m_DocumentObject), 1)) return false;
  m_Pending = false;
  return true;
}

namespace {

// count units from `at`, across the text interface's chunks.
bool ReadText(ITextModel* model, TextIndex at, std::int32_t count, std::u16string& out) {
  InterfacePtr<IComposeScanner> scanner(model, kIID_ComposeScanner);
  if (!scanner) return false;
  out.clear();
  // The size of out is the progress: each pass asks for the chunk at the first unit still lacking
  // and takes at most what remains.
  while (static_cast<std::int32_t>(out.size()) < count) {
    TextIterator chunk;
    std::int32_t length = 0;
    scanner->QueryDataAt(&chunk, at + static_cast<TextIndex>(out.size()), nullptr, &length);
    if (chunk.IsEnd()) return false;
    WideString piece;
    chunk.AppendToStringAndIncrement(&piece, count - static_cast<std::int32_t>(out.size()));
    // A chunk that yields nothing would make no progress and the loop would not end.
    if (piece.GetUTF16().empty()) return false;
    out += piece.GetUTF16();
  }
  return true;
}

// The format is taken from the database's root object; without it or the utility the prefix counts
// as empty.
std::int32_t FormatPrefixLength(IDataBase* db) {
  InterfacePtr<ICrossReferenceFormat> format(db, db->GetRootUID(), kIID_CrossReferenceFormat);
  InterfacePtr<ICrossReferenceFormatUtils> utils = UtilsBoss::Query<ICrossReferenceFormatUtils>();
  if (!format || !utils) return 0;
  return utils->GetFormatPrefix(format.get()).Length();
}

// Accepts null and reports it as failure, so the result of a command factory can be passed in
// directly.
bool Process(ICommand* command) {
  InterfacePtr<ICommand> held(command);
  return held && CmdUtils::ProcessCommand(held.get()) == kSuccess;
}

}  // namespace

bool ReadCrossRefSourceText(QDX_DocumentInfo& context, UID uid, CrossRefSourceText& out) {
  IDataBase* db = GetDataBase(context.GetDocumentObject());
  if (!db) return false;
  InterfacePtr<ICrossReferenceSource> source(db, uid, kIID_CrossReferenceSource);
  if (!source) return false;
  InterfacePtr<ISourceTextRange> range(source->QueryRange());
  if (!range) return false;
  InterfacePtr<ITextModel> model(range->QueryTextModel());
  if (!model) return false;
  // The sums are done in 64 bits so that odd range values cannot overflow before they are checked.
  const std::int64_t prefix = FormatPrefixLength(db);
  const std::int64_t start = range->GetStart();
  const std::int64_t end = range->GetEnd();
  // With a range of 10 to 30 and a prefix of 4 units, position is 16 and count is 13: the text
  // covers 16 to 28, and the last unit, 29, is the end mark.
  const std::int64_t position = start + prefix + 2;
  const std::int64_t count = end - start - 3 - prefix;
  // The range must hold the prefix, the two marks and the end mark.
  if (start < 0 || count < 0 || position + count > end || end > model->GetTotalLength()) return false;
  out.m_Position = static_cast<TextIndex>(position);
  out.m_Count = static_cast<std::int32_t>(count);
  if (!ReadText(model.get(), out.m_Position, out.m_Count, out.m_Text)) return false;
  // Set last, so the text model is stored only on success; position and count may already be
  // filled when the read fails.
  out.m_TextModel = InterfacePtr<IPMUnknown>(model.get(), kIID_TextModel);
  return true;
}

void RewriteCrossReferences(QDX_DocumentInfo& context) {
  for (const auto& [key, target] : context.m_XRefPairs) {
    // A source that is its own target already shows the right text.
    if (key == target) continue;
    CrossRefSourceText own;
    if (!ReadCrossRefSourceText(context, key, own)) continue;
    // Must come before the edit. With pairs 5 to 7 and 7 to 5, source 5 is overwritten first, and
    // 7 then gets the former text of 5 from here.
    context.m_XRefTexts.emplace(key, own.m_Text);
    std::u16string text;
    if (const auto former = context.m_XRefTexts.find(target); former != context.m_XRefTexts.end()) {
      text = former->second;
    } else {
      CrossRefSourceText other;
      // A target not in m_XRefTexts has not been rewritten by this loop, so its text in the
      // document is still the former one.
      if (!ReadCrossRefSourceText(context, target, other)) continue;
      text = other.m_Text;
    }
    InterfacePtr<ITextModelCmds> commands(own.m_TextModel, kIID_TextModelCmds);
    if (!commands) continue;
    // An empty new text needs no insertion and only the old one is deleted. If the insertion
    // fails, the source keeps its old text.
    if (!text.empty() &&
        !Process(commands->InsertCmd(own.m_Position, std::make_shared<WideString>(text), 0))) {
      continue;
    }
    // Only now that the new text is in: the old one, after it.
    if (own.m_Count > 0) {
      // The insertion pushed the old text back by its own length: with position 16 and 5 new
      // units, the old text now starts at 21.
      Process(commands->DeleteCmd(
          RangeData(own.m_Position + static_cast<TextIndex>(text.size()), own.m_Count)));
    }
  }
}

void UnlinkDocumentLinks(IDocument* document, std::vector<RelinkRecord>& records) {
  // Cleared before the early return, so no records of an earlier call remain when the links cannot
  // be listed.
  records.clear();
  InterfacePtr<ILinkListUtils> lister = UtilsBoss::Query<ILinkListUtils>();
  IDataBase* db = GetDataBase(document);
  if (!lister || !db) return;
  UIDList links(db);
  lister->GetLinks(document, links);
  for (std::int32_t i = 0; i < links.Length(); ++i) {
    InterfacePtr<IFileLink> link(db, links.At(i), kIID_FileLink);
    if (!link) continue;
    InterfacePtr<ILinkResource> resource(db, link->GetResourceUID(), kIID_LinkResource);
    if (!resource) continue;
    RelinkRecord record;
    record.m_URI = resource->GetURI();
    record.m_Resource = UIDRef(db, link->GetResourceUID());
    record.m_ResourceUID = link->GetResourceUID();
    record.m_Object = link->GetObjectNumber();
    record.m_Class = link->GetLinkClass();
    record.m_Kind = link->GetLinkKind();
    records.push_back(record);
  }
  // The host's link utility (0x8C57) offers plug-ins no unlinking yet: the
  // links stay linked through the walk.
}

// Nothing was unlinked (above), so nothing is relinked.
void RelinkDocumentLinks(IDataBase*, const std::vector<RelinkRecord>&) {}
