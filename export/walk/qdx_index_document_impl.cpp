#include "export/walk/qdx_index_document_impl.h"

#include "export/walk/container_node_names.h"
#include "export/walk/qdx_set_out.h"

namespace {

class SeeIndexStoriesSet final : public QDX_StoriesSet_Out {
 public:
  void Process(QDX_OutFolder&) override {}
};

}  // namespace

void QDX_IndexDocument_Impl::Process(QDX_OutFolder& folder) {
  Attrs().SetAttribute(u"story_type", u"index_table", *m_DocInfo->GetStringsMap());
  Attrs().WriteBundle(folder, qdx_nodes::kAttrs);
  SeeIndexStoriesSet stories;
  AddStoriesSet(folder, stories, qdx_nodes::kStoriesSet);
}
