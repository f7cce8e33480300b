#pragma once
// Tracked changes: the strand (class 0xA465, interface 0xA466), its change
// iterator, the text model's switch (0xA41D) and the utility (0xA41A).
// Tracked insertions and deletions both stay in the text until accepted;
// accepting an insertion keeps its text, accepting a deletion removes it.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/document/document_data.h"
#include "host/values/base_types.h"

// Not reference counted: the caller deletes it.
class IChangeIterator {
 public:
  virtual ~IChangeIterator() = default;
  // Accepts the current change through a command; the iterator then stands
  // before the next one. kFailure when there is no current change.
  virtual ErrorCode Accept(std::int32_t a = 0, std::int32_t b = 1, std::int32_t c = 0) = 0;
  // Moves to the next change; false when there is none.
  virtual bool Next() = 0;
  virtual bool HasCurrent() const = 0;
};

class ITrackChangesStrand : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TrackChangesStrand;
  // An iterator at the first change in [start, start + length) (length -1:
  // to the end of the text); null when the range holds no change.
  virtual IChangeIterator* QueryChangeIterator(TextIndex start, std::int32_t length) const = 0;
};

class ITrackChangesSwitch : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TrackChangesSwitch;
  // The first one-value operation: 0 switches tracking off, anything else on.
  virtual void SetTrackChanges(std::int32_t on) const = 0;
  // The second one-value operation: changes nothing and is logged.
  virtual void SetSecondValue(std::int32_t value) const = 0;
  virtual bool16 IsTracking() const = 0;
};

class ITrackChangesUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TrackChangesUtils;
  // Whether the story holds changes not yet accepted.
  virtual bool16 HasUnacceptedChanges(const UIDRef& story) const = 0;
};

namespace host {

// A deletion with the story's tracking on: the range becomes a tracked
// deletion (joined with the deletions it overlaps or touches, kept in text
// order) and its text stays until accepted. False when the story does not
// exist or the range is outside its text.
bool TrackDeletion(DocumentData& data, UID story, TextIndex at, std::int32_t count);

}  // namespace host
