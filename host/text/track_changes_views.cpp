// Tracked changes: the strand and its iterator, the text model's switch and
// the utility.
#include <algorithm>
#include <string>

#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/session/session.h"
#include "host/text/text_edit.h"
#include "host/text/track_changes.h"

namespace host {

namespace {

// Stands on the n-th change of the range; after an accept the next change
// has moved into that place.
class ChangeIterator final : public IChangeIterator {
 public:
  // Keeps the range and a position, not a pointer to a change, so edits to the list between calls
  // leave nothing dangling.
  ChangeIterator(Document& doc, UID story, TextIndex start, std::int32_t length)
      : m_Session(doc.GetSession()), m_Doc(&doc), m_Story(story), m_Start(start), m_Length(length) {}

  bool HasCurrent() const override { return Current() >= 0; }

  ErrorCode Accept(std::int32_t, std::int32_t, std::int32_t) override {
    const std::ptrdiff_t i = Current();
    if (i < 0) return kFailure;
    // Copied, because the command erases the entry and the change is still needed afterwards to
    // adjust the range.
    const TrackedChangeData change = Story()->changes[static_cast<std::size_t>(i)];
    // The command captures these locals instead of the iterator, which its caller may delete while
    // the command still exists.
    Document* doc = m_Doc;
    Session& session = m_Session;
    const UID story = m_Story;
    const std::string what = std::string("accept the tracked ") +
                             (change.kind == ChangeKind::kInsert ? "insertion" : "deletion") + " of " +
                             std::to_string(change.length) + " units at " + std::to_string(change.start) +
                             " in story " + std::to_string(story);
    InterfacePtr<ICommand> cmd(MakeCommand(session, kClass_AcceptChangeCmd, "AcceptChange", what,
                                           [&session, doc, story, change, i] {
                                             if (!session.IsOpen(doc)) return kFailure;
                                             DocumentData& data = doc->Edit();
                                             StoryRecord* s = data.Get<StoryRecord>(story);
                                             // The place was found before the command ran, so it
                                             // is tested against the list as it is now.
                                             if (!s || static_cast<std::size_t>(i) >= s->changes.size()) {
                                               return kFailure;
                                             }
                                             // The entry leaves the list before its text is
                                             // removed, so DeleteText works on a list that no
                                             // longer holds it.
                                             s->changes.erase(s->changes.begin() + i);
                                             if (change.kind == ChangeKind::kDelete) {
                                               DeleteText(data, story, change.start, change.length);
                                             }
                                             return kSuccess;
                                           }));
    // Changes passed over that lie inside an accepted deletion go with its
    // text; the iterator's place counts them no more.
    std::int32_t goneBefore = 0;
    // Has to be counted before the command runs, while the entries are still in the list. An
    // accepted insertion removes no text, so nothing is counted for it.
    if (change.kind == ChangeKind::kDelete) {
      const StoryRecord* s = Story();
      for (std::size_t k = 0; s && k < static_cast<std::size_t>(i); ++k) {
        const TrackedChangeData& c = s->changes[k];
        if (InRange(c, *s) && c.start >= change.start && c.start + c.length <= change.start + change.length) {
          ++goneBefore;
        }
      }
    }
    const ErrorCode code = cmd ? session.ProcessCommand(cmd) : kFailure;
    if (code == kSuccess) {
      m_Accepted = true;
      // With two changes passed over and one of them inside the deletion, the index goes from 2 to
      // 1. The minimum keeps it from falling below 0.
      m_Index -= std::min(goneBefore, m_Index);
      // A range of 50 units that contained a deletion of 8 has 42 left. A negative length means
      // the end of the text and needs no change.
      if (change.kind == ChangeKind::kDelete && m_Length >= 0) m_Length -= change.length;
    }
    return code;
  }

  // With three changes and the second accepted, the third already stands at index 1. The first
  // Next after an accept therefore only clears the flag.
  bool Next() override {
    if (m_Accepted) {
      m_Accepted = false;
    } else {
      ++m_Index;
    }
    return HasCurrent();
  }

