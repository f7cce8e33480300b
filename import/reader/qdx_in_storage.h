#pragma once
// The container as the import opens it: the storage "QuillonTextAndCode"
// (opened at creation; missing is the OLE error text), the private storage
// "QuillonPluginPrivateData" on request, and the node tree of the code file.
#include "container/ole_storage.h"
#include "container/referred_object.h"
#include "import/reader/qdx_book_in.h"
#include "import/reader/qdx_in_nodes.h"

class QDX_InStorage : public ReferredObject {
 public:
  // A new storage holding its one reference.
  static QDX_InStorage* Create(OLEStorage& root);

  virtual bool HasPrivateStorage() = 0;
  // Opened on the first call and kept; a failed open throws.
  virtual OLEStorage* GetPrivateStorage() = 0;
  // Opens the root and walks the book (see qdx_book_in.h); false when there
  // is no root. Damage throws FilterException.
  virtual bool ProcessRoot(QDX_Book_In& book) = 0;
};

class QDX_InStorage2 : public QDX_InStorage {
 public:
  // The root folder over a new code-file reader; null when none can be had.
  virtual void OpenRoot(ReferredPtr<QDX_InFolder2>& out) = 0;
};
