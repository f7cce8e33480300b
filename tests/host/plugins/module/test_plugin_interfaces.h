#pragma once
// What the test plug-in module gives and how the tests reach it.
#include <string>

#include "host/core/ipm_unknown.h"
#include "host/values/pm_string.h"

constexpr PMIID kIID_TestGreeting{0x7E0F0001};
constexpr ClassID kClass_TestGreeter{0x7E0F0100};
constexpr PluginID kTestPluginID{0x7E000};

class ITestGreeting : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TestGreeting;
  // The translated greeting key.
  virtual PMString Greeting() const = 0;
  // The plug-in's resource file, as its module entry kept it.
  virtual std::string ResourceFile() const = 0;
};
