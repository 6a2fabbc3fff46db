/*
 * Records an outline as a list of commands, each with up to three points, while `current_` tracks
 * the pen so that implicit starts and relative moves know where they begin. Quadratics, arcs,
 * ovals and rounded corners are all turned into cubic curves before they are stored, so readers of
 * `commands()` only ever meet moveTo, lineTo, cubicTo and close. The shape helpers are built from
 * those four calls. `addPath` and `shift` copy commands moved by an offset, and `getBounds` scans
 * the stored points.
 */
#include "ui/painting/path.h"

#include <cmath>
#include <numbers>

namespace ui {

namespace {

// The control-point distance for approximating a quarter circle with one cubic curve.
constexpr double kKappa = 0.5522847498307936;

}  // namespace

void Path::moveTo(double x, double y) {
  commands_.push_back({Verb::moveTo, {{x, y}}});
  current_ = {x, y};
}

void Path::lineTo(double x, double y) {
  // A line with no command before it first opens a sub-path at the current point, so the command
  // list always begins with a moveTo.
  if (commands_.empty()) moveTo(current_.dx, current_.dy);
  commands_.push_back({Verb::lineTo, {{x, y}}});
  current_ = {x, y};
}

void Path::relativeLineTo(double dx, double dy) { lineTo(current_.dx + dx, current_.dy + dy); }

void Path::quadraticBezierTo(double x1, double y1, double x2, double y2) {
  // A quadratic curve is a cubic with control points two thirds of the way to the quadratic's.
  Offset p0 = current_;
  // Example: from (0,0) with control (3,3) to (3,0), c1 is (0,0) + (3,3)·2/3 = (2,2) and c2 is
  // (3,0) + (0,3)·2/3 = (3,2).
  Offset c1 = p0 + (Offset{x1, y1} - p0) * (2.0 / 3.0);
  Offset c2 = Offset{x2, y2} + (Offset{x1, y1} - Offset{x2, y2}) * (2.0 / 3.0);
  cubicTo(c1.dx, c1.dy, c2.dx, c2.dy, x2, y2);
}

void Path::cubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (commands_.empty()) moveTo(current_.dx, current_.dy);
  commands_.push_back({Verb::cubicTo, {{x1, y1}, {x2, y2}, {x3, y3}}});
  current_ = {x3, y3};
}

void Path::arcTo(const Rect& oval, double startAngle, double sweepAngle, bool forceMoveTo) {
  Offset c = oval.center();
  double rx = oval.width() / 2;
  double ry = oval.height() / 2;
  auto at = [&](double a) { return Offset{c.dx + rx * std::cos(a), c.dy + ry * std::sin(a)}; };
  Offset start = at(startAngle);
  if (forceMoveTo || commands_.empty()) {
    moveTo(start.dx, start.dy);
  } else {
    lineTo(start.dx, start.dy);
  }
  if (sweepAngle == 0) return;
  // Split into pieces of at most a quarter turn, each one cubic curve.
  int pieces = int(std::ceil(std::abs(sweepAngle) / (std::numbers::pi / 2) - 1e-9));
  // A nonzero sweep too small to reach one piece after the subtraction still gets one curve.
  if (pieces < 1) pieces = 1;
  double step = sweepAngle / pieces;
  // For a quarter turn this is 4/3·tan(π/8) ≈ 0.5523, the same value as kKappa.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  double a = startAngle;
  for (int i = 0; i < pieces; ++i) {
    double b = a + step;
    Offset p0 = at(a);
    Offset p3 = at(b);
    // The derivative of (cos a, sin a) is (−sin a, cos a). c1 steps forward along the tangent at
    // the start and c2 steps back along it from the end, each scaled by rx and ry.
    Offset c1{p0.dx - k * rx * std::sin(a), p0.dy + k * ry * std::cos(a)};
    Offset c2{p3.dx + k * rx * std::sin(b), p3.dy - k * ry * std::cos(b)};
    cubicTo(c1.dx, c1.dy, c2.dx, c2.dy, p3.dx, p3.dy);
    a = b;
  }
}

