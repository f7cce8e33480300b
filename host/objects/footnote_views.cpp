// Footnotes (0x271): their thread, its text model and where their text starts.
#include <algorithm>

#include "host/core/class_ids.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/objects/footnote.h"
#include "host/text/text_model.h"
#include "host/text/text_threads.h"

namespace host {

namespace {

// The number marker and the separator before a footnote's text.
constexpr std::int32_t kFootnoteLeadUnits = 2;

// Finds the thread and the story again on each call instead of storing positions.
class FootnoteView final : public View<IFootnote, ObjectBoss> {
 public:
  using View::View;
  void GetTextRange(TextIndex* start, std::int32_t* length) const override {
    const auto t = Thread();
    if (start) *start = t ? t->start : 0;
    if (length) *length = t ? t->length : -1;
  }
  ITextModel* QueryTextModel() const override {
    const auto* f = Owner().Record<FootnoteRecord>();
    if (!f) return nullptr;
    // forget() hands the reference to the caller; otherwise the smart pointer would release it on
    // return.
    return InterfacePtr<ITextModel>(Owner().GetDataBase(), f->story, kIID_TextModel).forget();
  }
  TextIndex GetTextStart(std::int32_t) const override {
    const auto t = Thread();
    // A thread at 40 with length 10 gives 42; with length 1 it gives 41, the thread's end. The
    // argument has no effect.
    return t ? t->start + std::min(t->length, kFootnoteLeadUnits) : -1;
  }

 private:
  std::optional<ThreadData> Thread() const {
    // An owner without a footnote record counts as having no thread, which yields the 0 and -1
    // answers above.
    if (!Owner().Record<FootnoteRecord>()) return std::nullopt;
    return FindThread(Owner().Doc().Data(), Owner().GetUID(), 0);
  }
};

}  // namespace

void RegisterFootnoteViews(ClassRegistry& classes) {
  classes.Define<FootnoteView>(kClass_FootnoteReference, kIID_Footnote);
}

}  // namespace host
