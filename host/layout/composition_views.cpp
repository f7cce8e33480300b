// The views of composed text: a story's frame list with its parcels (0x191)
// and composed lines (0x276, 0x247), the frames it lists, and the
// character-position utility (0xBB16). All read the composer's result
// (text_composer.h), kept per story within the document's budget until the layout changes.
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "host/core/class_ids.h"
#include "host/core/data_base.h"
#include "host/core/object_access.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/layout/composition_interfaces.h"
#include "host/layout/page_items.h"
#include "host/layout/parcel_list.h"
#include "host/layout/text_composer.h"
#include "host/text/text_model.h"

namespace host {

namespace {

// Declared ahead because LineObject refers to its owner while Composition holds LineObjects by
// value; the two LineObject members that need the whole class are defined after it.
class Composition;

// A view on one ComposedRun of the composition's story. It holds a reference, not a copy, so it
// may be used only while the Composition that made it lives. A null out pointer is skipped.
class RunObject final : public IRun {
 public:
  explicit RunObject(const ComposedRun& run) : m_Run(run) {}
  std::int32_t GetCharCount() const override { return m_Run.length; }
  void GetHeight(PMReal* height) const override {
    if (height) *height = m_Run.height;
  }
  void GetOffset(PMReal* offset) const override {
    if (offset) *offset = m_Run.offset;
  }
  void GetObjectValue(PMReal* value) const override {
    if (value) *value = m_Run.object_value;
  }

 private:
  const ComposedRun& m_Run;
};

// The same kind of view on a ComposedLine, with its owner so that it can find its runs and keep
// the composition alive for a run cursor. The integer arguments of the interface are ignored.
class LineObject final : public ILine {
 public:
  LineObject(const Composition& owner, const ComposedLine& line) : m_Owner(owner), m_Line(line) {}
  void GetOrigin(PMReal* x, std::int32_t) const override {
    if (x) *x = m_Line.origin_x;
  }
  void GetOriginY(PMReal* y) const override {
    if (y) *y = m_Line.origin_y;
  }
  void GetTransform(PMMatrix* matrix) const override {
    if (matrix) *matrix = m_Line.transform;
  }
  void GetLineHeight(PMReal* height) const override {
    if (height) *height = m_Line.line_height;
  }
  void GetWidth(PMReal* width, std::int32_t) const override {
    if (width) *width = m_Line.width;
  }
  void GetTextHeight(PMReal* height) const override {
    if (height) *height = m_Line.text_height;
  }
  IRunCursor* NewRunCursor(std::int32_t) const override;
  TextIndex GetTextStart() const override { return m_Line.start; }
  std::int32_t GetTextSpan() const override { return m_Line.length; }

  std::span<const RunObject> Runs() const;

 private:
  const Composition& m_Owner;
  const ComposedLine& m_Line;
};

// A story's composition with the line objects the cursors hand out.
class Composition final : public KeptUse, public std::enable_shared_from_this<Composition> {
 public:
  // The line and run objects in one block each, none moving once made (a
  // cursor hands out their addresses): a kept composition costs no
  // allocation a line.
  explicit Composition(ComposedStory story) : m_Story(std::move(story)) {
    // Room for every element is reserved before the first emplace_back, so the vector does not
    // reallocate while it fills. The objects refer to elements of m_Story, whose vectors must
    // therefore not change after this constructor.
    m_Runs.reserve(m_Story.runs.size());
    for (const ComposedRun& run : m_Story.runs) m_Runs.emplace_back(run);
    m_Lines.reserve(m_Story.lines.size());
    for (const ComposedLine& line : m_Story.lines) m_Lines.emplace_back(*this, line);
  }
  // A copy's line objects would still refer to the owner and the story records of the composition
  // they were copied from.
  Composition(const Composition&) = delete;
  Composition& operator=(const Composition&) = delete;

  const ComposedStory& Story() const { return m_Story; }
  // What keeping it costs, its own block included.
  std::size_t Bytes() const {
    // Capacities are counted rather than sizes, since the unused room of a vector takes memory
    // too.
    return sizeof(*this) + m_Story.units.capacity() * sizeof(ComposedUnit) +
           m_Story.lines.capacity() * sizeof(ComposedLine) + m_Story.runs.capacity() * sizeof(ComposedRun) +
           m_Runs.capacity() * sizeof(RunObject) + m_Lines.capacity() * sizeof(LineObject);
  }
  std::size_t LineCount() const { return m_Lines.size(); }
  // Null past the end is what lets LineCursorObject step off the last line without a test of its
  // own.
  const LineObject* Line(std::size_t i) const { return i < m_Lines.size() ? &m_Lines[i] : nullptr; }
  // first_run counts in m_Story.runs and m_Runs has the same order, so the index serves for both:
  // first_run 4 with run_count 3 gives the objects 4, 5 and 6. The range is not checked here; it
  // rests on the composer's numbers.
  std::span<const RunObject> RunsOf(const ComposedLine& line) const {
    return {m_Runs.data() + line.first_run, static_cast<std::size_t>(line.run_count)};
  }

