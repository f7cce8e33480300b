#pragma once
// The value texts an attribute report gives, in the host's English wording.
// Enumerated values are stored as these texts; scales are fractions ("1.02"
// is 102 %), and "0" means off. A colour without a swatch name reports its
// space and components (0..1), which is what the colour text parser reads.
#include <cstdint>
#include <string>
#include <vector>

namespace host {

namespace value_text {
inline constexpr char16_t kOff[] = u"0";
inline constexpr char16_t kNormal[] = u"Normal";
// "cCase"
inline constexpr char16_t kSmallCaps[] = u"Small Caps";
inline constexpr char16_t kAllCaps[] = u"All Caps";
inline constexpr char16_t kCapsToSmallCaps[] = u"Caps To Small Caps";
// "cPosition"
inline constexpr char16_t kSuperscript[] = u"Superscript";
inline constexpr char16_t kSubscript[] = u"Subscript";
inline constexpr char16_t kSuperior[] = u"Superior";
inline constexpr char16_t kInferior[] = u"Inferior";
inline constexpr char16_t kNumerator[] = u"Numerator";
inline constexpr char16_t kDenominator[] = u"Denominator";
// "cAutoPairKern"
inline constexpr char16_t kOptical[] = u"Optical";
inline constexpr char16_t kMetrics[] = u"Metrics";
inline constexpr char16_t kMetricsRomanOnly[] = u"Metrics - Roman Only";
// "bnListType"
inline constexpr char16_t kNumbered[] = u"Numbered";
inline constexpr char16_t kBullet[] = u"Bullet";
}  // namespace value_text

// Numbers have at most 15 significant digits, in the "C" form whatever the
// process locale and without exponents (5e-05 is "0.00005").
// A scale as a fraction in the shortest form: 1.02 -> "1.02", 1 -> "1".
std::u16string ScaleText(double fraction);
// "RGB 1 0.5 0" (space 5), "CMYK 0 0 0 1" (space 6); the components alone otherwise.
std::u16string UnnamedColorText(std::int32_t colorSpace, const std::vector<double>& components);

}  // namespace host
