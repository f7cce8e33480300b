#pragma once
// The text form of a rectangle for debug traces, in the session's
// measurement units: "[Left: " l "  " hu ", Top: " t " " vu ", Right: " r
// " " hu ", Bottom: " b " " vu "]", each number "%6.2f" (whole, however
// large). Left and right are in the horizontal unit, top and bottom in the
// vertical one; without a unit (no session, list, preference or unit) a
// value stays in points and its unit name is empty.
#include "host/values/geometry.h"
#include "host/values/pm_string.h"

PMString RectToString(const PMRect& rect);
