#include "import/engine/qdx_paragraph_processor_in.h"

#include <algorithm>
#include <cstdio>

#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/session/alerts.h"
#include "host/ui/progress_bar.h"
#include "host/text/compose_scanner.h"
#include "host/text/text_model.h"
#include "host/text/text_model_cmds.h"
#include "host/core/data_base.h"
#include "host/core/object_access.h"
#include "host/objects/footnote.h"
#include "host/text/strands.h"
#include "import/engine/import_log.h"
#include "import/engine/qdx_walk_processors.h"
#include "import/engine/qdx_document_info.h"
#include "import/engine/text_replacement.h"
#include "import/engine/text_run_stepping.h"
#include "import/reader/qdx_in_records.h"

namespace {

// Container runs read for one source object before the order is taken as lost.
constexpr std::int32_t kMaxRunsPerObject = 5000;

class ParagraphAttrs final : public QDX_InBundleProcessor {
 public:
  ParagraphAttrs(QDX_DocumentInfo& context, RunRecord& record) : m_Context(context), m_Record(record) {}
  bool Process(QDX_InBundle& bundle) override {
    QDX_StringsMap* strings = m_Context.GetStringsMap();
    QDX_Attr_In attr;
    // The paragraph's own attributes are not kept as a list: nothing asks
    // it (every run reads its own); the value is looked up only for the two
    // names read here.
    while (bundle.ReadRecord(attr)) {
      const ParagraphAttrName kind = ParagraphAttrNameOf(m_Context, attr.m_NameRef);
      if (kind == ParagraphAttrName::kUniqueID) m_Record.m_UniqueID = ParseNumber(strings->GetString(attr.m_ValueRef));
      if (kind == ParagraphAttrName::kPage) m_Page = ParseNumber(strings->GetString(attr.m_ValueRef));
    }
    return true;
  }
  std::int32_t m_Page = 0;

 private:
  QDX_DocumentInfo& m_Context;
  RunRecord& m_Record;
};

bool InSaveAtRange(const QDX_DocumentInfo& context) {
  const std::int32_t a = context.m_Settings.m_SaveAtFirst;
  const std::int32_t b = context.m_Settings.m_SaveAtLast;
  if (a == -1 || b == -1) return true;
  return a <= context.m_ParagraphNumber && (b < 1 || context.m_ParagraphNumber <= b);
}

void ApplyUniqueID(RunRecord& r, std::int32_t id) {
  InterfacePtr<ITextModelCmds> cmds(r.m_TextModel, kIID_TextModelCmds);
  if (!cmds || r.m_ParaEnd <= r.m_ParaStart) return;
  host::AttributeData attr;
  attr.class_id = kClass_UniqueIDAttribute;
  attr.name = u"uniqueID";
  const std::string text = std::to_string(id);
  attr.value = std::u16string(text.begin(), text.end());
  attr.int_value = id;
  InterfacePtr<ICommand> cmd(cmds->ApplyAttributesCmd(RangeData(r.m_ParaStart, r.m_ParaEnd - r.m_ParaStart),
                                                      {attr}, kClass_CharacterAttrStrand));
  if (cmd) CmdUtils::ProcessCommand(cmd.get());
  ErrorUtils::PMSetGlobalErrorCode(kSuccess);
}

}  // namespace

std::int32_t QDX_ParagraphProcessor::TextEnd() const {
  if (m_para.m_ParaEnd <= m_para.m_ParaStart) return m_para.m_ParaEnd;
  // Asked before every source run: the answer stands until an edit.
  const std::int32_t total = m_para.Total();
  if (m_para.m_TextEndFor == m_para.m_ParaEnd && m_para.m_TextEndTotal == total) return m_para.m_TextEnd;
  m_para.m_TextEnd =
      UnitAt(m_para, m_para.m_ParaEnd - 1) == u'\r' ? m_para.m_ParaEnd - 1 : m_para.m_ParaEnd;
  m_para.m_TextEndFor = m_para.m_ParaEnd;
  m_para.m_TextEndTotal = total;
  return m_para.m_TextEnd;
}

void QDX_ParagraphProcessor::Delete(std::int32_t n) {
  if (n <= 0) return;
  m_para.m_Text.clear();
  CreateText(m_para, n, 0, true, m_Context->m_DeleteSpecObject);
}

