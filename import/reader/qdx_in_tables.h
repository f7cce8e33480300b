#pragma once
// The reading side of the container's two tables. The strings map reads
// "StringsMap{}" into what it holds: a later record replaces an earlier one
// of the same reference or text, and the pairing each replaces is dropped,
// so both directions stay inverse and the next reference handed out is one
// after the largest held. A text ends at its first NUL unit.
// The attribute set reads "Attrs{}" straight into its own attributes (no
// group completion), keeping only records whose name and value the given
// strings map holds, so a present name never has a null value.
#include "container/qdx_attrs_set.h"
#include "container/qdx_strings_map.h"
#include "import/reader/qdx_in_nodes.h"

class QDX_StringsMap_In : public QDX_StringsMap, private QDX_InBundleProcessor {
 public:
  // False when the bundle is not there.
  virtual bool ReadBundle(QDX_InFolder& folder, const char* name);

 private:
  bool Process(QDX_InBundle& bundle) override;
};

class QDX_AttrsSet_In : public QDX_AttrsSet, public QDX_InBundleProcessor {
 public:
  // False when the bundle is not there.
  virtual bool ReadBundle(QDX_InFolder& folder, const char* name, const QDX_StringsMap& strings);
  bool Process(QDX_InBundle& bundle) override;

 private:
  const QDX_StringsMap* m_Strings = nullptr;
};
