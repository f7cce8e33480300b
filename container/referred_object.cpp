#include "container/referred_object.h"

#include <exception>

std::uint32_t ReferredObject::Release() {
  if (--m_Count != 0) return m_Count;
  if (std::uncaught_exceptions() == 0) {
    try {
      Finish();
    } catch (...) {
      Destroy();
      throw;
    }
  }
  Destroy();
  return 0;
}

std::uint32_t ReferredObject::ReleaseQuietly() noexcept {
  if (--m_Count != 0) return m_Count;
  Destroy();
  return 0;
}
