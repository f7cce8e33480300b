/*
 * Checks two promises of the base processors: a style reference is stored as one small stream, and
 * a set item takes the number its caller passes. The first test writes through a real container
 * and reads the stored bytes back; the second logs the calls in a recording folder, so it sees
 * names, numbers and values but no bytes.
 */
#include <gtest/gtest.h>

#include "container/qdx_test_support.h"
#include "export/walk/container_node_names.h"
#include "export/walk/qdx_set_out.h"
#include "export/walk/qdx_style_info_out.h"
#include "export/walk/qdx_text_run_out.h"
#include "tests/export/walk/recording_folder.h"

namespace {

struct StyleWriter final : QDX_StyleInfo_Out {
  void Process(QDX_OutFolder& folder) override {
    WriteThisStyleRef(folder, 0x12345678u, qdx_nodes::kThisStyleRef);
    // The highest 32-bit value must be stored like another number, not dropped as a missing
    // reference.
    WriteBaseStyleRef(folder, 0xFFFFFFFFu, qdx_nodes::kBaseStyleRef);
  }
};

TEST(ProcessorBases, AStyleReferenceIsOneLongValue) {
  cftest::ContainerFile file;
  qdxtest::WriteTree(file, [](QDX_OutFolder2& root) {
    StyleWriter style;
    style.Process(root);
  });
  EXPECT_EQ(qdxtest::StoredStream(file, "ThisStyleRef"), (cftest::Bytes{6, 0, 0x78, 0x56, 0x34, 0x12}));
  EXPECT_EQ(qdxtest::StoredStream(file, "BaseStyleRef"), (cftest::Bytes{6, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

struct Run final : QDX_TextRun_Out {
  void Process(QDX_OutFolder& folder) override { WriteStyleRef(folder, 7, qdx_nodes::kStyleRef); }
};

struct Stories final : QDX_StoriesSet_Out {
  void Process(QDX_OutFolder& folder) override {
    Run run;
    AddItem(folder, run, 0);
    AddItem(folder, run, 2);  // a set may skip a number
  }
};

TEST(ProcessorBases, SetsNumberTheirItemsAsTheCallerSays) {
  std::vector<std::string> log;
  walktest::RecordingFolder folder(log, "");
  Stories stories;
  folder.ProcessSubFolder(stories, qdx_nodes::kStoriesSet, 0);
  // Item 2 follows item 0 with no #1 between, and both hold 7 because one Run object serves twice.
  EXPECT_EQ(log, (std::vector<std::string>{"StoriesSet/#0", "StoriesSet/#0Story[]/#0",
                                           "StoriesSet/#0Story[]/#0StyleRef#0 = 7", "StoriesSet/#0Story[]/#2",
                                           "StoriesSet/#0Story[]/#2StyleRef#0 = 7"}));
}

}  // namespace
