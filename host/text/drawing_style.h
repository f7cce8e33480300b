#pragma once
// The style object of the text interface (its drawing style) and its
// composition settings (0x210). Their values come from the composition
// records of the style runs and styles (document_data.h, CompositionData).
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/text/text_types.h"
#include "host/values/base_types.h"

// Break kinds of ICompositionStyle::GetBreakKind.
constexpr std::int32_t kBreakNone = 0;
constexpr std::int32_t kBreakColumn = 1;
constexpr std::int32_t kBreakFrame = 2;
constexpr std::int32_t kBreakPage = 3;
constexpr std::int32_t kBreakOddPage = 4;
constexpr std::int32_t kBreakEvenPage = 5;

class IDrawingStyle : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_DrawingStyle;
  virtual std::uint64_t GetFontKey() const = 0;  // operation 11
  virtual PMReal GetRunMeasure() const = 0;      // operation 32
};

class ICompositionStyle : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_CompositionStyle;
  virtual PMReal GetLeftIndent() const = 0;       // operation 19
  virtual PMReal GetFirstLineIndent() const = 0;  // operation 22
  virtual std::int32_t GetAlignment() const = 0;  // operation 29
  virtual void GetDropCap(std::int16_t* characters, std::int16_t* lines) const = 0;  // operation 40
  virtual std::int32_t GetBreakKind() const = 0;  // operation 47
  virtual bool16 HasNestedStyles() const = 0;     // operation 80
  virtual K2Vector<RunInStyleRule> GetNestedStyles() const = 0;    // operation 82
  virtual K2Vector<RunInGrepStyleRule> GetGrepStyles() const = 0;  // operation 84
};
