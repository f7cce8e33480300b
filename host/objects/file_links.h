#pragma once
// Links to files: each link (class kClass_FileLink, 0x8C3C) names its
// resource (0x7F000080: the URI) and is linked or unlinked. Unlinking keeps
// the resource and its URI (the state alone changes); relinking sets the
// state back to linked (and, by resource, the URI). Both are commands. The
// link manager (0x8C41) and the link utility (0x8C57) answer through these
// operations; relinking raises the relink signal (0x8C0B) once per link
// relinked, which is the caller's to raise (the signals sit in a later room).
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/ipm_unknown.h"
#include "host/core/uid_list.h"
#include "host/document/document_data.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

constexpr PMIID kIID_FileLink{0x8C3C};
constexpr PMIID kIID_LinkResource{0x7F000080};

class IFileLink : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_FileLink;
  virtual std::uint32_t GetObjectNumber() const = 0;  // operation 4
  virtual std::uint32_t GetLinkClass() const = 0;     // operation 5
  virtual UID GetResourceUID() const = 0;             // operation 6
  virtual std::uint32_t GetLinkKind() const = 0;      // operation 10
  virtual bool16 IsLinked() const = 0;
};

class ILinkResource : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_LinkResource;
  virtual PMString GetURI() const = 0;  // operation 5
};

class IDocument;

// Utility 0xA480
constexpr PMIID kIID_LinkListUtils{0xA480};
class ILinkListUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_LinkListUtils;
  // Operation 6: appends the document's links, in order, to `links` (of the document's database).
  virtual void GetLinks(const IDocument* document, UIDList& links) const = 0;
};

namespace host {

class Document;

// The document's links, in order; the resource of a link (0 when none).
std::vector<UID> DocumentLinks(const DocumentData& data);
UID ResourceOfLink(const DocumentData& data, UID link);

// Unlinks the listed links (one command); refused, changing nothing, when
// one of them is no link of the document.
ErrorCode UnlinkLinks(Document& doc, const UIDList& links);
// Relinks every link of the resource and gives the resource the URI (one
// command); *relinked gets the links it relinked. Refused for a UID that
// names no resource or an empty URI.
ErrorCode RelinkResource(Document& doc, UID resource, const std::u16string& uri, std::vector<UID>* relinked);
// Relinks the link with these numbers and resource (one command); *link is
// its UID. Refused when the document has no such link.
ErrorCode RelinkLink(Document& doc, std::uint32_t object, std::uint32_t linkClass, std::uint32_t linkKind,
                     UID resource, UID* link);

}  // namespace host
