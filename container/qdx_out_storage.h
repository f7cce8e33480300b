#pragma once
// The top of the container writer, over a created compound file:
//   "QuillonTextAndCode"        (made by the constructor)
//     "QuillonCodeFile"         the code file of the node tree (ProcessRoot)
//     U+0005 "QuillonSummaryInformation"  its version property set
//   "QuillonPluginPrivateData"  (made by the first GetPrivateStorage)
// every element created with mode 0x1001. ProcessRoot writes the whole
// tree and finishes the code file when it returns normally; the caller then
// releases the storage root and closes the compound file itself (the
// file is valid only after the root OLEStorage's Close).
#include <memory>

#include "container/ole_storage.h"
#include "container/qdx_book_out.h"
#include "container/qdx_out_nodes.h"
#include "container/referred_object.h"

class QDX_OutStorage : public ReferredObject {
 public:
  // A new storage root holding its one reference; compression of the code
  // file's streams is off unless asked for.
  static QDX_OutStorage* Create(OLEStorage& root, bool compress);
  static QDX_OutStorage* Create(OLEStorage& root) { return Create(root, false); }

  // Creates "QuillonPluginPrivateData" on the first call; the same object
  // on every call, owned by the storage root.
  virtual OLEStorage* GetPrivateStorage() = 0;
  virtual void ProcessRoot(QDX_Book_Out& book) = 0;
};

class QDX_OutStorage2 : public QDX_OutStorage {
 public:
  // The root folder over a new code-file writer (a new "QuillonCodeFile").
  virtual void CreateRoot(ReferredPtr<QDX_OutFolder2>& out) = 0;
};
