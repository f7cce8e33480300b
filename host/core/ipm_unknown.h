#pragma once
// The root of every host interface. Interfaces obtained from a query, an
// instantiation or a utility carry one reference, which the holder releases.
#include "host/core/id_types.h"

namespace host {
class Boss;
}

class IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID{0x101};

  // Operation 1: another interface of the same object, with a reference, or null.
  virtual IPMUnknown* QueryInterface(PMIID iid) const = 0;
  virtual void AddRef() const = 0;   // operation 2
  virtual void Release() const = 0;  // operation 3
  // The runtime's own: the object this interface is a view of.
  virtual host::Boss& GetBoss() const = 0;

 protected:
  virtual ~IPMUnknown() = default;
};
