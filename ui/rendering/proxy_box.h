#pragma once

#include <functional>
#include <optional>

#include "ui/foundation/geometry.h"
#include "ui/foundation/matrix.h"
#include "ui/painting/decoration.h"
#include "ui/painting/paint.h"
#include "ui/painting/path.h"
#include "ui/rendering/render_box.h"
#include "ui/rendering/render_object_with_child.h"

namespace ui {

struct PointerEvent;

// A box that takes its child's size and paints and hit-tests it in place; the base of the
// single-child boxes that only add an effect (opacity, clip, decoration...).
class RenderProxyBox : public RenderObjectWithChild<RenderBox, RenderBox> {
 public:
  explicit RenderProxyBox(RenderBox* child = nullptr);

  void paint(PaintingContext& context, Offset offset) override;

 protected:
  void performLayout() override;
  Size computeDryLayout(const BoxConstraints& constraints) const override;
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;
  std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) const override;
  bool hitTestChildren(HitTestResult& result, Offset position) override;
};

// How a box with a hit-test behaviour takes hits: only through its children, always (and hides
// what is behind it), or always while letting what is behind it be hit too.
enum class HitTestBehavior { deferToChild, opaque, translucent };

// A proxy box whose own hit test follows a HitTestBehavior.
class RenderProxyBoxWithHitTestBehavior : public RenderProxyBox {
 public:
  explicit RenderProxyBoxWithHitTestBehavior(
      HitTestBehavior behavior = HitTestBehavior::deferToChild, RenderBox* child = nullptr);
  HitTestBehavior behavior() const { return behavior_; }
  void setBehavior(HitTestBehavior behavior) { behavior_ = behavior; }
  bool hitTest(HitTestResult& result, Offset position) override;

 protected:
  bool hitTestSelf(Offset) override { return behavior_ == HitTestBehavior::opaque; }

 private:
  HitTestBehavior behavior_;
};

// Adds `additionalConstraints` to the incoming ones (what SizedBox and ConstrainedBox do).
class RenderConstrainedBox : public RenderProxyBox {
 public:
  explicit RenderConstrainedBox(BoxConstraints additionalConstraints = {},
                                RenderBox* child = nullptr);
  const BoxConstraints& additionalConstraints() const { return additionalConstraints_; }
  void setAdditionalConstraints(BoxConstraints constraints);

 protected:
  void performLayout() override;
  Size computeDryLayout(const BoxConstraints& constraints) const override;
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;

 private:
  BoxConstraints additionalConstraints_;
};

// Caps the child's maximum size where the incoming constraints are unbounded.
class RenderLimitedBox : public RenderProxyBox {
 public:
  explicit RenderLimitedBox(double maxWidth = kInfinity, double maxHeight = kInfinity,
                            RenderBox* child = nullptr);
  void setMaxWidth(double value);
  void setMaxHeight(double value);

 protected:
  void performLayout() override;
  Size computeDryLayout(const BoxConstraints& constraints) const override;

 private:
  BoxConstraints limit(const BoxConstraints& c) const;
  double maxWidth_;
  double maxHeight_;
};

// Sizes itself (and its child, tightly) to `aspectRatio` = width / height within the
// constraints, preferring the largest width.
class RenderAspectRatio : public RenderProxyBox {
 public:
  explicit RenderAspectRatio(double aspectRatio, RenderBox* child = nullptr);
  double aspectRatio() const { return aspectRatio_; }
  void setAspectRatio(double ratio);

 protected:
  void performLayout() override;
  Size computeDryLayout(const BoxConstraints& constraints) const override;

 private:
  Size applyAspectRatio(const BoxConstraints& c) const;
  double aspectRatio_;
};

// Sizes its child to the child's maximum intrinsic width (what IntrinsicWidth does).
class RenderIntrinsicWidth : public RenderProxyBox {
 public:
  explicit RenderIntrinsicWidth(RenderBox* child = nullptr) : RenderProxyBox(child) {}

 protected:
  void performLayout() override;
  Size computeDryLayout(const BoxConstraints& constraints) const override;

 private:
  BoxConstraints childConstraints(const BoxConstraints& c) const;
};

// Sizes its child to the child's maximum intrinsic height.
class RenderIntrinsicHeight : public RenderProxyBox {
 public:
  explicit RenderIntrinsicHeight(RenderBox* child = nullptr) : RenderProxyBox(child) {}

