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

// Whether `v`, drawn at `opacity` (its own alpha times its ancestors'), hides what lies beneath
// it: a view that is not a bar with an opaque background colour, at full strength.
bool isOpaque(const View& v, double opacity) {
  const auto& background = v.backgroundColor();
  return opacity >= 1 && background && background->alpha >= 1;
}

// The product of the alphas of `v` and every view above it.
double opacityOf(const View& v) {
  double opacity = 1;
  for (const View* a = &v; a; a = a->superview()) opacity *= a->alpha();
  return opacity;
}

// What hides the views drawn before it where it lies (window coordinates): a navigation bar's
// band, or an opaque view's own rectangle.
struct Cover {
  Rect rect;
  const View* view;
};

// The covers in the tree under `v` (itself included), `v` drawn at `opacity` with its ancestors.
void collectCovers(const View& v, double opacity, std::vector<Cover>* out) {
  if (!v.isShown()) return;
  opacity *= v.alpha();
  if (dynamic_cast<const NavigationBar*>(&v)) {
    if (!shownWithAncestors(v)) return;
    const Rect bar = clippedRect(v);
    if (!bar.isEmpty()) out->push_back({barBand(bar), &v});
    return;
  }
  if (isOpaque(v, opacity)) {
    if (const Rect own = clippedRect(v); !own.isEmpty()) out->push_back({own, &v});
  }
  for (const auto& child : v.subviews()) collectCovers(*child, opacity, out);
}

// The covers drawn over `view`: at each level up, in the siblings after the one on its way;
// the innermost level's first.
std::vector<Cover> coversOver(const View& view) {
  std::vector<Cover> covers;
  for (const View* child = &view; const View* parent = child->superview(); child = parent) {
    const auto& siblings = parent->subviews();
    auto it = std::find_if(siblings.begin(), siblings.end(), [child](const auto& s) { return s.get() == child; });
    if (it == siblings.end()) continue;
    const double opacity = opacityOf(*parent);
    for (++it; it != siblings.end(); ++it) collectCovers(**it, opacity, &covers);
  }
  return covers;
}

// What `cover` leaves of `r`: `r` when they do not meet, nothing when it covers `r`, else the
// largest of the strips of `r` above, below, left and right of it.
Rect uncoveredBy(Rect r, Rect cover) {
  if (!r.intersects(cover)) return r;
  const Rect strips[] = {
      Rect(r.minX(), r.minY(), r.width(), cover.minY() - r.minY()),
      Rect(r.minX(), cover.maxY(), r.width(), r.maxY() - cover.maxY()),
      Rect(r.minX(), r.minY(), cover.minX() - r.minX(), r.height()),
      Rect(cover.maxX(), r.minY(), r.maxX() - cover.maxX(), r.height()),
  };
  Rect best(r.minX(), r.minY(), 0, 0);
  for (const Rect& s : strips) {
    if (!s.isEmpty() && (best.isEmpty() || s.width() * s.height() > best.width() * best.height())) best = s;
  }
  return best;
}

bool containsRect(const Rect& outer, const Rect& inner) {
  return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
         inner.maxY() <= outer.maxY();
}

struct Entry {
  int layer;
  double y, x;
  std::size_t order;
  std::string line;
  Rect visible;           // its part inside the window and the clipping views, in window coordinates
  std::size_t after = 0;  // the walk's count once past its subtree: the covers counted from here on lie over it
};

// A cover met on the walk: its place in drawing order and what it hides.
struct WalkedCover {
  std::size_t order;
  Rect rect;
};

// One walk over the tree in drawing order. The covers over a view (bars, opaque views) are the
// ones drawn after all of its subtree, so each line's view is cut by them once the walk is done.
struct Walker {
  std::vector<Entry> entries;
  std::vector<WalkedCover> covers;    // in walk order
  std::vector<std::size_t> finished;  // the entries as the walk leaves their subtrees
  std::vector<const View*> ancestors;
  Point offset;  // the root's place in the window
  std::size_t count = 0;

  // `rect`: the view's frame in root coordinates; `clip`: what the ancestors let show;
  // `opacity`: the product of the ancestors' alphas.
  void visit(const View& v, Rect rect, Rect clip, double opacity, int layer = 0) {
    if (!v.isShown()) return;
    ++count;
    opacity *= v.alpha();
    if (v.rendersOnTop()) ++layer;
    const Rect visible = rect.intersection(clip).offsetBy(offset.x, offset.y);
    if (!visible.isEmpty()) {
      if (dynamic_cast<const NavigationBar*>(&v))
        covers.push_back({count, barBand(visible)});
      else if (isOpaque(v, opacity))
        covers.push_back({count, visible});
    }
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
        visit(*child, Rect(base.x + f.x(), base.y + f.y(), f.width(), f.height()), childClip, opacity, layer);
      }
      ancestors.pop_back();
    }
    if (entry) {
      entries[*entry].after = count;
      finished.push_back(*entry);
    }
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
  w.visit(root, own, clip, root.superview() ? opacityOf(*root.superview()) : 1.0);

  // Each line's view cut by the covers drawn over it (those after its subtree), then by those
  // over the root from outside it; a view they hide wholly has no line. The entries are taken
  // from the last subtree the walk left back to the first, so the covers over each one join as
  // the walk's count drops; a cover inside one drawn after it hides nothing more and is left
  // out, so a line is cut by the covers that show, not by every view drawn over it.
  std::vector<Rect> over;  // the covers over the current entry, the last drawn first
  std::size_t next = w.covers.size();
  const std::vector<Cover> outside = coversOver(root);
  std::vector<bool> hidden(w.entries.size(), false);
  for (auto it = w.finished.rbegin(); it != w.finished.rend(); ++it) {
    const Entry& e = w.entries[*it];
    for (; next > 0 && w.covers[next - 1].order > e.after; --next) {
      const Rect& rect = w.covers[next - 1].rect;
      if (std::none_of(over.begin(), over.end(), [&](const Rect& o) { return containsRect(o, rect); }))
        over.push_back(rect);
    }
    Rect visible = e.visible;
    for (const Rect& r : over) {
      visible = uncoveredBy(visible, r);
      if (visible.isEmpty()) break;
    }
    for (const Cover& c : outside) visible = uncoveredBy(visible, c.rect);
    hidden[*it] = visible.isEmpty();
  }
  std::erase_if(w.entries, [&](const Entry& e) { return hidden[e.order]; });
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
  for (const Cover& cover : coversOver(view)) {
    visible = uncoveredBy(visible, cover.rect);
    if (visible.isEmpty()) break;
  }
  return visible;
}

Rect visiblePart(const View& view) {
  if (!shownWithAncestors(view)) return Rect(0, 0, 0, 0);
  return uncoveredPart(view, clippedRect(view));
}

std::shared_ptr<View> coveringView(const View& view) {
  if (!shownWithAncestors(view)) return nullptr;
  Rect visible = clippedRect(view);
  if (visible.isEmpty()) return nullptr;
  for (const Cover& cover : coversOver(view)) {
    visible = uncoveredBy(visible, cover.rect);
    if (visible.isEmpty()) return const_cast<View*>(cover.view)->shared_from_this();
  }
  return nullptr;
}

std::string renderView(const View& root) {
  std::string out;
  for (const auto& line : renderLines(root)) out += line + "\n";
  return out;
}

}  // namespace ui