 private:
  // Must stay the first of the three: the objects below refer into it, and members are destroyed
  // in reverse order.
  ComposedStory m_Story;
  std::vector<RunObject> m_Runs;  // one per run of m_Story.runs
  std::vector<LineObject> m_Lines;
};

std::span<const RunObject> LineObject::Runs() const { return m_Owner.RunsOf(m_Line); }

// Walks the runs of one line. The shared pointer keeps the line and its runs in place even when
// the layout changes or the document drops the composition meanwhile.
class RunCursorObject final : public IRunCursor {
 public:
  RunCursorObject(std::shared_ptr<const Composition> keep, const LineObject& line)
      : m_Keep(std::move(keep)), m_Line(line) {}
  const IRun* GetFirstRun() override {
    m_Next = 0;
    return GetNextRun();
  }
  // Gives the run at m_Next and then advances, so a new cursor starts with the first run even
  // without GetFirstRun. After the last run it gives null until GetFirstRun rewinds it.
  const IRun* GetNextRun() override {
    const auto& runs = m_Line.Runs();
    return m_Next < runs.size() ? &runs[m_Next++] : nullptr;
  }

 private:
  std::shared_ptr<const Composition> m_Keep;
  const LineObject& m_Line;
  std::size_t m_Next = 0;
};

// shared_from_this needs a composition already owned by a shared pointer, which
// LineSourceView::Current sees to; a Composition on the stack would make this throw. The caller
// takes over the new cursor.
IRunCursor* LineObject::NewRunCursor(std::int32_t) const {
  return new RunCursorObject(m_Owner.shared_from_this(), *this);
}

class LineCursorObject final : public ILineCursor {
 public:
  // Starts on no line, so GetNextLine gives null until a MoveTo has succeeded.
  explicit LineCursorObject(std::shared_ptr<const Composition> composition)
      : m_Composition(std::move(composition)), m_At(m_Composition->LineCount()) {}
  // An index from LineAt at or past the line count means that no line holds the position; the
  // cursor then stays where it was.
  const ILine* MoveTo(TextIndex at, std::int32_t) override {
    const std::size_t i = m_Composition->Story().LineAt(at);
    if (i >= m_Composition->LineCount()) return nullptr;
    m_At = i;
    return m_Composition->Line(i);
  }
  // From the last line the cursor steps to LineCount() and gives null. With three lines and m_At
  // 2, m_At becomes 3, and further calls give null until the next MoveTo.
  const ILine* GetNextLine() override {
    if (m_At >= m_Composition->LineCount()) return nullptr;
    ++m_At;
    return m_Composition->Line(m_At);
  }

 private:
  std::shared_ptr<const Composition> m_Composition;
  std::size_t m_At;  // LineCount(): on no line
};

// These two tests go with the views registered below. The cast is unchecked, so the boss must be
// an ObjectBoss.
bool IsStory(Boss& boss) { return static_cast<ObjectBoss&>(boss).Record<StoryRecord>() != nullptr; }
bool IsFrame(Boss& boss) { return static_cast<ObjectBoss&>(boss).Record<FrameRecord>() != nullptr; }

// The frames of a story as its record lists them (entries that name no
// frame keep their places).
const std::vector<UID>& FramesOf(const ObjectBoss& story) {
  // Static, so that a reference can be returned for an object without a story record.
  static const std::vector<UID> kNone;
  const StoryRecord* record = story.Record<StoryRecord>();
  return record ? record->frames : kNone;
}

UID NthFrame(const ObjectBoss& story, std::int32_t n) {
  const auto& frames = FramesOf(story);
  return n >= 0 && static_cast<std::size_t>(n) < frames.size() ? frames[static_cast<std::size_t>(n)] : kInvalidUID;
}

class LineSourceView final : public View<ILineSource, ObjectBoss> {
 public:
  using View::View;
  // The cursor holds the composition of this moment: after a layout change it goes on over the old
  // lines, and only a new cursor shows the new ones.
  ILineCursor* NewLineCursor(std::int32_t) const override { return new LineCursorObject(Current()); }

  // Composed anew after a change of the document that may change it (its
  // layout generation), or when the document dropped it to keep within its
  // budget and nobody holds it; the composer gives the same values again.
  std::shared_ptr<const Composition> Current() const {
    const Document& doc = Owner().Doc();
    const std::uint64_t generation = doc.LayoutGeneration();
    // Locked before the generation is compared, so the composition cannot go away between the test
    // and the return.
    std::shared_ptr<const Composition> current = m_Cache.lock();
    if (!current || m_Generation != generation) {
      // Not make_shared: the weak pointer would keep the composition's own
      // block after it went, a block a story ever composed.
      current = std::shared_ptr<const Composition>(new Composition(ComposeStory(doc.Data(), Owner().GetUID())));
      m_Cache = current;
      m_Generation = generation;
      doc.KeepComposition(current, current->Bytes());
    } else {
      doc.MarkUsed(*current);
    }
    return current;
  }

