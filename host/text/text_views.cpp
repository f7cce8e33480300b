// A story's text model (0x202), its text interface (0x233), its text
// commands (0x2FE) and its strands (0x20A, 0x208).
#include <algorithm>
#include <memory>
#include <string>

#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/view_registration.h"
#include "host/document/attribute_boss_list.h"
#include "host/document/document.h"
#include "host/layout/composition_interfaces.h"
#include "host/session/session.h"
#include "host/text/compose_scanner.h"
#include "host/text/composition_resolver.h"
#include "host/text/drawing_style.h"
#include "host/text/drawing_style_boss.h"
#include "host/text/attribute_edit.h"
#include "host/text/story_text.h"
#include "host/text/strands.h"
#include "host/text/text_edit.h"
#include "host/text/text_model.h"
#include "host/text/text_model_cmds.h"
#include "host/text/track_changes.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

// QueryStrand refuses a class outside these four before it asks the document for a strand.
bool IsStrandClass(ClassID cls) {
  return cls == kClass_ParagraphAttrStrand || cls == kClass_CharacterAttrStrand || cls == kClass_OwnedItemStrand ||
         cls == kClass_TrackChangesStrand;
}

// The text commands of 0x2FE, also run by the text model's own edits. An
// edit limited by the fault injector changes fewer units than asked and
// says so in the log and in `report`.
using ReportPtr = std::shared_ptr<TextEditReport>;

// A null record fails here, so callers can look a story up and pass the result on unchecked. The
// end of the text is a valid place: in a text of 10 units, place 10 with length 0 passes, and so
// does place 8 with length 2, but place 8 with length 3 does not.
bool InsideText(const StoryRecord* s, TextIndex at, std::int32_t length) {
  // The sign tests come before the casts, because a negative value cast to size_t would turn into
  // a huge one.
  return s && at >= 0 && length >= 0 &&
         static_cast<std::size_t>(at) + static_cast<std::size_t>(length) <= s->text.size();
}

// Writes nothing when the whole request was carried out. With 5 units asked and 3 done, the log
// line ends in "3 of 5 units".
void NotePartial(Session& session, const char* what, std::int32_t done, std::int32_t asked) {
  if (done < asked) {
    session.Events().Add("command", std::string("partial: ") + what + " " + std::to_string(done) + " of " +
                                        std::to_string(asked) + " units");
  }
}

// The text a command inserts: the caller's, held, not copied (the commands
// of 0x2FE take a shared text for that).
using UnitsPtr = std::shared_ptr<const WideString>;

// A null text becomes an empty one, so the command makers can read the units without testing the
// pointer. That result owns nothing and points at the static string, which outlives the call.
UnitsPtr Held(std::shared_ptr<WideString> text) {
  static const WideString kNoText;
  return text ? UnitsPtr(std::move(text)) : UnitsPtr(UnitsPtr(), &kNoText);
}

// The text model's own edits make their command, run it and release it
// before they return, so their text is read where it stands.
UnitsPtr Borrowed(const WideString& text) { return UnitsPtr(UnitsPtr(), &text); }

