#pragma once
// Dimport's action component (its one action shows the about box), its
// attribute report (fixed answers) and the responder service with its
// service provider, as the registration makes them; the responder's work
// comes with the responder service.
#include "host/plugins/plugin_sdk.h"
#include "host/plugins/service_registry.h"
#include "host/plugins/signals.h"
#include "host/text/attribute_interfaces.h"
#include "host/ui/action_component.h"

constexpr std::uint32_t kDimportPrefix = 0xb4f00;
constexpr ActionID kDimportAboutAction{kDimportPrefix + 0x64};

class CHMLIFActionComponent : public CActionComponent {
 public:
  using CActionComponent::CActionComponent;
  void DoAction(IActiveContext* context, ActionID action, GSysPoint mousePoint, IPMUnknown* widget) override;
};

class BscTAAttrReport : public CPMUnknown<IAttrReport> {
 public:
  using CPMUnknown::CPMUnknown;
  void GetName(PMString&) const override {}
  void GetValueText(PMString&, IDataBase*) const override {}
  ClassID GetAttributeClass() const override { return ClassID(); }
};

namespace kovrin::adobe::plugins {

class CustomResponderService : public CResponder {
 public:
  using CResponder::CResponder;
};

class CustomServiceProvider : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
};

}  // namespace kovrin::adobe::plugins