 protected:
  void performLayout() override;
  Size computeDryLayout(const BoxConstraints& constraints) const override;

 private:
  BoxConstraints childConstraints(const BoxConstraints& c) const;
};

// Paints its child partly transparent. At 0 the child is not painted (but still laid out and
// hit-tested).
class RenderOpacity : public RenderProxyBox {
 public:
  explicit RenderOpacity(double opacity = 1.0, RenderBox* child = nullptr);
  double opacity() const { return opacity_; }
  void setOpacity(double opacity);
  void paint(PaintingContext& context, Offset offset) override;

 private:
  double opacity_;
  int alpha_;
};

enum class DecorationPosition { background, foreground };

// Paints a BoxDecoration behind (or in front of) its child.
class RenderDecoratedBox : public RenderProxyBox {
 public:
  explicit RenderDecoratedBox(BoxDecoration decoration = {},
                              DecorationPosition position = DecorationPosition::background,
                              RenderBox* child = nullptr);
  const BoxDecoration& decoration() const { return decoration_; }
  void setDecoration(BoxDecoration decoration);
  DecorationPosition position() const { return position_; }
  void setPosition(DecorationPosition position);
  void paint(PaintingContext& context, Offset offset) override;

 protected:
  bool hitTestSelf(Offset position) override;

 private:
  BoxDecoration decoration_;
  DecorationPosition position_;
};

// Clips its child to its box.
class RenderClipRect : public RenderProxyBox {
 public:
  explicit RenderClipRect(Clip clipBehavior = Clip::hardEdge, RenderBox* child = nullptr);
  void setClipBehavior(Clip clip);
  void paint(PaintingContext& context, Offset offset) override;
  bool hitTest(HitTestResult& result, Offset position) override;

 private:
  Clip clipBehavior_;
};

// Clips its child to its box with rounded corners (anti-aliased by default); hits outside the
// corners miss.
class RenderClipRRect : public RenderProxyBox {
 public:
  explicit RenderClipRRect(BorderRadius borderRadius = BorderRadius::zero(),
                           Clip clipBehavior = Clip::antiAlias, RenderBox* child = nullptr);
  const BorderRadius& borderRadius() const { return borderRadius_; }
  void setBorderRadius(BorderRadius radius);
  void setClipBehavior(Clip clip);
  void paint(PaintingContext& context, Offset offset) override;
  bool hitTest(HitTestResult& result, Offset position) override;

 private:
  BorderRadius borderRadius_;
  Clip clipBehavior_;
};

// Clips its child to the ellipse inscribed in its box.
class RenderClipOval : public RenderProxyBox {
 public:
  explicit RenderClipOval(Clip clipBehavior = Clip::antiAlias, RenderBox* child = nullptr);
  void setClipBehavior(Clip clip);
  void paint(PaintingContext& context, Offset offset) override;
  bool hitTest(HitTestResult& result, Offset position) override;

 private:
  Clip clipBehavior_;
};

// Clips its child to a path made for its size; null clipper clips to the box.
class RenderClipPath : public RenderProxyBox {
 public:
  using Clipper = std::function<Path(Size size)>;
  explicit RenderClipPath(Clipper clipper = {}, Clip clipBehavior = Clip::antiAlias,
                          RenderBox* child = nullptr);
  // Replaces the clipper; call markNeedsPaint yourself when only its output changed.
  void setClipper(Clipper clipper);
  void setClipBehavior(Clip clip);
  void paint(PaintingContext& context, Offset offset) override;
  bool hitTest(HitTestResult& result, Offset position) override;

 private:
  Path clipPath() const;
  Clipper clipper_;
  Clip clipBehavior_;
};

// Paints (and, unless told otherwise, hit-tests) its child through a transform. `origin`
// (an offset in the box) and `alignment` (a point of the box) move the transform's fixed point.
class RenderTransform : public RenderProxyBox {
 public:
  explicit RenderTransform(Matrix transform = {}, std::optional<Offset> origin = std::nullopt,
                           std::optional<Alignment> alignment = std::nullopt,
                           bool transformHitTests = true, RenderBox* child = nullptr);
  const Matrix& transform() const { return transform_; }
  void setTransform(const Matrix& transform);
  void setOrigin(std::optional<Offset> origin);
  void setAlignment(std::optional<Alignment> alignment);
  void setTransformHitTests(bool value) { transformHitTests_ = value; }
  // The transform as applied: about the origin and alignment point.
  Matrix effectiveTransform() const;

