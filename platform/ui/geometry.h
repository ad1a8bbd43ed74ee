#pragma once

#include <algorithm>
#include <string>

namespace ui {

struct Point {
  double x = 0, y = 0;
  constexpr Point() = default;
  constexpr Point(double x_, double y_) : x(x_), y(y_) {}
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(double w, double h) : width(w), height(h) {}
  bool operator==(const Size&) const = default;
};

// A rectangle with its origin at the top-left (y grows downwards).
struct Rect {
  Point origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}
  constexpr Rect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}
  bool operator==(const Rect&) const = default;

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  Point center() const { return {midX(), midY()}; }
  // Empty: no area (zero or negative width or height).
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  // Half-open: the left/top edges belong to the rectangle, the right/bottom edges do not.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  bool intersects(const Rect& o) const { return !intersection(o).isEmpty(); }
  // The common part; an empty rectangle (zero size) when they do not overlap.
  Rect intersection(const Rect& o) const {
    double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
    double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
    if (x1 <= x0 || y1 <= y0) return Rect(x0, y0, 0, 0);
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  Rect offsetBy(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
  Rect insetBy(double dx, double dy) const {
    return Rect(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
  }
};

struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  constexpr EdgeInsets() = default;
  constexpr EdgeInsets(double t, double l, double b, double r) : top(t), left(l), bottom(b), right(r) {}
  bool operator==(const EdgeInsets&) const = default;
};

inline Rect insetRect(const Rect& r, const EdgeInsets& in) {
  return Rect(r.x() + in.left, r.y() + in.top, r.width() - in.left - in.right, r.height() - in.top - in.bottom);
}

// RGBA, each component 0..1.
struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;
  constexpr Color() = default;
  constexpr Color(double r, double g, double b, double a = 1) : red(r), green(g), blue(b), alpha(a) {}
  bool operator==(const Color&) const = default;

  // Components 0..255 (alpha 0..1), as designers give them.
  static constexpr Color rgb255(double r, double g, double b, double a = 1) {
    return Color(r / 255.0, g / 255.0, b / 255.0, a);
  }
  static constexpr Color white(double w = 1, double a = 1) { return Color(w, w, w, a); }
  static constexpr Color black() { return Color(0, 0, 0, 1); }
  static constexpr Color clear() { return Color(0, 0, 0, 0); }
  static constexpr Color gray() { return Color(0.5, 0.5, 0.5, 1); }
  static constexpr Color lightGray() { return Color(2.0 / 3, 2.0 / 3, 2.0 / 3, 1); }
  static constexpr Color darkGray() { return Color(1.0 / 3, 1.0 / 3, 1.0 / 3, 1); }
  Color withAlpha(double a) const { return Color(red, green, blue, a); }
};

struct Font {
  bool bold = false;
  double size = 17;
  constexpr Font() = default;
  constexpr Font(double s, bool b = false) : bold(b), size(s) {}
  bool operator==(const Font&) const = default;
  static constexpr Font systemFont(double s) { return Font(s, false); }
  static constexpr Font boldSystemFont(double s) { return Font(s, true); }
  // Height of one line of text in this font.
  double lineHeight() const { return size * 1.2; }
};

// An image: a bundled one by name, or one to be loaded from a URL. Names are
// normalised so "x", "x.png" and "x@2x.png" are one image.
class Image {
 public:
  Image() = default;
  static Image named(const std::string& name) {
    Image i;
    i.name_ = normaliseName(name);
    return i;
  }
  static Image fromURL(const std::string& url) {
    Image i;
    i.url_ = url;
    return i;
  }
  static std::string normaliseName(std::string n) {
    auto endsWith = [&](const std::string& s) {
      return n.size() >= s.size() && n.compare(n.size() - s.size(), s.size(), s) == 0;
    };
    if (endsWith(".png")) n.resize(n.size() - 4);
    if (endsWith("@2x")) n.resize(n.size() - 3);
    return n;
  }
  const std::string& name() const { return name_; }
  const std::string& url() const { return url_; }
  bool isURL() const { return !url_.empty(); }
  bool empty() const { return name_.empty() && url_.empty(); }
  // What a rendering shows: the name, or the URL.
  const std::string& description() const { return isURL() ? url_ : name_; }
  // Point size; zero when unknown (the image cache fills it for loaded images).
  Size size() const { return size_; }
  Image withSize(Size s) const {
    Image i = *this;
    i.size_ = s;
    return i;
  }
  bool operator==(const Image& o) const { return name_ == o.name_ && url_ == o.url_; }

 private:
  std::string name_, url_;
  Size size_;
};

// A 2-D affine transform limited to scale and translation (enough for the
// screens' zoom and slide effects).
struct Transform {
  double sx = 1, sy = 1, tx = 0, ty = 0;
  bool operator==(const Transform&) const = default;
  static constexpr Transform identity() { return Transform{}; }
  static constexpr Transform scale(double sx, double sy) { return Transform{sx, sy, 0, 0}; }
  static constexpr Transform translation(double tx, double ty) { return Transform{1, 1, tx, ty}; }
  bool isIdentity() const { return *this == Transform{}; }
};

enum class TextAlignment { Left, Center, Right };

}  // namespace ui
