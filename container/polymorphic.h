#pragma once
// The root of the node layer's interfaces and records: only a virtual
// destructor, so every one of them can be deleted through its base.
class polymorphic {
 public:
  polymorphic() = default;
  polymorphic(const polymorphic&) = default;
  polymorphic& operator=(const polymorphic&) = default;
  virtual ~polymorphic() = default;
};
