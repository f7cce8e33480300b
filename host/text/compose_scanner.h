#pragma once
// 0x233: the text interface of a text model.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/text/text_iterator.h"
#include "host/values/base_types.h"

class IDrawingStyle;

class IComposeScanner : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ComposeScanner;
  // Operation 19: from `at`, the text (chunk), the drawing style in force
  // there (with a reference the caller releases) and the number of UTF-16
  // units that share it: the rest of the run of what is applied, which ends
  // where a paragraph-style run, a character-style run, the story's own text
  // or a thread ends, where the applied conditions change and where a nested
  // style's range ends. The chunk reaches to the end of that run (or, with
  // the host policy textChunkReadsPastStyleRun, to the end of the text).
  // Outside the text: an empty chunk, no style, 0 and kFalse. Any out
  // argument may be null.
  virtual bool16 QueryDataAt(TextIterator* chunk, TextIndex at, IDrawingStyle** style,
                             std::int32_t* length) const = 0;
};
