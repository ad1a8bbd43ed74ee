/*
 * A section-and-row position. Item and row share one field, and the defaulted comparison orders by
 * section, then by row.
 */
#pragma once

#include <compare>
#include <string>

namespace ui {

// A row (table) or item (collection) in a section.
struct IndexPath {
  int section = 0;
  int row = 0;
  constexpr IndexPath() = default;
  constexpr IndexPath(int s, int r) : section(s), row(r) {}
  // Takes the row first but stores it second: forRow(3, 1) gives section 1, row 3.
  static constexpr IndexPath forRow(int row, int section) { return IndexPath(section, row); }
  static constexpr IndexPath forItem(int item, int section) { return IndexPath(section, item); }
  int item() const { return row; }
  auto operator<=>(const IndexPath&) const = default;
  bool operator==(const IndexPath&) const = default;
  // "s.r"
  std::string toString() const { return std::to_string(section) + "." + std::to_string(row); }
};

}  // namespace ui
