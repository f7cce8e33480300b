#pragma once
// The base of the document processors: the three sets of a document, each
// a sub-folder with element number 0.
#include "container/qdx_processor_with_attrs_out.h"

class QDX_Document_Out : public QDX_ProcessorWithAttrs_Out {
 public:
  virtual void AddStylesSet(QDX_OutFolder& folder, QDX_OutFolderProcessor& child, const char* name) {
    folder.ProcessSubFolder(child, name, 0);
  }
  virtual void AddStoriesSet(QDX_OutFolder& folder, QDX_OutFolderProcessor& child, const char* name) {
    folder.ProcessSubFolder(child, name, 0);
  }
  virtual void AddTextVariablesSet(QDX_OutFolder& folder, QDX_OutFolderProcessor& child, const char* name) {
    folder.ProcessSubFolder(child, name, 0);
  }
};
