#pragma once
// A new object of a class outside any database (a plug-in's boss, a dialog's
// chooser, a signal object), as the host's CreateObject makes it.
#include "host/core/id_types.h"
#include "host/core/ipm_unknown.h"

// Interface iid of a new object of class cls, with the one reference that
// keeps the object; null when the class is unknown or does not answer iid.
IPMUnknown* CreateObject(ClassID cls, PMIID iid);
