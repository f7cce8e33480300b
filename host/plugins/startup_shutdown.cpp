/*
 * Starts the classes that provide the start-up service and later shuts the same ones down, with
 * the list of started classes linking the two halves. StartAll can run again after more providers
 * are added and reaches only the new ones.
 */
#include "host/plugins/startup_shutdown.h"

#include <algorithm>

#include "host/core/interface_ptr.h"
#include "host/plugins/service_registry.h"

namespace host {

PMIID InterfaceOfService(ServiceID service) {
  if (service == kService_StartupShutdown) return kIID_StartupShutdownService;
  if (service == kService_ExportProvider) return kIID_ExportProvider;
  if (service == kService_ImportProvider) return kIID_ImportProvider;
  return kIID_Responder;  // the signals
}

StartupShutdown::~StartupShutdown() { ShutdownAll(); }

void StartupShutdown::StartAll() {
  auto& services = m_Session.Part<ServiceRegistry>();
  for (const auto& p : services.ProvidersOf(kService_StartupShutdown)) {
    if (std::find(m_Started.begin(), m_Started.end(), p.cls) != m_Started.end()) continue;
    // Recorded before Startup runs, so a nested StartAll can't start the class twice. A class that
    // turns out to have no service is recorded too and isn't tried again.
    m_Started.push_back(p.cls);
    Boss* object = services.ObjectOf(p.cls);
    InterfacePtr<IStartupShutdownService> service(object ? object->Self() : nullptr, kIID_StartupShutdownService);
    m_Session.Events().Add("service", "start-up of class " + FormatHostId(p.cls) + (service ? "" : ": no service"));
    if (service) service->Startup();
  }
}

void StartupShutdown::ShutdownAll() {
  std::vector<ClassID> started;
  // Emptying the member first leaves a repeated call, such as the destructor's, nothing to shut
  // down.
  started.swap(m_Started);
  auto* services = m_Session.FindPart<ServiceRegistry>();
  for (ClassID cls : started) {
    Boss* object = services ? services->ObjectOf(cls) : nullptr;
    InterfacePtr<IStartupShutdownService> service(object ? object->Self() : nullptr, kIID_StartupShutdownService);
    m_Session.Events().Add("service", "shutdown of class " + FormatHostId(cls));
    if (service) service->Shutdown();
  }
}

}  // namespace host
