// A story's kind (0x8C23, and 0x16C with the kind ID).
#include "host/core/class_ids.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/text/story_kind.h"

namespace host {

namespace {

// Exposes a story's kind on text and endnote stories, reading it from the StoryRecord behind the
// boss. Both views are registered with this test, which holds only where that record exists.
bool IsStory(Boss& boss) { return static_cast<ObjectBoss&>(boss).Record<StoryRecord>() != nullptr; }

class StoryKindView final : public View<IStoryKind, ObjectBoss> {
 public:
  using View::View;
};

class KindIDView final : public View<IKindID, ObjectBoss> {
 public:
  using View::View;
  // Needs an owner for which IsStory holds, as the record is dereferenced directly.
  void GetKindID(std::uint32_t& id) const override { id = Owner().Record<StoryRecord>()->kind_id; }
};

}  // namespace

void RegisterStoryKindViews(ClassRegistry& classes) {
  for (ClassID cls : {kClass_TextStory, kClass_EndnoteStory}) {
    classes.Define<StoryKindView>(cls, kIID_StoryKind, &IsStory);
    classes.Define<KindIDView>(cls, kIID_KindID, &IsStory);
  }
}

}  // namespace host
