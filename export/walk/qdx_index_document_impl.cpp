/*
 * Writes index topics as small stories, one for each topic level taken, into the index document or
 * the objects pool. The stories sets choose the topics and number the stories, then the story,
 * paragraph and run processors pass the same levels pointer and level number down until the run
 * reads its text from them. A level with a sort text sends control back up once: its paragraph
 * adds a placeholder run and writes another stories set to the pool in sorting mode. The levels
 * are borrowed, so the caller's buffer must outlive the Process call.
 */
#include "export/walk/qdx_index_document_impl.h"

#include <algorithm>

#include "container/number_format.h"
#include "export/walk/attr_record_writers.h"
#include "export/walk/container_node_names.h"
#include "export/walk/qdx_holder_processor.h"
#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/objects/indexes.h"

namespace {

void SetNumber(QDX_AttrsSet& attrs, const char16_t* name, std::uint32_t value, QDX_StringsMap& strings) {
  char16_t text[32];
  FormatLong(value, 32, text, false);
  attrs.SetAttribute(name, text, strings);
}

// Tests the level number against the size of the buffer, not against the topic's own count; null
// levels or a number past the buffer give null, which callers treat as no text.
const IndexTopicLevel* LevelOf(const IndexTopicLevels* levels, std::uint16_t level) {
  if (!levels || level >= IndexTopicLevels::kMaxLevels) return nullptr;
  return &levels->levels[level];
}

}  // namespace

std::uint16_t LevelCount(const IndexTopicLevels& levels) {
  return std::min<std::uint16_t>(levels.count, IndexTopicLevels::kMaxLevels);
}

void QDX_IndexDocument_Impl::Process(QDX_OutFolder& folder) {
  Attrs().SetAttribute(u"story_type", u"index_table", *m_DocInfo->GetStringsMap());
  Attrs().WriteBundle(folder, qdx_nodes::kAttrs);
  QDX_SeeIndexStoriesSet_Impl stories(m_DocInfo, 0);
  AddStoriesSet(folder, stories, qdx_nodes::kStoriesSet);
}

void QDX_SeeIndexStoriesSet_Impl::Process(QDX_OutFolder& folder) {
  IDocumentObject* docObject = m_DocInfo->GetDocumentObject();
  InterfacePtr<IIndexList> indexes(docObject, kIID_IndexList);
  if (!indexes) return;
  IDataBase* db = GetDataBase(docObject);
  InterfacePtr<IIndex> index(db, indexes->GetNthIndexUID(0), kIID_Index);
  if (!index) return;

  std::uint16_t storyNumber = 0;
  std::uint32_t seeNumber = 0;
  const std::int32_t sections = index->GetSectionCount();
  for (std::int32_t s = 0; s < sections; ++s) {
    // A count of -1 ends the section. A count of 0 does not: it marks a topic without entries, the
    // kind the rest of the body looks for.
    for (std::int32_t k = 0; index->GetEntryCount(s, k) != -1; ++k) {
      IndexTopicLevels levels;
      index->GetTopicLevels(s, k, levels);
      if (index->GetEntryCount(s, k) != 0) continue;
      IndexTopicRecord record;
      index->GetTopicRecord(s, k, 0, record);
      if (record.extra != 0) continue;
      UID see = index->GetCrossReferenceUID(s, k);
      if (see == kInvalidUID) see = index->GetCrossReferenceTargetUID(s, k);
      if (see == kInvalidUID) continue;
      // Topics count from 1 and stories from 0 across all topics: a first topic of two levels
      // gives stories 0 and 1 with number 1, and the next topic starts at story 2 with number 2.
      ++seeNumber;
      m_DocInfo->m_SeeUIDs.push_back(see);
      levels = IndexTopicLevels();
      index->GetTopicLevels(s, k, levels);
      const std::uint16_t count = LevelCount(levels);
      for (std::uint16_t i = 0; i < count; ++i) {
        QDX_IndexStoryProcessor story(m_DocInfo, seeNumber, &levels, i, m_Sorting, 0);
        AddItem(folder, story, storyNumber);
        ++storyNumber;
      }
    }
  }
}

void QDX_IndexXrefStoriesSet_Impl::Process(QDX_OutFolder& folder) {
  SetNumber(Attrs(), u"index_id", m_IndexId, *m_DocInfo->GetStringsMap());
  Attrs().WriteBundle(folder, qdx_nodes::kAttrs);
  // Null levels still leave a set with its index_id, but no stories in it.
  const std::uint16_t count = m_Levels ? LevelCount(*m_Levels) : 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    QDX_IndexStoryProcessor story(m_DocInfo, m_IndexId, m_Levels, i, 0, 0);
    AddItem(folder, story, i);
  }
}

