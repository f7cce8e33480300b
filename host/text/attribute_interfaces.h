#pragma once
// Interfaces of a text attribute object (an entry of an AttributeBossList).
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class IDataBase;

// 0x9301
class IAttrReport : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_AttrReport;
  virtual void GetName(PMString& name) const = 0;  // operation 4
  // Operation 6. Given a database, a value that names an object (a swatch,
  // a style) is that object's name there; otherwise the stored value text.
  virtual void GetValueText(PMString& value, IDataBase* db) const = 0;
  virtual ClassID GetAttributeClass() const = 0;  // operation 9
};

// 0x1B06: answered only by attributes with a real value.
class IRealValue : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_RealValue;
  virtual const PMReal* GetValuePtr() const = 0;  // operation 4; valid while the interface is held
  virtual PMReal Get() const = 0;
};

// 0x1B04: answered only by attributes with an integer value.
class IIntAttrValue : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_IntValue;
  virtual std::int32_t Get() const = 0;  // operation 5
};

// 0x1B6E: answered only by attributes with an underline type.
class IUnderlineType : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_UnderlineType;
  virtual std::int32_t GetFirst() const = 0;   // operation 4
  virtual std::int32_t GetSecond() const = 0;  // operation 6
};

// 0x232: the first interface of the plug-ins' unique-ID attribute (class 0xB4F04).
class ICustomTextAttribute : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_CustomTextAttribute;
};
