// The conditional-text utility and its commands.
#include <algorithm>
#include <string>

#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/objects/conditional_text.h"
#include "host/session/document_command.h"
#include "host/session/session.h"
#include "host/text/story_text.h"

namespace host {

namespace {

// Reads and changes the visibility of conditions and the runs that apply them to a story's text.
// Queries look records up in the document's current data; changes run as commands. Visibility
// changes go through RunOnDocument, which skips editing when nothing would differ, while applying
// conditions runs a check and then a change that rebuilds the story's whole run list through
// Applied. The root record's condition list sets the order of the conditions in a newly applied
// run.
const ConditionRecord* ConditionOf(const UIDRef& ref) {
  if (!ref.IsSet()) return nullptr;
  return ref.GetDataBase()->GetDocument().Data().Get<ConditionRecord>(ref.GetUID());
}

// A command that changes the data through `change`; when `unchanged` says
// the data already is what the change would make it, it writes nothing (the
// data derived from it stays) and marks the document modified, as an edit does.
ErrorCode RunOnDocument(Document& doc, ClassID cls, const char* name, std::string what,
                        std::function<bool(const DocumentData&)> unchanged,
                        std::function<ErrorCode(DocumentData&)> change) {
  Session& session = doc.GetSession();
  Document* target = &doc;
  // The tests sit inside the command, so they judge the data as it is when the command runs, not
  // when it was made.
  InterfacePtr<ICommand> cmd(MakeCommand(session, cls, name, std::move(what), [&session, target, unchanged, change] {
    // Compares the pointer with the open documents before anything is read through it.
    if (!session.IsOpen(target)) return kFailure;
    if (unchanged(target->Data())) {
      target->SetModified(true);
      return kSuccess;
    }
    // Edit() is reached only when there is something to change; the unchanged path above reads
    // through Data() alone.
    return change(target->Edit());
  }));
  return cmd ? session.ProcessCommand(cmd) : kFailure;
}

// The condition runs of a story after applying `conditions` to [start, end):
// with replace, the range is first cut out of every run; touching runs of
// equal conditions are joined.
std::vector<ConditionRunData> Applied(std::vector<ConditionRunData> runs, TextIndex start, TextIndex end,
                                      const std::vector<UID>& conditions, bool replace) {
  std::vector<ConditionRunData> out;
  for (ConditionRunData& run : runs) {
    const TextIndex runEnd = run.start + run.length;
    // Ranges are half-open, so a run that ends at start or begins at end is kept whole. Without
    // replace every run is kept, and the new one may overlap it: a unit's conditions are those of
    // all the runs covering it.
    if (!replace || runEnd <= start || run.start >= end) {
      out.push_back(std::move(run));
      continue;
    }
    // What sticks out on either side survives with its own copy of the conditions. Replacing [3,
    // 6) in a run over [0, 10) leaves [0, 3) and [6, 10).
    if (run.start < start) out.push_back({run.start, start - run.start, run.conditions});
    if (runEnd > end) out.push_back({end, runEnd - end, run.conditions});
  }
  // An empty list adds no run, so replacing with it leaves the range bare. An empty range adds
  // none either, and a run it split in two is joined again below.
  if (!conditions.empty() && end > start) out.push_back({start, end - start, conditions});
  // The new run was appended last and has to move to its place by start. Stable order keeps an
  // existing run ahead of a new one with the same start.
  std::stable_sort(out.begin(), out.end(), [](const ConditionRunData& a, const ConditionRunData& b) {
    return a.start < b.start;
  });
  std::vector<ConditionRunData> joined;
  for (ConditionRunData& run : out) {
    // Lists are compared element by element, so equal sets in a different order do not join. Runs
    // [0, 3) and [3, 5) with the same list become [0, 5).
    if (!joined.empty() && joined.back().start + joined.back().length == run.start &&
        joined.back().conditions == run.conditions) {
      joined.back().length += run.length;
    } else {
      joined.push_back(std::move(run));
    }
  }
  return joined;
}

ErrorCode RunOnDocumentChecked(Document& doc, ClassID cls, const char* name, std::string what, DocumentCheck check,
                               DocumentChange change) {
  return RunDocumentCommand(doc, cls, name, std::move(what), std::move(check), std::move(change));
}

class ConditionalTextUtilsView final : public View<IConditionalTextUtils> {
 public:
  using View::View;

