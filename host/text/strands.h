#pragma once
// The strands of a text model.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/text/text_types.h"
#include "host/values/base_types.h"

class AttributeBossList;

// 0x20A: the paragraph-style strand (class 0x236) and the character-style strand (0x235).
class IAttributeStrand : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_AttributeStrand;
  // Operation 8: the style in force at `at` (0: none) and, in runLength, the
  // rest of its run from `at`; kInvalidUID and 0 outside the text.
  virtual UID GetStyleUID(TextIndex at, std::int32_t* runLength = nullptr) const = 0;
  // Operation 9: the local overrides at `at`; not reference counted, kept by
  // the document until it closes. Null outside the text or for a run without a list.
  virtual const AttributeBossList* GetLocalOverrides(TextIndex at, std::int32_t* runLength = nullptr) const = 0;
};

// 0x208: the paragraph strand (class 0x236) and the owned-item strand (0x215).
class IStrand : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Strand;
  // Operation 9 (paragraph strand): the rest of the paragraph holding `at`,
  // from `at` to and with its U+000D (at a paragraph's start, the whole
  // paragraph); 0 at or past the end. Paragraphs also end where the story's
  // own text or a thread ends. 0 on other strands.
  virtual std::int32_t GetParagraphLength(TextIndex at) const = 0;
  // Operation 11 (owned-item strand): the items anchored in [at, at + count),
  // in text order. Replaces the contents of *items; returns their number.
  virtual std::int32_t CollectOwnedItems(TextIndex at, std::int32_t count, K2Vector<OwnedItemData>* items) const = 0;
};