void QDX_SortIndexStoriesSet_Impl::Process(QDX_OutFolder& folder) {
  SetNumber(Attrs(), u"index_id", m_StoryIdx, *m_DocInfo->GetStringsMap());
  Attrs().WriteBundle(folder, qdx_nodes::kAttrs);
  QDX_IndexStoryProcessor story(m_DocInfo, m_StoryIdx, m_Levels, m_Level, 1, 0);
  AddItem(folder, story, 0);
}

void QDX_IndexStoryProcessor::Process(QDX_OutFolder& folder) {
  QDX_StringsMap& strings = *m_DocInfo->GetStringsMap();
  if (!m_Sorting) SetNumber(Attrs(), u"index_id", m_IndexId, strings);
  const char16_t* type = m_Sorting ? u"index_sorting" : (m_See ? u"index_see" : u"index_entry");
  Attrs().SetAttribute(u"story_type", type, strings);
  Attrs().WriteBundle(folder, qdx_nodes::kAttrs);
  QDX_IndexParagraphsSetProcessor paragraphs(m_DocInfo, m_Levels, m_Level, m_Sorting);
  AddChild(folder, paragraphs, qdx_nodes::kParagraphsSet);
}

void QDX_IndexParagraphsSetProcessor::Process(QDX_OutFolder& folder) {
  QDX_IndexParagraphProcessor paragraph(m_DocInfo, m_Levels, m_Level, m_Sorting);
  folder.ProcessSubFolder(paragraph, qdx_nodes::kParagraphItem, 0);
}

void QDX_IndexParagraphProcessor::Process(QDX_OutFolder& folder) {
  QDX_IndexSimpleAttrsBundleProcessor attrs(m_DocInfo, 1);
  folder.ProcessBundle(attrs, QDX_Attr_Out(), qdx_nodes::kAttrs, 0);
  QDX_IndexTextRunProcessor run(m_DocInfo, m_Levels, m_Level, m_Sorting);
  folder.ProcessSubFolder(run, qdx_nodes::kTextRunItem, 0);

  const IndexTopicLevel* level = LevelOf(m_Levels, m_Level);
  // The sort story gets the same levels and level, so its sort text is not empty either; without
  // the sorting test its paragraph would open another sort story without end.
  if (m_Sorting || !level || level->sort.empty()) return;
  // One number names both the placeholder and the pool folder, which is how the two are matched.
  // It is used up even when there is no pool to write to.
  const auto n = static_cast<std::uint32_t>(++m_DocInfo->m_TableIdx);
  QDX_HolderProcessor holder(m_DocInfo, n, kHolderSortText);
  folder.ProcessSubFolder(holder, qdx_nodes::kTextRunItem, 1);
  QDX_OutFolder* pool = m_DocInfo->GetObjectsPool();
  if (!pool) return;
  QDX_SortIndexStoriesSet_Impl sort(m_DocInfo, n, m_Levels, m_Level);
  m_DocInfo->EnterNested();
  struct Leave {
    QDX_DocumentInfo* c;
    ~Leave() { c->LeaveNested(); }
  } leave{m_DocInfo};
  pool->ProcessSubFolder(sort, qdx_nodes::kStoriesSet, n);
}

void QDX_IndexTextRunProcessor::Process(QDX_OutFolder& folder) {
  QDX_IndexSimpleAttrsBundleProcessor attrs(m_DocInfo, 0);
  folder.ProcessBundle(attrs, QDX_Attr_Out(), qdx_nodes::kAttrs, 0);
  const IndexTopicLevel* level = LevelOf(m_Levels, m_Level);
  // A missing level gives an empty text and the run is still written. The string is a local
  // because the stream is given a pointer into it, so it must live until AddText returns.
  const std::u16string text = level ? (m_Sorting ? level->sort : level->display).GetUTF16() : std::u16string();
  QDX_TextStreamProcessor stream(text.c_str(), static_cast<std::int32_t>(text.size()));
  AddText(folder, stream, qdx_nodes::kUnicodes);
}

void QDX_IndexSimpleAttrsBundleProcessor::Process(QDX_OutBundle& bundle) {
  bundle.WriteRecord(QDX_Attr_Out(*m_DocInfo, u"story_type", m_Fragment ? u"text_fragment" : u""));
}