// Only builds the command; the checks and the edit are in the lambda and run when the command is
// processed. The story is captured by UID and looked up then, so the command works on the story as
// it stands at that moment. `report` may be null.
ICommand* MakeInsertCmd(Document& doc, UID story, TextIndex at, UnitsPtr text, ReportPtr report) {
  Session& session = doc.GetSession();
  // Descriptions are written out only when the log is read (the text commands run for every edit).
  EventText what = EventText::Formatted("insert % units at % in story %", text->GetUTF16().size(), at, story);
  // The description reads the text's size above, so it has to be built before `text` is moved into
  // the capture.
  return MakeCommand(session, kClass_InsertTextCmd, "InsertText", std::move(what), [&session, &doc, story, at, text = std::move(text), report] {
    const std::u16string& units = text->GetUTF16();
    // The captured document may have been closed since the command was made, so this test must
    // come before anything is read through `doc`.
    if (!session.IsOpen(&doc)) return kFailure;
    const StoryRecord* s = doc.Data().Get<StoryRecord>(story);
    if (!InsideText(s, at, 0)) return kFailure;
    const auto asked = static_cast<std::int32_t>(units.size());
    // The limit is asked for only after the place has been accepted, so a refused command does not
    // reach the fault injector. With 5 units asked and a limit of 3, the first 3 units go in and
    // the command still succeeds.
    const std::int32_t done = session.Faults().TakeEditLimit(kClass_InsertTextCmd, asked);
    StoryTextEdit edit(doc, story);
    if (!InsertText(edit.Data(), story, at, std::u16string_view(units).substr(0, static_cast<std::size_t>(done)),
                    edit.Index())) {
      return kFailure;
    }
    // The arguments are the place, the units removed and the units added. A failed insertion
    // returns before this call.
    edit.Done(at, 0, done);
    NotePartial(session, "inserted", done, asked);
    if (report) *report = TextEditReport{asked, done};
    return kSuccess;
  });
}

// Has the same order of steps as the insertion: document open, range inside the text, limit taken,
// then the edit. With tracking on, the units are marked as deleted instead of being removed.
ICommand* MakeDeleteCmd(Document& doc, UID story, RangeData range, ReportPtr report) {
  Session& session = doc.GetSession();
  EventText what = EventText::Formatted("delete % units at % in story %", range.Length(), range.Start(), story);
  return MakeCommand(session, kClass_DeleteTextCmd, "DeleteText", std::move(what), [&session, &doc, story, range, report] {
    if (!session.IsOpen(&doc)) return kFailure;
    const StoryRecord* s = doc.Data().Get<StoryRecord>(story);
    if (!InsideText(s, range.Start(), range.Length())) return kFailure;
    const std::int32_t done = session.Faults().TakeEditLimit(kClass_DeleteTextCmd, range.Length());
    // The record read through Data is last used here, before the edit opens the story for writing.
    const bool tracked = s->track_changes;
    StoryTextEdit edit(doc, story);
    // Marking leaves the characters where they are, so TrackDeletion is not given the story index
    // that DeleteText receives. Both work on `done` units, which a limit may have made fewer than
    // the range holds.
    const bool ok = tracked ? TrackDeletion(edit.Data(), story, range.Start(), done)
                            : DeleteText(edit.Data(), story, range.Start(), done, edit.Index());
    if (!ok) return kFailure;
    // A tracked deletion keeps the text.
    edit.Done(range.Start(), tracked ? 0 : done, 0);
    NotePartial(session, "deleted", done, range.Length());
    // Counts the marked units as done when tracking is on, although the text keeps its length.
    if (report) *report = TextEditReport{range.Length(), done};
    return kSuccess;
  });
}

// The log line and the report count old units only. The new text goes in whole even when a limit
// cuts down the units it replaces: with 4 old units, a limit of 1 and 6 new units, the report says
// 1 of 4.
ICommand* MakeReplaceCmd(Document& doc, UID story, RangeData range, UnitsPtr text, ReportPtr report) {
  Session& session = doc.GetSession();
  EventText what = EventText::Formatted("replace % units at % with % in story %", range.Length(), range.Start(),
                                        text->GetUTF16().size(), story);
  return MakeCommand(session, kClass_ReplaceTextCmd, "ReplaceText", std::move(what),
                     [&session, &doc, story, range, text = std::move(text), report] {
                       const std::u16string& units = text->GetUTF16();
                       if (!session.IsOpen(&doc)) return kFailure;
                       const StoryRecord* s = doc.Data().Get<StoryRecord>(story);
                       if (!InsideText(s, range.Start(), range.Length())) return kFailure;
                       // A limited replacement replaces fewer of the old units.
                       const std::int32_t done = session.Faults().TakeEditLimit(kClass_ReplaceTextCmd, range.Length());
                       const bool tracked = s->track_changes;
                       StoryTextEdit edit(doc, story);
                       if (!ReplaceText(edit.Data(), story, range.Start(), done, units, edit.Index())) {
                         return kFailure;
                       }
                       // Tracked, the old units stay and the new follow the first of them.
                       const auto n = static_cast<std::int32_t>(units.size());
                       // Replacing 4 units at 10 by 2 new ones is announced as 4 removed and 2
                       // added at 10. Tracked, the same call is announced as 2 added at 11 with
                       // none removed. When no old unit is replaced there is no first unit to
                       // follow, and the place stays 10.
                       if (!tracked) {
                         edit.Done(range.Start(), done, n);
                       } else {
                         edit.Done(done > 0 ? range.Start() + 1 : range.Start(), 0, n);
                       }
                       NotePartial(session, "replaced", done, range.Length());
                       if (report) *report = TextEditReport{range.Length(), done};
                       return kSuccess;
                     });
}

