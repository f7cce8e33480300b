#pragma once
// Signals and responders. Raising a signal calls the responders of its
// service (service registry order); a responder may mark others, by their
// implementation ID, to be passed over in this signal. Two responders stand
// for other plug-ins' (implementation 0x2D82 on the document-open signal and
// 0x18E09 on the relink signal, which the import's responder passes over,
// and 0x7F000330 on both, which it does not); each logs when it responds.
#include <set>
#include <vector>

#include "host/core/ipm_unknown.h"
#include "host/plugins/front_ids.h"
#include "host/plugins/plugin_sdk.h"
#include "host/session/session.h"

class ISignalMgr : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_SignalMgr;
  virtual void ApplyPassOverMarks() = 0;                  // slot 4 (recorded; the marks act at once)
  virtual ServiceID GetServiceID() const = 0;             // slot 5
  virtual void PassOverResponder(ImplementationID id) = 0;  // slot 9
};

class IResponder : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Responder;
  virtual void Respond(ISignalMgr* signal) = 0;
};

class CResponder : public CPMUnknown<IResponder> {
 public:
  using CPMUnknown::CPMUnknown;
  virtual ~CResponder() = default;
  void Respond(ISignalMgr*) override {}
};

// The signal object (class 0xE1D): op1 names the service, op2 raises it.
constexpr ClassID kClass_SignalObject{0xE1D};
constexpr PMIID kIID_SignalObject{0x16A};
class ISignalObject : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_SignalObject;
  virtual void SetService(ServiceID service) = 0;
  virtual ErrorCode Signal(ServiceID service, std::int32_t data) = 0;
};

namespace host {

constexpr ImplementationID kOtherResponderPassedOver{0x2D82};
constexpr ImplementationID kOtherRelinkResponderPassedOver{0x18E09};
constexpr ImplementationID kOtherResponderKept{0x7F000330};
constexpr ClassID kClass_OtherResponderA{0x7F000330};
constexpr ClassID kClass_OtherResponderB{0x7F000331};

// Calls the service's responders in order; those marked are passed over. Logged.
void RaiseSignal(Session& session, ServiceID service);

void RegisterSignalViews(ClassRegistry& classes);

}  // namespace host