  void paint(PaintingContext& context, Offset offset) override;
  void applyPaintTransform(RenderObject* child, Matrix& transform) const override;
  bool hitTest(HitTestResult& result, Offset position) override;

 protected:
  bool hitTestChildren(HitTestResult& result, Offset position) override;

 private:
  Matrix transform_;
  std::optional<Offset> origin_;
  std::optional<Alignment> alignment_;
  bool transformHitTests_;
};

// While `ignoring`, neither it nor its subtree takes hits (what is behind can be hit).
class RenderIgnorePointer : public RenderProxyBox {
 public:
  explicit RenderIgnorePointer(bool ignoring = true, RenderBox* child = nullptr);
  bool ignoring() const { return ignoring_; }
  void setIgnoring(bool value) { ignoring_ = value; }
  bool hitTest(HitTestResult& result, Offset position) override;

 private:
  bool ignoring_;
};

// While `absorbing`, takes hits inside its box without passing them to its subtree, so nothing
// below or behind it gets them.
class RenderAbsorbPointer : public RenderProxyBox {
 public:
  explicit RenderAbsorbPointer(bool absorbing = true, RenderBox* child = nullptr);
  bool absorbing() const { return absorbing_; }
  void setAbsorbing(bool value) { absorbing_ = value; }
  bool hitTest(HitTestResult& result, Offset position) override;

 private:
  bool absorbing_;
};

// Paints its subtree into a layer of its own, which the raster step caches: a repaint inside
// does not repaint the parent, and moving the boundary (a scroll) re-composites the raster.
class RenderRepaintBoundary : public RenderProxyBox {
 public:
  explicit RenderRepaintBoundary(RenderBox* child = nullptr) : RenderProxyBox(child) {}
  bool isRepaintBoundary() const override { return true; }
};

// While `offstage`, lays its child out but takes no space, paints nothing and takes no hits
// (routes kept alive under others use it).
class RenderOffstage : public RenderProxyBox {
 public:
  explicit RenderOffstage(bool offstage = true, RenderBox* child = nullptr);
  bool offstage() const { return offstage_; }
  void setOffstage(bool value);
  void paint(PaintingContext& context, Offset offset) override;
  bool hitTest(HitTestResult& result, Offset position) override;

 protected:
  void performLayout() override;
  Size computeDryLayout(const BoxConstraints& constraints) const override;

 private:
  bool offstage_;
};

// Calls back with the raw pointer events that hit it (what Listener uses).
class RenderPointerListener : public RenderProxyBoxWithHitTestBehavior {
 public:
  using Callback = std::function<void(const PointerEvent& event)>;
  explicit RenderPointerListener(HitTestBehavior behavior = HitTestBehavior::deferToChild,
                                 RenderBox* child = nullptr);
  Callback onPointerDown;
  Callback onPointerMove;
  Callback onPointerUp;
  Callback onPointerCancel;
  Callback onPointerSignal;
  void handleEvent(const PointerEvent& event, const HitTestEntry& entry) override;
};

// A shape lifted to `elevation`: its shadow, its fill, its child clipped to it (unless the clip
// is none) and its border (what Material, Card and buttons use).
class RenderPhysicalShape : public RenderProxyBox {
 public:
  explicit RenderPhysicalShape(ShapeBorderPtr shape, double elevation = 0,
                               Color color = colors::kWhite, Color shadowColor = colors::kBlack,
                               Clip clipBehavior = Clip::none, RenderBox* child = nullptr);
  const ShapeBorderPtr& shape() const { return shape_; }
  void setShape(ShapeBorderPtr shape);
  double elevation() const { return elevation_; }
  void setElevation(double elevation);
  Color color() const { return color_; }
  void setColor(Color color);
  void setShadowColor(Color color);
  void setClipBehavior(Clip clip);
  void paint(PaintingContext& context, Offset offset) override;
  bool hitTest(HitTestResult& result, Offset position) override;

 private:
  ShapeBorderPtr shape_;
  double elevation_;
  Color color_;
  Color shadowColor_;
  Clip clipBehavior_;
};

}  // namespace ui
