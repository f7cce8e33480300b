#include "container/ole_handler.h"

#include <gtest/gtest.h>

#include "platform/cfb/compound_file.h"
#include "platform/cfb/memory_file_io.h"

namespace {

// Every reference on a handler is one on each handler above it; the handle
// of a storage goes only with the last handler inside it.
TEST(OleHandler, CountsReferencesUpTheTree) {
  std::shared_ptr<cfb::Storage> root;
  ASSERT_EQ(cfb::CreateCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(nullptr), u"m", 0x1011, &root), S_OK);
  std::shared_ptr<cfb::Storage> sub;
  ASSERT_EQ(root->CreateStorage(u"Sub", 0x1011, &sub), S_OK);
  std::weak_ptr<cfb::Storage> sub_alive = sub;
  std::shared_ptr<cfb::Stream> stream;
  ASSERT_EQ(sub->CreateStream(u"S", 0x1011, &stream), S_OK);

  auto* top = new OLEHandler<cfb::Storage>(std::move(root), nullptr);
  auto* mid = new OLEHandler<cfb::Storage>(std::move(sub), top);
  auto* leaf = new OLEHandler<cfb::Stream>(std::move(stream), mid);
  EXPECT_EQ(top->Count(), 2u);
  EXPECT_EQ(mid->Count(), 1u);
  leaf->AddRef();
  EXPECT_EQ(top->Count(), 3u);
  EXPECT_EQ(mid->Count(), 2u);
  mid->Release();  // the creator of mid lets go first
  top->Release();
  EXPECT_FALSE(sub_alive.expired());
  leaf->Release();
  EXPECT_EQ(leaf->Count(), 0u);
  EXPECT_EQ(mid->Count(), 0u);
  EXPECT_FALSE(sub_alive.expired());
  leaf->Release();  // destroys leaf, then mid, then top
  EXPECT_TRUE(sub_alive.expired());
}

}  // namespace
