#pragma once
// Small value types of the text interfaces.
#include <vector>

#include "host/core/id_types.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

template <class T>
using K2Vector = std::vector<T>;

struct RangeData {
  TextIndex start = 0;
  std::int32_t length = 0;
  constexpr RangeData() = default;
  constexpr RangeData(TextIndex s, std::int32_t n) : start(s), length(n) {}
  constexpr TextIndex Start() const { return start; }
  constexpr TextIndex End() const { return start + length; }
  constexpr std::int32_t Length() const { return length; }
  friend constexpr bool operator==(const RangeData&, const RangeData&) = default;
};

// An object anchored at a character of the text.
struct OwnedItemData {
  TextIndex fAt = 0;
  UID fUID = kInvalidUID;
  ClassID fClassID;
  friend constexpr bool operator==(const OwnedItemData&, const OwnedItemData&) = default;
};

// Nested-style rules of a paragraph's composition settings.
struct RunInStyleRule {
  UID fStyleUID = kInvalidUID;
  friend bool operator==(const RunInStyleRule&, const RunInStyleRule&) = default;
};

struct RunInGrepStyleRule {
  UID fStyleUID = kInvalidUID;
  WideString fGrep;
  friend bool operator==(const RunInGrepStyleRule&, const RunInGrepStyleRule&) = default;
};
