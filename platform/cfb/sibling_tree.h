#pragma once
// The red-black tree that links the children of one storage. The writer
// builds it balanced from the children in sibling order: every level is
// black except an incomplete deepest level, which is red. That satisfies
// the red-black rules (equal black height, no red parent of a red node).
#include <cstdint>
#include <vector>

namespace cfb {

struct SiblingLinks {
  std::uint32_t left;
  std::uint32_t right;
  std::uint8_t colour;
};

// `sorted` holds entry ids in sibling order; links[id] is filled for each of
// them (links must be large enough). Returns the tree's root id, or
// kNoStream for no children.
std::uint32_t BuildSiblingTree(const std::vector<std::uint32_t>& sorted, std::vector<SiblingLinks>& links);

}  // namespace cfb