// A strand that carries no styles gives no value, and the apply commands turn that into a failure.
std::optional<TextStrand> StrandOf(ClassID strand) {
  if (strand == kClass_CharacterAttrStrand) return TextStrand::kCharacter;
  if (strand == kClass_ParagraphAttrStrand) return TextStrand::kParagraph;
  return std::nullopt;
}

// Checked before the edit, so a refused command leaves the document unmodified.
bool Applicable(const Document& doc, UID story, TextStrand strand, const RangeData& range) {
  const StoryRecord* s = doc.Data().Get<StoryRecord>(story);
  return s && AppliedSpan(*s, strand, range.Start(), range.Length()).has_value();
}

// Takes the attribute list by value, so the command keeps its own list however long it waits to be
// run.
ICommand* MakeApplyAttributesCmd(Document& doc, UID story, RangeData range, AttributeList attributes, ClassID strand) {
  Session& session = doc.GetSession();
  // Has to be built before the list is moved into the capture below, because it reads the list's
  // size.
  const EventText what = EventText::Formatted("apply % attributes to % units at % on strand % in story %",
                                              attributes.size(), range.Length(), range.Start(), strand.Get(), story);
  return MakeCommand(session, kClass_ApplyAttributesCmd, "ApplyAttributes", what,
                     [&session, &doc, story, range, attributes = std::move(attributes), strand] {
                       const auto which = StrandOf(strand);
                       // `which` must be tested before it is dereferenced for Applicable, and the
                       // document must be known to be open before its data is read.
                       if (!session.IsOpen(&doc) || !which || !Applicable(doc, story, *which, range)) {
                         return kFailure;
                       }
                       DocumentData& data = doc.Edit();
                       return ApplyAttributes(data, story, *which, range.Start(), range.Length(), attributes)
                                  ? kSuccess
                                  : kFailure;
                     });
}

// Differs from the attribute command in one more condition: the style must suit the strand. That
// too is tested before Edit is called, so a style of the wrong kind changes nothing.
ICommand* MakeApplyStyleCmd(Document& doc, UID story, RangeData range, UID style, ClassID strand, bool keepOverrides) {
  Session& session = doc.GetSession();
  const EventText what = EventText::Formatted("apply style % to % units at % on strand % in story %", style,
                                              range.Length(), range.Start(), strand.Get(), story);
  return MakeCommand(session, kClass_ApplyStyleCmd, "ApplyStyle", what,
                     [&session, &doc, story, range, style, strand, keepOverrides] {
                       const auto which = StrandOf(strand);
                       if (!session.IsOpen(&doc) || !which || !Applicable(doc, story, *which, range) ||
                           !StyleFitsStrand(doc.Data(), style, *which)) {
                         return kFailure;
                       }
                       DocumentData& data = doc.Edit();
                       return ApplyStyle(data, story, *which, range.Start(), range.Length(), style, keepOverrides)
                                  ? kSuccess
                                  : kFailure;
                     });
}

