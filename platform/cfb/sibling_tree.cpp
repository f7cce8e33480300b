#include "platform/cfb/sibling_tree.h"

#include <bit>

#include "platform/cfb/compound_format.h"

namespace cfb {

namespace {

struct Builder {
  const std::vector<std::uint32_t>& sorted;
  std::vector<SiblingLinks>& links;
  std::size_t red_depth;  // nodes at this depth are red; SIZE_MAX for none

  std::uint32_t Build(std::size_t lo, std::size_t hi, std::size_t depth) {
    if (lo >= hi) return kNoStream;
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::uint32_t id = sorted[mid];
    const std::uint32_t left = Build(lo, mid, depth + 1);
    const std::uint32_t right = Build(mid + 1, hi, depth + 1);
    links[id] = SiblingLinks{left, right, depth == red_depth ? kColourRed : kColourBlack};
    return id;
  }
};

}  // namespace

std::uint32_t BuildSiblingTree(const std::vector<std::uint32_t>& sorted, std::vector<SiblingLinks>& links) {
  const std::size_t n = sorted.size();
  if (n == 0) return kNoStream;
  // Halving at the middle gives a tree whose levels are full except the
  // deepest (depth height-1), which is red unless it is full as well.
  const std::size_t height = static_cast<std::size_t>(std::bit_width(n));
  const bool perfect = n == (std::size_t{1} << height) - 1;
  Builder b{sorted, links, perfect ? SIZE_MAX : height - 1};
  return b.Build(0, n, 0);
}

}  // namespace cfb