std::int32_t QDX_ParagraphProcessor::StepOver(bool table) {
  std::int32_t size = 1;
  if (table) {
    size = TableUnitsAt(m_para, m_para.m_CurrPos);
    if (size <= 0) size = std::max(1, FindSizeTable(*m_Context, m_Context->m_curTableIDSource));
  }
  m_para.m_CurrPos += size;
  m_para.m_TRStart = m_para.m_CurrPos;
  return size;
}

bool QDX_ParagraphProcessor::InnerReturn() const {
  // As the run just stepped to found it, at the position it left unchanged.
  return m_para.m_InnerReturn && m_para.m_PosTREnd == m_para.m_CurrPos + 1;
}

void QDX_ParagraphProcessor::KeepReturn(QDX_InFolder& node) {
  RunRecord& r = m_para;
  // The container's runs up to the break that stands for this return are
  // written before it; the return itself stays, matched or not.
  for (std::int32_t k = 0; r.m_ReturnsRead == 0 && k < kMaxRunsPerObject; ++k) {
    if (!NextTRFromQDX(*this, node, 0).exists) break;
  }
  if (r.m_ReturnsRead > 0) --r.m_ReturnsRead;
  r.m_CurrPos += 1;
  r.m_TRStart = r.m_CurrPos;
}

void QDX_ParagraphProcessor::OrderViolated() {
  if (!m_Context->m_Settings.SilentMode) {
    PMString message("The import failed.\nThe order of objects was violated.\nTable ID = ");
    PMString number;
    number.AsNumber(m_Context->m_curTableIDSource);
    message.Append(number);
    CAlert::ErrorAlert(message);
  }
  if (m_Context->m_Settings.CreateLogFileWhileImport == 1) CloseImportLogEarly(*m_Context);
  m_Context->m_Failed = 1;
}

namespace {

std::u16string UnitsAt(ITextModel* model, std::int32_t at, std::int32_t n) {
  std::u16string out;
  for (std::int32_t i = 0; i < n; ++i) out.push_back(UnitAt(model, at + i));
  return out;
}

bool RunEdit(ICommand* raw) {
  InterfacePtr<ICommand> cmd(raw);
  if (!cmd) return false;
  ErrorUtils::PMSetGlobalErrorCode(kSuccess);
  const bool ok = CmdUtils::ProcessCommand(cmd.get()) == kSuccess && ErrorUtils::PMGetGlobalErrorCode() == kSuccess;
  ErrorUtils::PMSetGlobalErrorCode(kSuccess);
  return ok;
}

// The text of a footnote that begins with a table is held by "ab" before the
// table while the footnote is rewritten (the container has the export's "**"
// in its place); true when it was put in at `at`.
bool PutTablePlaceholder(ITextModel* model, std::int32_t at) {
  auto owned = InterfacePtr<IStrand>::Adopt(static_cast<IStrand*>(model->QueryStrand(kClass_OwnedItemStrand, kIID_Strand)));
  InterfacePtr<ITextModelCmds> cmds(model, kIID_TextModelCmds);
  if (!owned || !cmds || at < 0) return false;
  K2Vector<OwnedItemData> items;
  owned->CollectOwnedItems(at, 1, &items);
  const bool table = std::any_of(items.begin(), items.end(),
                                 [](const OwnedItemData& d) { return d.fClassID == kClass_TableAnchor; });
  if (!table || UnitAt(model, at) != 0x0016) return false;
  const std::int32_t before = model->GetTotalLength();
  RunEdit(cmds->InsertCmd(at, std::make_shared<WideString>(u"ab")));
  if (model->GetTotalLength() == before + 2 && UnitsAt(model, at, 2) == u"ab") return true;
  // Anything the host did put in goes again.
  if (model->GetTotalLength() > before) RunEdit(cmds->DeleteCmd(RangeData(at, model->GetTotalLength() - before)));
  return false;
}

// Deletes n units at `at` whatever the SaveAt range: the placeholder was
// never the document's text. The units really deleted.
std::int32_t DropUnits(ITextModel* model, std::int32_t at, std::int32_t n) {
  InterfacePtr<ITextModelCmds> cmds(model, kIID_TextModelCmds);
  if (!cmds || n <= 0) return 0;
  const std::int32_t before = model->GetTotalLength();
  RunEdit(cmds->DeleteCmd(RangeData(at, n)));
  return std::max(0, before - model->GetTotalLength());
}

}  // namespace