// Runs a command the text model made; its result becomes the global error code.
ErrorCode RunEdit(Session& session, ICommand* made) {
  // Holds the command until this function returns. A text passed through Borrowed must stay valid
  // for that long.
  InterfacePtr<ICommand> cmd(made);
  const ErrorCode code = cmd ? session.ProcessCommand(cmd) : kFailure;
  // Set on success as well, so the code always tells of the latest edit and replaces what an
  // earlier one left there. A null command counts as a failure.
  session.SetGlobalErrorCode(code);
  return code;
}

// The edits all take one path: a maker above builds the command, RunEdit processes it at once, and
// the caller gets the error code. The read methods go straight to the story record and answer null
// or zero when there is none.
class TextModelView final : public View<ITextModel, ObjectBoss> {
 public:
  using View::View;
  // Null has several causes: no story record, a class that is no strand, a strand the story lists
  // as missing, or a strand object without the interface asked for.
  IPMUnknown* QueryStrand(ClassID cls, PMIID iid) const override {
    const StoryRecord* story = Owner().Record<StoryRecord>();
    if (!story || !IsStrandClass(cls) || story->missing_strands.count(cls)) return nullptr;
    StrandBoss* strand = Owner().Doc().Strand(Owner().GetUID(), cls);
    return strand ? strand->Query(iid) : nullptr;
  }
  IFrameList* QueryFrameList() const override {
    // The cast goes from the common base to the interface and gives null when the query did.
    return dynamic_cast<IFrameList*>(Owner().Query(kIID_FrameList));
  }
  // Counts the whole stored text, while GetStoryLength returns a length the record keeps
  // separately. The two need not be equal, so do not use one for the other.
  std::int32_t GetTotalLength() const override {
    const StoryRecord* story = Owner().Record<StoryRecord>();
    return story ? static_cast<std::int32_t>(story->text.size()) : 0;
  }
  std::int32_t GetStoryLength() const override {
    const StoryRecord* story = Owner().Record<StoryRecord>();
    return story ? story->own_length : 0;
  }

  ErrorCode Insert(TextIndex at, const WideString& text, std::int32_t, TextEditReport* report) const override {
    // The command fills a report of its own, shared with it, and Finish copies that to the caller.
    // Without a caller's report none is made, and the command skips that step.
    const auto done = Report(report);
    const ErrorCode code = RunEdit(Session(), MakeInsertCmd(Owner().Doc(), Owner().GetUID(), at, Borrowed(text), done));
    return Finish(code, done, report);
  }
  ErrorCode Delete(TextIndex at, std::int32_t length, TextEditReport* report) const override {
    const auto done = Report(report);
    const ErrorCode code = RunEdit(Session(), MakeDeleteCmd(Owner().Doc(), Owner().GetUID(), RangeData(at, length), done));
    return Finish(code, done, report);
  }
  ErrorCode Replace(TextIndex at, std::int32_t length, const WideString& text, std::int32_t, std::int32_t,
                    TextEditReport* report) const override {
    const auto done = Report(report);
    const ErrorCode code = RunEdit(
        Session(), MakeReplaceCmd(Owner().Doc(), Owner().GetUID(), RangeData(at, length), Borrowed(text), done));
    return Finish(code, done, report);
  }
  ErrorCode ApplyAttributes(TextIndex start, std::int32_t length, const AttributeBossList* attributes,
                            ClassID strand) const override {
    // No command is made for a null list, so the global error code is set here as RunEdit would
    // have set it.
    if (!attributes) {
      Session().SetGlobalErrorCode(kFailure);
      return kFailure;
    }
    return RunEdit(Session(), MakeApplyAttributesCmd(Owner().Doc(), Owner().GetUID(), RangeData(start, length),
                                                     attributes->Attributes(), strand));
  }
  ErrorCode ApplyStyle(TextIndex start, std::int32_t length, UID style, ClassID strand, std::int32_t,
                       bool16 keepOverrides) const override {
    // A bool16 can hold more than two values; anything other than kFalse keeps the overrides.
    return RunEdit(Session(), MakeApplyStyleCmd(Owner().Doc(), Owner().GetUID(), RangeData(start, length), style,
                                                strand, keepOverrides != kFalse));
  }

