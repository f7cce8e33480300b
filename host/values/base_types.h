#pragma once
// Scalar types of the host interfaces.
#include <cstdint>

using UID = std::uint32_t;
constexpr UID kInvalidUID = 0;  // never names an object

using TextIndex = std::int32_t;  // UTF-16 code units from the start of a text model
using PMReal = double;

using bool16 = std::int16_t;
constexpr bool16 kTrue = 1;
constexpr bool16 kFalse = 0;

using ErrorCode = std::int32_t;
constexpr ErrorCode kSuccess = 0;
constexpr ErrorCode kFailure = 1;
constexpr ErrorCode kCancel = 2;
