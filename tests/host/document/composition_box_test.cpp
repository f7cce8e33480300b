#include <gtest/gtest.h>

#include <vector>

#include "host/document/document_data.h"

namespace {

using host::CompositionBox;
using host::CompositionData;

// A run that sets no composition value holds no values at all; one that does
// reads, compares, copies and stores as the values themselves.
TEST(CompositionBox, HoldsValuesOnlyWhenSomeAreSetAndComparesByThem) {
  CompositionBox none;
  EXPECT_FALSE(none.has_value());
  EXPECT_TRUE(none.Get() == CompositionData{});

  CompositionData values;
  values.font_key = 7;
  values.nested_styles = std::vector<UID>{3};
  CompositionBox set = values;
  EXPECT_TRUE(set.has_value());
  EXPECT_EQ(set->font_key, 7u);
  EXPECT_FALSE(set == none);

  CompositionBox copy = set;
  copy->font_key = 8;  // changes the copy only
  EXPECT_EQ(set->font_key, 7u);
  EXPECT_FALSE(copy == set);

  copy = CompositionData{};  // every value cleared: nothing held
  EXPECT_FALSE(copy.has_value());
  EXPECT_TRUE(copy == none);

  CompositionBox touched;
  touched->font_key.reset();  // made to be changed, left with nothing set
  EXPECT_TRUE(touched == none);
}

}  // namespace
