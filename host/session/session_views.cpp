// The session object (ISession, the plug-in list 0x10E) and the utilities object.
#include "host/core/class_ids.h"
#include "host/core/view_registration.h"
#include "host/session/session.h"
#include "host/session/session_interfaces.h"

namespace host {

namespace {

class SessionView final : public View<ISession> {
 public:
  using View::View;
  // No reference is added, so the caller must not release the result. The cast is needed because
  // the method is const but hands out a plain pointer.
  IPMUnknown* GetActiveContext() const override { return const_cast<SessionView*>(this); }
};

class PluginListView final : public View<IPluginList> {
 public:
  using View::View;
  bool16 GetPluginFile(PluginID id, IDFile* file) const override {
    IDFile found;
    const bool ok = Owner().GetSession().GetPluginFile(id, &found);
    // For an unknown plug-in the caller's file is reset to an empty one, where
    // Session::GetPluginFile would leave it alone.
    if (file) *file = ok ? found : IDFile();
    return ok ? kTrue : kFalse;
  }
};

}  // namespace

void RegisterSessionViews(ClassRegistry& classes) {
  classes.Define<SessionView>(kClass_Session, kIID_Session);
  classes.Define<PluginListView>(kClass_Session, kIID_PluginList);
}

}  // namespace host