 private:
  // Inside this class the plain name Session means this method, so the type needs its namespace.
  host::Session& Session() const { return Owner().Doc().GetSession(); }
  static ReportPtr Report(TextEditReport* report) { return report ? std::make_shared<TextEditReport>() : nullptr; }
  static ErrorCode Finish(ErrorCode code, const ReportPtr& done, TextEditReport* report) {
    // `done` is non-null exactly when `report` is, so the dereference depends on the test before
    // it. After a failure the caller gets a default report, not figures left over from an earlier
    // call.
    if (report) *report = code == kSuccess ? *done : TextEditReport{};
    return code;
  }
};

// Answers what stands at a text place: the characters, the composed style and the length of the
// run. Composition is resolved through memos kept between calls, so that neighbouring look-ups can
// share work.
class ComposeScannerView final : public View<IComposeScanner, ObjectBoss> {

 public:
  using View::View;
  // Each output is optional, and work for an output that was not asked for is skipped. All are
  // cleared first, so a caller that gets kFalse finds an empty iterator, a null style and length
  // 0.
  bool16 QueryDataAt(TextIterator* chunk, TextIndex at, IDrawingStyle** style,
                     std::int32_t* length) const override {
    if (chunk) *chunk = TextIterator();
    if (style) *style = nullptr;
    if (length) *length = 0;
    const StoryRecord* story = Owner().Record<StoryRecord>();
    if (!story) return kFalse;
    const DocumentData& data = Owner().Doc().Data();
    const auto index = m_Index.Get(Owner().Doc(), Owner().GetUID());
    // The memos point into the data or copy it: kept whole only while the
    // document is unedited; over text edits (they write no style) only what
    // was resolved from styles alone stays.
    const std::uint64_t generation = Owner().Doc().Generation();
    if (m_MemoGeneration != generation) {
      // Say the memos were filled at generation 7 and the document is now at 9. If the last edit
      // that was not a mere text edit has generation 8, everything is dropped. If it has
      // generation 5, only text edits came between, and the results that rest on styles alone
      // survive.
      if (Owner().Doc().PlainEditGeneration() > m_MemoGeneration) {
        m_Memo = NestedStylesMemo{};
        m_Styles.used = m_Styles.next = 0;
      } else {
        // Text edits can move paragraph bounds, so the remembered paragraph is forgotten even when
        // the rest of the memo stays.
        m_Memo.paragraph = -1;
        if (!m_Memo.fromStyles) m_Memo = NestedStylesMemo{};
      }
      m_MemoGeneration = generation;
    }
    // Reads and may refill the memo, so the generation check above has to come first. An empty
    // span means there is no run at this place.
    const TextSpan run = TextRunAt(data, *story, *index, at, m_Memo);
    if (run.start == run.end) return kFalse;
    Session& session = Owner().GetSession();
    if (chunk) {
      // For a text of 100 units with a run from 20 to 40, a look-up at 20 gives a chunk of 20
      // units, or of 80 when the policy lets it read past the run.
      const TextIndex end =
          session.Policies().textChunkReadsPastStyleRun ? static_cast<TextIndex>(story->text.size()) : run.end;
      // One block for the copy (no string object and its buffer).
      const auto n = std::min(static_cast<std::size_t>(end - at), story->text.size() - static_cast<std::size_t>(at));
      // The units are left uninitialised because the copy on the next line fills all n of them.
      std::shared_ptr<char16_t[]> units = std::make_shared_for_overwrite<char16_t[]>(n);
      story->text.CopyOut(static_cast<std::size_t>(at), n, units.get());
      *chunk = TextIterator(std::move(units), n, at);
    }
    if (style) {
      CompositionData values = ResolveComposition(data, *story, *index, at, m_Styles);
      // The object of the look-up before, when it was given back untouched.
      DrawingStyleBoss* boss = nullptr;
      // A spare taken from the session belongs to this function: it is either reused or deleted,
      // on every path.
      if (Boss* spare = session.TakeSpareObject(kClass_DrawingStyle)) {
        // The kind is compared before the static cast, which checks nothing itself.
        if (spare->Kind() == DrawingStyleBoss::kKind) {
          boss = static_cast<DrawingStyleBoss*>(spare);
          boss->Reuse(std::move(values));
        } else {
          delete spare;
        }
      }
      if (!boss) boss = new DrawingStyleBoss(session, std::move(values));
      IPMUnknown* p = boss->Query(kIID_DrawingStyle);
      if (p) {
        *style = InterfaceCast<IDrawingStyle>(p);
      } else {
        delete boss;  // the drawing style interface is switched off
      }
    }
    // Stays the length of the run even when the policy made the chunk longer, so do not take it
    // for the chunk's size.
    if (length) *length = run.end - run.start;
    return kTrue;
  }

