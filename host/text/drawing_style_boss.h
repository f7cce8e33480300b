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

 private:
  CompositionData m_Values;
};

}  // namespace host
