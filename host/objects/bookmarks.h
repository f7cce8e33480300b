#pragma once
// Bookmarks (0x13511) and the bookmark tree utility (0x1351C). The tree's
// top-level parent is the database's root UIDRef; children keep their order.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class IBookmark : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Bookmark;
  virtual ErrorCode SetName(const PMString& name) = 0;  // operation 5, through a command
  virtual void GetName(PMString& name) const = 0;  // operation 6
  virtual UID GetDestinationUID() const = 0;       // operation 18
};

class IBookmarkUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_BookmarkUtils;
  // Operation 5: children of the root ref or of a bookmark; 0 for anything else.
  virtual std::int32_t GetChildCount(const UIDRef& parent) const = 0;
  // Operation 6: the i-th child; an empty ref when there is none.
  virtual void GetNthChild(UIDRef& child, const UIDRef& parent, std::uint32_t index) const = 0;
  UIDRef GetNthChild(const UIDRef& parent, std::uint32_t index) const {
    UIDRef child;
    GetNthChild(child, parent, index);
    return child;
  }
};
