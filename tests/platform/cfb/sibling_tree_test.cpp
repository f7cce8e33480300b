/*
 * Builds sibling trees from lists of ids and checks the links that come back. One test walks the
 * tree for each size from 0 to 300 and compares its in-order ids with the input list; the other
 * checks that completely filled trees have no red node.
 */
#include "platform/cfb/sibling_tree.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/cfb/compound_format.h"

namespace {

using cfb::SiblingLinks;

struct Check {
  const std::vector<SiblingLinks>& links;
  std::vector<std::uint32_t> in_order;
  bool ok = true;

  // Returns the black height, checking the red-black rules on the way.
  int Walk(std::uint32_t id, bool parent_red) {
    // An absent child has black height 1, so a red leaf returns 1 and a black leaf 2.
    if (id == cfb::kNoStream) return 1;
    const SiblingLinks& l = links[id];
    const bool red = l.colour == cfb::kColourRed;
    if (red && parent_red) ok = false;
    const int left = Walk(l.left, red);
    in_order.push_back(id);
    const int right = Walk(l.right, red);
    if (left != right) ok = false;
    return left + (red ? 0 : 1);
  }
};

TEST(SiblingTree, IsAValidRedBlackTreeInSiblingOrderForEverySize) {
  for (std::uint32_t n = 0; n <= 300; ++n) {
    std::vector<std::uint32_t> sorted;
    // Ids deliberately not in order, as after replacements.
    for (std::uint32_t i = 0; i < n; ++i) sorted.push_back((i * 7919u) % 1000u + 1u);
    // Ids lie between 1 and 1000, hence 1001 slots. 7919 shares no factor with 1000, so up to 300
    // entries give no id twice; i = 1 gives 920.
    std::vector<SiblingLinks> links(1001, SiblingLinks{0, 0, 9});
    const std::uint32_t root = cfb::BuildSiblingTree(sorted, links);
    if (n == 0) {
      EXPECT_EQ(root, cfb::kNoStream);
      continue;
    }
    EXPECT_EQ(links[root].colour, cfb::kColourBlack) << n;
    Check c{links, {}};
    c.Walk(root, false);
    EXPECT_TRUE(c.ok) << "size " << n;
    EXPECT_EQ(c.in_order, sorted) << "size " << n;
  }
}

TEST(SiblingTree, PerfectTreesAreAllBlack) {
  // These sizes are one less than a power of two, so all levels are full and the black heights
  // match without red nodes.
  for (std::uint32_t n : {1u, 3u, 7u, 15u, 31u}) {
    std::vector<std::uint32_t> sorted;
    for (std::uint32_t i = 0; i < n; ++i) sorted.push_back(i);
    std::vector<SiblingLinks> links(n);
    cfb::BuildSiblingTree(sorted, links);
    for (const SiblingLinks& l : links) EXPECT_EQ(l.colour, cfb::kColourBlack) << n;
  }
}

}  // namespace
