// The nested-style utility (0x240).
#include <algorithm>

#include "host/core/class_ids.h"
#include "host/core/object_access.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/text/composition_resolver.h"
#include "host/text/run_in_styles.h"
#include "host/text/story_text.h"
#include "host/text/text_model.h"

namespace host {

namespace {

class RunInStyleUtilsView final : public View<IRunInStyleUtils> {
 public:
  using View::View;
  std::int32_t GetRunInStyleResults(const ITextModel* model, TextIndex paragraphStart, std::int32_t,
                                    K2Vector<RunInStyleResult>& results, std::int32_t, std::int32_t) const override {
    results.clear();
    const UIDRef ref = GetUIDRef(model);
    if (!ref.IsSet()) return 0;
    const DocumentData& data = ref.GetDataBase()->GetDocument().Data();
    const auto* story = data.Get<StoryRecord>(ref.GetUID());
    if (!story) return 0;
    const TextSpan paragraph = ParagraphAt(*story, paragraphStart);
    if (paragraph.start != paragraphStart || paragraph.end <= paragraph.start) return 0;
    const CompositionData values = ResolveComposition(data, *story, paragraphStart);
    const std::vector<UID> styles = values.nested_styles.value_or(std::vector<UID>{});
    const std::vector<std::int32_t> lengths = values.nested_style_lengths.value_or(std::vector<std::int32_t>{});
    if (std::any_of(lengths.begin(), lengths.end(), [](std::int32_t n) { return n < 0; })) return 0;
    TextIndex at = paragraph.start;
    for (std::size_t i = 0; i < styles.size() && at < paragraph.end; ++i) {
      const std::int32_t rest = paragraph.end - at;
      const std::int32_t n = i < lengths.size() ? std::min(lengths[i], rest) : rest;
      results.push_back(RunInStyleResult{n, {styles[i]}});
      at += n;
    }
    return 1;
  }
};

}  // namespace

void RegisterRunInStyleViews(ClassRegistry& classes) {
  classes.Define<RunInStyleUtilsView>(kClass_Utilities, kIID_RunInStyleUtils);
}

}  // namespace host