void Path::close() {
  if (commands_.empty()) return;
  commands_.push_back({Verb::close, {}});
  // After a close the current point goes back to the sub-path's start.
  for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
    if (it->verb == Verb::moveTo) {
      current_ = it->points[0];
      break;
    }
  }
}

void Path::addRect(const Rect& r) {
  moveTo(r.left, r.top);
  lineTo(r.right, r.top);
  lineTo(r.right, r.bottom);
  lineTo(r.left, r.bottom);
  close();
}

void Path::addRRect(const RRect& input) {
  if (input.isRect()) {
    addRect(input.rect);
    return;
  }
  RRect rr = input.scaleRadii();
  const Rect& r = rr.rect;
  auto corner = [this](Offset from, Offset ctrl1, Offset ctrl2, Offset to) {
    lineTo(from.dx, from.dy);
    // A corner with zero radius adds only the line, with no degenerate curve.
    if (from != to) cubicTo(ctrl1.dx, ctrl1.dy, ctrl2.dx, ctrl2.dy, to.dx, to.dy);
  };
  double k = kKappa;
  // Starting just past the top-left curve lets the last corner end exactly where the outline
  // began.
  moveTo(r.left + rr.topLeft.x, r.top);
  // Top right.
  corner({r.right - rr.topRight.x, r.top}, {r.right - rr.topRight.x * (1 - k), r.top},
         {r.right, r.top + rr.topRight.y * (1 - k)}, {r.right, r.top + rr.topRight.y});
  // Bottom right.
  corner({r.right, r.bottom - rr.bottomRight.y}, {r.right, r.bottom - rr.bottomRight.y * (1 - k)},
         {r.right - rr.bottomRight.x * (1 - k), r.bottom}, {r.right - rr.bottomRight.x, r.bottom});
  // Bottom left.
  corner({r.left + rr.bottomLeft.x, r.bottom}, {r.left + rr.bottomLeft.x * (1 - k), r.bottom},
         {r.left, r.bottom - rr.bottomLeft.y * (1 - k)}, {r.left, r.bottom - rr.bottomLeft.y});
  // Top left.
  corner({r.left, r.top + rr.topLeft.y}, {r.left, r.top + rr.topLeft.y * (1 - k)},
         {r.left + rr.topLeft.x * (1 - k), r.top}, {r.left + rr.topLeft.x, r.top});
  close();
}

void Path::addOval(const Rect& oval) {
  arcTo(oval, 0, 2 * std::numbers::pi, true);
  close();
}

void Path::addArc(const Rect& oval, double startAngle, double sweepAngle) {
  arcTo(oval, startAngle, sweepAngle, true);
}

void Path::addPolygon(const std::vector<Offset>& points, bool closePath) {
  if (points.empty()) return;
  moveTo(points[0].dx, points[0].dy);
  for (std::size_t i = 1; i < points.size(); ++i) lineTo(points[i].dx, points[i].dy);
  if (closePath) close();
}

void Path::addPath(const Path& other, Offset offset) {
  for (const Command& c : other.commands_) {
    Command moved = c;
    // Every point slot is moved, including those a verb does not read.
    for (Offset& p : moved.points) p += offset;
    commands_.push_back(moved);
  }
  current_ = other.current_ + offset;
}

Path Path::shift(Offset offset) const {
  Path p;
  // The fill type is copied here because addPath leaves it unchanged.
  p.fillType_ = fillType_;
  p.addPath(*this, offset);
  return p;
}

Rect Path::getBounds() const {
  bool any = false;
  Rect b;
  auto include = [&](Offset p) {
    if (!any) {
      b = {p.dx, p.dy, p.dx, p.dy};
      any = true;
    } else {
      b = b.expandToInclude({p.dx, p.dy, p.dx, p.dy});
    }
  };
  for (const Command& c : commands_) {
    // Only the slots each verb uses are counted: three for a cubic, none for close, one otherwise.
    int n = c.verb == Verb::cubicTo ? 3 : c.verb == Verb::close ? 0 : 1;
    for (int i = 0; i < n; ++i) include(c.points[i]);
  }
  // An empty path gives a default-constructed Rect.
  return b;
}

}  // namespace ui
