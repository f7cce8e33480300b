/*
 * Gathers a stream's short reads into one buffer, taking a read of zero bytes as the end.
 */
#include "container/read_up_to.h"

#include <algorithm>

std::uint32_t ReadUpTo(InStream& in, void* buffer, std::uint32_t count) {
  auto* p = static_cast<unsigned char*>(buffer);
  std::uint32_t got = 0;
  while (got < count) {
    // The cap keeps got from passing count, so count - got cannot wrap.
    const std::uint32_t n = std::min(in.Read(p + got, count - got), count - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}
