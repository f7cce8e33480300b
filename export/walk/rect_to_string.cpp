/*
 * Builds the whole text in one pass: the unit preferences of the session's active context choose a
 * horizontal and a vertical unit, and each edge is converted with the unit of its axis before it
 * is formatted. Any lookup on the way may give null; the conversion then hands the value through
 * unchanged, so a trace can be made without a session.
 */
#include "export/walk/rect_to_string.h"

#include "export/walk/number_texts.h"
#include "host/core/interface_ptr.h"
#include "host/layout/measurement_units.h"
#include "host/session/session.h"
#include "host/session/session_interfaces.h"

namespace {

// The name is read once here, because each unit labels two edges.
struct Unit {
  InterfacePtr<IMeasurementUnit> unit;
  PMString name;
  explicit Unit(IMeasurementUnit* u) : unit(u) {
    if (unit) unit->GetName(name);
  }
  PMReal From(PMReal points) const { return unit ? unit->PointsToUnit(points) : points; }
};

}  // namespace

PMString RectToString(const PMRect& rect) {
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IUnitList> units(session, kIID_UnitList);
  InterfacePtr<IUnitPrefs> prefs(
      InterfacePtr<IUnitPrefs>::Adopt(session ? QueryPreferences(kIID_UnitPrefs, session->GetActiveContext()) : nullptr));
  // Both are needed: the preferences give only an index, and the list turns it into a unit.
  const bool known = units && prefs;
  const Unit horizontal(known ? units->QueryUnit(prefs->GetHorizontalUnitIndex()) : nullptr);
  const Unit vertical(known ? units->QueryUnit(prefs->GetVerticalUnitIndex()) : nullptr);

  // "%6.2f " for the left value: two spaces before its unit name.
  std::u16string out = u"[Left: ";
  out += FormatFixed6_2(horizontal.From(rect.Left())) + u"  " + horizontal.name.GetUTF16();
  out += u", Top: " + FormatFixed6_2(vertical.From(rect.Top())) + u" " + vertical.name.GetUTF16();
  out += u", Right: " + FormatFixed6_2(horizontal.From(rect.Right())) + u" " + horizontal.name.GetUTF16();
  out += u", Bottom: " + FormatFixed6_2(vertical.From(rect.Bottom())) + u" " + vertical.name.GetUTF16() + u"]";
  return PMString(std::move(out));
}
