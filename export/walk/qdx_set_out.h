#pragma once
// The sets of the walk: a folder whose children are the items "X[]/" with
// element numbers chosen by the caller (0, 1, 2 ... in item order, gaps
// where a set skips an item).
#include <cstdint>

#include "container/qdx_processor_with_attrs_out.h"
#include "export/walk/container_node_names.h"

class QDX_Set_Out : public QDX_ProcessorWithAttrs_Out {
 public:
  explicit QDX_Set_Out(const char* itemName) : m_ItemName(itemName) {}
  const char* ItemName() const { return m_ItemName; }
  // The child's Process runs before this returns.
  virtual void AddItem(QDX_OutFolder& folder, QDX_OutFolderProcessor& child, std::uint32_t index);

 private:
  const char* m_ItemName;
};

class QDX_DocumentsSet_Out : public QDX_Set_Out {
 public:
  QDX_DocumentsSet_Out() : QDX_Set_Out(qdx_nodes::kDocumentItem) {}
};
class QDX_StoriesSet_Out : public QDX_Set_Out {
 public:
  QDX_StoriesSet_Out() : QDX_Set_Out(qdx_nodes::kStoryItem) {}
};
class QDX_StylesSet_Out : public QDX_Set_Out {
 public:
  QDX_StylesSet_Out() : QDX_Set_Out(qdx_nodes::kStyleInfoItem) {}
};
class QDX_TextVariablesSet_Out : public QDX_Set_Out {
 public:
  QDX_TextVariablesSet_Out() : QDX_Set_Out(qdx_nodes::kTextVariablesDecItem) {}
};
class QDX_ConditionalTextListSet_Out : public QDX_Set_Out {
 public:
  QDX_ConditionalTextListSet_Out() : QDX_Set_Out(qdx_nodes::kConditionalTextListItem) {}
};
