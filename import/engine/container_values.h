#pragma once
// Values the container gives that the host must never take as they stand.
// UIDs: a number from the container names an object of the new document
// only when that object is of the class the caller expects; anything else
// is no object. Numbers of text attributes: held to the ranges the host
// accepts; a value that is no number (NaN) is no value.
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "host/core/id_types.h"
#include "host/core/uid_ref.h"

class IDataBase;

// The UID when db holds an object of one of the classes, else kInvalidUID.
UID CheckedUID(IDataBase* db, std::uint32_t value, std::initializer_list<ClassID> classes);

// Point size: 0.1 to 1296 points.
constexpr double kMinPointSize = 0.1;
constexpr double kMaxPointSize = 1296.0;
// Tracking and kerning, in the attribute's units: -1000 to 10000.
constexpr double kMinTracking = -1000.0;
constexpr double kMaxTracking = 10000.0;
constexpr double kMinKerning = -1000.0;
constexpr double kMaxKerning = 10000.0;

std::optional<double> BoundPointSize(double value);
std::optional<double> BoundTracking(double value);
std::optional<double> BoundKerning(double value);
