/*
 * Writes a footnote as a set holding a single story, passing the thread, page and width through
 * unchanged. Both levels write their attributes before the thread is looked at, so a missing or
 * too short footnote still leaves both bundles, just without paragraphs.
 */
#include "export/walk/qdx_footnote_stories.h"

#include "export/walk/container_node_names.h"
#include "export/walk/qdx_paragraphs_set_processor.h"
#include "host/core/interface_ptr.h"
#include "host/objects/footnote.h"
#include "host/text/text_model.h"

void QDX_FootnoteStoriesSet_Impl::Process(QDX_OutFolder& folder) {
  Attrs().SetAttribute(u"story_type", u"footnote", *m_DocInfo->GetStringsMap());
  Attrs().WriteBundle(folder, qdx_nodes::kAttrs);
  QDX_FootnoteStoryProcessor story(m_DocInfo, m_StoryIndex, m_Thread, m_Page, m_Width);
  AddItem(folder, story, 0);
}

void QDX_FootnoteStoryProcessor::Process(QDX_OutFolder& folder) {
  Attrs().SetAttribute(u"story_type", u"footnote", *m_DocInfo->GetStringsMap());
  Attrs().WriteBundle(folder, qdx_nodes::kAttrs);
  if (!m_Thread) return;
  TextIndex start = 0;
  std::int32_t length = -1;
  m_Thread->GetTextRange(&start, &length);
  // The preset -1 also ends here if the call leaves the length unset.
  if (length < 2) return;
  // The number marker and the separator are the host's, not text.
  InterfacePtr<ITextModel> model(m_Thread->QueryTextModel());
  // The end goes in before the start: a thread at 100 of length 12 gives 112 and 102.
  QDX_ParagraphsSetProcessor paragraphs(m_DocInfo, model.get(), m_StoryIndex, start + length, start + 2, -1, -1,
                                        m_Page, m_Width);
  AddChild(folder, paragraphs, qdx_nodes::kParagraphsSet);
}
