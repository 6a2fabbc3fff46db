#pragma once

#include <vector>

#include "ui/foundation/geometry.h"

namespace ui {

// Which points a path with crossing edges covers.
enum class PathFillType { nonZero, evenOdd };

// An outline of straight lines, cubic curves and arcs, recorded as commands and replayed onto a
// Cairo context by the raster step.
class Path {
 public:
  enum class Verb { moveTo, lineTo, cubicTo, close };
  // One command; `points` holds 1 point for moveTo/lineTo, 3 for cubicTo, none for close.
  struct Command {
    Verb verb;
    Offset points[3];
  };

  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void relativeLineTo(double dx, double dy);
  void quadraticBezierTo(double x1, double y1, double x2, double y2);
  void cubicTo(double x1, double y1, double x2, double y2, double x3, double y3);
  // An arc of the ellipse inscribed in `oval`, from `startAngle` sweeping `sweepAngle` radians
  // (positive is clockwise on screen). Starts a new sub-path unless `forceMoveTo` is false, in
  // which case a line joins the current point to the arc's start.
  void arcTo(const Rect& oval, double startAngle, double sweepAngle, bool forceMoveTo);
  void close();

  void addRect(const Rect& rect);
  void addRRect(const RRect& rrect);
  void addOval(const Rect& oval);
  void addArc(const Rect& oval, double startAngle, double sweepAngle);
  void addPolygon(const std::vector<Offset>& points, bool close);
  void addPath(const Path& other, Offset offset);

  // The same outline moved by `offset`.
  Path shift(Offset offset) const;
  // The box around every point of the path (control points included, so it may be larger than
  // the outline).
  Rect getBounds() const;
  bool isEmpty() const { return commands_.empty(); }

  PathFillType fillType() const { return fillType_; }
  void setFillType(PathFillType type) { fillType_ = type; }

  const std::vector<Command>& commands() const { return commands_; }

 private:
  std::vector<Command> commands_;
  PathFillType fillType_ = PathFillType::nonZero;
  Offset current_;
};

}  // namespace ui