void QDX_ParagraphProcessor::DropTablePlaceholder() {
  RunRecord& r = m_para;
  const std::int32_t at = m_Context->m_AnchorIndex;
  if (at < 0 || at >= r.m_CurrPos || at < r.m_ParaStart) return;
  // What stands before the table stands in the placeholder's place.
  r.m_SeenAt = -1;
  r.m_TextEndFor = -1;
  r.m_StarAt = -1;
  r.ForgetTotal();
  const std::int32_t gone = DropUnits(r.m_TextModel, at, r.m_CurrPos - at);
  r.m_CurrPos -= gone;
  r.m_ParaEnd -= gone;
  r.m_TRStart = r.m_CurrPos;
  m_Context->m_AnchorIndex = -1;
}

void QDX_ParagraphProcessor::Matched(std::int32_t folderID, bool footnote, bool table) {
  if (folderID < 0) return;
  // A footnote's text is in the story's text model and is rewritten here.
  m_para.ForgetTotal();
  if (table) {
    m_Context->m_StoryTables.push_back(static_cast<std::uint32_t>(folderID));
    return;
  }
  if (!footnote || !m_Context->ObjectsPool()) return;
  auto owned = InterfacePtr<IStrand>::Adopt(
      static_cast<IStrand*>(m_para.m_TextModel->QueryStrand(kClass_OwnedItemStrand, kIID_Strand)));
  if (!owned) return;
  K2Vector<OwnedItemData> items;
  owned->CollectOwnedItems(m_para.m_CurrPos, 1, &items);
  for (const OwnedItemData& item : items) {
    if (item.fClassID != kClass_FootnoteReference) continue;
    InterfacePtr<IFootnote> note(GetDataBase(m_para.m_TextModel), item.fUID, kIID_Footnote);
    if (!note) return;
    InterfacePtr<ITextModel> text(note->QueryTextModel());
    const bool holder = text && PutTablePlaceholder(text.get(), note->GetTextStart(0));
    if (holder) {
      m_Context->m_AnchorIndex = note->GetTextStart(0);
      m_Context->m_KeepPlaceholder = 1;
    }
    QDX_FootnoteStoriesSet_Impl set(m_Context, folderID, note.get(), item.fUID);
    m_Context->ObjectsPool()->ProcessSubFolder(set, "StoriesSet/", static_cast<std::uint32_t>(folderID));
    if (holder) {
      // Whatever way the footnote ended, the placeholder does not stay: "ab"
      // untouched, or the container's "**" in its place.
      const std::int32_t at = note->GetTextStart(0);
      const std::u16string there = UnitsAt(text.get(), at, 2);
      if (m_Context->m_AnchorIndex != -1 && (there == u"ab" || there == u"**")) DropUnits(text.get(), at, 2);
      m_Context->m_AnchorIndex = -1;
      m_Context->m_KeepPlaceholder = 0;
    }
    return;
  }
}

