#pragma once
// One "Story[]/" of a document's "StoriesSet/": the story's attributes (the
// geometry, page and layer of its first frame, filled in by the stories set)
// and its text as "ParagraphsSet/". The tables its paragraphs registered
// go to "ObjectsPool/" after them.
#include <cstdint>

#include "export/walk/page_record.h"
#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_story_out.h"
#include "export/walk/qdx_table_stories.h"

class ITextModel;

class QDX_StoryProcessor final : public QDX_Story_Out, public QDX_TableProcess {
 public:
  QDX_StoryProcessor(QDX_DocumentInfo* context, const UIDRef* story, std::uint32_t storyIndex,
                     ITextModel* textModel)
      : m_DocInfo(context), m_Story(story), m_StoryIndex(storyIndex), m_TextModel(textModel) {}
  void Process(QDX_OutFolder& folder) override;
  void ProcessTable(std::uint32_t tableUID) override;

  // x, y, width, height and angle in degrees; set by the stories set.
  PageRecord m_Geometry;
  const char16_t* m_LayerName = u"";
  bool m_LayerVisible = false;

 private:
  QDX_DocumentInfo* m_DocInfo;
  const UIDRef* m_Story;
  std::uint32_t m_StoryIndex;
  ITextModel* m_TextModel;
  std::int32_t m_Page = -1;
  double m_Width = 0;
  TableIterationContext m_Tables;
};

// A coordinate as the whole number written for it: truncated toward zero,
// held to the 32-bit range (NaN as 0), since a document can hold any value.
std::int32_t TruncateCoordinate(double value);
