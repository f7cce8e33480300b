#pragma once
// Data interfaces shared by several command classes: a target object
// (0x1004), a whole number (0x1003) and a name (0x14C). A command class
// that takes them defines them with DefineCommandData.
#include <cstdint>

#include "host/core/class_registry.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

constexpr PMIID kIID_TargetData{0x1004};
constexpr PMIID kIID_IntData{0x1003};
constexpr PMIID kIID_NameData{0x14C};

// 0x1004: the object the command works on (a document object, a swatch list).
class ITargetData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TargetData;
  virtual void Set(const UIDRef& target) = 0;  // operation 6
  virtual UIDRef GetRef() const = 0;
};

// 0x1003: a value.
class IIntData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_IntData;
  virtual void Set(std::int32_t value) = 0;  // operation 4
  virtual std::int32_t Get() const = 0;
  virtual bool IsSet() const = 0;
};

// 0x14C: a name.
class INameData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_NameData;
  virtual void Set(const PMString& name) = 0;
  virtual PMString GetName() const = 0;
};

namespace host {

// Gives command class cls the generic command interfaces and these data interfaces.
void DefineCommandData(ClassRegistry& classes, ClassID cls, bool target, bool value, bool name);

}  // namespace host
