#pragma once
// Spreads, pages and master spreads: the document's spread list (0x501) and
// page names (0x52C), the root's master-spread list (0x1401), a spread's
// pages (0x502), a master spread's name (0x1402), a page's master (0x1407).
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/layout/page_geometry.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class ISpreadList : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_SpreadList;
  virtual std::int32_t GetSpreadCount() const = 0;
  virtual UID GetNthSpreadUID(std::int32_t n) const = 0;  // 0 out of range
};

class IMasterSpreadList : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_MasterSpreadList;
  virtual std::int32_t GetMasterSpreadCount() const = 0;
  // The master spread's object (0x101), with a reference; null out of range.
  virtual IPMUnknown* QueryNthMasterSpread(std::int32_t n) const = 0;
  virtual UID GetNthMasterSpreadUID(std::int32_t n) const = 0;  // 0 out of range
};

class IMasterSpreadName : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_MasterSpreadName;
  virtual void GetName(PMString& name) const = 0;
};

// Spreads and master spreads.
class ISpread : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Spread;
  virtual std::int32_t GetNumPages() const = 0;
  // The page's geometry, with a reference; null out of range or when the
  // page does not answer it.
  virtual IGeometry* QueryNthPage(std::int32_t n) const = 0;
  virtual UID GetNthPageUID(std::int32_t n) const = 0;  // 0 out of range
};

class IPageMaster : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_PageMaster;
  virtual bool16 HasMaster() const = 0;
  virtual UID GetMasterSpreadUID() const = 0;
  virtual std::int32_t GetMasterIndex() const = 0;
};

class IPageNames : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_PageNames;
  // Operation 7 (page_names.h: the kind of a page; 2 is the second page of a two-page spread).
  virtual std::int32_t GetPageKind(UID page) const = 0;
  // Operation 10: form 2 is the number form, any other the display form
  // (page_names.h); the other arguments are the host's and change nothing.
  // A UID that names no page gives an empty name.
  virtual void GetPageName(UID page, PMString& name, std::int32_t a = 0, std::int32_t b = 1, std::int32_t form = 0,
                           std::int32_t d = 0) const = 0;
};
