#pragma once
// The document's index as stories whose text is the text of index topics,
// one story per topic level, one paragraph of one run each:
// - "Document[]/" 1, the index document: "Attrs{}" with story_type
//   "index_table", then "StoriesSet/" with the see topics of the index;
// - per index mark met in the text, "ObjectsPool/" "StoriesSet/" n with
//   the mark's levels (QDX_IndexXrefStoriesSet_Impl);
// - per level with a sort text, "ObjectsPool/" "StoriesSet/" n with the
//   sort text (QDX_SortIndexStoriesSet_Impl), named by a placeholder run.
#include <cstdint>

#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_document_out.h"
#include "export/walk/qdx_processor_with_style_out.h"
#include "export/walk/qdx_set_out.h"
#include "export/walk/qdx_story_out.h"
#include "export/walk/qdx_text_run_processor.h"
#include "host/objects/index_topic_levels.h"

class QDX_IndexDocument_Impl final : public QDX_Document_Out {
 public:
  explicit QDX_IndexDocument_Impl(QDX_DocumentInfo* context) : m_DocInfo(context) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
};

class QDX_SeeIndexStoriesSet_Impl final : public QDX_StoriesSet_Out {
 public:
  QDX_SeeIndexStoriesSet_Impl(QDX_DocumentInfo* context, std::uint8_t sorting)
      : m_DocInfo(context), m_Sorting(sorting) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  std::uint8_t m_Sorting;
};

class QDX_IndexXrefStoriesSet_Impl final : public QDX_StoriesSet_Out {
 public:
  QDX_IndexXrefStoriesSet_Impl(QDX_DocumentInfo* context, std::uint32_t indexId, const IndexTopicLevels* levels)
      : m_DocInfo(context), m_IndexId(indexId), m_Levels(levels) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  std::uint32_t m_IndexId;
  const IndexTopicLevels* m_Levels;
};

class QDX_SortIndexStoriesSet_Impl final : public QDX_StoriesSet_Out {
 public:
  QDX_SortIndexStoriesSet_Impl(QDX_DocumentInfo* context, std::uint32_t storyIdx, const IndexTopicLevels* levels,
                               std::uint16_t level)
      : m_DocInfo(context), m_StoryIdx(storyIdx), m_Levels(levels), m_Level(level) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  std::uint32_t m_StoryIdx;
  const IndexTopicLevels* m_Levels;
  std::uint16_t m_Level;
};

class QDX_IndexStoryProcessor final : public QDX_Story_Out {
 public:
  QDX_IndexStoryProcessor(QDX_DocumentInfo* context, std::uint32_t indexId, const IndexTopicLevels* levels,
                          std::uint16_t level, std::uint8_t sorting, std::uint8_t see)
      : m_DocInfo(context), m_IndexId(indexId), m_Levels(levels), m_Level(level), m_Sorting(sorting), m_See(see) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  std::uint32_t m_IndexId;
  const IndexTopicLevels* m_Levels;
  std::uint16_t m_Level;
  std::uint8_t m_Sorting;
  std::uint8_t m_See;
};

class QDX_IndexParagraphsSetProcessor final : public QDX_OutFolderProcessor {
 public:
  QDX_IndexParagraphsSetProcessor(QDX_DocumentInfo* context, const IndexTopicLevels* levels, std::uint16_t level,
                                  std::uint8_t sorting)
      : m_DocInfo(context), m_Levels(levels), m_Level(level), m_Sorting(sorting) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  const IndexTopicLevels* m_Levels;
  std::uint16_t m_Level;
  std::uint8_t m_Sorting;
};

class QDX_IndexParagraphProcessor final : public QDX_ProcessorWithStyle_Out {
 public:
  QDX_IndexParagraphProcessor(QDX_DocumentInfo* context, const IndexTopicLevels* levels, std::uint16_t level,
                              std::uint8_t sorting)
      : m_DocInfo(context), m_Levels(levels), m_Level(level), m_Sorting(sorting) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  const IndexTopicLevels* m_Levels;
  std::uint16_t m_Level;
  std::uint8_t m_Sorting;
};

class QDX_IndexTextRunProcessor final : public QDX_UnicodesRun_Out {
 public:
  QDX_IndexTextRunProcessor(QDX_DocumentInfo* context, const IndexTopicLevels* levels, std::uint16_t level,
                            std::uint8_t sorting)
      : m_DocInfo(context), m_Levels(levels), m_Level(level), m_Sorting(sorting) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  const IndexTopicLevels* m_Levels;
  std::uint16_t m_Level;
  std::uint8_t m_Sorting;
};

// "Attrs{}" of an index paragraph (story_type "text_fragment") or of its
// run (story_type "").
class QDX_IndexSimpleAttrsBundleProcessor final : public QDX_OutBundleProcessor {
 public:
  QDX_IndexSimpleAttrsBundleProcessor(QDX_DocumentInfo* context, std::uint8_t fragment)
      : m_DocInfo(context), m_Fragment(fragment) {}
  void Process(QDX_OutBundle& bundle) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  std::uint8_t m_Fragment;
};

// The number of levels of a topic that the buffer can hold.
std::uint16_t LevelCount(const IndexTopicLevels& levels);
