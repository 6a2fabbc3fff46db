#pragma once

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "ui/foundation/color.h"
#include "ui/foundation/geometry.h"
#include "ui/foundation/matrix.h"
#include "ui/painting/image.h"
#include "ui/painting/paint.h"
#include "ui/painting/path.h"

namespace ui {

class ParagraphLayout;
class PictureLayer;

// The drawing commands of a display list. Coordinates are logical pixels in the space the
// canvas had when the command was recorded; the raster step scales by the device pixel ratio.
namespace ops {
struct Save {};
// Draws everything up to the matching Restore into a group, then composites it at `opacity`.
struct SaveLayer {
  std::optional<Rect> bounds;
  double opacity = 1;
};
struct Restore {};
struct Transform {
  Matrix matrix;
};
struct ClipRect {
  Rect rect;
  bool antiAlias;
};
struct ClipRRect {
  RRect rrect;
  bool antiAlias;
};
struct ClipPath {
  std::shared_ptr<const Path> path;
  bool antiAlias;
};
struct DrawColor {
  Color color;
};
struct DrawRect {
  Rect rect;
  Paint paint;
};
struct DrawRRect {
  RRect rrect;
  Paint paint;
};
// The area between two rounded rectangles (a border ring).
struct DrawDRRect {
  RRect outer;
  RRect inner;
  Paint paint;
};
struct DrawOval {
  Rect oval;
  Paint paint;
};
struct DrawLine {
  Offset p1;
  Offset p2;
  Paint paint;
};
struct DrawPath {
  std::shared_ptr<const Path> path;
  Paint paint;
};
struct DrawImageRect {
  ImagePtr image;
  Rect src;
  Rect dst;
  Paint paint;
};
struct DrawParagraph {
  std::shared_ptr<const ParagraphLayout> paragraph;
  Offset offset;
};
// A Gaussian-blurred rounded rectangle: the raster step draws it from a cached mask.
struct DrawBoxShadow {
  RRect rrect;
  Color color;
  double sigma;
};
// The shadow a shape lifted to `elevation` casts, as material surfaces draw it.
struct DrawShadow {
  std::shared_ptr<const Path> path;
  Color color;
  double elevation;
  bool transparentOccluder;
  // Set when the shape is a rounded rectangle, which lets the raster step fill its inside plainly.
  std::optional<RRect> rrect;
};
// Another layer's content at `offset`, drawn from its cached raster when it can be.
struct DrawLayer {
  std::shared_ptr<PictureLayer> layer;
  Offset offset;
};
}  // namespace ops

using DisplayListOp =
    std::variant<ops::Save, ops::SaveLayer, ops::Restore, ops::Transform, ops::ClipRect,
                 ops::ClipRRect, ops::ClipPath, ops::DrawColor, ops::DrawRect, ops::DrawRRect,
                 ops::DrawDRRect, ops::DrawOval, ops::DrawLine, ops::DrawPath, ops::DrawImageRect,
                 ops::DrawParagraph, ops::DrawBoxShadow, ops::DrawShadow, ops::DrawLayer>;

// A recorded list of drawing commands, immutable once finished, with a conservative bound of
// everything it draws.
class DisplayList {
 public:
  const std::vector<DisplayListOp>& ops() const { return ops_; }
  // The area the commands may touch, in the list's own coordinates; empty when nothing draws.
  const Rect& bounds() const { return bounds_; }
  bool isEmpty() const { return ops_.empty(); }
  // True when the list draws other layers (whose content may change without this list).
  bool containsLayers() const { return containsLayers_; }
  // For each command, the area it may touch in the list's own coordinates, within the clip it
  // was recorded under; empty for commands that draw nothing themselves (saves, restores,
  // transforms, clips) and for those clipped away. A layer's area is what it had when recorded.
  const std::vector<Rect>& opBounds() const { return opBounds_; }

 private:
  friend class Canvas;
  std::vector<DisplayListOp> ops_;
  std::vector<Rect> opBounds_;
  Rect bounds_;
  bool containsLayers_ = false;
};

// Records drawing commands into a display list, tracking the transform and clip so that the
// list knows its bounds.
class Canvas {
 public:
  Canvas();

