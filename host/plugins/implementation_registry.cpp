/*
 * Keeps the implementations plug-ins register and builds object interfaces from them on demand.
 * PlugIn::Register walks a plug-in's factory records and passes each through the session's
 * registration interface to ImplementationRegistry::Add, while Bind ties a class and interface to
 * an implementation ID. The two meet when the interface is built: the function Bind left with the
 * class registry looks up the ID, calls its create procedure and wraps the object in a view.
 * RegisterPluginViews has to run before a plug-in registers, as it defines that registration
 * interface.
 */
#include "host/plugins/implementation_registry.h"

#include "host/plugins/service_registry.h"
#include "host/plugins/signals.h"

#include <memory>

#include "host/core/class_ids.h"
#include "host/core/interface_ptr.h"
#include "host/core/view_registration.h"
#include "host/session/session_interfaces.h"

namespace host {

namespace {

// An interface of an object made by a plug-in's create procedure and given
// back to its destroy procedure when the object goes.
class ImplementationView final : public ViewBase {
 public:
  // The destroy procedure is copied from the record, so the object goes back to the procedure
  // registered with its create, even if the ID is registered again meanwhile.
  ImplementationView(IPMUnknown* object, FactoryRecord::DestroyProc destroy)
      : m_Object(object), m_Destroy(destroy) {}
  ~ImplementationView() override {
    if (m_Destroy) m_Destroy(m_Object);
  }
  IPMUnknown* Unknown() override { return m_Object; }

 private:
  IPMUnknown* m_Object;
  FactoryRecord::DestroyProc m_Destroy;
};

class RegistrationView final : public View<IImplementationRegistration> {
 public:
  using View::View;
  void RegisterImplementation(PluginID plugin, ImplementationID id, FactoryRecord::CreateProc create,
                              FactoryRecord::DestroyProc destroy, FactoryRecord::SizeProc size,
                              std::uint64_t reserved1, std::uint64_t reserved2,
                              std::uint64_t reserved3) override {
    ImplementationRegistry::Implementation impl;
    impl.plugin = plugin;
    impl.id = id;
    impl.create = create;
    impl.destroy = destroy;
    impl.size = size;
    impl.reserved[0] = reserved1;
    impl.reserved[1] = reserved2;
    impl.reserved[2] = reserved3;
    Owner().GetSession().Part<ImplementationRegistry>().Add(impl);
  }
};

}  // namespace

void ImplementationRegistry::Add(const Implementation& implementation) {
  // A repeat from the same plug-in replaces the entry without a log line. The check comes before
  // the assignment below because the message names the plug-in being replaced.
  if (m_Implementations.count(implementation.id) &&
      m_Implementations[implementation.id].plugin != implementation.plugin) {
    m_Session.Events().Add("plugin", "implementation " + FormatHostId(implementation.id) + " of plug-in " +
                                         FormatHostId(implementation.plugin) + " replaces that of plug-in " +
                                         FormatHostId(m_Implementations[implementation.id].plugin));
  }
  m_Implementations[implementation.id] = implementation;
  m_Order.push_back(implementation);
}

const ImplementationRegistry::Implementation* ImplementationRegistry::Find(ImplementationID id) const {
  const auto it = m_Implementations.find(id);
  // The pointer leads into the map: it survives later additions, but registering the same ID again
  // changes what it points to.
  return it == m_Implementations.end() ? nullptr : &it->second;
}

void ImplementationRegistry::Bind(ClassID cls, PMIID iid, ImplementationID impl) {
  // Binding the same class and interface again overwrites the earlier choice.
  m_Bindings[{cls, iid}] = impl;
  Session* session = &m_Session;
  // The implementation ID is captured, not the record found for it, so each build uses the latest
  // registration.
  m_Session.Classes().DefineBuilt(cls, iid, [session, impl, cls, iid](Boss& boss) -> std::unique_ptr<ViewBase> {
    const Implementation* found = session->Part<ImplementationRegistry>().Find(impl);
    // A binding to an ID nobody registered shows up here, as a logged error and no interface, not
    // when the resources are read.
    if (!found || !found->create) {
      session->Events().Add("error", "class " + FormatHostId(cls) + " interface " + FormatHostId(iid) +
                                         ": implementation " + FormatHostId(impl) + " is not registered");
      return nullptr;
    }
    IPMUnknown* object = found->create(boss.Self());
    if (!object) return nullptr;
    return std::make_unique<ImplementationView>(object, found->destroy);
  });
}

ImplementationID ImplementationRegistry::BoundTo(ClassID cls, PMIID iid) const {
  const auto it = m_Bindings.find({cls, iid});
  return it == m_Bindings.end() ? ImplementationID{} : it->second;
}

void RegisterPluginViews(ClassRegistry& classes) {
  classes.Define<RegistrationView>(kClass_Session, kIID_ImplementationRegistration);
  RegisterServiceViews(classes);
  RegisterSignalViews(classes);
}

}  // namespace host

bool16 PlugIn::Register(PluginID id) {
  ISession* session = GetExecutionContextSession();
  if (!session) return kFalse;
  InterfacePtr<IImplementationRegistration> registration(session, kIID_ImplementationRegistration);
  if (!registration) return kFalse;
  // m_Head points to the list's head pointer, so a null m_Head and an empty list both register
  // nothing and still return kTrue.
  for (const FactoryRecord* r = m_Head ? *m_Head : nullptr; r; r = r->next) {
    registration->RegisterImplementation(id, ImplementationID(r->implementationID), r->create, r->destroy, r->size,
                                         r->reserved[0], r->reserved[1], r->reserved[2]);
  }
  return kTrue;
}
