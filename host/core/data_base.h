#pragma once
// The database of one document: objects by UID.
#include "host/core/id_types.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/values/base_types.h"

namespace host {
class Document;
}

class IDataBase {
 public:
  explicit IDataBase(host::Document& document) : m_Document(document) {}
  IDataBase(const IDataBase&) = delete;
  IDataBase& operator=(const IDataBase&) = delete;

  // Operation 6: interface iid of object uid, with a reference; null for UID 0,
  // a UID that names no object, and an interface the object does not answer.
  IPMUnknown* Instantiate(UID uid, PMIID iid) const;
  UID GetRootUID() const;
  ClassID GetClass(UID uid) const;  // kInvalidClass for a UID that names nothing
  bool16 IsValidUID(UID uid) const;
  // The operation the compare tool calls with a page item's UID before each
  // copy; it changes nothing and is logged.
  void TouchUID(UID uid) const;
  UIDRef GetRootRef() const { return UIDRef(const_cast<IDataBase*>(this), GetRootUID()); }

  host::Document& GetDocument() const { return m_Document; }

 private:
  host::Document& m_Document;
};
