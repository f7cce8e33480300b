#pragma once
// Tables: the table model (0xB606) with its cell iteration, the table text
// container (0xB64F) and the table anchor (0xB62E, on owned items of class
// 0xB651). Cells iterate row by row; a merged cell comes once, at its
// top-left address. The text of every cell with content is one thread of
// the table's text model, keyed by the cell's grid ID (thread_dictionary.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/objects/table_grid.h"
#include "host/values/base_types.h"

class ITextModel;

// Walks the anchor addresses of a table's cells as they were when begin()
// was called.
template <class Model>
class CellIterator {
 public:
  CellIterator() = default;
  CellIterator(std::shared_ptr<const std::vector<GridAddress>> cells, std::size_t at)
      : m_Cells(std::move(cells)), m_At(at) {}
  GridAddress operator*() const { return m_Cells && m_At < m_Cells->size() ? (*m_Cells)[m_At] : GridAddress(); }
  CellIterator& operator++() {
    ++m_At;
    return *this;
  }
  CellIterator operator++(int) {
    CellIterator before = *this;
    ++m_At;
    return before;
  }
  // Iterators of one table compare by position; an end iterator equals any
  // iterator past the last cell.
  friend bool operator==(const CellIterator& a, const CellIterator& b) {
    if (a.AtEnd() || b.AtEnd()) return a.AtEnd() == b.AtEnd();
    return a.m_Cells == b.m_Cells && a.m_At == b.m_At;
  }

 private:
  bool AtEnd() const { return !m_Cells || m_At >= m_Cells->size(); }

  std::shared_ptr<const std::vector<GridAddress>> m_Cells;
  std::size_t m_At = 0;
};

class ITableModel : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TableModel;
  using const_iterator = CellIterator<ITableModel>;
  virtual std::int32_t GetRowCount() const = 0;
  virtual std::int32_t GetColumnCount() const = 0;
  virtual const_iterator begin() const = 0;
  virtual const_iterator end() const = 0;
  // The cell covering `at`: its anchor and span; rows and columns 0 when none.
  virtual GridArea GetCellArea(const GridAddress& at) const = 0;
  // The content object of the cell covering `at` (it answers the parcel
  // list 0x191), with a reference; null when no cell covers it.
  virtual IPMUnknown* QueryCellContent(const GridAddress& at) const = 0;
  // The grid ID of the cell covering `at`; an invalid GridID when none.
  virtual GridID GetGridID(const GridAddress& at) const = 0;
};

// 0xB64F, on a table
class ITableTextContainer : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TableTextContainer;
  // The text model holding the cells' texts, with a reference; null when there is none.
  virtual ITextModel* QueryTextModel() const = 0;
};

// 0xB62E, on a table anchor
class ITableAnchor : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TableAnchor;
  // Operation 5: the table (a UIDRef without UID when the anchor names none).
  virtual void GetTable(UIDRef& table) const = 0;
};
