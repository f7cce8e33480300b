#pragma once
// The implementations the loaded plug-ins registered (through 0x104), by
// implementation ID, and the views that make an object's interface from one.
#include <map>
#include <string>
#include <vector>

#include "host/core/class_registry.h"
#include "host/plugins/plugin_sdk.h"
#include "host/session/session.h"

namespace host {

class ImplementationRegistry : public SessionPart {
 public:
  explicit ImplementationRegistry(Session& session) : m_Session(session) {}

  struct Implementation {
    PluginID plugin;
    ImplementationID id;
    FactoryRecord::CreateProc create = nullptr;
    FactoryRecord::DestroyProc destroy = nullptr;
    FactoryRecord::SizeProc size = nullptr;
    std::uint64_t reserved[3] = {0, 0, 0};
  };

  // A later registration of the same ID replaces the earlier one (logged).
  void Add(const Implementation& implementation);
  const Implementation* Find(ImplementationID id) const;
  // Every registration in the order it came, repeats included.
  const std::vector<Implementation>& Registrations() const { return m_Order; }

  // Makes interface iid of class cls from implementation impl (looked up
  // when an object first asks, so registration and resources may come in
  // any order).
  void Bind(ClassID cls, PMIID iid, ImplementationID impl);
  // The implementation behind an object's interface; invalid when the host gives it.
  ImplementationID BoundTo(ClassID cls, PMIID iid) const;

 private:
  Session& m_Session;
  std::map<ImplementationID, Implementation> m_Implementations;
  std::vector<Implementation> m_Order;
  std::map<std::pair<ClassID, PMIID>, ImplementationID> m_Bindings;
};

}  // namespace host
