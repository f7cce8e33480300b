#pragma once
// The service registry (0x120): for every service ID, the providers and
// responders of the loaded plug-ins (and the host's own) in registration
// order. A class provides the services its resource names; a class whose
// service-provider interface is a plug-in's implementation provides the IDs
// that implementation gives. Each providing class has one object, made on
// first use and kept for the session.
#include <memory>
#include <vector>

#include "host/core/boss.h"
#include "host/core/class_registry.h"
#include "host/core/ipm_unknown.h"
#include "host/plugins/front_ids.h"
#include "host/plugins/plugin_sdk.h"
#include "host/session/session.h"

// The service-provider interface of a class (a plug-in may implement it).
class IK2ServiceProvider : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ServiceProvider;
  virtual ServiceID GetServiceID() = 0;
  virtual bool16 IsDefaultServiceProvider() = 0;  // slot 5
  virtual std::int32_t GetInstantiationPolicy() = 0;  // slot 6
  virtual bool16 HasMultipleIDs() const = 0;      // slot 7
  virtual void GetServiceIDs(std::vector<ServiceID>& ids) = 0;  // slot 8: appends
};

// The host's provider: the services named in the resource.
class CServiceProvider : public CPMUnknown<IK2ServiceProvider> {
 public:
  using CPMUnknown::CPMUnknown;
  virtual ~CServiceProvider() = default;
  ServiceID GetServiceID() override { return ServiceID(); }
  bool16 IsDefaultServiceProvider() override { return kFalse; }
  std::int32_t GetInstantiationPolicy() override { return 0; }
  bool16 HasMultipleIDs() const override { return kFalse; }
  void GetServiceIDs(std::vector<ServiceID>&) override {}
};

class IK2ServiceRegistry : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ServiceRegistry;
  // slot 7: how many providers the service has.
  virtual std::int32_t GetServiceProviderCount(ServiceID service) const = 0;
  // slot 9: the implementation ID of the nth (the providing class's
  // implementation of the service's interface, or of its provider).
  virtual ImplementationID GetServiceProviderImplementationID(ServiceID service, std::int32_t n) const = 0;
  // The nth provider's object (its IPMUnknown), with a reference; null past the end.
  virtual IPMUnknown* QueryNthServiceProvider(ServiceID service, std::int32_t n) const = 0;
  // The object of the first provider, with a reference; null when none.
  virtual IPMUnknown* QueryServiceProviderByService(ServiceID service) const = 0;
};

namespace host {

class ServiceRegistry : public SessionPart {
 public:
  explicit ServiceRegistry(Session& session);
  // The host's stand-ins for the responders of other plug-ins, loaded after
  // the session's own (signals.h); once.
  void AddOtherResponders();
  ~ServiceRegistry() override;

  struct Provider {
    ServiceID service;
    ClassID cls;
    ImplementationID impl;
  };
  // cls provides service; impl is what slot 9 reports for it.
  void Add(ServiceID service, ClassID cls, ImplementationID impl);
  std::vector<Provider> ProvidersOf(ServiceID service) const;
  // The one object of cls (no reference added); null when the class is unknown.
  Boss* ObjectOf(ClassID cls);

 private:
  Session& m_Session;
  std::vector<Provider> m_Providers;
  std::vector<std::unique_ptr<Boss>> m_Objects;
  bool m_OthersAdded = false;
};

// Its views (0x120 on the session); called with the plug-ins' own.
void RegisterServiceViews(ClassRegistry& classes);

}  // namespace host
