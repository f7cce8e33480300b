#pragma once
// Hyperlinks and cross-references: sources over a text range, destinations,
// the text destination markers (class 0x1353C) and the utility (0x1351F).
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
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

// The 16 bytes a source gives for its destination: the third word (the
// destination's UID) is 0 when it has none.
struct HyperlinkDestinationValue {
  std::uint32_t number = 0;       // the source's destination number
  std::uint32_t reserved = 0;
  std::uint32_t destination = 0;  // the destination's UID
  std::uint32_t reserved2 = 0;
};

// 0x13502
class IHyperlinkSourceName : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_HyperlinkSourceName;
  // Operation 5: renames the source through a command; its result.
  virtual ErrorCode SetName(const PMString& name) = 0;
  virtual void GetName(PMString& name) const = 0;  // operation 6
  // Operation 10: the source's position in the document's hyperlink list; -1 when not listed.
  virtual std::int32_t GetPosition() const = 0;
  // Operation 25.
  virtual void GetDestination(HyperlinkDestinationValue& value) const = 0;
};

// 0x13536
class IHyperlinkDestNumber : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_HyperlinkDestNumber;
  virtual std::uint32_t GetDestNumber() const = 0;  // operation 6
  // Operation 7, through a command: the source's destination number becomes
  // `number` and its range [position, position + length) of its story.
  // Refused (nothing changes) for a range outside the story's text.
  virtual ErrorCode SetSourceData(std::uint32_t number, std::int32_t length, TextIndex position) = 0;
};

// 0x13501 on the document object: the order of the hyperlink sources.
constexpr PMIID kIID_HyperlinkList{0x13501};
class IHyperlinkList : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_HyperlinkList;
  virtual std::int32_t GetCount() const = 0;
  virtual UID GetNthUID(std::int32_t n) const = 0;  // 0 out of range
  // Operation 15: exchanges the sources at two positions, through a command.
  virtual ErrorCode SwapPositions(std::int32_t a, std::int32_t b) = 0;
};

// The text of a cross-reference source: 0xCA45 on the source (present only
// for a cross-reference) gives its range object (the source itself as
// 0x7F000081): the text model holding it and its [start, end). The document
// object's 0xCA4B with utility 0x10702 gives the text every source starts with.
class ITextModel;
constexpr PMIID kIID_CrossReferenceSource{0xCA45};
constexpr PMIID kIID_SourceTextRange{0x7F000081};
constexpr PMIID kIID_CrossReferenceFormat{0xCA4B};
constexpr PMIID kIID_CrossReferenceFormatUtils{0x10702};

class ISourceTextRange : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_SourceTextRange;
  virtual ITextModel* QueryTextModel() const = 0;  // operation 7, with a reference; null when none
  virtual TextIndex GetStart() const = 0;          // operation 8
  virtual TextIndex GetEnd() const = 0;            // operation 9
};

class ICrossReferenceSource : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_CrossReferenceSource;
  virtual ISourceTextRange* QueryRange() const = 0;  // operation 5, with a reference
};

class ICrossReferenceFormat : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_CrossReferenceFormat;
};

class ICrossReferenceFormatUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_CrossReferenceFormatUtils;
  // Operation 20: the text a cross-reference source of the format's document starts with; empty for null.
  virtual PMString GetFormatPrefix(const ICrossReferenceFormat* format) const = 0;
};

// Utility 0x13533
constexpr PMIID kIID_HyperlinkEditUtils{0x13533};
class IHyperlinkEditUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_HyperlinkEditUtils;
  // Operation 8: exchanges the destinations (and destination numbers) of two
  // sources of one document, through a command.
  virtual ErrorCode SwapDestinations(const UIDRef& a, const UIDRef& b) const = 0;
};

// 0x13503
class IHyperlinkDestination : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_HyperlinkDestination;
  virtual void GetName(PMString& name) const = 0;      // operation 7
  virtual ErrorCode SetName(const PMString& name) = 0;  // operation 8, through a command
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
