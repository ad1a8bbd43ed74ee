#include "platform/ui/render.h"

#include <algorithm>
#include <optional>
#include <vector>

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

// The window band a navigation bar on screen at `bar` (window coordinates) hides: from the
// window's top (the status bar's band, which the bar's background reaches under) down to the
// bar's lower edge, across the bar's width.
Rect barBand(Rect bar) { return Rect(bar.minX(), 0, bar.width(), bar.maxY()); }

// The bands of the navigation bars on screen in the tree under `v` (itself included).
void collectBarBands(const View& v, std::vector<Rect>* out) {
  if (!v.isShown()) return;
  if (dynamic_cast<const NavigationBar*>(&v)) {
    if (!shownWithAncestors(v)) return;
    const Rect bar = clippedRect(v);
    if (!bar.isEmpty()) out->push_back(barBand(bar));
    return;
  }
  for (const auto& child : v.subviews()) collectBarBands(*child, out);
}

// The bands of the bars drawn over `view`: at each level up, in the siblings after the one on
// its way; the innermost level's first.
std::vector<Rect> barsOver(const View& view) {
  std::vector<Rect> bands;
  for (const View* child = &view; const View* parent = child->superview(); child = parent) {
    const auto& siblings = parent->subviews();
    auto it = std::find_if(siblings.begin(), siblings.end(), [child](const auto& s) { return s.get() == child; });
    if (it == siblings.end()) continue;
    for (++it; it != siblings.end(); ++it) collectBarBands(**it, &bands);
  }
  return bands;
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
  Rect visible;           // its part inside the window and the clipping views, in window coordinates
  std::size_t after = 0;  // the walk's count once past its subtree: the bars counted from here on lie over it
};

// A navigation bar met on the walk: its place in drawing order and the band it hides.
struct Bar {
  std::size_t order;
  Rect band;
};

// One walk over the tree in drawing order. The bars over a view are the ones drawn after all
// of its subtree, so each line's view is cut by them once the walk is done: one walk, whatever
// the number of views.
struct Walker {
  std::vector<Entry> entries;
  std::vector<Bar> bars;
  std::vector<const View*> ancestors;
  Point offset;  // the root's place in the window
  std::size_t count = 0;

  // `rect`: the view's frame in root coordinates; `clip`: what the ancestors let show.
  void visit(const View& v, Rect rect, Rect clip, int layer = 0) {
    if (!v.isShown()) return;
    ++count;
    if (v.rendersOnTop()) ++layer;
    const Rect visible = rect.intersection(clip).offsetBy(offset.x, offset.y);
    if (dynamic_cast<const NavigationBar*>(&v) && !visible.isEmpty()) bars.push_back({count, barBand(visible)});
    std::string line = v.renderLine();
    std::optional<std::size_t> entry;
    if (!line.empty() && !visible.isEmpty()) {
      bool shown = std::all_of(ancestors.begin(), ancestors.end(), [&](const View* a) { return a->rendersSubview(v); });
      if (shown) {
        entry = entries.size();
        entries.push_back({layer, rect.y(), rect.x(), entries.size(), std::move(line), visible});
      }
    }
    Rect childClip = v.clipsToBounds() ? clip.intersection(rect) : clip;
    if (!(childClip.isEmpty() && v.clipsToBounds())) {
      Point base(rect.x() - v.bounds().x(), rect.y() - v.bounds().y());
      ancestors.push_back(&v);
      for (const auto& child : v.subviews()) {
        Rect f = child->frame();
        visit(*child, Rect(base.x + f.x(), base.y + f.y(), f.width(), f.height()), childClip, layer);
      }
      ancestors.pop_back();
    }
    if (entry) entries[*entry].after = count;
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
  // Each line's view cut by the bars drawn over it: those after its subtree, innermost first,
  // then those over the root from outside it. A view they hide wholly has no line.
  const std::vector<Rect> outside = barsOver(root);
  std::erase_if(w.entries, [&](const Entry& e) {
    Rect visible = e.visible;
    for (const Bar& bar : w.bars) {
      if (bar.order > e.after) visible = uncoveredBy(visible, bar.band);
    }
    for (const Rect& band : outside) visible = uncoveredBy(visible, band);
    return visible.isEmpty();
  });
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
  for (const Rect& band : barsOver(view)) {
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
