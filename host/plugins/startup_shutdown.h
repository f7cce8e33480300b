#pragma once
// Start-up and shutdown services: every class providing the start-up
// service is started, in registration order, when the session's plug-ins
// have been loaded, and shut down when the session ends.
#include "host/core/ipm_unknown.h"
#include "host/plugins/front_ids.h"
#include "host/session/session.h"

class IStartupShutdownService : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_StartupShutdownService;
  virtual void Startup() = 0;
  virtual void Shutdown() = 0;
};

namespace host {

class StartupShutdown : public SessionPart {
 public:
  explicit StartupShutdown(Session& session) : m_Session(session) {}
  ~StartupShutdown() override;
  // Starts the services not started yet.
  void StartAll();
  // Shuts down the started services, once each, first started first.
  void ShutdownAll();

 private:
  Session& m_Session;
  std::vector<ClassID> m_Started;
};

// The interface through which a service's provider acts: the implementation
// ID the service registry reports for a class is its binding of this.
PMIID InterfaceOfService(ServiceID service);

}  // namespace host
