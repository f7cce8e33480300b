/*
 * Counts references down and ends the object with the last one: Release runs Finish before
 * Destroy, while the quiet way goes straight to Destroy. A per-thread count, raised around an
 * unfinished destruction, makes releases nested in it quiet too.
 */
#include "container/referred_object.h"

#include <exception>

namespace {

// Objects being destroyed unfinished on this thread, innermost last.
thread_local int t_QuietDestroys = 0;

struct QuietDestroy {
  QuietDestroy() noexcept { ++t_QuietDestroys; }
  ~QuietDestroy() { --t_QuietDestroys; }
  QuietDestroy(const QuietDestroy&) = delete;
  QuietDestroy& operator=(const QuietDestroy&) = delete;
};

}  // namespace

bool ReferredObject::ReleasingQuietly() noexcept { return std::uncaught_exceptions() > 0 || t_QuietDestroys > 0; }

std::uint32_t ReferredObject::Release() {
  if (--m_Count != 0) return m_Count;
  if (!ReleasingQuietly()) {
    try {
      Finish();
    } catch (...) {
      {
        // Inside the handler the exception no longer counts as uncaught, so this guard is what
        // keeps the object's own releases quiet.
        const QuietDestroy quiet;
        Destroy();
      }
      throw;
    }
    Destroy();
    return 0;
  }
  const QuietDestroy quiet;
  Destroy();
  return 0;
}

std::uint32_t ReferredObject::ReleaseQuietly() noexcept {
  if (--m_Count != 0) return m_Count;
  const QuietDestroy quiet;
  Destroy();
  return 0;
}
