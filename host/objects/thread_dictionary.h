#pragma once
// Text threads by owner. A text model's thread-dictionary hierarchy (0x2FF)
// lists the objects whose threads it holds: the story itself first, then its
// footnotes and tables in the text order of their anchors. Each of them is a
// thread dictionary (0x26C) that gives its threads by key: 0 for the story's
// own text and for a footnote, the cell's grid ID for a table.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/objects/table_grid.h"
#include "host/values/base_types.h"

// A thread, reference counted; it reads the document anew on every call and
// answers 0 once its thread or document is gone.
class ITextStoryThread : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TextStoryThread;
  virtual TextIndex GetTextStart() const = 0;
  virtual std::int32_t GetTextSpan() const = 0;
};

// 0x2FF, on a text model. GetUIDRef gives its first object (the story).
class IThreadDictHierarchy : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ThreadDictHierarchy;
  // The object after uid; 0 after the last and for a UID not in the hierarchy.
  virtual UID NextUID(UID uid) const = 0;
};

// 0x26C, on a story, a footnote or a table
class IThreadDictionary : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ThreadDictionary;
  // The thread with that key, with a reference; null when there is none.
  virtual ITextStoryThread* QueryThread(std::int32_t key) const = 0;
  ITextStoryThread* QueryThread(const GridID& id) const { return QueryThread(id.Get()); }
};
