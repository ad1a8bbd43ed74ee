#include "platform/ui/render.h"

#include <algorithm>

namespace ui {

namespace {

struct Entry {
  int layer;
  double y, x;
  std::size_t order;
  std::string line;
};

struct Walker {
  std::vector<Entry> entries;
  std::vector<const View*> ancestors;

  // `rect`: the view's frame in root coordinates; `clip`: what the ancestors let show.
  void visit(const View& v, Rect rect, Rect clip, int layer = 0) {
    if (!v.isShown()) return;
    if (v.rendersOnTop()) ++layer;
    std::string line = v.renderLine();
    if (!line.empty() && !rect.intersection(clip).isEmpty()) {
      bool shown = std::all_of(ancestors.begin(), ancestors.end(), [&](const View* a) { return a->rendersSubview(v); });
      if (shown) entries.push_back({layer, rect.y(), rect.x(), entries.size(), std::move(line)});
    }
    Rect childClip = v.clipsToBounds() ? clip.intersection(rect) : clip;
    if (childClip.isEmpty() && v.clipsToBounds()) return;
    Point base(rect.x() - v.bounds().x(), rect.y() - v.bounds().y());
    ancestors.push_back(&v);
    for (const auto& child : v.subviews()) {
      Rect f = child->frame();
      visit(*child, Rect(base.x + f.x(), base.y + f.y(), f.width(), f.height()), childClip, layer);
    }
    ancestors.pop_back();
  }
};

}  // namespace

std::vector<std::string> renderLines(const View& root) {
  const_cast<View&>(root).layoutIfNeeded();  // views are always made mutable (shared objects)
  Walker w;
  Rect own(0, 0, root.frame().width(), root.frame().height());
  // A root without a size (a detached view) does not clip.
  Rect clip = own.isEmpty() ? Rect(-1e9, -1e9, 2e9, 2e9) : own;
  w.visit(root, own, clip);
  std::stable_sort(w.entries.begin(), w.entries.end(), [](const Entry& a, const Entry& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.y != b.y) return a.y < b.y;
    if (a.x != b.x) return a.x < b.x;
    return a.order < b.order;
  });
  std::vector<std::string> out;
  out.reserve(w.entries.size());
  for (auto& e : w.entries) out.push_back(std::move(e.line));
  return out;
}

std::string renderView(const View& root) {
  std::string out;
  for (const auto& line : renderLines(root)) out += line + "\n";
  return out;
}

}  // namespace ui
