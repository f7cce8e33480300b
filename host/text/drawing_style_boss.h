#pragma once
// The style object the text interface hands out: a transient object holding
// the composition values in force at one position.
#include "host/core/boss.h"
#include "host/document/document_data.h"

namespace host {

class DrawingStyleBoss : public Boss {
 public:
  static constexpr BossKind kKind = BossKind::kDrawingStyle;
  BossKind Kind() const override { return kKind; }
  DrawingStyleBoss(Session& session, CompositionData values);
  const CompositionData& Values() const { return m_Values; }
  // A kept object made the style of other values (Session::TakeSpareObject).
  void Reuse(CompositionData values) { m_Values = std::move(values); }

 protected:
  // Its views read the values anew on every call, so it is kept for the
  // next look-up when it holds nothing else.
  bool KeepForReuse() noexcept override;

 private:
  CompositionData m_Values;
};

}  // namespace host
