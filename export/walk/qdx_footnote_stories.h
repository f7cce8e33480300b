#pragma once
// A footnote's text as an item of "ObjectsPool/": "StoriesSet/" n with
// story_type "footnote", and in it "Story[]/" 0, again with story_type
// "footnote", holding the footnote's paragraphs (without the number marker
// and separator that open its thread).
#include <cstdint>

#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_set_out.h"
#include "export/walk/qdx_story_out.h"

class IFootnote;

class QDX_FootnoteStoriesSet_Impl final : public QDX_StoriesSet_Out {
 public:
  QDX_FootnoteStoriesSet_Impl(QDX_DocumentInfo* context, std::uint32_t storyIndex, IFootnote* thread,
                              std::int32_t page, double width)
      : m_DocInfo(context), m_StoryIndex(storyIndex), m_Thread(thread), m_Page(page), m_Width(width) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  std::uint32_t m_StoryIndex;
  IFootnote* m_Thread;
  std::int32_t m_Page;
  double m_Width;
};

class QDX_FootnoteStoryProcessor final : public QDX_Story_Out {
 public:
  QDX_FootnoteStoryProcessor(QDX_DocumentInfo* context, std::uint32_t storyIndex, IFootnote* thread,
                             std::int32_t page, double width)
      : m_DocInfo(context), m_StoryIndex(storyIndex), m_Thread(thread), m_Page(page), m_Width(width) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  std::uint32_t m_StoryIndex;
  IFootnote* m_Thread;
  std::int32_t m_Page;
  double m_Width;
};