 private:
  // Asks whether the document is open before reading through the pointer, so an iterator that
  // outlives its document finds no change.
  const StoryRecord* Story() const {
    return m_Session.IsOpen(m_Doc) ? m_Doc->Data().Get<StoryRecord>(m_Story) : nullptr;
  }

  // An overlap of one unit is enough. For the range 10 to 20, a change from 5 to 11 belongs to it
  // and one from 5 to 10 does not.
  bool InRange(const TrackedChangeData& c, const StoryRecord& s) const {
    const std::int64_t end = m_Length < 0 ? static_cast<std::int64_t>(s.text.size())
                                          : static_cast<std::int64_t>(m_Start) + m_Length;
    return c.start + c.length > m_Start && c.start < end;
  }

  // Index in the story's list of the m_Index-th change lying in the range; -1 when none.
  std::ptrdiff_t Current() const {
    // Searched from the front on each call, because accepting a change moves the later ones.
    const StoryRecord* s = Story();
    if (!s) return -1;
    std::int32_t seen = 0;
    for (std::size_t i = 0; i < s->changes.size(); ++i) {
      if (!InRange(s->changes[i], *s)) continue;
      if (seen++ == m_Index) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
  }

  Session& m_Session;
  Document* m_Doc;
  UID m_Story;
  TextIndex m_Start;
  std::int32_t m_Length;
  std::int32_t m_Index = 0;
  bool m_Accepted = false;
};

class TrackChangesStrandView final : public View<ITrackChangesStrand, StrandBoss> {
 public:
  using View::View;
  IChangeIterator* QueryChangeIterator(TextIndex start, std::int32_t length) const override {
    auto it = std::make_unique<ChangeIterator>(Owner().Doc(), Owner().Story(), start, length);
    // The caller takes ownership of a returned iterator; one that found no change is deleted here.
    return it->HasCurrent() ? it.release() : nullptr;
  }
};

class TrackChangesSwitchView final : public View<ITrackChangesSwitch, ObjectBoss> {
 public:
  using View::View;
  void SetTrackChanges(std::int32_t on) const override {
    const StoryRecord* s = Owner().Record<StoryRecord>();
    // Setting the value it already has returns before Edit, so the document does not count as
    // changed.
    if (!s || s->track_changes == (on != 0)) return;
    Owner().Doc().Edit().Get<StoryRecord>(Owner().GetUID())->track_changes = on != 0;
  }
  void SetSecondValue(std::int32_t value) const override {
    Owner().GetSession().Events().Add("text", "story " + std::to_string(Owner().GetUID()) + ": 0xA41D value " +
                                                  std::to_string(value) + " changes nothing");
  }
  bool16 IsTracking() const override {
    const StoryRecord* s = Owner().Record<StoryRecord>();
    return s && s->track_changes ? kTrue : kFalse;
  }
};

class TrackChangesUtilsView final : public View<ITrackChangesUtils> {
 public:
  using View::View;
  bool16 HasUnacceptedChanges(const UIDRef& story) const override {
    if (!story.GetDataBase()) return kFalse;
    const auto* s = story.GetDataBase()->GetDocument().Data().Get<StoryRecord>(story.GetUID());
    // Looks at the whole story and at both kinds of change, whether tracking is now on or off.
    return s && !s->changes.empty() ? kTrue : kFalse;
  }
};

}  // namespace

// The switch belongs to both kinds of story, the iterator to the strand, and the utility to the
// utilities object, which has no story of its own and is told which one to look at.
void RegisterTrackChangesViews(ClassRegistry& classes) {
  classes.Define<TrackChangesStrandView>(kClass_TrackChangesStrand, kIID_TrackChangesStrand);
  for (ClassID cls : {kClass_TextStory, kClass_EndnoteStory}) {
    classes.Define<TrackChangesSwitchView>(cls, kIID_TrackChangesSwitch);
  }
  classes.Define<TrackChangesUtilsView>(kClass_Utilities, kIID_TrackChangesUtils);
}

}  // namespace host
