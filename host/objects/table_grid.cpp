#include "host/objects/table_grid.h"

#include <algorithm>
#include <map>
#include <set>

namespace host {

namespace {

bool Covers(const TableCellData& cell, GridAddress at) {
  return at.row >= cell.row && at.col >= cell.column &&
         static_cast<std::int64_t>(at.row) < static_cast<std::int64_t>(cell.row) + cell.row_span &&
         static_cast<std::int64_t>(at.col) < static_cast<std::int64_t>(cell.column) + cell.column_span;
}

std::string Address(const TableCellData& cell) {
  return "(" + std::to_string(cell.row) + ", " + std::to_string(cell.column) + ")";
}

}  // namespace

const TableCellData* CellCovering(const TableRecord& table, GridAddress at) {
  // Cells are kept row by row: a top-left address is found in log time (the
  // table walk asks only for those), any other by a scan.
  const auto it = std::lower_bound(table.cells.begin(), table.cells.end(), at,
                                   [](const TableCellData& cell, GridAddress a) {
                                     return cell.row < a.row || (cell.row == a.row && cell.column < a.col);
                                   });
  if (it != table.cells.end() && it->row == at.row && it->column == at.col) return &*it;
  for (const TableCellData& cell : table.cells) {
    if (Covers(cell, at)) return &cell;
  }
  return nullptr;
}

std::optional<std::string> TableGridProblem(const TableRecord& table) {
  if (table.rows < 0 || table.columns < 0) return "a table with a negative number of rows or columns";
  // Column intervals [first, end) still covered by a cell of an earlier row,
  // with the row they stop at; kept disjoint, so each cell is checked in log time.
  struct Covered {
    std::int64_t end;
    std::int64_t rowEnd;
  };
  std::map<std::int64_t, Covered> covered;
  std::set<std::int32_t> ids;
  const TableCellData* previous = nullptr;
  for (const TableCellData& cell : table.cells) {
    if (cell.row_span < 1 || cell.column_span < 1) return "cell " + Address(cell) + " spans no rows or columns";
    const std::int64_t rowEnd = static_cast<std::int64_t>(cell.row) + cell.row_span;
    const std::int64_t colEnd = static_cast<std::int64_t>(cell.column) + cell.column_span;
    if (cell.row < 0 || cell.column < 0 || rowEnd > table.rows || colEnd > table.columns) {
      return "cell " + Address(cell) + " lies outside the table's " + std::to_string(table.rows) + " x " +
             std::to_string(table.columns) + " grid";
    }
    if (previous && (cell.row < previous->row || (cell.row == previous->row && cell.column <= previous->column))) {
      return "cell " + Address(cell) + " is not after cell " + Address(*previous) + " row by row";
    }
    previous = &cell;
    if (!ids.insert(cell.grid_id).second) return "two cells with the grid ID " + std::to_string(cell.grid_id);
    // Intervals overlapping [column, colEnd): one of them still covering this row is an overlap.
    auto it = covered.upper_bound(cell.column);
    if (it != covered.begin()) --it;
    while (it != covered.end() && it->first < colEnd) {
      if (it->second.end > cell.column) {
        if (it->second.rowEnd > cell.row) return "cell " + Address(cell) + " overlaps another cell";
        it = covered.erase(it);  // stopped above this row: no later cell can meet it
      } else {
        ++it;
      }
    }
    covered[cell.column] = Covered{colEnd, rowEnd};
  }
  return std::nullopt;
}

}  // namespace host
