// Tables: the table model (0xB606), its text container (0xB64F), the cells'
// content objects with their parcels (0x191), and table anchors (0xB62E).
#include <memory>

#include "host/core/class_ids.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/layout/parcel_list.h"
#include "host/objects/table_model.h"
#include "host/session/session.h"
#include "host/text/text_model.h"

namespace host {

namespace {

// A transient object standing for the content of the cell at one address;
// it reads the table anew on every call.
class TableCellContentBoss final : public Boss {
 public:
  // The document is held by plain pointer and the table by UID, so this object owns neither;
  // Cell() has to check that both still exist. The address is kept as the caller gave it, even
  // when it lies inside a larger cell.
  TableCellContentBoss(Document& doc, UID table, GridAddress at)
      : Boss(doc.GetSession(), kClass_TableCellContent, BossLifetime::kReleasedAtZero),
        m_Doc(&doc),
        m_Table(table),
        m_At(at) {}

  // IsOpen takes only the pointer value and must come first, because m_Doc may no longer be
  // dereferenced once the document is closed. The result points into the document's own record, so
  // use it at once and don't keep it across an edit.
  const TableCellData* Cell() const {
    if (!GetSession().IsOpen(m_Doc)) return nullptr;
    const auto* table = m_Doc->Data().Get<TableRecord>(m_Table);
    return table ? CellCovering(*table, m_At) : nullptr;
  }

 private:
  Document* m_Doc;
  UID m_Table;
  GridAddress m_At;
};

// A document can give any class number to an object: the cell views are
// only built on the object made for them.
bool IsCellContentBoss(Boss& boss) { return dynamic_cast<TableCellContentBoss*>(&boss) != nullptr; }

class CellParcelListView final : public View<IParcelList, TableCellContentBoss> {
 public:
  using View::View;
  std::int32_t GetParcelCount() const override {
    const TableCellData* cell = Owner().Cell();
    return cell ? static_cast<std::int32_t>(cell->parcels.size()) : 0;
  }
  // n counts from 0: with two parcels, 0 and 1 succeed and 2 fails with the bounds untouched. A
  // null bounds is allowed and turns the call into a test for existence.
  bool16 GetNthParcelBounds(std::int32_t n, PMRect* bounds) const override {
    const TableCellData* cell = Owner().Cell();
    if (!cell || n < 0 || static_cast<std::size_t>(n) >= cell->parcels.size()) return kFalse;
    if (bounds) *bounds = cell->parcels[static_cast<std::size_t>(n)];
    return kTrue;
  }
};

// The class number alone proves nothing about the data, so the object must also carry a table
// record.
bool HoldsTable(Boss& boss) {
  const auto* object = dynamic_cast<ObjectBoss*>(&boss);
  return object && object->Record<TableRecord>();
}

class TableModelView final : public View<ITableModel, ObjectBoss> {
 public:
  using View::View;
  std::int32_t GetRowCount() const override {
    const TableRecord* t = Owner().Record<TableRecord>();
    return t ? t->rows : 0;
  }
  std::int32_t GetColumnCount() const override {
    const TableRecord* t = Owner().Record<TableRecord>();
    return t ? t->columns : 0;
  }
  // The addresses are copied into a shared list, so an edit during the walk doesn't disturb the
  // iterator, though an address may then name no cell. There is one address per stored cell, not
  // per grid position. Each call copies the list again, so call it once per loop.
  const_iterator begin() const override {
    auto cells = std::make_shared<std::vector<GridAddress>>();
    if (const TableRecord* t = Owner().Record<TableRecord>()) {
      // Kept row by row (the document's rule): the stored order is the iteration order.
      cells->reserve(t->cells.size());
      for (const TableCellData& cell : t->cells) cells->push_back(GridAddress(cell.row, cell.column));
    }
    return const_iterator(std::move(cells), 0);
  }
  const_iterator end() const override { return const_iterator(); }

  // The answer starts at the covering cell's own address, not at the one asked for: if the cell at
  // row 1, column 2 spans two columns, asking for (1, 3) gives (1, 2) with spans 1 and 2.
  GridArea GetCellArea(const GridAddress& at) const override {
    const TableCellData* cell = CellAt(at);
    if (!cell) return {};
    return GridArea{GridAddress(cell->row, cell->column), cell->row_span, cell->column_span};
  }
  // On success the caller owns the reference that Query took. When Query gives nothing, no
  // reference exists whose release could free the new object, so it is deleted by hand.
  IPMUnknown* QueryCellContent(const GridAddress& at) const override {
    if (!CellAt(at)) return nullptr;
    auto* boss = new TableCellContentBoss(Owner().Doc(), Owner().GetUID(), at);
    IPMUnknown* p = boss->Query(kIID_Unknown);
    if (!p) delete boss;  // switched off
    return p;
  }
  GridID GetGridID(const GridAddress& at) const override {
    const TableCellData* cell = CellAt(at);
    return cell ? GridID(cell->grid_id) : GridID();
  }

 private:
  const TableCellData* CellAt(const GridAddress& at) const {
    const TableRecord* t = Owner().Record<TableRecord>();
    return t ? CellCovering(*t, at) : nullptr;
  }
};

class TableTextContainerView final : public View<ITableTextContainer, ObjectBoss> {
 public:
  using View::View;
  // forget() hands the reference to the caller; without it the temporary pointer would release the
  // model on return.
  ITextModel* QueryTextModel() const override {
    const TableRecord* t = Owner().Record<TableRecord>();
    if (!t) return nullptr;
    return InterfacePtr<ITextModel>(Owner().GetDataBase(), t->story, kIID_TextModel).forget();
  }
};

class TableAnchorView final : public View<ITableAnchor, ObjectBoss> {
 public:
  using View::View;
  // The database is filled in even when there is no anchor record, so callers must test the UID,
  // not the database.
  void GetTable(UIDRef& table) const override {
    const auto* a = Owner().Record<TableAnchorRecord>();
    table = UIDRef(Owner().GetDataBase(), a ? a->table : kInvalidUID);
  }
};

}  // namespace

// The anchor view is registered without a test, so its own record check is what covers an
// anchor-class object with other data.
void RegisterTableViews(ClassRegistry& classes) {
  classes.Define<TableModelView>(kClass_Table, kIID_TableModel, &HoldsTable);
  classes.Define<TableTextContainerView>(kClass_Table, kIID_TableTextContainer, &HoldsTable);
  classes.Define<TableAnchorView>(kClass_TableAnchor, kIID_TableAnchor);
  classes.Define<CellParcelListView>(kClass_TableCellContent, kIID_ParcelList, &IsCellContentBoss);
}

}  // namespace host
