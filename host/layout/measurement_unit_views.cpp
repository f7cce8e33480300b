// The unit list (0x1203) and the unit preferences (0x1202) of the session,
// and the units themselves.
#include <array>

#include "host/core/boss.h"
#include "host/core/class_ids.h"
#include "host/core/view_registration.h"
#include "host/layout/measurement_units.h"
#include "host/session/session.h"
#include "host/session/session_interfaces.h"

namespace host {

namespace {

struct UnitInfo {
  ClassID cls;
  const char16_t* name;
  // The divisor of PointsToUnit: 36 points are 36 / 72 = 0.5 inches.
  PMReal points;  // points in one unit
};

// The order matters: a row's place is the index QueryUnit takes, so moving a row changes what an
// index means. A millimetre is 72 / 25.4, about 2.83 points.
const std::array<UnitInfo, 5>& Units() {
  static const std::array<UnitInfo, 5> units = {{{kClass_UnitPoints, u"pt", 1},
                                                 {kClass_UnitPicas, u"p", 12},
                                                 {kClass_UnitInches, u"in", 72},
                                                 {kClass_UnitMillimeters, u"mm", 72 / 25.4},
                                                 {kClass_UnitCentimeters, u"cm", 72 / 2.54}}};
  return units;
}

// A class outside the table gets the first row, points, whose factor 1 leaves values unchanged.
const UnitInfo& UnitOfClass(ClassID cls) {
  for (const UnitInfo& u : Units()) {
    if (u.cls == cls) return u;
  }
  return Units()[0];
}

// A plain view: it reads only its object's class, so an object of another
// kind carrying a unit's class number is harmless.
class MeasurementUnitView final : public View<IMeasurementUnit> {
 public:
  using View::View;
  void GetName(PMString& name) const override { name = PMString(UnitOfClass(Owner().GetClass()).name); }
  PMReal PointsToUnit(PMReal points) const override { return points / UnitOfClass(Owner().GetClass()).points; }
};

class UnitListView final : public View<IUnitList> {
 public:
  using View::View;
  IMeasurementUnit* QueryUnit(std::int32_t index) const override {
    if (index < 0 || index >= GetUnitCount()) return nullptr;
    // Each call makes a new object that lives by its references; the one taken by Query goes to
    // the caller.
    auto* boss = new Boss(Owner().GetSession(), Units()[static_cast<std::size_t>(index)].cls,
                          BossLifetime::kReleasedAtZero);
    IPMUnknown* p = boss->Query(kIID_MeasurementUnit);
    if (!p) {
      delete boss;  // the unit interface is switched off
      return nullptr;
    }
    return static_cast<IMeasurementUnit*>(p);
  }
  std::int32_t GetUnitCount() const override { return static_cast<std::int32_t>(Units().size()); }
};

class UnitPrefsView final : public View<IUnitPrefs> {
 public:
  using View::View;
  // Read from the session's policies at each call, so nothing here can go stale.
  std::int16_t GetHorizontalUnitIndex() const override { return Owner().GetSession().Policies().horizontalUnit; }
  std::int16_t GetVerticalUnitIndex() const override { return Owner().GetSession().Policies().verticalUnit; }
};

}  // namespace

void RegisterMeasurementUnitViews(ClassRegistry& classes) {
  // Runs over the table, so a new row needs no registration of its own.
  for (const UnitInfo& u : Units()) classes.Define<MeasurementUnitView>(u.cls, kIID_MeasurementUnit);
  classes.Define<UnitListView>(kClass_Session, kIID_UnitList);
  classes.Define<UnitPrefsView>(kClass_Session, kIID_UnitPrefs);
}

}  // namespace host

IPMUnknown* QueryPreferences(PMIID iid, IPMUnknown* activeContext) {
  // A given context is asked alone: if it lacks the interface the result is null, with no second
  // try at the session.
  if (activeContext) return activeContext->QueryInterface(iid);
  ISession* s = GetExecutionContextSession();
  return s ? s->QueryInterface(iid) : nullptr;
}
