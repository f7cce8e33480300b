/*
 * Compares element names without regard to case and checks their length and characters.
 * CompareNames folds both sides through UpperCaseUnit, a fixed mapping that does not depend on the
 * locale; units outside its ranges stay as they are.
 */
#include "platform/cfb/element_name.h"

namespace cfb {

char16_t UpperCaseUnit(char16_t c) {
  const unsigned u = c;
  auto minus = [](unsigned v, unsigned d) { return static_cast<char16_t>(v - d); };
  if (u < 0x80) return (u >= 'a' && u <= 'z') ? minus(u, 0x20) : c;
  // 0xF7 is the division sign; subtracting would turn it into the multiplication sign.
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return minus(u, 0x20);
  if (u == 0xFF) return u'\u0178';
  if (u == 0xB5) return u'\u039C';
  // Latin Extended-A: pairs, capital first, except where the pairing shifts.
  if ((u >= 0x100 && u <= 0x12F) || (u >= 0x132 && u <= 0x137) || (u >= 0x14A && u <= 0x177)) {
    // Capitals are even here: 0x101 becomes 0x100.
    return (u & 1) ? minus(u, 1) : c;
  }
  // Capitals are odd here: 0x13A becomes 0x139.
  if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E)) return (u & 1) ? c : minus(u, 1);
  if (u == 0x131) return u'I';
  if (u == 0x17F) return u'S';
  // Greek.
  if (u >= 0x3B1 && u <= 0x3C9 && u != 0x3C2) return minus(u, 0x20);
  // Final sigma shares its capital with 0x3C3; subtracting 0x20 would give the unassigned 0x3A2.
  if (u == 0x3C2) return u'\u03A3';
  if (u == 0x3AC) return u'\u0386';
  if (u >= 0x3AD && u <= 0x3AF) return minus(u, 0x25);
  if (u == 0x3CC) return u'\u038C';
  if (u == 0x3CD || u == 0x3CE) return minus(u, 0x3F);
  // Cyrillic.
  if (u >= 0x430 && u <= 0x44F) return minus(u, 0x20);
  if (u >= 0x450 && u <= 0x45F) return minus(u, 0x50);
  if (u >= 0x460 && u <= 0x4FF && u != 0x482 && !(u >= 0x483 && u <= 0x489)) {
    if ((u >= 0x460 && u <= 0x481) || (u >= 0x48A && u <= 0x4BF) || (u >= 0x4D0 && u <= 0x4FF)) {
      return (u & 1) ? minus(u, 1) : c;
    }
    // The pairing shifts here, capitals being odd: 0x4C2 becomes 0x4C1.
    if (u >= 0x4C1 && u <= 0x4CE) return (u & 1) ? c : minus(u, 1);
    if (u == 0x4CF) return u'\u04C0';
  }
  // Full-width Latin.
  if (u >= 0xFF41 && u <= 0xFF5A) return minus(u, 0x20);
  return c;
}

int CompareNames(std::u16string_view a, std::u16string_view b) {
  // Length decides before any letter: "b" sorts before "aa".
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char16_t x = UpperCaseUnit(a[i]);
    const char16_t y = UpperCaseUnit(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

HRESULT CheckNewName(std::u16string_view name) {
  if (Failed(CheckLookupName(name))) return STG_E_INVALIDNAME;
  for (char16_t c : name) {
    if (c == 0 || c == u'/' || c == u'\\' || c == u':' || c == u'!') return STG_E_INVALIDNAME;
  }
  return S_OK;
}

HRESULT CheckLookupName(std::u16string_view name) {
  // Only the length counts here, so a name with a slash passes, though CheckNewName refuses it.
  return (name.empty() || name.size() > kMaxNameUnits) ? STG_E_INVALIDNAME : S_OK;
}

}  // namespace cfb
