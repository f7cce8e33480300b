#pragma once
// Empty base of the structured-storage wrappers.

class OLEObject {
 public:
  virtual ~OLEObject() = default;
};
