// The drawing style (IDrawingStyle) and its composition settings (0x210).
#include "host/core/class_ids.h"
#include "host/core/view_registration.h"
#include "host/session/session.h"
#include "host/text/drawing_style.h"
#include "host/text/drawing_style_boss.h"

namespace host {

// Gives read access to the composition values held by a transient object. The object owns one
// CompositionData, set at construction or replaced by Reuse, and both views read it through
// Owner() on each call, so they hold no copy that could go stale. Unset values come out as 0,
// false or an empty list. KeepForReuse offers the object to the session for a later look-up.
DrawingStyleBoss::DrawingStyleBoss(Session& session, CompositionData values)
    : Boss(session, kClass_DrawingStyle, BossLifetime::kReleasedAtZero), m_Values(std::move(values)) {}

bool DrawingStyleBoss::KeepForReuse() noexcept {
  // The order matters: && stops at a failed first test, so an object that holds anything beyond
  // these two views is not offered to the session.
  return HoldsOnlyViewsOf(kIID_DrawingStyle, kIID_CompositionStyle) && GetSession().KeepSpareObject(this);
}

namespace {

class DrawingStyleView final : public View<IDrawingStyle, DrawingStyleBoss> {
 public:
  using View::View;
  std::uint64_t GetFontKey() const override { return Owner().Values().font_key.value_or(0); }
  PMReal GetRunMeasure() const override { return Owner().Values().run_measure.value_or(0); }
};

class CompositionStyleView final : public View<ICompositionStyle, DrawingStyleBoss> {
 public:
  using View::View;
  // An unset indent and one set to 0 look the same to the caller; the other getters with a 0
  // default behave likewise.
  PMReal GetLeftIndent() const override { return V().left_indent.value_or(0); }
  PMReal GetFirstLineIndent() const override { return V().first_line_indent.value_or(0); }
  std::int32_t GetAlignment() const override { return V().alignment.value_or(0); }
  void GetDropCap(std::int16_t* characters, std::int16_t* lines) const override {
    // Either pointer may be null when the caller wants just one of the numbers. A pointer that is
    // given is written even when the value is unset, so no old number stays behind.
    if (characters) *characters = V().drop_cap_characters.value_or(0);
    if (lines) *lines = V().drop_cap_lines.value_or(0);
  }
  std::int32_t GetBreakKind() const override { return V().break_kind.value_or(kBreakNone); }
  // This reads a flag of its own and not the list, so it can be true while GetNestedStyles returns
  // nothing, or false while rules exist.
  bool16 HasNestedStyles() const override { return V().nested_styles_on.value_or(false) ? kTrue : kFalse; }
  K2Vector<RunInStyleRule> GetNestedStyles() const override {
    K2Vector<RunInStyleRule> out;
    // The optional must be tested before it is dereferenced. A list that is set but empty gives
    // the same result as an unset one.
    if (V().nested_styles) {
      for (UID uid : *V().nested_styles) out.push_back(RunInStyleRule{uid});
    }
    return out;
  }
  K2Vector<RunInGrepStyleRule> GetGrepStyles() const override {
    K2Vector<RunInGrepStyleRule> out;
    if (V().grep_styles) {
      for (const GrepStyleRuleData& r : *V().grep_styles) out.push_back(RunInGrepStyleRule{r.style, WideString(r.grep)});
    }
    return out;
  }

 private:
  const CompositionData& V() const { return Owner().Values(); }
};

}  // namespace

void RegisterDrawingStyleViews(ClassRegistry& classes) {
  classes.Define<DrawingStyleView>(kClass_DrawingStyle, kIID_DrawingStyle);
  classes.Define<CompositionStyleView>(kClass_DrawingStyle, kIID_CompositionStyle);
}

}  // namespace host