  void save();
  // Like save(), but the drawing up to the matching restore() is composited at `opacity`.
  void saveLayer(std::optional<Rect> bounds, double opacity);
  void restore();
  // The number of saved states (1 when nothing is saved).
  int getSaveCount() const { return int(states_.size()); }
  void restoreToCount(int count);

  void translate(double dx, double dy);
  void scale(double sx, double sy);
  void scale(double s) { scale(s, s); }
  void rotate(double radians);
  void transform(const Matrix& matrix);
  const Matrix& getTotalMatrix() const { return states_.back().matrix; }

  void clipRect(const Rect& rect, bool doAntiAlias = true);
  void clipRRect(const RRect& rrect, bool doAntiAlias = true);
  void clipPath(const Path& path, bool doAntiAlias = true);
  // The clip's bounds in the current coordinates, or nothing when nothing is clipped.
  std::optional<Rect> localClipBounds() const;

  void drawColor(Color color);
  void drawRect(const Rect& rect, const Paint& paint);
  void drawRRect(const RRect& rrect, const Paint& paint);
  void drawDRRect(const RRect& outer, const RRect& inner, const Paint& paint);
  void drawCircle(Offset center, double radius, const Paint& paint);
  void drawOval(const Rect& oval, const Paint& paint);
  void drawLine(Offset p1, Offset p2, const Paint& paint);
  void drawPath(const Path& path, const Paint& paint);
  void drawPath(std::shared_ptr<const Path> path, const Paint& paint);
  // An arc of the ellipse in `oval`; with `useCenter` the wedge to the centre.
  void drawArc(const Rect& oval, double startAngle, double sweepAngle, bool useCenter,
               const Paint& paint);
  void drawImageRect(ImagePtr image, const Rect& src, const Rect& dst, const Paint& paint);
  void drawImage(ImagePtr image, Offset offset, const Paint& paint);
  void drawParagraph(std::shared_ptr<const ParagraphLayout> paragraph, Offset offset);
  // A blurred copy of `rrect` in `color`, Gaussian with standard deviation `sigma`.
  void drawBoxShadow(const RRect& rrect, Color color, double sigma);
  void drawShadow(const Path& path, Color color, double elevation, bool transparentOccluder);
  // The same for a rounded rectangle (drawn faster).
  void drawShadow(const RRect& rrect, Color color, double elevation, bool transparentOccluder);
  void drawLayer(std::shared_ptr<PictureLayer> layer, Offset offset);

  // Ends recording and hands out the list; the canvas starts empty again. In a list that draws
  // layers, each run of costly commands (shadows, text, pictures, paths) recorded outside any
  // save becomes a layer of its own, as the platform closes a picture around each child layer:
  // the raster step can then keep it as a raster while the layers between change. `owner`
  // names what the list is recorded for, the same each time it is recorded again (a repaint
  // boundary's layer): a run recorded again for it gets its layer back, with its raster.
  std::shared_ptr<const DisplayList> finish(const void* owner = nullptr);
  // True when nothing was recorded since the start or the last finish().
  bool isEmpty() const { return list_->ops_.empty(); }

 private:
  struct State {
    Matrix matrix;
    std::optional<Rect> clip;  // in the list's root coordinates
    // For a state opened by saveLayer without bounds: its command, and the root-space bounds
    // of what is drawn inside, written into the command on restore so that the raster step
    // makes a group only as big as its content.
    std::optional<std::size_t> layerOp;
    std::optional<Rect> layerContent;
    bool layerHasSublayers = false;
  };
  // Appends a command that touches `bounds` (root coordinates; empty for none).
  void push(DisplayListOp op, const Rect& bounds = {});
  // Grows the list's bounds by `localRect` (in current coordinates) within the clip; returns the
  // part added, in root coordinates (empty when clipped away).
  Rect include(const Rect& localRect);
  Rect includeStroke(Rect localRect, const Paint& paint);

  // A list that draws layers with its own commands split into layers too: see finish().
  std::unique_ptr<DisplayList> withRunsAsLayers(std::unique_ptr<DisplayList> list,
                                                const void* owner) const;

  std::unique_ptr<DisplayList> list_;
  bool hasBounds_ = false;
  std::vector<State> states_;
  // For each command: whether it was recorded with nothing saved, clipped or grouped and only
  // moved (so that it can go into a layer of its own), and where the move put it.
  std::vector<bool> atTop_;
  std::vector<Offset> origins_;
};

}  // namespace ui
