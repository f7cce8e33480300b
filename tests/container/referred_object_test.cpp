#include "container/referred_object.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct Trace {
  int finished = 0;
  int destroyed = 0;
};

class Node final : public ReferredObject {
 public:
  Node(Trace& trace, bool failFinish) : m_Trace(trace), m_FailFinish(failFinish) {}

 protected:
  void Finish() override {
    ++m_Trace.finished;
    if (m_FailFinish) throw std::runtime_error("finish failed");
  }
  void Destroy() noexcept override {
    ++m_Trace.destroyed;
    delete this;
  }

 private:
  ~Node() override = default;
  Trace& m_Trace;
  bool m_FailFinish;
};

// A holder going out of scope: a reference shared with another holder only
// goes; the last one finishes the node unless the thread is unwinding, and
// a failed finish leaves the holder's destructor quietly.
TEST(ReferredPtrTest, DestructionFinishesOnlyWithTheLastReferenceOffTheUnwindPath) {
  struct Case {
    const char* name;
    bool shared;
    bool unwinding;
    bool failFinish;
    int finished;
    int destroyed;
  };
  const Case cases[] = {
      {"last", false, false, false, 1, 1},
      {"last, finish fails", false, false, true, 1, 1},
      {"last, unwinding", false, true, false, 0, 1},
      {"shared", true, false, false, 0, 0},
      {"shared, unwinding", true, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace trace;
    auto* node = new Node(trace, c.failFinish);
    ReferredPtr<Node> other;
    {
      ReferredPtr<Node> holder(node);
      if (c.shared) other = holder;
      if (c.unwinding) {
        try {
          const ReferredPtr<Node> dropped(std::move(holder));
          throw std::runtime_error("unwind");
        } catch (const std::runtime_error&) {
        }
      }
    }
    EXPECT_EQ(trace.finished, c.finished);
    EXPECT_EQ(trace.destroyed, c.destroyed);
    if (c.shared) {
      ASSERT_EQ(node->RefCount(), 1u);
      other.Reset();  // the remaining holder finishes it as the last
      EXPECT_EQ(trace.finished, 1);
      EXPECT_EQ(trace.destroyed, 1);
    }
  }
}

}  // namespace
