#pragma once
// 0x202: a story's text model. The story's own text comes first, then the
// texts of its threads (footnotes, table cells) in the same index space.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class AttributeBossList;
class IFrameList;  // composition_interfaces.h

// What an edit of the text model changed: `done` of the `asked` units.
// Fewer when the host changed less than asked (an edit limited through
// FaultInjector::LimitEdit); the edit still succeeds, and says so here.
struct TextEditReport {
  std::int32_t asked = 0;
  std::int32_t done = 0;
  bool Partial() const { return done < asked; }
};

class ITextModel : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TextModel;
  // Operation 5: the story's frame list with a reference; null when there is none.
  virtual IFrameList* QueryFrameList() const = 0;
  // Operation 7: the strand of class cls (0x236 paragraph attributes, 0x235
  // character attributes, 0x215 owned items, 0xA465 tracked changes) as
  // interface iid, with a reference; null when there is none.
  virtual IPMUnknown* QueryStrand(ClassID cls, PMIID iid) const = 0;
  // Operation 12: length of the whole text, threads included.
  virtual std::int32_t GetTotalLength() const = 0;
  // Operation 13: length of the story's own text; its threads start there.
  virtual std::int32_t GetStoryLength() const = 0;

  // The edits. Each runs the matching command of 0x2FE (ITextModelCmds), so
  // it is logged and can be failed; its result also becomes the global error
  // code (kSuccess clears an earlier failure), which is how callers check it.
  // Operation 26 (slot 25): inserts text at `at`.
  virtual ErrorCode Insert(TextIndex at, const WideString& text, std::int32_t flags = 0,
                           TextEditReport* report = nullptr) const = 0;
  // Operation 28 (slot 27): deletes [at, at + length).
  virtual ErrorCode Delete(TextIndex at, std::int32_t length, TextEditReport* report = nullptr) const = 0;
  // Operation 32 (slot 31): replaces [at, at + length) with text.
  virtual ErrorCode Replace(TextIndex at, std::int32_t length, const WideString& text, std::int32_t a = 0,
                            std::int32_t b = 1, TextEditReport* report = nullptr) const = 0;
  // Operation 35 (slot 34): applies the list over (start, length) on strand
  // 0x235 (characters) or 0x236 (paragraphs); a null list fails.
  virtual ErrorCode ApplyAttributes(TextIndex start, std::int32_t length, const AttributeBossList* attributes,
                                    ClassID strand) const = 0;
  // Applies a style (of the strand's table, or 0) over (start, length).
  virtual ErrorCode ApplyStyle(TextIndex start, std::int32_t length, UID style, ClassID strand, std::int32_t a = 0,
                               bool16 keepOverrides = kFalse) const = 0;
};