  // 0 is also kConditionHidden, so the result alone does not tell a hidden condition from a ref
  // that names none.
  std::int16_t GetState(const UIDRef& condition) const override {
    const ConditionRecord* c = ConditionOf(condition);
    return c ? c->state : 0;
  }

  ErrorCode SetState(const UIDRef& condition, std::int16_t state) const override {
    // A ref that names no condition fails here, before a command is made.
    if (!ConditionOf(condition)) return kFailure;
    const UID uid = condition.GetUID();
    return RunOnDocument(condition.GetDataBase()->GetDocument(), kClass_SetConditionStateCmd, "SetConditionState",
                         "set the state of condition " + std::to_string(uid) + " to " + std::to_string(state),
                         [uid, state](const DocumentData& data) {
                           const ConditionRecord* c = data.Get<ConditionRecord>(uid);
                           // A missing record counts as a difference, so the change runs and
                           // reports the failure.
                           return c && c->state == state;
                         },
                         [uid, state](DocumentData& data) {
                           ConditionRecord* c = data.Get<ConditionRecord>(uid);
                           if (!c) return kFailure;
                           c->state = state;
                           return kSuccess;
                         });
  }

  std::int32_t GetAppliedConditions(K2Vector<UID>& out, const UIDRef& textModel, TextIndex start, TextIndex end,
                                    std::int32_t* count) const override {
    // Cleared first, so an unset ref or a missing story gives an empty list and a count of 0.
    out.clear();
    if (textModel.IsSet()) {
      Document& doc = textModel.GetDataBase()->GetDocument();
      const DocumentData& data = doc.Data();
      const auto* story = data.Get<StoryRecord>(textModel.GetUID());
      const DocumentRecord* root = data.Root();
      // The story's index answers a range inside the text; anything else is scanned.
      if (story && root && !StoryIndexOf(doc, textModel.GetUID())->AppliedConditions(start, end, out)) {
        std::set<UID> applied;
        for (const ConditionRunData& run : story->condition_runs) {
          // Skips empty runs and those that only touch the range: a run over [5, 8) does not count
          // for [8, 10).
          if (run.length <= 0 || run.start >= end || run.start + run.length <= start) continue;
          applied.insert(run.conditions.begin(), run.conditions.end());
        }
        // Walks the document's list instead of the set, which is sorted by UID, to give the
        // document's order. The search in `out` keeps a condition from being listed twice.
        for (UID c : root->conditions) {
          if (applied.count(c) && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        }
      }
    }
    const auto n = static_cast<std::int32_t>(out.size());
    if (count) *count = n;
    return n;
  }

  const K2Vector<UID>* GetConditions(IDataBase* db) const override {
    if (!db) return nullptr;
    const DocumentRecord* root = db->GetDocument().Data().Root();
    // Points at the document's own list, not a copy.
    return root ? &root->conditions : nullptr;
  }

  ErrorCode ShowHiddenConditionalText(const IPMUnknown* docObject, std::int32_t flag) const override {
    IDataBase* db = ::GetDataBase(docObject);
    // A zero flag succeeds without running a command; an object without a database fails.
    if (!db || flag == 0) return db ? kSuccess : kFailure;
    return RunOnDocument(
        db->GetDocument(), kClass_ShowHiddenConditionalTextCmd, "ShowHiddenConditionalText",
        "show the hidden conditional text",
        [](const DocumentData& data) {
          const DocumentRecord* root = data.Root();
          // A listed UID without a condition record does not count as hidden, and the change below
          // passes over it too. Without a root this is false, so the change runs and fails.
          return root && std::none_of(root->conditions.begin(), root->conditions.end(), [&](UID uid) {
                   const ConditionRecord* c = data.Get<ConditionRecord>(uid);
                   return c && c->state == kConditionHidden;
                 });
        },
        [](DocumentData& data) {
          const DocumentRecord* root = data.Root();
          if (!root) return kFailure;
          for (UID uid : root->conditions) {
            ConditionRecord* c = data.Get<ConditionRecord>(uid);
            // Only hidden states are written: states 0, 1 and 5 become 1, 1 and 5.
            if (c && c->state == kConditionHidden) c->state = kConditionVisible;
          }
          return kSuccess;
        });
  }

  ErrorCode ApplyConditions(const UIDRef& story, TextIndex start, std::int32_t length,
                            const K2Vector<UID>& conditions, bool16 replace) const override {
    if (!story.IsSet()) return kFailure;
    const UID uid = story.GetUID();
    std::string names;
    // This text is for the command's description only; it shows the UIDs as the caller gave them,
    // repeats included.
    for (UID c : conditions) names += (names.empty() ? "" : ", ") + std::to_string(c);
    // The command's functions hold their own copy of the list, so they do not depend on the
    // caller's vector.
    const std::vector<UID> list(conditions.begin(), conditions.end());
    const bool replacing = replace != kFalse;
    return RunOnDocumentChecked(
        story.GetDataBase()->GetDocument(), kClass_ApplyConditionsCmd, "ApplyConditions",
        std::string(replacing ? "replace" : "add") + " conditions [" + names + "] over " + std::to_string(length) +
            " units at " + std::to_string(start) + " in story " + std::to_string(uid),
        [uid, start, length, list](const DocumentData& d) {
          const auto* s = d.Get<StoryRecord>(uid);
          const DocumentRecord* root = d.Root();
          // The end is added up in 64 bits so a large length cannot wrap past the test. In a text
          // of 8 units, start 5 with length 3 passes and length 4 is refused.
          if (!s || !root || start < 0 || length < 0 ||
              static_cast<std::int64_t>(start) + length > static_cast<std::int64_t>(s->text.size())) {
            return kFailure;
          }
          for (UID c : list) {
            // The UID must both name a condition record and stand in the document's list, since
            // the change builds its runs from that list.
            if (!d.Get<ConditionRecord>(c) ||
                std::find(root->conditions.begin(), root->conditions.end(), c) == root->conditions.end()) {
              return kFailure;
            }
          }
          return kSuccess;
        },
        [uid, start, length, list, replacing](DocumentData& d) {
          // Each condition once, in the document's order.
          std::vector<UID> ordered;
          // One fixed order lets Applied recognise equal runs when it joins them. With the
          // document order 3, 5, 7, a request for 7, 3, 7 becomes 3, 7.
          for (UID c : d.Root()->conditions) {
            if (std::find(list.begin(), list.end(), c) != list.end()) ordered.push_back(c);
          }
          auto* s = d.Get<StoryRecord>(uid);
          // The old runs are moved into Applied and its result takes their place. The root and
          // story are used untested here, resting on the check above.
          s->condition_runs = Applied(std::move(s->condition_runs), start, start + length, ordered, replacing);
        });
  }

  WideString GetConditionName(const UIDRef& condition) const override {
    const ConditionRecord* c = ConditionOf(condition);
    return c ? WideString(c->name) : WideString();
  }
};

}  // namespace

void RegisterConditionalTextViews(ClassRegistry& classes) {
  // The interface ID is the one IConditionalTextUtils declares as its default.
  classes.Define<ConditionalTextUtilsView>(kClass_Utilities, kIID_ConditionalTextUtils);
}

}  // namespace host
