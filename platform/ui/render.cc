#include "platform/ui/render.h"

#include <algorithm>

#include "platform/ui/navigation_controller.h"

namespace ui {

namespace {

// The window rectangle of `view` cut by every clipping view above it and by its root.
Rect clippedRect(const View& view) {
  Rect r = view.convertRectTo(view.bounds(), nullptr);
  for (const View* v = view.superview(); v && !r.isEmpty(); v = v->superview()) {
    bool unsizedRoot = !v->superview() && v->bounds().isEmpty();  // a detached view does not clip
    if ((v->clipsToBounds() || !v->superview()) && !unsizedRoot) r = r.intersection(v->convertRectTo(v->bounds(), nullptr));
  }
  return r;
}

bool shownWithAncestors(const View& view) {
  for (const View* v = &view; v; v = v->superview())
    if (!v->isShown()) return false;
  return true;
}

// The window bands hidden by the navigation bars on screen in the tree under `v` (itself
// included): each from the window's top (the status bar's band, which the bar's background
// reaches under) down to the bar's lower edge, across the bar's width.
void collectBarBands(const View& v, std::vector<Rect>* out) {
  if (!v.isShown()) return;
  if (dynamic_cast<const NavigationBar*>(&v)) {
    if (!shownWithAncestors(v)) return;
    const Rect bar = clippedRect(v);
    if (!bar.isEmpty()) out->push_back(Rect(bar.minX(), 0, bar.width(), bar.maxY()));
    return;
  }
  for (const auto& child : v.subviews()) collectBarBands(*child, out);
}

// What `band` leaves of `r`: `r` when they do not meet, nothing when it covers `r`, else the
// largest of the strips of `r` below, left and right of it.
Rect uncoveredBy(Rect r, Rect band) {
  if (!r.intersects(band)) return r;
  const Rect strips[] = {
      Rect(r.minX(), band.maxY(), r.width(), r.maxY() - band.maxY()),
      Rect(r.minX(), r.minY(), band.minX() - r.minX(), r.height()),
      Rect(band.maxX(), r.minY(), r.maxX() - band.maxX(), r.height()),
  };
  Rect best(r.minX(), r.minY(), 0, 0);
  for (const Rect& s : strips) {
    if (!s.isEmpty() && (best.isEmpty() || s.width() * s.height() > best.width() * best.height())) best = s;
  }
  return best;
}

struct Entry {
  int layer;
  double y, x;
  std::size_t order;
  std::string line;
};

struct Walker {
  std::vector<Entry> entries;
  std::vector<const View*> ancestors;
  Point offset;  // the root's place in the window

  // `rect`: the view's frame in root coordinates; `clip`: what the ancestors let show.
  void visit(const View& v, Rect rect, Rect clip, int layer = 0) {
    if (!v.isShown()) return;
    if (v.rendersOnTop()) ++layer;
    std::string line = v.renderLine();
    if (!line.empty() && !uncoveredPart(v, rect.intersection(clip).offsetBy(offset.x, offset.y)).isEmpty()) {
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
  const Rect inWindow = root.convertRectTo(root.bounds(), nullptr);
  w.offset = Point(inWindow.minX(), inWindow.minY());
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

Rect uncoveredPart(const View& view, Rect visible) {
  std::vector<Rect> bands;
  // What is drawn over the view: at each level up, the siblings after the one on its way.
  for (const View* child = &view; const View* parent = child->superview(); child = parent) {
    const auto& siblings = parent->subviews();
    auto it = std::find_if(siblings.begin(), siblings.end(), [child](const auto& s) { return s.get() == child; });
    if (it == siblings.end()) continue;
    for (++it; it != siblings.end(); ++it) collectBarBands(**it, &bands);
  }
  for (const Rect& band : bands) {
    visible = uncoveredBy(visible, band);
    if (visible.isEmpty()) break;
  }
  return visible;
}

Rect visiblePart(const View& view) {
  if (!shownWithAncestors(view)) return Rect(0, 0, 0, 0);
  return uncoveredPart(view, clippedRect(view));
}

std::string renderView(const View& root) {
  std::string out;
  for (const auto& line : renderLines(root)) out += line + "\n";
  return out;
}

}  // namespace ui
