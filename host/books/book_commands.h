#pragma once
// The book commands. New book (class 0x10004, data 0x10007) writes an empty
// book file at its path (replacing one) without opening it. Add documents
// (class 0x1000C, data 0x10008) appends the files to the open book of that
// path; its item list is the new contents. Commit (class 0x10009, data
// 0x10008) puts the contents it is given first, in that order, and saves the
// book. Each fails (and changes nothing) when the book is not open.
#include <cstdint>

#include "host/core/ipm_unknown.h"
#include "host/core/uid_list.h"
#include "host/values/id_file.h"
#include "host/values/k2_vector.h"

constexpr ClassID kClass_NewBookCmd{0x10004};
constexpr ClassID kClass_AddDocumentsToBookCmd{0x1000C};
constexpr ClassID kClass_CommitBookContentsCmd{0x10009};
constexpr PMIID kIID_NewBookCmdData{0x10007};
constexpr PMIID kIID_BookContentCmdData{0x10008};

class INewBookCmdData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_NewBookCmdData;
  virtual void SetBookFile(const IDFile& file) = 0;        // slot 4
  virtual void SetInsertPosition(std::int32_t at) = 0;     // slot 6 (recorded)
  virtual void SetShowUI(std::int32_t show) = 0;           // slot 8 (recorded)
  virtual void SetOptions(std::int32_t options) = 0;       // slot 10 (recorded)
};

class IBookContentCmdData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_BookContentCmdData;
  virtual void SetBookFile(const IDFile& file) = 0;                  // slot 4
  virtual void SetDocumentFiles(const K2Vector<IDFile>& files) = 0;  // slot 6
  virtual void SetContents(const UIDList& contents) = 0;             // slot 8
  virtual std::int32_t GetInsertPosition() const = 0;                // slot 9: -1, the end
  virtual void SetInsertPosition(std::int32_t at) = 0;               // slot 10
};

// 0x8C57: the links of a document unlinked and relinked (objects/file_links.h);
// relinking a resource raises the relink signal (0x8C0B) once per link it relinks.
constexpr PMIID kIID_LinkUtils{0x8C57};
class ILinkUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_LinkUtils;
  // slot 5: points the resource at uri and relinks its links.
  virtual ErrorCode RelinkResource(const UIDRef& resource, const PMString& uri) = 0;
  // slot 18: relinks the link with these numbers (link slots 3, 4, 9) and
  // resource; *link gets its UID (0 when there is none).
  virtual ErrorCode RelinkLink(IDataBase* db, std::uint32_t object, std::uint32_t linkClass, std::uint32_t linkKind,
                               UID resource, bool16 unused, std::uint32_t* link) = 0;
  // slot 19: unlinks the listed links; the two numbers are passed through unread.
  virtual ErrorCode UnlinkLinks(const UIDList& links, std::int32_t a, std::int32_t b) = 0;
};
