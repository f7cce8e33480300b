/*
 * Orders two buffers through their C strings alone, without a length limit.
 */
#include "container/char_buffer.h"

bool operator<(const CharBuffer& a, const CharBuffer& b) {
  return BoundedCompare(a.CStr(), b.CStr(), kNoBound, nullptr) < 0;
}
