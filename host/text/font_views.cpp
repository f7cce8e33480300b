// The font manager and its fonts: transient objects copying a catalogue entry.
#include <algorithm>

#include "host/core/class_ids.h"
#include "host/core/view_registration.h"
#include "host/session/font_catalog.h"
#include "host/session/session.h"
#include "host/text/fonts.h"

namespace host {

namespace {

// Finds a font by family name in the session's catalogue and hands it out as an object of its own.
// QueryFont copies the entry into a new object, and the font view answers from that copy.
// QueryFamily is the same look-up under another signature. The result carries a reference, and the
// object goes with its last one.
class FontBoss : public Boss {
 public:
  static constexpr BossKind kKind = BossKind::kFont;
  BossKind Kind() const override { return kKind; }
  FontBoss(Session& session, FontData font)
      : Boss(session, kClass_Font, BossLifetime::kReleasedAtZero), m_Font(std::move(font)) {}
  const FontData& Font() const { return m_Font; }

 private:
  FontData m_Font;
};

class FontView final : public View<IFontInstance, FontBoss> {
 public:
  using View::View;
  std::int32_t GetDescriptor(std::uint8_t* descriptor) const override {
    // On failure the caller's buffer is left untouched.
    if (!descriptor || !Owner().Font().has_descriptor) return 0;
    // The whole stored descriptor is written and no length is passed, so the caller must provide a
    // buffer of the full size.
    std::copy(Owner().Font().descriptor.begin(), Owner().Font().descriptor.end(), descriptor);
    return 1;
  }
  void GetMetric(PMReal& metric, std::uint64_t fontKey) const override { metric = Owner().Font().MetricFor(fontKey); }
  std::uint32_t GetFontFlags() const override { return Owner().Font().available ? 0 : kFontNotAvailable; }
  bool16 HasGlyphs() const override { return Owner().Font().has_glyphs ? kTrue : kFalse; }
};

class FontMgrView final : public View<IFontMgr> {
 public:
  using View::View;
  IFontInstance* QueryFamily(const PMString& family, std::int32_t, std::int32_t, PMReal,
                             std::int32_t) const override {
    // QueryFont ignores every argument but the family, so these constants don't affect the result.
    return QueryFont(family, 0, 0x40000000, 2, 0);
  }
  IFontInstance* QueryFont(const PMString& family, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t) const override {
    Session& session = Owner().GetSession();
    const FontData* font = session.Fonts().Find(family.GetUTF16());
    // Only a family missing from the catalogue gives null. One that is listed but not available
    // still gets an object, and its flags say so.
    if (!font) return nullptr;
    auto* boss = new FontBoss(session, *font);
    // Nothing owns the new object until Query hands out a reference. When Query gives null there
    // is no reference whose release could destroy it, so it is deleted by hand.
    IPMUnknown* p = boss->Query(kIID_Font);
    if (!p) {
      delete boss;  // the font interface is switched off
      return nullptr;
    }
    return dynamic_cast<IFontInstance*>(p);
  }
};

}  // namespace

void RegisterFontViews(ClassRegistry& classes) {
  classes.Define<FontMgrView>(kClass_Session, kIID_FontMgr);
  classes.Define<FontView>(kClass_Font, kIID_Font);
}

}  // namespace host
