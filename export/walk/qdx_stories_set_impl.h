#pragma once
// "StoriesSet/" of "Document[]/" 0: one "Story[]/" item per written story,
// in story-list order, numbered over the written stories only. The import
// walks the same list with the same tests, so which stories are written and
// in which order is part of the file format.
#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_set_out.h"

class IStoryList;

class QDX_StoriesSet_Impl final : public QDX_StoriesSet_Out {
 public:
  QDX_StoriesSet_Impl(QDX_DocumentInfo* context, IStoryList* stories, IDocument* document)
      : m_DocInfo(context), m_Document(document), m_StoryList(stories) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  IDocument* m_Document;
  IStoryList* m_StoryList;
};

// The whole degrees written for a frame angle in radians: away from zero
// (with 3.1416 for pi, so quarter and half turns come out exact); a value
// within 1e-8 of zero is kept as it is.
double FrameAngleDegrees(double radians);
