#pragma once
// The composed text as the host shows it: a story's frame list (text model
// operation 5) with its frames and parcels (0x191), the path to its composed
// lines (0x276, then 0x247), line and run cursors, and the character-position
// utility (0xBB16). text_composer.md gives the rules behind every value.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/text/text_types.h"
#include "host/values/base_types.h"
#include "host/values/geometry.h"

class ITextModel;

// A text frame of a story (its geometry, hierarchy and content reference are
// other interfaces of the same object).
class ITextFrame : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TextFrame;
  virtual void GetFrameUID(UID* uid) const = 0;  // operation 8
};

// A story's frames in order. The frame list is an interface of the story.
class IFrameList : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_FrameList;
  virtual std::int32_t GetFrameCount() const = 0;
  // Operation 10: the UID of the frame at index n; 0 when there is none.
  virtual void GetNthFrameUID(UID* uid, std::int32_t n) const = 0;
  // Operation 11: the frame at index n with a reference; null when none.
  virtual ITextFrame* QueryNthFrame(std::int32_t n) const = 0;
};

// The runs, lines and cursors below are not reference-counted: a cursor is
// deleted by whoever asked for it; a line or run stays valid while the
// cursor that gave it lives. Two cursors of one line source give the same
// line object for the same line.
class IRun {
 public:
  virtual ~IRun() = default;
  virtual std::int32_t GetCharCount() const = 0;         // operation 5
  virtual void GetHeight(PMReal* height) const = 0;      // operation 8
  virtual void GetOffset(PMReal* offset) const = 0;      // operation 9
  // Operation 11: 0 for an object run (an inline object's character).
  virtual void GetObjectValue(PMReal* value) const = 0;
};

class IRunCursor {
 public:
  virtual ~IRunCursor() = default;  // operation 1
  virtual const IRun* GetFirstRun() = 0;  // operation 2; null when the line has none
  virtual const IRun* GetNextRun() = 0;   // operation 3; null after the last
};

class ILine {
 public:
  virtual ~ILine() = default;
  virtual void GetOrigin(PMReal* x, std::int32_t flags = 0) const = 0;  // operation 33: x of the line's start
  virtual void GetOriginY(PMReal* y) const = 0;  // operation 35: y of its baseline, negated (y up)
  virtual void GetTransform(PMMatrix* matrix) const = 0;  // operation 40: inner to pasteboard
  virtual void GetLineHeight(PMReal* height) const = 0;   // operation 41: the largest leading
  virtual void GetWidth(PMReal* width, std::int32_t flags = 0) const = 0;  // operation 49
  virtual void GetTextHeight(PMReal* height) const = 0;  // operation 75: the largest point size
  // Operation 15: a new run cursor over the line's runs.
  virtual IRunCursor* NewRunCursor(std::int32_t flags = 0) const = 0;
  virtual TextIndex GetTextStart() const = 0;
  virtual std::int32_t GetTextSpan() const = 0;
};

class ILineCursor {
 public:
  virtual ~ILineCursor() = default;  // operation 1
  // Operation 4: moves to the line holding the index; null (and the cursor
  // stays) when no line holds it.
  virtual const ILine* MoveTo(TextIndex at, std::int32_t flags = 0) = 0;
  // Operation 6: the next line of the story, across frames; null after the last.
  virtual const ILine* GetNextLine() = 0;
};

// 0x276 of a frame list: where its composed lines come from.
class IFrameListComposition : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_FrameListComposition;
  // Operation 5: the object whose 0x247 gives line cursors; valid until the
  // next call on this interface or the document's close.
  virtual const UIDRef* GetLineSourceRef() const = 0;
};

// 0x247: line cursors over a story's composed lines.
class ILineSource : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_LineSource;
  virtual ILineCursor* NewLineCursor(std::int32_t flags = 0) const = 0;  // operation 10
};

// Utility 0xBB16.
class ICharPositionUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_CharPositionUtils;
  // Operation 13: the pasteboard position of the range's first unit and the
  // index of its frame in the story's frame list; (-1, -1) and -1 (and
  // kFalse) when it has no composed position.
  virtual bool16 GetCharPosition(PMPoint* position, const ITextModel* model, const RangeData& range,
                                 std::int32_t* frameIndex) const = 0;
};
