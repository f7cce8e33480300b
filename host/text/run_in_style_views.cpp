// The nested-style utility (0x240).
#include "host/core/class_ids.h"
#include "host/core/object_access.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/text/run_in_styles.h"
#include "host/text/story_text.h"
#include "host/text/text_model.h"

namespace host {

namespace {

// Answers which nested styles a paragraph starts with, by resolving the model to its story record
// and handing the work to NestedStyleRanges. Each way out before the last returns 0 with the
// results already emptied.
class RunInStyleUtilsView final : public View<IRunInStyleUtils> {
 public:
  using View::View;
  std::int32_t GetRunInStyleResults(const ITextModel* model, TextIndex paragraphStart, std::int32_t,
                                    K2Vector<RunInStyleResult>& results, std::int32_t, std::int32_t) const override {
    results.clear();
    const UIDRef ref = GetUIDRef(model);
    if (!ref.IsSet()) return 0;
    Document& doc = ref.GetDataBase()->GetDocument();
    const auto* story = doc.Data().Get<StoryRecord>(ref.GetUID());
    if (!story) return 0;
    // StoryIndexOf gives null only when the story has no record, which the test above rules out.
    const auto ranges = NestedStyleRanges(doc.Data(), *story, *StoryIndexOf(doc, ref.GetUID()), paragraphStart);
    // A paragraph without nested styles is no failure: its ranges are empty and the answer is 1.
    if (!ranges) return 0;
    for (const NestedStyleRange& range : *ranges) results.push_back(RunInStyleResult{range.length, {range.style}});
    return 1;
  }
};

}  // namespace

void RegisterRunInStyleViews(ClassRegistry& classes) {
  classes.Define<RunInStyleUtilsView>(kClass_Utilities, kIID_RunInStyleUtils);
}

}  // namespace host
