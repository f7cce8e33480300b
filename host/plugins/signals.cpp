/*
 * Raises a signal by building a short-lived boss that carries the service and the set of marks,
 * then handing its manager interface to the service's responders one after another. Responders
 * write marks into that set through the interface, and the loop reads it before each call, so a
 * mark affects only responders still to come in the same signal.
 */
#include "host/plugins/signals.h"

#include "host/core/class_registry.h"
#include "host/core/interface_ptr.h"
#include "host/plugins/service_registry.h"

namespace host {

namespace {

class SignalBoss final : public Boss {
 public:
  static constexpr BossKind kKind = BossKind::kFront;
  BossKind Kind() const override { return kKind; }
  // RegisterSignalViews binds the manager view to this same class ID; the two must stay equal for
  // the query in RaiseSignal to find it.
  SignalBoss(Session& session, ServiceID id) : Boss(session, ClassID(0x7F000332), BossLifetime::kOwned), service(id) {}
  ServiceID service;
  std::set<ImplementationID> passOver;
};

class SignalMgrView final : public View<ISignalMgr, SignalBoss> {
 public:
  using View::View;
  void ApplyPassOverMarks() override {
    Owner().GetSession().Events().Add("signal", "pass-over marks applied (" + std::to_string(Owner().passOver.size()) + ")");
  }
  ServiceID GetServiceID() const override { return Owner().service; }
  void PassOverResponder(ImplementationID id) override {
    Owner().passOver.insert(id);
    Owner().GetSession().Events().Add("signal", "mark " + FormatHostId(id) + " to be passed over");
  }
};

class OtherResponder final : public View<IResponder> {
 public:
  using View::View;
  void Respond(ISignalMgr* signal) override {
    Owner().GetSession().Events().Add("signal", "responder of class " + FormatHostId(Owner().GetClass()) +
                                                    " responds to " + FormatHostId(signal->GetServiceID()));
  }
};

class SignalObjectView final : public View<ISignalObject> {
 public:
  using View::View;
  void SetService(ServiceID service) override { m_Service = service; }
  // A valid service given here wins over the one kept by SetService. The second argument is
  // ignored, and success is returned even if nobody responded.
  ErrorCode Signal(ServiceID service, std::int32_t) override {
    RaiseSignal(Owner().GetSession(), service.IsValid() ? service : m_Service);
    return kSuccess;
  }

 private:
  ServiceID m_Service;
};

}  // namespace

void RaiseSignal(Session& session, ServiceID service) {
  auto& registry = session.Part<ServiceRegistry>();
  SignalBoss signal(session, service);
  session.Events().Add("signal", "raise " + FormatHostId(service));
  {
    // The inner block ends this pointer's life before the local boss it refers to is destroyed.
    InterfacePtr<ISignalMgr> mgr(signal.Self(), kIID_SignalMgr);
    for (const auto& p : registry.ProvidersOf(service)) {
      // If an earlier responder marks 0x2D82 during document-open, class 0x7F000330 is skipped and
      // class 0x7F000331, registered as 0x7F000330, still responds.
      if (signal.passOver.count(p.impl)) {
        session.Events().Add("signal", "pass over " + FormatHostId(p.impl));
        continue;
      }
      Boss* object = registry.ObjectOf(p.cls);
      // A class without an object or without this interface is skipped, with no log entry.
      InterfacePtr<IResponder> responder(object ? object->Self() : nullptr, kIID_Responder);
      if (responder) responder->Respond(mgr);
    }
  }
}

void RegisterSignalViews(ClassRegistry& classes) {
  classes.Define<SignalMgrView>(ClassID(0x7F000332), kIID_SignalMgr);
  classes.Define<OtherResponder>(kClass_OtherResponderA, kIID_Responder);
  classes.Define<OtherResponder>(kClass_OtherResponderB, kIID_Responder);
  classes.Define<SignalObjectView>(kClass_SignalObject, kIID_SignalObject);
}

}  // namespace host
