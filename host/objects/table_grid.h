#pragma once
// Addresses in a table's grid, and the rules of a table's cells: each cell
// has its top-left address and covers row_span x column_span addresses (a
// merged cell covers more than one); cells lie inside the grid, do not
// overlap, have distinct grid IDs and are kept row by row.
#include <cstdint>
#include <optional>
#include <string>

#include "host/document/document_data.h"

struct GridAddress {
  std::int32_t row = 0;
  std::int32_t col = 0;
  constexpr GridAddress() = default;
  constexpr GridAddress(std::int32_t r, std::int32_t c) : row(r), col(c) {}
  friend constexpr bool operator==(const GridAddress&, const GridAddress&) = default;
};

// The key of a cell's thread.
class GridID {
 public:
  constexpr GridID() = default;
  constexpr explicit GridID(std::int32_t id) : m_Id(id) {}
  constexpr std::int32_t Get() const { return m_Id; }
  constexpr bool IsValid() const { return m_Id != kInvalid; }
  friend constexpr bool operator==(const GridID&, const GridID&) = default;
  static constexpr std::int32_t kInvalid = -1;

 private:
  std::int32_t m_Id = kInvalid;
};

// The cells a table's grid is made of: the anchor address and the span.
struct GridArea {
  GridAddress topLeft;
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  friend constexpr bool operator==(const GridArea&, const GridArea&) = default;
};

namespace host {

// The cell covering address `at`; null when none does.
const TableCellData* CellCovering(const TableRecord& table, GridAddress at);
// What breaks the rules above, or nothing.
std::optional<std::string> TableGridProblem(const TableRecord& table);

}  // namespace host