 private:
  KeptStoryIndex m_Index;
  // What the view resolved for the document as it stands (m_MemoGeneration).
  mutable NestedStylesMemo m_Memo;
  mutable StyleCompositionMemo m_Styles;
  // Mutable like the memos, because the const look-up refreshes them.
  mutable std::uint64_t m_MemoGeneration = 0;
};

// The first variable of the document named `name`; null when none.
const TextVariableRecord* VariableNamed(const DocumentData& data, const std::u16string& name) {
  const DocumentRecord* d = data.Root();
  // An empty name matches nothing, not even a variable whose own name is empty.
  if (!d || name.empty()) return nullptr;
  for (UID v : d->text_variables) {
    const auto* variable = data.Get<TextVariableRecord>(v);
    // A listed UID without a variable record is passed over. The comparison is exact, including
    // case.
    if (variable && variable->name == name) return variable;
  }
  return nullptr;
}

// The text and the name are captured as copies, so the caller's strings may go away before the
// command runs.
ICommand* MakeInsertVariableInstanceCmd(Document& doc, UID story, TextIndex at, std::u16string units,
                                        std::u16string name) {
  Session& session = doc.GetSession();
  const std::string what = "insert variable instance \"" + win::Utf16ToUtf8(name) + "\" at " + std::to_string(at) +
                           " in story " + std::to_string(story);
  return MakeCommand(session, kClass_InsertVariableInstanceCmd, "InsertVariableInstance", what,
                     [&session, &doc, story, at, units, name] {
                       // Unlike a plain insertion, this command refuses an empty text.
                       if (!session.IsOpen(&doc) || units.empty()) return kFailure;
                       if (!InsideText(doc.Data().Get<StoryRecord>(story), at, 0)) return kFailure;
                       const TextVariableRecord* variable = VariableNamed(doc.Data(), name);
                       // An unknown name is no failure: the units go in as ordinary text, the log
                       // says so, and the command can still succeed without a variable instance.
                       if (!variable) {
                         session.Events().Add("command", "no variable named \"" + win::Utf16ToUtf8(name) +
                                                             "\": plain text inserted");
                         return InsertText(doc.Edit(), story, at, units) ? kSuccess : kFailure;
                       }
                       // A custom-text variable shows its text; other kinds are evaluated when composed.
                       VariableInstanceRecord instance{variable->name, variable->type == kClass_VariableCustomText
                                                                           ? variable->custom_text
                                                                           : std::u16string()};
                       // The name and the shown text were taken from the variable's record before
                       // Edit is called, so the record is not read once the change has begun.
                       return InsertAnchoredObject(doc.Edit(), story, at, units, kClass_TextVariableInstance,
                                                   std::move(instance)) != kInvalidUID
                                  ? kSuccess
                                  : kFailure;
                     });
}

