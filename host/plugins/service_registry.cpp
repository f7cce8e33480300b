/*
 * Keeps the session's list of which class provides which service and answers lookups by filtering
 * it, so providers come back in the order they were added. The view on the session boss turns a
 * service and an index into an implementation ID or a provider's object, fetching the same
 * registry part at each call. Provider objects are built on first request and owned by the
 * registry; counting providers or reading their IDs builds none.
 */
#include "host/plugins/service_registry.h"

#include "host/core/class_ids.h"
#include "host/core/class_registry.h"
#include "host/core/view_registration.h"
#include "host/plugins/signals.h"

namespace host {

namespace {

class ServiceRegistryView final : public View<IK2ServiceRegistry> {
 public:
  using View::View;
  std::int32_t GetServiceProviderCount(ServiceID service) const override {
    return static_cast<std::int32_t>(Registry().ProvidersOf(service).size());
  }
  // n counts from 0: with two providers, 0 and 1 pick an entry, while -1 and 2 give an empty ID.
  ImplementationID GetServiceProviderImplementationID(ServiceID service, std::int32_t n) const override {
    const auto providers = Registry().ProvidersOf(service);
    if (n < 0 || static_cast<std::size_t>(n) >= providers.size()) return ImplementationID();
    return providers[static_cast<std::size_t>(n)].impl;
  }
  IPMUnknown* QueryNthServiceProvider(ServiceID service, std::int32_t n) const override {
    const auto providers = Registry().ProvidersOf(service);
    if (n < 0 || static_cast<std::size_t>(n) >= providers.size()) return nullptr;
    // ObjectOf adds no reference; the Query below supplies the one the caller has to release.
    Boss* object = Registry().ObjectOf(providers[static_cast<std::size_t>(n)].cls);
    return object ? object->Query(kIID_Unknown) : nullptr;
  }
  IPMUnknown* QueryServiceProviderByService(ServiceID service) const override {
    return QueryNthServiceProvider(service, 0);
  }

 private:
  ServiceRegistry& Registry() const { return Owner().GetSession().Part<ServiceRegistry>(); }
};

}  // namespace

ServiceRegistry::ServiceRegistry(Session& session) : m_Session(session) {
  Add(kService_OpenFile, ClassID(0x7304), ImplementationID());  // the open-file service object (books/)
}

ServiceRegistry::~ServiceRegistry() = default;

void ServiceRegistry::AddOtherResponders() {
  if (m_OthersAdded) return;
  // Add doesn't look for duplicates, so without this flag a second call would make each of these
  // responders answer a signal twice.
  m_OthersAdded = true;
  Add(kService_DocumentOpenSignal, kClass_OtherResponderA, kOtherResponderPassedOver);
  Add(kService_RelinkSignal, kClass_OtherResponderA, kOtherRelinkResponderPassedOver);
  Add(kService_DocumentOpenSignal, kClass_OtherResponderB, kOtherResponderKept);
  Add(kService_RelinkSignal, kClass_OtherResponderB, kOtherResponderKept);
}

void ServiceRegistry::Add(ServiceID service, ClassID cls, ImplementationID impl) {
  m_Providers.push_back(Provider{service, cls, impl});
  m_Session.Events().Add("service", "service " + FormatHostId(service) + ": class " + FormatHostId(cls) +
                                        (impl.IsValid() ? " (implementation " + FormatHostId(impl) + ")" : ""));
}

// The result is a copy, so a caller can loop over it while a provider it calls adds further
// entries.
std::vector<ServiceRegistry::Provider> ServiceRegistry::ProvidersOf(ServiceID service) const {
  std::vector<Provider> out;
  for (const Provider& p : m_Providers) {
    if (p.service == service) out.push_back(p);
  }
  return out;
}

// The search is by class alone, so a class providing several services shares one object among
// them. Holding each Boss by unique_ptr keeps returned pointers good when the vector grows.
Boss* ServiceRegistry::ObjectOf(ClassID cls) {
  for (const auto& o : m_Objects) {
    if (o->GetClass() == cls) return o.get();
  }
  if (!m_Session.Classes().HasClass(cls)) return nullptr;
  m_Objects.push_back(std::make_unique<Boss>(m_Session, cls, BossLifetime::kOwned));
  return m_Objects.back().get();
}

void RegisterServiceViews(ClassRegistry& classes) {
  classes.Define<ServiceRegistryView>(kClass_Session, kIID_ServiceRegistry);
}

}  // namespace host
