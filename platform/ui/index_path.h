#pragma once

#include <compare>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// A row (table) or item (collection) in a section.
struct IndexPath {
  int section = 0;
  int row = 0;
  constexpr IndexPath() = default;
  constexpr IndexPath(int s, int r) : section(s), row(r) {}
  static constexpr IndexPath forRow(int row, int section) { return IndexPath(section, row); }
  static constexpr IndexPath forItem(int item, int section) { return IndexPath(section, item); }
  int item() const { return row; }
  auto operator<=>(const IndexPath&) const = default;
  bool operator==(const IndexPath&) const = default;
  // "s.r"
  std::string toString() const { return std::to_string(section) + "." + std::to_string(row); }
};

// Questions tables and collections both ask of the cells they have on screen.
template <class Cell>
using VisibleCells = std::map<IndexPath, std::shared_ptr<Cell>>;

template <class Cell>
std::shared_ptr<Cell> visibleCellAt(const VisibleCells<Cell>& visible, const IndexPath& ip) {
  auto it = visible.find(ip);
  return it == visible.end() ? nullptr : it->second;
}

template <class Cell>
std::vector<std::shared_ptr<Cell>> visibleCellsOf(const VisibleCells<Cell>& visible) {
  std::vector<std::shared_ptr<Cell>> out;
  for (const auto& [ip, c] : visible) out.push_back(c);
  return out;
}

template <class Cell>
std::vector<IndexPath> visibleIndexPathsOf(const VisibleCells<Cell>& visible) {
  std::vector<IndexPath> out;
  for (const auto& [ip, c] : visible) out.push_back(ip);
  return out;
}

template <class Cell>
std::optional<IndexPath> visibleIndexPathOf(const VisibleCells<Cell>& visible, const Cell& cell) {
  for (const auto& [ip, c] : visible)
    if (c.get() == &cell) return ip;
  return std::nullopt;
}

}  // namespace ui