 private:
  // Weak, so that this view alone does not keep a composition in memory.
  mutable std::weak_ptr<const Composition> m_Cache;
  // The starting value is never mistaken for a valid cache, because the empty weak pointer forces
  // the first composition whatever the generation is.
  mutable std::uint64_t m_Generation = 0;
};

class FrameListView final : public View<IFrameList, ObjectBoss> {
 public:
  using View::View;
  std::int32_t GetFrameCount() const override { return static_cast<std::int32_t>(FramesOf(Owner()).size()); }
  void GetNthFrameUID(UID* uid, std::int32_t n) const override {
    if (uid) *uid = NthFrame(Owner(), n);
  }
  // Null for an index out of range and for an entry that names no frame, both of which NthFrame
  // reports as kInvalidUID.
  ITextFrame* QueryNthFrame(std::int32_t n) const override {
    const UID frame = NthFrame(Owner(), n);
    if (frame == kInvalidUID) return nullptr;
    return dynamic_cast<ITextFrame*>(Owner().GetDataBase()->Instantiate(frame, kIID_TextFrame));
  }
};

class TextFrameView final : public View<ITextFrame, ObjectBoss> {
 public:
  using View::View;
  void GetFrameUID(UID* uid) const override {
    if (uid) *uid = Owner().GetUID();
  }
};

class FrameListCompositionView final : public View<IFrameListComposition, ObjectBoss> {
 public:
  using View::View;
  // The line source sits on the story itself, so the ref names this same object. The pointer is to
  // a member rewritten at each call and lasts no longer than the view.
  const UIDRef* GetLineSourceRef() const override {
    m_Ref = UIDRef(Owner().GetDataBase(), Owner().GetUID());
    return &m_Ref;
  }

 private:
  mutable UIDRef m_Ref;
};

// One parcel per frame: its inner bounds.
class FrameParcelListView final : public View<IParcelList, ObjectBoss> {
 public:
  using View::View;
  // Counts the entries that name no frame as well, so parcel n and frame n of the frame list share
  // their index.
  std::int32_t GetParcelCount() const override { return static_cast<std::int32_t>(FramesOf(Owner()).size()); }
  // On kFalse the caller's rectangle is left as it was.
  bool16 GetNthParcelBounds(std::int32_t n, PMRect* bounds) const override {
    const PMRect* inner = InnerBoundsOf(Owner().Doc().Data(), NthFrame(Owner(), n));
    if (!inner || !bounds) return kFalse;
    *bounds = *inner;
    return kTrue;
  }
};

class CharPositionUtilsView final : public View<ICharPositionUtils> {
 public:
  using View::View;
  bool16 GetCharPosition(PMPoint* position, const ITextModel* model, const RangeData& range,
                         std::int32_t* frameIndex) const override {
    // Set before the first test, so that each kFalse return leaves (-1, -1) and -1 behind.
    if (position) *position = PMPoint(-1, -1);
    if (frameIndex) *frameIndex = -1;
    IDataBase* db = GetDataBase(model);
    if (!db) return kFalse;
    ObjectBoss* story = db->GetDocument().BossOf(GetUID(model));
    if (!story || !story->Data() || !HoldsRecord<StoryRecord>(story->Data()->record)) return kFalse;
    std::optional<ComposedUnit> unit;
    std::shared_ptr<const Composition> keep;
    // Asking the story for its line source shares the composition the line cursors use instead of
    // composing again. The composition is held in keep before the reference on the source is given
    // back.
    IPMUnknown* source = story->Query(kIID_LineSource);
    if (const auto* view = dynamic_cast<const LineSourceView*>(source)) keep = view->Current();
    if (source) source->Release();
    if (keep) {
      unit = keep->Story().UnitAt(range.Start());
    } else {
      // Without the line source view the story is composed for this call alone. The unit is a
      // copy, so it outlasts the temporary story.
      unit = ComposeStory(db->GetDocument().Data(), story->GetUID()).UnitAt(range.Start());
    }
    // A unit with a negative frame index counts as having no position, like a character without a
    // unit.
    if (!unit || unit->frame < 0) return kFalse;
    if (position) *position = unit->position;
    if (frameIndex) *frameIndex = unit->frame;
    return kTrue;
  }
};

}  // namespace

void RegisterCompositionViews(ClassRegistry& classes) {
  for (ClassID cls : {kClass_TextStory, kClass_EndnoteStory}) {
    classes.Define<FrameListView>(cls, kIID_FrameList, &IsStory);
    classes.Define<FrameListCompositionView>(cls, kIID_FrameListComposition, &IsStory);
    classes.Define<FrameParcelListView>(cls, kIID_ParcelList, &IsStory);
    classes.Define<LineSourceView>(cls, kIID_LineSource, &IsStory);
  }
  classes.Define<TextFrameView>(kClass_TextFrame, kIID_TextFrame, &IsFrame);
  // Registered without a test, since GetCharPosition checks the model it is given itself.
  classes.Define<CharPositionUtilsView>(kClass_Utilities, kIID_CharPositionUtils);
}

}  // namespace host
