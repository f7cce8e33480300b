#include "host/text/attribute_names.h"

#include <array>
#include <utility>

#include "host/core/class_ids.h"

namespace host {

namespace {

struct Entry {
  std::uint32_t cls;
  std::u16string_view name;
};

constexpr std::array kEntries{
    Entry{0x1B01, u"cColor"},
    Entry{0x1B02, u"cTypeface"},
    Entry{0x1B03, u"cSize"},
    Entry{0x1B06, u"cHorizontalScale"},
    Entry{0x1B08, u"cLigatures"},
    Entry{0x1B09, u"cPageNumType"},
    Entry{0x1B0A, u"cStrokeWeight"},
    Entry{0x1B10, u"cBaselineShift"},
    Entry{0x1B11, u"cCase"},
    Entry{0x1B12, u"cStrokeColor"},
    Entry{0x1B15, u"cVerticalScale"},
    Entry{0x1B1B, u"cLeading"},
    Entry{0x1B24, u"cNoBreak"},
    Entry{0x1B2A, u"cUnderline"},
    Entry{0x1B2C, u"cFigureStyle"},
    Entry{0x1B3C, u"cPosition"},
    Entry{0x1B3D, u"cStrikethru"},
    Entry{0x1B41, u"cStrokeTint"},
    Entry{0x1B42, u"cColorTint"},
    Entry{0x1B43, u"cStrokeOverprint"},
    Entry{0x1B44, u"cOverprint"},
    Entry{0x1B4B, u"cSkew"},
    Entry{0x1B6C, u"cOTFOrdinal"},
    Entry{0x1B6D, u"cOTFFractions"},
    Entry{0x1B6E, u"cOTFDiscLig"},
    Entry{0x1B6F, u"cOTFTitlAlt"},
    Entry{0x1B81, u"cOTFPositionForm"},
    Entry{0x1B89, u"cOTFStylisticSets"},
    Entry{0x1B8C, u"cOTFContAlt"},
    Entry{0x1B91, u"cUnderlineOffset"},
    Entry{0x1B94, u"cUnderlineWeightOffset"},
    Entry{0x1B95, u"cUnderlineType"},
    Entry{0x1BCA, u"cOTFSwaAlt"},
};

}  // namespace

ClassID AttributeClassOfName(std::u16string_view name) {
  for (const Entry& e : kEntries) {
    if (e.name == name) return ClassID(e.cls);
  }
  return kClass_TextAttribute;
}

std::u16string_view AttributeNameOfClass(ClassID cls) {
  for (const Entry& e : kEntries) {
    if (e.cls == cls.Get()) return e.name;
  }
  return {};
}

}  // namespace host
