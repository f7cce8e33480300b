#pragma once
// The base of every folder processor that carries attributes: it owns the
// attribute set it fills while its folder is written.
#include "container/qdx_attrs_set.h"
#include "container/qdx_out_nodes.h"

class QDX_ProcessorWithAttrs_Out : public virtual QDX_OutFolderProcessor {
 public:
  virtual QDX_AttrsSet_Out& Attrs() { return m_Attrs; }

 private:
  QDX_AttrsSet_Out m_Attrs;
};
