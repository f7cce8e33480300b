// Spreads, pages and master spreads: the spread list and page names of the
// document, the master-spread list of the root, a spread's pages, a master
// spread's name and a page's master.
#include "host/core/class_ids.h"
#include "host/core/data_base.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/layout/page_names.h"
#include "host/layout/spread_interfaces.h"

namespace host {

namespace {

// The views below dereference their record unchecked; this condition, passed to Define, is what
// they depend on.
template <class R>
bool Holds(Boss& boss) {
  return static_cast<ObjectBoss&>(boss).Record<R>() != nullptr;
}

// Ordinary and master spreads share SpreadRecord, so the record's presence alone does not tell
// them apart; the flag must be set too.
bool IsMasterSpread(Boss& boss) {
  const auto* s = static_cast<ObjectBoss&>(boss).Record<SpreadRecord>();
  return s && s->master;
}

// Turns an index from a caller into a UID without ever reading outside the list: with three
// entries, 2 gives the last one, while 3 and -1 give kInvalidUID.
UID NthOf(const std::vector<UID>& list, std::int32_t n) {
  return n >= 0 && static_cast<std::size_t>(n) < list.size() ? list[static_cast<std::size_t>(n)] : kInvalidUID;
}

class SpreadListView final : public View<ISpreadList, ObjectBoss> {
 public:
  using View::View;
  // Counts the list's entries without looking up their records, so it matches the range of n that
  // GetNthSpreadUID accepts.
  std::int32_t GetSpreadCount() const override {
    return static_cast<std::int32_t>(Owner().Record<DocumentRecord>()->spreads.size());
  }
  UID GetNthSpreadUID(std::int32_t n) const override { return NthOf(Owner().Record<DocumentRecord>()->spreads, n); }
};

class MasterSpreadListView final : public View<IMasterSpreadList, ObjectBoss> {
 public:
  using View::View;
  std::int32_t GetMasterSpreadCount() const override {
    return static_cast<std::int32_t>(Owner().Record<DocumentRecord>()->master_spreads.size());
  }
  // Goes through GetNthMasterSpreadUID for the range check, so Instantiate is not called for a bad
  // n. The caller owns the reference returned.
  IPMUnknown* QueryNthMasterSpread(std::int32_t n) const override {
    const UID uid = GetNthMasterSpreadUID(n);
    return uid != kInvalidUID ? Owner().GetDataBase()->Instantiate(uid, kIID_Unknown) : nullptr;
  }
  UID GetNthMasterSpreadUID(std::int32_t n) const override {
    return NthOf(Owner().Record<DocumentRecord>()->master_spreads, n);
  }
};

class MasterSpreadNameView final : public View<IMasterSpreadName, ObjectBoss> {
 public:
  using View::View;
  // PageDisplayName reads this same member for the pages of a master spread, so the two names
  // agree.
  void GetName(PMString& name) const override { name = PMString(Owner().Record<SpreadRecord>()->name); }
};

class SpreadView final : public View<ISpread, ObjectBoss> {
 public:
  using View::View;
  std::int32_t GetNumPages() const override {
    return static_cast<std::int32_t>(Owner().Record<SpreadRecord>()->pages.size());
  }
  IGeometry* QueryNthPage(std::int32_t n) const override {
    const UID uid = GetNthPageUID(n);
    if (uid == kInvalidUID) return nullptr;
    // The downcast is right only because kIID_Geometry is the interface asked for; change both
    // together. A null result stays null through the cast.
    return static_cast<IGeometry*>(Owner().GetDataBase()->Instantiate(uid, kIID_Geometry));
  }
  UID GetNthPageUID(std::int32_t n) const override { return NthOf(Owner().Record<SpreadRecord>()->pages, n); }
};

class PageMasterView final : public View<IPageMaster, ObjectBoss> {
 public:
  using View::View;
  // Derived from the UID alone, so the two answers cannot disagree; the master index plays no
  // part.
  bool16 HasMaster() const override { return GetMasterSpreadUID() != kInvalidUID ? kTrue : kFalse; }
  UID GetMasterSpreadUID() const override { return Owner().Record<LayoutPageRecord>()->master_spread; }
  std::int32_t GetMasterIndex() const override { return Owner().Record<LayoutPageRecord>()->master_index; }
};

class PageNamesView final : public View<IPageNames, ObjectBoss> {
 public:
  using View::View;
  // The Document overload looks the page up in the kept index, so asking for many pages does not
  // walk the spread lists each time.
  std::int32_t GetPageKind(UID page) const override { return PageKind(Owner().Doc(), page); }
  void GetPageName(UID page, PMString& name, std::int32_t, std::int32_t, std::int32_t form,
                   std::int32_t) const override {
    Document& doc = Owner().Doc();
    // For a page with display name "A-1" and number text "1", form 2 gives "1" and form 0, or any
    // other value, gives "A-1".
    name = PMString(form == 2 ? PageNumberText(doc, page) : PageDisplayName(doc, page));
  }
};

}  // namespace

// Page names belong to the document because their methods take the page as an argument. Both
// spread classes share SpreadView, while the name view goes to master spreads alone.
void RegisterSpreadViews(ClassRegistry& classes) {
  classes.Define<SpreadListView>(kClass_Document, kIID_SpreadList, &Holds<DocumentRecord>);
  classes.Define<MasterSpreadListView>(kClass_Document, kIID_MasterSpreadList, &Holds<DocumentRecord>);
  classes.Define<PageNamesView>(kClass_Document, kIID_PageNames, &Holds<DocumentRecord>);
  for (ClassID cls : {kClass_Spread, kClass_MasterSpread}) {
    classes.Define<SpreadView>(cls, kIID_Spread, &Holds<SpreadRecord>);
  }
  classes.Define<MasterSpreadNameView>(kClass_MasterSpread, kIID_MasterSpreadName, &IsMasterSpread);
  classes.Define<PageMasterView>(kClass_Page, kIID_PageMaster, &Holds<LayoutPageRecord>);
}

}  // namespace host
