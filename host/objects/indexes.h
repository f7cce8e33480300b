#pragma once
// The document's indexes (0x13002 on the document object), an index with its
// sections and topics (0x13004), and index marks in text (0x13007 on owned
// items of class 0x13006, on U+FEFF).
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/objects/index_topic_levels.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

// The record of a topic's second query: an 8-byte value, then a u32.
struct IndexTopicRecord {
  std::uint64_t value = 0;
  std::uint32_t extra = 0;
};

// What the edit-topic command (0x13026) rewrites: topic (section, topic) of
// an index, or an index mark (section and topic -1). Empty: no owner.
struct IndexTopicRef {
  UIDRef owner;
  std::int32_t section = -1;
  std::int32_t topic = -1;
  bool IsEmpty() const { return owner.GetDataBase() == nullptr || owner.GetUID() == kInvalidUID; }
};

class IIndexList : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_IndexList;
  virtual std::int32_t GetIndexCount() const = 0;
  virtual UID GetNthIndexUID(std::int32_t n) const = 0;  // 0 out of range
};

// Sections s and topics k count from 0. Out of range, the texts and UIDs
// are empty or 0 and the fills answer kFalse.
class IIndex : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Index;
  virtual std::int32_t GetSectionCount() const = 0;
  virtual bool16 GetSectionName(std::int32_t s, PMString& name) const = 0;
  // Fills levels (at most four); levels past the count are cleared.
  virtual bool16 GetTopicLevels(std::int32_t s, std::int32_t k, IndexTopicLevels& levels) const = 0;
  // The topic's number of page entries; -1 past the last topic of the section.
  virtual std::int32_t GetEntryCount(std::int32_t s, std::int32_t k) const = 0;
  virtual bool16 GetTopicRecord(std::int32_t s, std::int32_t k, std::int32_t which, IndexTopicRecord& record) const = 0;
  // The topic's cross-reference, read the first way and the second way.
  virtual UID GetCrossReferenceUID(std::int32_t s, std::int32_t k) const = 0;
  virtual UID GetCrossReferenceTargetUID(std::int32_t s, std::int32_t k) const = 0;
  // The reference of topic (s, k); empty out of range.
  virtual IndexTopicRef GetTopicRef(std::int32_t s, std::int32_t k) const = 0;
};

// 0x13022: the data of the edit-topic command (class 0x13026). The command
// gives the target the new levels (their count, at most four, with each
// level's topic and sort text). The target is the topic reference; without
// one, the first topic of the topic list's index whose levels equal the old
// levels. It fails when there is no such target.
class IEditIndexTopicCmdData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_EditIndexTopicCmdData;
  virtual void SetTopicList(const UIDRef& index) = 0;
  virtual void SetOldLevels(const IndexTopicLevels& levels) = 0;
  virtual void SetNewLevels(const IndexTopicLevels& levels) = 0;
  virtual void SetTopicRef(const IndexTopicRef& ref) = 0;
};

class IIndexMark : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_IndexMark;
  // Operation 8: the levels of the mark's topic.
  virtual bool16 GetTopicLevels(IndexTopicLevels& levels, std::int32_t a = 0, std::int32_t b = 0) const = 0;
};