bool QDX_ParagraphProcessor::Process(QDX_InFolder& node) {
  RunRecord& r = m_para;
  m_Consumed = 0;
  if (r.m_ParaStart >= r.m_ParaEnd) return true;

  m_Context->m_InSaveAtRange = InSaveAtRange(*m_Context) ? 1 : 0;
  r.m_Attrs.clear();
  ParagraphAttrs attrs(*m_Context, r);
  node.ProcessBundle(attrs, QDX_Attr_In(), "Attrs{}", 0);
  WriteImportLogLine(*m_Context, m_Context->m_InSaveAtRange != 0, attrs.m_Page);

  const std::int32_t start = r.m_CurrPos;
  // The "*" keeps the paragraph and its attributes while its text is gone.
  bool placeholder = false;
  if (!m_Context->m_KeepPlaceholder) {
    const std::int32_t end = r.m_ParaEnd;
    r.m_Text.assign(1, u'*');
    CreateText(r, 0, 1, true, false);
    placeholder = r.m_ParaEnd == end + 1;
    if (!placeholder) r.m_CurrPos = start;
    // It went in at the start: the first unit replaced by it and itself.
    if (placeholder) r.m_StarAt = start;
  }
  m_Context->m_ColumnBreakPending = 0;
  m_Context->m_BreakStyleUID = -1;
  m_Context->m_SourceColumnBreak = 0;
  m_Context->m_BreakStepped = 0;
  m_Context->m_SecondColumnBreak = 0;
  m_Context->m_ColumnBreakCount = 0;
  m_Context->m_ColumnBreakAfterTab = 0;
  r.m_BreakKind = 0;

  bool stop = false;
  while (!stop && r.m_CurrPos < TextEnd()) {
    if (m_Context->Cancelled()) break;
    ++m_TextRun;
    std::int32_t runLen = NextTRFromSource(*this);
    if (runLen == 0) break;
    if (InnerReturn()) {
      KeepReturn(node);
      continue;
    }
    while (!stop && (runLen > 0 || r.m_PendingObjects > 0)) {
      QDX_SourceObject found =
          HasTextRunGotObjectOrTable(*m_Context, m_Story, m_Paragraph, m_TextRun, m_TableID, r);
      if (found.offset < 0 || found.offset >= runLen) {
        // Text only: the source run goes, the next container run comes.
        Delete(runLen);
        runLen = 0;
        const QDX_RunFromQDX run = NextTRFromQDX(*this, node, 0);
        if (!run.exists) break;
        if (!(run.objectQDX || run.tableQDX)) continue;
        // The container's object stands later in the source: the text
        // before it goes until the object is met.
        for (;;) {
          ++m_TextRun;
          runLen = NextTRFromSource(*this);
          if (runLen == 0) {
            stop = true;
            break;
          }
          found = HasTextRunGotObjectOrTable(*m_Context, m_Story, m_Paragraph, m_TextRun, m_TableID, r);
          if (found.offset < 0 || found.offset >= runLen) {
            Delete(runLen);
            runLen = 0;
            continue;
          }
          Delete(found.offset);
          runLen -= found.offset;
          if ((run.tableQDX && !found.table) || (run.objectQDX && found.table)) {
            OrderViolated();
            stop = true;
            break;
          }
          if (found.table) ++m_Context->m_curTableIDSource;
          Matched(run.folderID, run.footnote, found.table);
          if (found.table) DropTablePlaceholder();
          runLen -= StepOver(found.table);
          break;
        }
        continue;
      }
      // An object in the source run: the text before it goes, and the
      // container's runs are written until its object run comes.
      Delete(found.offset);
      runLen -= found.offset;
      if (found.table) ++m_Context->m_curTableIDSource;
      bool matched = false;
      for (std::int32_t k = 0; k < kMaxRunsPerObject; ++k) {
        const QDX_RunFromQDX run = NextTRFromQDX(*this, node, 0);
        if (!run.exists) break;
        if ((run.objectQDX && found.table) || (run.tableQDX && !found.table)) {
          OrderViolated();
          stop = true;
          break;
        }
        if (run.objectQDX || run.tableQDX || (found.bookmark && run.bookmarkQDX)) {
          matched = true;
          Matched(run.folderID, run.footnote, found.table);
          break;
        }
      }
      if (stop) break;
      // Matched or not, the object stays where it is.
      if (found.table && matched) DropTablePlaceholder();
      runLen -= StepOver(found.table);
    }
  }

  // The container's runs left are written at the paragraph's end, all of them.
  if (!m_Context->m_Failed) {
    while (NextTRFromQDX(*this, node, 0).exists) {
    }
  }
  if (placeholder) {
    const std::int32_t saved = r.m_CurrPos;
    const std::int32_t end = r.m_ParaEnd;
    r.m_CurrPos = start;
    CreateText(r, 1, 0, true, false);
    r.m_CurrPos = saved - (r.m_ParaEnd < end ? 1 : 0);
  } else {
    m_Context->m_KeepPlaceholder = 0;
  }
  if (m_Context->m_Settings.m_SetUniqId && r.m_UniqueID != -1) {
    if (m_Context->m_UsedUniqueIDs.count(r.m_UniqueID)) {
      r.m_UniqueID = -1;
    } else {
      m_Context->m_UsedUniqueIDs[r.m_UniqueID] = r.m_UniqueID;
    }
    ApplyUniqueID(r, r.m_UniqueID);
    r.ForgetTotal();
  }
  if (!m_Context->m_Failed) SetBreak(*this);
  m_Context->m_ColumnBreakPending = 0;
  m_Context->m_BreakStyleUID = -1;
  m_Context->m_SourceColumnBreak = 0;
  r.m_BreakKind = 0;
  m_Context->m_JoinedParagraph = 0;
  // Taken after the break's repair, which keeps the length: the next
  // paragraph starts exactly where this one ends.
  m_Consumed = r.m_ParaEnd - r.m_ParaStart;
  ++m_Context->m_ParagraphTotal;
  if (m_Context->m_Progress && m_Context->m_ParagraphTotal % 5 == 0)
    m_Context->m_Progress->SetPosition(static_cast<std::int32_t>(m_Context->m_ParagraphTotal));
  return true;
}