// Hands out the same commands as the text model's edits but does not run them: the caller
// processes them when it chooses. That is why texts are held here, not borrowed, and why no report
// is passed.
class TextModelCmdsView final : public View<ITextModelCmds, ObjectBoss> {
 public:
  using View::View;
  ICommand* InsertCmd(TextIndex at, std::shared_ptr<WideString> text, std::int32_t) const override {
    return MakeInsertCmd(Owner().Doc(), Owner().GetUID(), at, Held(std::move(text)), nullptr);
  }
  ICommand* DeleteCmd(const RangeData& range) const override {
    return MakeDeleteCmd(Owner().Doc(), Owner().GetUID(), range, nullptr);
  }
  ICommand* ReplaceCmd(const RangeData& range, std::shared_ptr<WideString> text) const override {
    return MakeReplaceCmd(Owner().Doc(), Owner().GetUID(), range, Held(std::move(text)), nullptr);
  }
  ICommand* ApplyAttributesCmd(const RangeData& range, AttributeList attributes, ClassID strand) const override {
    return MakeApplyAttributesCmd(Owner().Doc(), Owner().GetUID(), range, std::move(attributes), strand);
  }
  ICommand* ApplyStyleCmd(const RangeData& range, UID style, ClassID strand, bool keepOverrides) const override {
    return MakeApplyStyleCmd(Owner().Doc(), Owner().GetUID(), range, style, strand, keepOverrides);
  }
  ICommand* InsertVariableInstanceCmd(TextIndex at, std::shared_ptr<WideString> text, std::int32_t,
                                      const WideString& variableName) const override {
    // A null text becomes an empty string, which the command refuses when it runs. InsertCmd
    // differs: there a null text is an insertion of nothing.
    return MakeInsertVariableInstanceCmd(Owner().Doc(), Owner().GetUID(), at,
                                         text ? text->GetUTF16() : std::u16string(), variableName.GetUTF16());
  }
};

// Looked up anew for each call, since edits may change or remove the record. Null when the story
// has none.
const StoryRecord* StoryOf(const StrandBoss& strand) { return strand.Doc().Data().Get<StoryRecord>(strand.Story()); }

// One class serves both the paragraph and the character strand; the class of the owning strand
// decides which list of runs is read.
class AttributeStrandView final : public View<IAttributeStrand, StrandBoss> {
 public:
  using View::View;
  // The run length is counted from `at`, not from the start of the run: for a run that starts at
  // 20 with length 15, a call at 25 gives 10. When no run is found it stays 0.
  UID GetStyleUID(TextIndex at, std::int32_t* runLength) const override {
    if (runLength) *runLength = 0;
    const StoryRecord* story = StoryOf(Owner());
    if (!story) return kInvalidUID;
    TextIndex start = 0;
    const std::size_t i = RunAt(at, &start);
    const auto& runs = Runs(*story);
    if (i >= runs.size()) return kInvalidUID;
    if (runLength) *runLength = start + runs[i].length - at;
    return runs[i].style;
  }

  const AttributeBossList* GetLocalOverrides(TextIndex at, std::int32_t* runLength) const override {
    if (runLength) *runLength = 0;
    const StoryRecord* story = StoryOf(Owner());
    if (!story) return nullptr;
    TextIndex start = 0;
    const std::size_t i = RunAt(at, &start);
    const auto& runs = Runs(*story);
    if (i >= runs.size()) return nullptr;
    if (runLength) *runLength = start + runs[i].length - at;
    // The document finds the list by the run's number, which must therefore come from the same
    // kind of runs as the list.
    return Owner().Doc().AttributeList(Owner().Story(), Kind(), i);
  }

