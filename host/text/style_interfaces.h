#pragma once
// Styles, style groups and the two style tables of the document.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class AttributeBossList;
class ICommand;

// 0x218
class IStyle : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Style;
  virtual UID GetBaseStyleUID() const = 0;  // 0: none
  virtual bool16 IsParagraphStyle() const = 0;
};

// 0x21B
class IStyleAttributes : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_StyleAttributes;
  // Not reference counted, kept by the document; null when the style has no list.
  virtual const AttributeBossList* GetAttributeList() const = 0;
};

// 0xCA0B: name of a style or style group.
class IStyleName : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_StyleName;
  virtual void GetName(PMString& name) const = 0;
};

// A style group: styles and further groups, in order.
class IStyleGroup : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_StyleGroup;
  virtual std::int32_t GetChildCount() const = 0;
  virtual UID GetNthChildUID(std::int32_t n) const = 0;  // 0 out of range
  // The n-th child as a group, with a reference; null when it is not a group.
  virtual IStyleGroup* QueryNthChildGroup(std::int32_t n) const = 0;
  // The n-th child's kind: kStyleNode or kGroupNode; 0 out of range.
  static constexpr std::int32_t kStyleNode = 2;
  static constexpr std::int32_t kGroupNode = 3;
  virtual std::int32_t GetNthChildKind(std::int32_t n) const = 0;
  // The first child (style or group) of this group with that name, compared
  // exactly; 0 when none.
  virtual UID FindChildByName(const PMString& name) const = 0;
};

// 0xCA0C (paragraph styles) and 0xCA0D (character styles) of the document object.
class IStyleTable : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ParagraphStyleTable;
  virtual UID GetRootGroupUID() const = 0;
  // With a reference; null when the table has no root group.
  virtual IStyleGroup* QueryRootGroup() const = 0;
  // The first style of the table with that name (compared exactly), its
  // groups searched in order, each group's children before the next
  // sibling; 0 when none. Groups are not found, only styles.
  virtual UID FindStyleByName(const PMString& name) const = 0;
};

// 0x23E: the style-edit utility.
class IStyleEditUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_StyleEditUtils;
  // A command, with a reference the caller releases, putting the list's
  // attributes into the style's own (each replaces the attribute of its
  // class, else is added). It fails for a ref that names no style.
  virtual ICommand* CreateEditStyleCmd(const UIDRef& style, const AttributeBossList& attributes) const = 0;
};
