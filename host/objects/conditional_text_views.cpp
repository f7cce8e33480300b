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
#include "host/session/session.h"
#include "host/text/story_text.h"

namespace host {

namespace {

const ConditionRecord* ConditionOf(const UIDRef& ref) {
  if (!ref.IsSet()) return nullptr;
  return ref.GetDataBase()->GetDocument().Data().Get<ConditionRecord>(ref.GetUID());
}

ErrorCode RunOnDocument(Document& doc, ClassID cls, const char* name, std::string what,
                        std::function<ErrorCode(DocumentData&)> change) {
  Session& session = doc.GetSession();
  Document* target = &doc;
  InterfacePtr<ICommand> cmd(MakeCommand(session, cls, name, std::move(what), [&session, target, change] {
    if (!session.IsOpen(target)) return kFailure;
    return change(target->Edit());
  }));
  return cmd ? session.ProcessCommand(cmd) : kFailure;
}

class ConditionalTextUtilsView final : public View<IConditionalTextUtils> {
 public:
  using View::View;

  std::int16_t GetState(const UIDRef& condition) const override {
    const ConditionRecord* c = ConditionOf(condition);
    return c ? c->state : 0;
  }

  ErrorCode SetState(const UIDRef& condition, std::int16_t state) const override {
    if (!ConditionOf(condition)) return kFailure;
    const UID uid = condition.GetUID();
    return RunOnDocument(condition.GetDataBase()->GetDocument(), kClass_SetConditionStateCmd, "SetConditionState",
                         "set the state of condition " + std::to_string(uid) + " to " + std::to_string(state),
                         [uid, state](DocumentData& data) {
                           ConditionRecord* c = data.Get<ConditionRecord>(uid);
                           if (!c) return kFailure;
                           c->state = state;
                           return kSuccess;
                         });
  }

  std::int32_t GetAppliedConditions(K2Vector<UID>& out, const UIDRef& textModel, TextIndex start, TextIndex end,
                                    std::int32_t* count) const override {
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
          if (run.length <= 0 || run.start >= end || run.start + run.length <= start) continue;
          applied.insert(run.conditions.begin(), run.conditions.end());
        }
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
    return root ? &root->conditions : nullptr;
  }

  ErrorCode ShowHiddenConditionalText(const IPMUnknown* docObject, std::int32_t flag) const override {
    IDataBase* db = ::GetDataBase(docObject);
    if (!db || flag == 0) return db ? kSuccess : kFailure;
    return RunOnDocument(db->GetDocument(), kClass_ShowHiddenConditionalTextCmd, "ShowHiddenConditionalText",
                         "show the hidden conditional text", [](DocumentData& data) {
                           const DocumentRecord* root = data.Root();
                           if (!root) return kFailure;
                           for (UID uid : root->conditions) {
                             ConditionRecord* c = data.Get<ConditionRecord>(uid);
                             if (c && c->state == kConditionHidden) c->state = kConditionVisible;
                           }
                           return kSuccess;
                         });
  }

  WideString GetConditionName(const UIDRef& condition) const override {
    const ConditionRecord* c = ConditionOf(condition);
    return c ? WideString(c->name) : WideString();
  }
};

}  // namespace

void RegisterConditionalTextViews(ClassRegistry& classes) {
  classes.Define<ConditionalTextUtilsView>(kClass_Utilities, kIID_ConditionalTextUtils);
}

}  // namespace host