 private:
  // Any class other than the paragraph strand counts as the character strand, so register this
  // view for those two alone.
  bool Paragraph() const { return Owner().GetClass() == kClass_ParagraphAttrStrand; }
  AttributeListOwner Kind() const {
    return Paragraph() ? AttributeListOwner::kParagraphRun : AttributeListOwner::kCharacterRun;
  }
  const std::vector<StyleRunData>& Runs(const StoryRecord& story) const {
    return Paragraph() ? story.paragraph_runs : story.character_runs;
  }
  std::size_t RunAt(TextIndex at, TextIndex* start) const {
    const auto index = m_Index.Get(Owner().Doc(), Owner().Story());
    return Paragraph() ? index->ParagraphRunAt(at, start) : index->CharacterRunAt(at, start);
  }
  KeptStoryIndex m_Index;
};

// Each method serves one kind of strand and returns 0 on any other: paragraph lengths come from
// the paragraph strand, anchored items from the owned-item strand.
class StrandView final : public View<IStrand, StrandBoss> {
 public:
  using View::View;
  std::int32_t GetParagraphLength(TextIndex at) const override {
    const StoryRecord* story = StoryOf(Owner());
    if (!story || Owner().GetClass() != kClass_ParagraphAttrStrand) return 0;
    // In a paragraph from 100 to 140, a call at 103 gives 37.
    const TextSpan p = ParagraphAt(*story, *m_Index.Get(Owner().Doc(), Owner().Story()), at);
    // The rest of the paragraph from `at`: a range that starts inside a
    // paragraph (a footnote's text after its marker) ends at that paragraph's end.
    return p.start == p.end ? 0 : p.end - at;
  }

  // `items` may be null when only the number is wanted. It is emptied before the checks, so a
  // refused call leaves no old items behind.
  std::int32_t CollectOwnedItems(TextIndex at, std::int32_t count, K2Vector<OwnedItemData>* items) const override {
    if (items) items->clear();
    const StoryRecord* story = StoryOf(Owner());
    if (!story || Owner().GetClass() != kClass_OwnedItemStrand || count <= 0) return 0;
    // Items are kept in text order.
    std::int32_t n = 0;
    // Summed in 64 bits, so a large count meaning "to the end" cannot overflow.
    const std::int64_t end = static_cast<std::int64_t>(at) + count;
    // Finds the first item at or after `at`; the search depends on the text order. The range is
    // half open: from 10 with count 5 it takes places 10 to 14, and several items at one place are
    // all taken.
    auto it = std::lower_bound(story->owned_items.begin(), story->owned_items.end(), at,
                               [](const OwnedItemRecord& item, TextIndex p) { return item.at < p; });
    for (; it != story->owned_items.end() && it->at < end; ++it) {
      if (items) items->push_back(OwnedItemData{it->at, it->uid, it->class_id});
      ++n;
    }
    return n;
  }

 private:
  KeptStoryIndex m_Index;
};

}  // namespace

// Attaches the views to their classes; an interface that is not defined for a class here is not
// served by these views.
void RegisterTextViews(ClassRegistry& classes) {
  // Both kinds of story get the same three views, so a change to one of them affects endnote
  // stories too.
  for (ClassID cls : {kClass_TextStory, kClass_EndnoteStory}) {
    classes.Define<TextModelView>(cls, kIID_TextModel);
    classes.Define<ComposeScannerView>(cls, kIID_ComposeScanner);
    classes.Define<TextModelCmdsView>(cls, kIID_TextModelCmds);
  }
  classes.Define<AttributeStrandView>(kClass_ParagraphAttrStrand, kIID_AttributeStrand);
  classes.Define<StrandView>(kClass_ParagraphAttrStrand, kIID_Strand);
  // The character strand gets attributes but no IStrand view, since both methods of StrandView
  // would return 0 for it.
  classes.Define<AttributeStrandView>(kClass_CharacterAttrStrand, kIID_AttributeStrand);
  classes.Define<StrandView>(kClass_OwnedItemStrand, kIID_Strand);
}

}  // namespace host
