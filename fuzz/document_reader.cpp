// Reads the input as a document file. What the reader accepts must write
// and read back to the same data and bytes, survive text edits with its
// records still valid, and answer every text view without harm, releasing
// every reference it hands out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/core/utils_boss.h"
#include "host/document/attribute_boss_list.h"
#include "host/document/document.h"
#include "host/document/document_file.h"
#include "host/document/document_interfaces.h"
#include "host/layout/composition_interfaces.h"
#include "host/layout/parcel_list.h"
#include "host/objects/footnote.h"
#include "host/objects/indexes.h"
#include "host/objects/inline_objects.h"
#include "host/objects/table_model.h"
#include "host/objects/thread_dictionary.h"
#include "host/session/session.h"
#include "host/text/attribute_interfaces.h"
#include "host/text/compose_scanner.h"
#include "host/text/drawing_style.h"
#include "host/text/strands.h"
#include "host/text/style_interfaces.h"
#include "host/text/text_edit.h"
#include "host/text/text_model.h"

namespace {

// Unlike assert, this stays active in every build, and no catch clause can swallow it.
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Asks each attribute for its name and value text and drops the answers; getting through the calls
// is the test. A null list is accepted because callers pass on what the strands and styles return
// without looking.
void ReadList(const AttributeBossList* list, IDataBase* db) {
  if (!list) return;
  for (std::int32_t i = 0; i < list->CountBosses(); ++i) {
    auto report = InterfacePtr<IAttrReport>::Adopt(list->QueryBossN(i, kIID_AttrReport));
    if (!report) continue;
    PMString text;
    report->GetName(text);
    report->GetValueText(text, db);
    InterfacePtr<IRealValue> real(report, kIID_RealValue);
    if (real) (void)*real->GetValuePtr();
  }
}

// A child is not asked what it is: it is tried as a style and as a group, and an interface it
// lacks gives null.
void WalkGroup(IStyleGroup* group, IDataBase* db, int depth) {
  // The root is depth 0, so depth 70 passes and 71 traps, before a cycle of groups could use up
  // the stack.
  Check(depth <= 70);  // the reader bounds nesting
  for (std::int32_t i = 0; i < group->GetChildCount(); ++i) {
    InterfacePtr<IStyleAttributes> attrs(db, group->GetNthChildUID(i), kIID_StyleAttributes);
    if (attrs) ReadList(attrs->GetAttributeList(), db);
    InterfacePtr<IStyleGroup> child(group->QueryNthChildGroup(i));
    if (child) WalkGroup(child, db, depth + 1);
  }
}

// Steps through the text twice, by paragraphs and by the scanner's chunks, and checks that each
// set of pieces covers it without gap or overrun.
void WalkStory(const UIDRef& ref) {
  InterfacePtr<ITextModel> model(ref, kIID_TextModel);
  if (!model) return;
  auto para = InterfacePtr<IAttributeStrand>::Adopt(model->QueryStrand(kClass_ParagraphAttrStrand, kIID_AttributeStrand));
  auto paragraphs = InterfacePtr<IStrand>::Adopt(model->QueryStrand(kClass_ParagraphAttrStrand, kIID_Strand));
  auto chars = InterfacePtr<IAttributeStrand>::Adopt(model->QueryStrand(kClass_CharacterAttrStrand, kIID_AttributeStrand));
  auto owned = InterfacePtr<IStrand>::Adopt(model->QueryStrand(kClass_OwnedItemStrand, kIID_Strand));
  InterfacePtr<IComposeScanner> scanner(model, kIID_ComposeScanner);
  const std::int32_t total = model->GetTotalLength();
  // The loops below run to the total length, which may be more than the story length.
  Check(model->GetStoryLength() >= 0 && model->GetStoryLength() <= total);
  if (paragraphs) {
    for (TextIndex at = 0; at < total;) {
      const std::int32_t n = paragraphs->GetParagraphLength(at);
      // A positive length guarantees progress. The upper bound is written as a subtraction so that
      // a huge n cannot overflow: with total 10 and at 7, n may be 1 to 3.
      Check(n > 0 && n <= total - at);
      if (para) ReadList(para->GetLocalOverrides(at), ref.GetDataBase());
      at += n;
    }
  }
  if (scanner) {
    for (TextIndex at = 0; at < total;) {
      TextIterator chunk;
      IDrawingStyle* style = nullptr;
      std::int32_t length = 0;
      Check(scanner->QueryDataAt(&chunk, at, &style, &length) == kTrue);
      // The style arrives through a raw pointer; held gives its reference back at the end of each
      // turn.
      InterfacePtr<IDrawingStyle> held(style);
      InterfacePtr<ICompositionStyle> composition(held, kIID_CompositionStyle);
      if (composition) (void)composition->GetNestedStyles();
      // Checked before the copy below, so the iterator is never asked for text past the end.
      Check(length > 0 && length <= total - at);
      WideString text;
      chunk.AppendToStringAndIncrement(&text, length);
      // The chunk must deliver exactly the number of units the scanner announced.
      Check(text.Length() == length);
      if (chars) ReadList(chars->GetLocalOverrides(at), ref.GetDataBase());
      K2Vector<OwnedItemData> items;
      if (owned) owned->CollectOwnedItems(at, length, &items);
      at += length;
    }
  }
}

// Tables through the thread-dictionary hierarchy, as the table walk does.
void WalkTables(const UIDRef& ref, std::size_t objects) {
  InterfacePtr<ITextModel> model(ref, kIID_TextModel);
  InterfacePtr<IThreadDictHierarchy> hierarchy(model, kIID_ThreadDictHierarchy);
  if (!hierarchy) return;
  std::size_t steps = 0;
  // The chain starts at the story's own UID and ends at kInvalidUID.
  for (UID uid = GetUIDRef(hierarchy).GetUID(); uid != kInvalidUID; uid = hierarchy->NextUID(uid)) {
    // Without a repeat there cannot be more steps than objects, so a chain that loops traps here:
    // with 5 objects, at the sixth step.
    Check(++steps <= objects);
    InterfacePtr<IThreadDictionary> dict(ref.GetDataBase(), uid, kIID_ThreadDictionary);
    Check(dict);
    InterfacePtr<ITableModel> table(dict, kIID_TableModel);
    InterfacePtr<ITableTextContainer> container(dict, kIID_TableTextContainer);
    InterfacePtr<ITextModel> text(container ? container->QueryTextModel() : nullptr);
    // A dictionary in the chain need not belong to a table.
    if (!table) continue;
    for (auto it = table->begin(), end = table->end(); it != end; ++it) {
      InterfacePtr<IPMUnknown> content(table->QueryCellContent(*it));
      InterfacePtr<IParcelList> parcels(content, kIID_ParcelList);
      PMRect r;
      // The body is empty because the call is the test; p rises until no parcel has that number. A
      // null parcel list skips the loop.
      for (std::int32_t p = 0; parcels && parcels->GetNthParcelBounds(p, &r); ++p) {
      }
      InterfacePtr<ITextStoryThread> thread(dict->QueryThread(table->GetGridID(*it)));
      // A cell's thread must end inside the text: start 5 and span 3 need a total length of at
      // least 8.
      if (thread && text) Check(thread->GetTextStart() + thread->GetTextSpan() <= text->GetTotalLength());
    }
  }
}

// Footnotes, index marks, inline objects and the index, on every object that may be one.
void WalkTextObjects(host::Document& doc) {
  IDataBase* db = doc.GetDataBase();
  InterfacePtr<IInlineUtils> inlines = UtilsBoss::Query<IInlineUtils>();
  // No type is looked up first: each object is asked for each interface, and null means it is of
  // another kind.
  for (const auto& [uid, object] : doc.Data().objects) {
    InterfacePtr<IFootnote> note(db, uid, kIID_Footnote);
    if (note) {
      TextIndex start = 0;
      std::int32_t length = 0;
      note->GetTextRange(&start, &length);
      InterfacePtr<ITextModel> text(note->QueryTextModel());
      // A negative length is taken as no range, so the comparison is left out.
      if (text && length >= 0) Check(note->GetTextStart(0) <= start + length);
    }
    // Made anew for each object, so that a count cannot carry over from the mark before.
    IndexTopicLevels levels;
    InterfacePtr<IIndexMark> mark(db, uid, kIID_IndexMark);
    if (mark) mark->GetTopicLevels(levels, 0, 0);
    Check(levels.count <= IndexTopicLevels::kMaxLevels);
    if (inlines) (void)inlines->CountsInlineExtent(UIDRef(db, uid), 0, 0, 0);
  }
  InterfacePtr<IIndexList> indexes(db, db->GetRootUID(), kIID_IndexList);
  for (std::int32_t i = 0; indexes && i < indexes->GetIndexCount(); ++i) {
    InterfacePtr<IIndex> index(db, indexes->GetNthIndexUID(i), kIID_Index);
    for (std::int32_t s = 0; index && s < index->GetSectionCount(); ++s) {
      // Entries have no count to ask for: -1 marks the end of a section, while 0 is an entry like
      // the others.
      for (std::int32_t k = 0; index->GetEntryCount(s, k) != -1; ++k) {
        IndexTopicLevels levels;
        index->GetTopicLevels(s, k, levels);
        Check(levels.count <= IndexTopicLevels::kMaxLevels);
      }
    }
  }
}

// Every unit's position, every frame and parcel, every line and run.
void WalkComposition(const UIDRef& ref) {
  InterfacePtr<ITextModel> model(ref, kIID_TextModel);
  if (!model) return;
  auto positions = UtilsBoss::Query<ICharPositionUtils>();
  for (std::int32_t at = 0; at < model->GetTotalLength(); ++at) {
    PMPoint p;
    std::int32_t frame = 0;
    // The result and the frame number must agree. As frame starts at 0, a call that answers kFalse
    // passes only if it sets a negative number.
    Check((positions->GetCharPosition(&p, model.get(), RangeData(at, 1), &frame) != kFalse) == (frame >= 0));
  }
  InterfacePtr<IFrameList> frames(model->QueryFrameList());
  // A story without a frame list ends here, after its positions were checked.
  if (!frames) return;
  InterfacePtr<IParcelList> parcels(frames.get(), kIID_ParcelList);
  for (std::int32_t i = 0; i < frames->GetFrameCount(); ++i) {
    InterfacePtr<ITextFrame> frame(frames->QueryNthFrame(i));
    PMRect bounds;
    if (parcels) parcels->GetNthParcelBounds(i, &bounds);
  }
  InterfacePtr<IFrameListComposition> composition(frames.get(), kIID_FrameListComposition);
  if (!composition) return;
  InterfacePtr<ILineSource> source(*composition->GetLineSourceRef(), kIID_LineSource);
  if (!source) return;
  // Cursors are plain objects owned by the caller, unlike the counted interfaces around them.
  std::unique_ptr<ILineCursor> cursor(source->NewLineCursor(0));
  for (const ILine* line = cursor->MoveTo(0, 0); line; line = cursor->GetNextLine()) {
    std::unique_ptr<IRunCursor> runs(line->NewRunCursor(0));
    // A null line or run ends its loop; a run without characters would be an error of the
    // composition.
    for (const IRun* run = runs->GetFirstRun(); run; run = runs->GetNextRun()) Check(run->GetCharCount() > 0);
  }
}

// Runs only reading calls on the open document. The text of all stories is checked before their
// composition and tables.
void Walk(host::Document& doc) {
  IDataBase* db = doc.GetDataBase();
  InterfacePtr<IStoryList> stories(db, db->GetRootUID(), kIID_StoryList);
  if (stories) {
    for (std::int32_t i = 0; i < stories->GetStoryCount(); ++i) WalkStory(stories->GetNthStoryUIDRef(i));
    for (std::int32_t i = 0; i < stories->GetStoryCount(); ++i) WalkComposition(stories->GetNthStoryUIDRef(i));
    for (std::int32_t i = 0; i < stories->GetStoryCount(); ++i) {
      // The bound is the object count of the whole document, as the chain's UIDs are looked up in
      // its database.
      WalkTables(stories->GetNthStoryUIDRef(i), doc.Data().objects.size());
    }
  }
  WalkTextObjects(doc);
  for (PMIID table : {kIID_ParagraphStyleTable, kIID_CharacterStyleTable}) {
    InterfacePtr<IStyleTable> styles(db, db->GetRootUID(), table);
    // A missing table gives a null root, and the walk goes on with the other table.
    InterfacePtr<IStyleGroup> root(styles ? styles->QueryRootGroup() : nullptr);
    if (root) WalkGroup(root, db, 0);
  }
}

}  // namespace

