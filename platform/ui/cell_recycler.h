#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/ui/index_path.h"
#include "platform/ui/view.h"

namespace ui {

// The cells of a scrolling list (table rows, collection items): those on screen by index
// path, and a pool, by reuse identifier, of those that left it, for the data source to take
// again. The list keeps its own geometry: it tells the recycler which index paths are in view
// and frames each new cell. The recycler ties a cell to its index path (`indexPath_`).
template <class Cell>
class CellRecycler {
 public:
  // `unmark` clears what a cell showed of its row (selection and the like) as it leaves.
  explicit CellRecycler(void (*unmark)(Cell&)) : unmark_(unmark) {}

  // The cell a data source gave for `ip`, or an empty one when it gave none (on the phone a
  // missing cell ends the app; here its place stays empty), logged as "<what> <ip>".
  static std::shared_ptr<Cell> orEmpty(std::shared_ptr<Cell> cell, const std::string& what, const IndexPath& ip) {
    if (cell) return cell;
    base::log(what + " " + ip.toString());
    return std::make_shared<Cell>();
  }

  // A cell that left the screen under `identifier`, ready for reuse; null when there is none.
  std::shared_ptr<Cell> take(const std::string& identifier) {
    auto it = pool_.find(identifier);
    if (it == pool_.end() || it->second.empty()) return nullptr;
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
  }

  // Every cell on screen leaves it.
  void giveBackAll() {
    for (const auto& [ip, cell] : VisibleCells(visible_)) giveBack(cell);
    visible_.clear();
  }

  // Makes the cells on screen those of `wanted` (index paths in order). The cells whose index
  // paths left go to the pool first, so that they can be handed out again. Each new index path
  // gets the cell `make(ip)` answers, framed and selected (null: none is placed); the cell is
  // tied to its index path, added to `owner` and then handed to `shown(cell, ip)`.
  template <class Make, class Shown>
  void tile(View& owner, const std::vector<IndexPath>& wanted, Make&& make, Shown&& shown) {
    for (auto it = visible_.begin(); it != visible_.end();) {
      if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
        giveBack(it->second);
        it = visible_.erase(it);
      } else {
        ++it;
      }
    }
    for (const auto& ip : wanted) {
      if (visible_.count(ip)) continue;
      std::shared_ptr<Cell> cell = make(ip);
      if (!cell) continue;
      cell->indexPath_ = ip;
      owner.addSubview(cell);
      visible_[ip] = cell;
      shown(*cell, ip);
    }
  }

  // The cell on screen at `ip`, or null.
  std::shared_ptr<Cell> cellAt(const IndexPath& ip) const {
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
  }

  // The cells on screen and their index paths, in index-path order.
  std::vector<std::shared_ptr<Cell>> cells() const {
    std::vector<std::shared_ptr<Cell>> out;
    for (const auto& [ip, c] : visible_) out.push_back(c);
    return out;
  }
  std::vector<IndexPath> indexPaths() const {
    std::vector<IndexPath> out;
    for (const auto& [ip, c] : visible_) out.push_back(ip);
    return out;
  }

  // Where `cell` is on screen, if it is.
  std::optional<IndexPath> indexPathOf(const Cell& cell) const {
    for (const auto& [ip, c] : visible_)
      if (c.get() == &cell) return ip;
    return std::nullopt;
  }

 private:
  using VisibleCells = std::map<IndexPath, std::shared_ptr<Cell>>;

  void giveBack(const std::shared_ptr<Cell>& cell) {
    cell->removeFromSuperview();
    cell->indexPath_.reset();
    unmark_(*cell);
    if (cell->reuseIdentifier()) pool_[*cell->reuseIdentifier()].push_back(cell);
  }

  void (*unmark_)(Cell&);
  VisibleCells visible_;
  std::map<std::string, std::vector<std::shared_ptr<Cell>>> pool_;
};

}  // namespace ui
