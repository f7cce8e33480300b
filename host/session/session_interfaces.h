#pragma once
// Interfaces of the session object.
#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"
#include "host/values/id_file.h"

class ISession : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Session;
  // Operation 4: the context whose preferences apply (no reference). This
  // runtime has one, the session object itself.
  virtual IPMUnknown* GetActiveContext() const = 0;
};

// 0x10E: the loaded plug-ins.
class IPluginList : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_PluginList;
  // Operation 6: the file of the loaded plug-in with this ID; kFalse when none is loaded.
  virtual bool16 GetPluginFile(PluginID id, IDFile* file) const = 0;
};
