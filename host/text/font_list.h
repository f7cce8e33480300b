#pragma once
// The document font list (0x3E04 on the document object): its font
// families (0x3E03) in order, and adding a family (a command). The fonts
// installed are the session's (font_catalog.h, 0x3E01).
#include <cstdint>

#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

constexpr PMIID kIID_FontFamily{0x3E03};
constexpr PMIID kIID_DocumentFontList{0x3E04};

class IFontFamily : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_FontFamily;
  virtual PMString GetFamilyName() const = 0;
};

class IDocumentFontList : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_DocumentFontList;
  virtual std::int32_t GetFamilyCount() const = 0;
  // The nth family's UID; 0 out of range.
  virtual UID GetNthFamilyUID(std::int32_t n) const = 0;
  // The first family of that name (PMString::IsEqual(a, b, 1, 0): exact); 0 when none.
  virtual UID GetFamilyUID(const PMString& name) const = 0;
  // Adds a family of that name through a command (a family already in the
  // list is not added twice); *family is its UID. kFailure for an empty name.
  virtual ErrorCode AddFamily(const PMString& name, std::int32_t option = 1, UID* family = nullptr) = 0;
};