// Works in three stages: the round trip through bytes, edits on a copy, then the unedited data
// opened in a session and read through the interfaces.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  host::DocumentData doc;
  try {
    // DocumentError is the accepted way to refuse an input. Later calls stand outside the try, so
    // an accepted document that fails to write, read back or validate ends the run.
    doc = host::ReadDocument(bytes, "fuzz.indd");
  } catch (const host::DocumentError&) {
    return 0;
  }
  const std::string saved = host::WriteDocument(doc);
  const host::DocumentData back = host::ReadDocument(saved, "saved.indd");
  Check(back == doc);
  // Compared with the first output and not with the input, whose bytes may differ from what the
  // writer makes of the same data.
  Check(host::WriteDocument(back) == saved);

  // Edits keep every record valid.
  host::DocumentData edited = doc;
  // Iterates over doc while changing edited, so the edits cannot disturb the loop or the text
  // sizes it uses.
  for (const auto& [uid, object] : doc.objects) {
    const auto* story = host::RecordIf<host::StoryRecord>(&object.record);
    if (!story) continue;
    // The size before the edits serves all three. With 9 units the inserts go to 4 and 0, and the
    // delete gets 3 and (9 + 2) / 3 = 3. For an empty story all four values are 0, and the edits
    // must still succeed.
    const auto size16 = static_cast<TextIndex>(story->text.size());
    Check(host::InsertText(edited, uid, size16 / 2, u"**"));
    Check(host::InsertText(edited, uid, 0, u"\r"));
    Check(host::DeleteText(edited, uid, size16 / 3, (size16 + 2) / 3));
  }
  host::ValidateDocument(edited, "edited.indd");

  host::Session session;
  // Moves the data into the session; doc must not be used after this.
  host::Document& open = session.NewDocument(std::move(doc), u"fuzz.indd");
  Walk(open);
  // Counted while the session is still alive and after Walk has dropped its pointers, so a
  // remaining reference is a leak.
  Check(session.LiveReferences() == 0);
  return 0;
}
