#pragma once
// Hyperlinks and cross-references: sources over a text range, destinations,
// the text destination markers (class 0x1353C) and the utility (0x1351F).
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class IDataBase;
class ITextModel;

// A hyperlink source object.
class IHyperlinkSource : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_HyperlinkSource;
  virtual UID GetUID() const = 0;  // operation 10
};

// 0x13502
class IHyperlinkSourceName : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_HyperlinkSourceName;
  virtual void GetName(PMString& name) const = 0;  // operation 6
};

// 0x13536
class IHyperlinkDestNumber : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_HyperlinkDestNumber;
  virtual std::uint32_t GetDestNumber() const = 0;  // operation 6
};

// 0x13503
class IHyperlinkDestination : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_HyperlinkDestination;
  virtual void GetName(PMString& name) const = 0;      // operation 7
  virtual void GetTypeName(PMString& name) const = 0;  // operation 13: "Text Anchor" for a text anchor
};

// 0x13528, on a destination marker
class IDestinationMarker : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_DestinationMarker;
  virtual void GetDestinationUID(std::uint32_t& uid) const = 0;  // operation 5
};

// Utility 0x1351F
class IHyperlinkUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_HyperlinkUtils;
  // Operation 24: non-zero when the source uid of db is a cross-reference.
  virtual std::int32_t IsCrossReference(IDataBase* db, UID uid) const = 0;
  // Operation 58: the source of the text model's story whose range
  // [start, end) holds index (the first in the document's list), with a
  // reference, and its extent; null (start and end untouched) when none.
  virtual IHyperlinkSource* QuerySourceAt(const ITextModel* model, TextIndex index, TextIndex* start,
                                          TextIndex* end) const = 0;
};
