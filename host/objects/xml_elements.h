#pragma once
// XML elements: references to them, the element list utility (0xBF1D) and
// untagging (0xBF30). Untagging removes the element and keeps its content:
// the text stays, and its children take its place in its parent.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/text/text_types.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class IDataBase;
class IDocument;

class XMLReference {
 public:
  XMLReference() = default;
  XMLReference(IDataBase* db, UID uid) : m_DataBase(db), m_UID(uid) {}
  IDataBase* GetDataBase() const { return m_DataBase; }
  UID GetUID() const { return m_UID; }
  friend bool operator==(const XMLReference&, const XMLReference&) = default;

 private:
  IDataBase* m_DataBase = nullptr;
  UID m_UID = kInvalidUID;
};

class IXMLElementUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_XMLElementUtils;
  // Operation 7: every element of the document, parents before their
  // children, in document order; empty for a null document.
  virtual K2Vector<XMLReference> GetElements(const IDocument* document) const = 0;
  // The note role of this utility (notes.h): sets a note's author through a
  // command; kFailure when the ref names no note.
  virtual ErrorCode SetNoteAuthor(const UIDRef& note, const PMString& author) const = 0;
};

class IXMLUntagUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_XMLUntagUtils;
  // Untags the element through a command; kFailure when it names no element.
  virtual ErrorCode Untag(const XMLReference& element, std::int32_t a = 1, std::int32_t b = 0) const = 0;
};
