#pragma once
// The base of the story processors: the story's fixed child folders
// ("ParagraphsSet/"), element number 0.
#include "container/qdx_processor_with_attrs_out.h"

class QDX_Story_Out : public QDX_ProcessorWithAttrs_Out {
 public:
  virtual void AddChild(QDX_OutFolder& folder, QDX_OutFolderProcessor& child, const char* name) {
    folder.ProcessSubFolder(child, name, 0);
  }
  virtual void AddChildFolder(QDX_OutFolder& folder, QDX_OutFolderProcessor& child, const char* name) {
    folder.ProcessSubFolder(child, name, 0);
  }
};
