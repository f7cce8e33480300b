#pragma once
// Page items: a frame's hierarchy (0x2C04) and content reference (0xB302),
// layers (0x303), and the utilities that place an item: its page (0x832),
// its layer (0x30C), whether it is hidden (0x2C5F). page_items.h holds the
// rules.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class IHierarchy : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Hierarchy;
  // Operation 8: the item's parent (its group or owner, 0x101), with a
  // reference; null when it has none.
  virtual IPMUnknown* QueryOther() const = 0;
};

class IFrameContentRef : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_FrameContentRef;
  // Operation 4: the UID of the object whose rectangle stands for the
  // frame's content; valid until the next call or the document's close.
  virtual const UID* GetUIDPtr() const = 0;
};

class ILayer : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Layer;
  virtual void GetName(PMString& name) const = 0;  // operation 7
  virtual bool16 IsShown() const = 0;              // operation 12
};

class IPageOfItemUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_PageOfItemUtils;
  // Operation 5: the page holding the item, a spread's UID for an item on
  // its pasteboard, 0 when none (also for a null hierarchy).
  virtual void GetOwnerPageUID(UID* page, const IHierarchy* item, std::int32_t flags = 0) const = 0;
};

class ILayerUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_LayerUtils;
  // Operation 11: the item's layer, 0 when none.
  virtual void GetLayerUID(UID* layer, const IHierarchy* item) const = 0;
};

class IHiddenItemUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_HiddenItemUtils;
  // Operation 7: non-zero when the item or a parent is hidden.
  virtual std::int16_t IsHidden(const UIDRef* item) const = 0;
};
