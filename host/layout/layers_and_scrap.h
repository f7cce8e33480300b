#pragma once
// The document's layer list (0x301), the new-layer command (class and data
// 0x304), and the scrap: the session's scrap manager (0x7514), its scrap
// (0xF03) and the copy (0xF04) and paste (0xF05) commands with their data
// (0xF01). The scrap is session state: a copy of each page item put into it
// (a text frame with its story's text and runs), kept after the source
// document closes; pasting makes new objects in the target document.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_list.h"
#include "host/core/uid_ref.h"
#include "host/values/base_types.h"
#include "host/values/geometry.h"
#include "host/values/pm_string.h"

class ICommand;

// 0x301, on the document object: its layers in order.
class ILayerList : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_LayerList;
  virtual std::int32_t GetCount() const = 0;
  virtual UID GetNthLayerUID(std::int32_t n) const = 0;  // 0 out of range
  // The layer's kind test: kTrue for a layer that holds page items (every
  // layer of this runtime); kFalse out of range.
  virtual bool16 IsContentLayer(std::int32_t n) const = 0;
};

// 0x304: the data of the new-layer command (class 0x304). The new layer,
// named, visible, goes to the end of the list; the item list gives it. The
// other values are accepted and recorded in the log only.
class INewLayerCmdData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_NewLayerCmdData;
  virtual void Set(const UIDRef& layerList, const PMString& name, std::int32_t a = 0, bool16 b = kTrue,
                   bool16 c = kTrue, bool16 d = kFalse, UID e = kInvalidUID, bool16 f = kTrue, bool16 g = kTrue) = 0;
};

// 0xF03: the scrap. Its item list names what it holds (numbers of the
// scrap's own, on no database).
class IScrapHandle : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ScrapHandle;
  virtual UIDList GetItemList() const = 0;
  virtual UIDRef GetTargetRef() const = 0;  // empty: the scrap has no database
};

// 0x7514, on the session.
class IScrapManager : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ScrapManager;
  // The state test: 1 when the scrap cannot be used (never here).
  virtual std::int32_t GetState() const = 0;
  // The scrap for a flavor (every flavor is the page-item one), with a reference.
  virtual IScrapHandle* QueryScrap(std::int32_t flavor = 0) const = 0;
  // The preparation before a copy: empties the scrap.
  virtual void PrepareScrap(IScrapHandle* scrap) const = 0;
};

// 0xF01: the data of copy (0xF04) and paste (0xF05). Copy puts copies of the
// items (page items of their database) into the scrap, replacing what it
// held; it fails for an item that is no page item. Paste places the scrap's
// items named (all of them with an empty list) on the layer (a layer of the
// target document; its spread is that of the page under the position, else
// the first spread) with the first item's top left at the position
// (pasteboard), the others kept where they stand to it; it fails for an
// empty scrap or a ref that names no layer.
class IScrapCmdData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ScrapCmdData;
  virtual void Set(ICommand* command, const UIDList& items, const UIDRef& target, IPMUnknown* scrap = nullptr) = 0;
  virtual void SetPosition(const PMPoint& position) = 0;
};
