// The edit-topic command (class 0x13026) and its data (0x13022).
#include <type_traits>

#include "host/core/class_ids.h"
#include "host/core/class_registry.h"
#include "host/core/command.h"
#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/objects/indexes.h"
#include "host/session/session.h"

namespace host {

namespace {

// Replaces the levels of one index topic or index mark through a command. The setters keep the
// caller's values on the command's own object, and RunEditTopic reads them from there, so they
// must be set before the command is processed. Target turns them into a pointer to the levels to
// rewrite, by reference if one is set and otherwise by comparing levels. RunEditTopic calls it on
// the read-only data first and then on the editable data, and writes only through the second
// result.
class EditTopicData final : public View<IEditIndexTopicCmdData, CommandBoss> {
 public:
  using View::View;
  void SetTopicList(const UIDRef& index) override { topicList = index; }
  void SetOldLevels(const IndexTopicLevels& levels) override { oldLevels = levels; }
  void SetNewLevels(const IndexTopicLevels& levels) override { newLevels = levels; }
  void SetTopicRef(const IndexTopicRef& ref) override { topicRef = ref; }
  UIDRef topicList;
  IndexTopicLevels oldLevels;
  IndexTopicLevels newLevels;
  IndexTopicRef topicRef;
};

// Level numbers and flags are dropped, so they play no part in the comparison with old levels or
// in what is written.
std::vector<TopicLevelData> LevelsOf(const IndexTopicLevels& levels) {
  std::vector<TopicLevelData> out;
  // The caller sets count, so it is capped at the array's size: a count of 9 reads 4 levels.
  const std::size_t n = std::min<std::size_t>(levels.count, IndexTopicLevels::kMaxLevels);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(TopicLevelData{levels.levels[i].display.GetUTF16(), levels.levels[i].sort.GetUTF16()});
  }
  return out;
}

// The levels the command rewrites, or null (Data: DocumentData, const or not).
template <class Data>
auto Target(Data& data, const EditTopicData& d, std::string* what)
    -> std::conditional_t<std::is_const_v<Data>, const std::vector<TopicLevelData>*, std::vector<TopicLevelData>*> {
  const IndexTopicRef& ref = d.topicRef;
  // A reference that is set decides alone: if it does not resolve, there is no fallback to the old
  // levels.
  if (!ref.IsEmpty()) {
    const UID owner = ref.owner.GetUID();
    // Section and topic both -1 mean a mark. With only one of them negative, the checks below
    // answer null.
    if (ref.section < 0 && ref.topic < 0) {
      auto* mark = data.template Get<IndexMarkRecord>(owner);
      *what = "index mark " + std::to_string(owner);
      return mark ? &mark->levels : nullptr;
    }
    auto* index = data.template Get<IndexRecord>(owner);
    if (!index || ref.section < 0 || static_cast<std::size_t>(ref.section) >= index->sections.size()) return nullptr;
    auto& topics = index->sections[static_cast<std::size_t>(ref.section)].topics;
    if (ref.topic < 0 || static_cast<std::size_t>(ref.topic) >= topics.size()) return nullptr;
    *what = "topic " + std::to_string(ref.section) + "/" + std::to_string(ref.topic) + " of index " +
            std::to_string(owner);
    return &topics[static_cast<std::size_t>(ref.topic)].levels;
  }
  auto* index = data.template Get<IndexRecord>(d.topicList.GetUID());
  if (!index) return nullptr;
  const std::vector<TopicLevelData> old = LevelsOf(d.oldLevels);
  for (std::size_t s = 0; s < index->sections.size(); ++s) {
    auto& topics = index->sections[s].topics;
    for (std::size_t k = 0; k < topics.size(); ++k) {
      // Vectors are equal only with the same levels in the same order, so a one-level topic does
      // not match its two-level subtopic. The first match in section order wins; later duplicates
      // stay as they are.
      if (topics[k].levels == old) {
        *what = "topic " + std::to_string(s) + "/" + std::to_string(k) + " of index " +
                std::to_string(d.topicList.GetUID());
        return &topics[k].levels;
      }
    }
  }
  return nullptr;
}

ErrorCode RunEditTopic(CommandBoss& cmd) {
  InterfacePtr<IEditIndexTopicCmdData> data(cmd.Self(), kIID_EditIndexTopicCmdData);
  // The interface has setters only, so the values are read through the concrete class.
  auto* d = dynamic_cast<EditTopicData*>(data.get());
  if (!d) return kFailure;
  IDataBase* db = d->topicRef.IsEmpty() ? d->topicList.GetDataBase() : d->topicRef.owner.GetDataBase();
  if (!db) return kFailure;
  Document& doc = db->GetDocument();
  Session& session = cmd.GetSession();
  if (!session.IsOpen(&doc)) return kFailure;
  std::string what;
  // Found on the data first, so a missing target changes nothing.
  if (!Target(doc.Data(), *d, &what)) return kFailure;
  // Looked up again because the first result is const and points into what Data() returned, not
  // into what Edit() returns.
  std::vector<TopicLevelData>* levels = Target(doc.Edit(), *d, &what);
  *levels = LevelsOf(d->newLevels);
  session.Events().Add("index", "edited " + what + ": " + std::to_string(levels->size()) + " levels");
  return kSuccess;
}

}  // namespace

void RegisterIndexEditViews(ClassRegistry& classes) {
  classes.Inherit(kClass_EditIndexTopicCmd, kClass_GenericCommand);
  // Defined on the command's class, which is where RunEditTopic queries it.
  classes.Define<EditTopicData>(kClass_EditIndexTopicCmd, kIID_EditIndexTopicCmdData);
  RegisterCommandClass(kClass_EditIndexTopicCmd, "EditIndexTopic", &RunEditTopic);
}

}  // namespace host
