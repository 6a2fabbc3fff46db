/*
 * Implements single-child render boxes in which layout, intrinsics, baselines, hit tests and
 * painting pass straight to the child unless a subclass changes that one step. Subclasses either
 * reshape the constraints before handing them to the child, or wrap RenderProxyBox::paint in a
 * PaintingContext push to add an effect, or filter hit tests before the child sees them. Most
 * setters compare the new value with the current one and then mark only layout or only paint
 * dirty, whichever the value affects. The clip boxes reject hits outside their clip when clipping
 * is on; the path clip tests against the path's bounds.
 */
#include "ui/rendering/proxy_box.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "ui/gestures/pointer_event.h"
#include "ui/painting/display_list.h"
#include "ui/rendering/painting_context.h"

namespace ui {

// RenderProxyBox ----------------------------------------------------------------------------------

RenderProxyBox::RenderProxyBox(RenderBox* child) { setChild(child); }

// The constraints pass through unchanged and the child's size is read back, hence parentUsesSize
// true; with no child the box is as small as the constraints allow.
void RenderProxyBox::performLayout() {
  if (child()) {
    child()->layout(constraints(), /*parentUsesSize=*/true);
    setSize(child()->size());
  } else {
    setSize(constraints().smallest());
  }
}

Size RenderProxyBox::computeDryLayout(const BoxConstraints& constraints) const {
  return child() ? child()->getDryLayout(constraints) : constraints.smallest();
}

double RenderProxyBox::computeMinIntrinsicWidth(double height) const {
  return child() ? child()->getMinIntrinsicWidth(height) : 0;
}
double RenderProxyBox::computeMaxIntrinsicWidth(double height) const {
  return child() ? child()->getMaxIntrinsicWidth(height) : 0;
}
double RenderProxyBox::computeMinIntrinsicHeight(double width) const {
  return child() ? child()->getMinIntrinsicHeight(width) : 0;
}
double RenderProxyBox::computeMaxIntrinsicHeight(double width) const {
  return child() ? child()->getMaxIntrinsicHeight(width) : 0;
}

std::optional<double> RenderProxyBox::computeDistanceToActualBaseline(TextBaseline baseline) const {
  return child() ? child()->getDistanceToBaseline(baseline, true) : std::nullopt;
}

bool RenderProxyBox::hitTestChildren(HitTestResult& result, Offset position) {
  return child() && child()->hitTest(result, position);
}

void RenderProxyBox::paint(PaintingContext& context, Offset offset) {
  if (child()) context.paintChild(child(), offset);
}

// RenderProxyBoxWithHitTestBehavior ---------------------------------------------------------------

RenderProxyBoxWithHitTestBehavior::RenderProxyBoxWithHitTestBehavior(HitTestBehavior behavior,
                                                                     RenderBox* child)
    : RenderProxyBox(child), behavior_(behavior) {}

// Outside the box nothing is added and false is returned whatever the behaviour. Inside, children
// are tried first and hitTestSelf, true only for opaque, is the fallback; translucent adds this
// box even when nothing hit, yet still returns false. E.g. deferToChild with no child hit adds
// nothing and returns false.
bool RenderProxyBoxWithHitTestBehavior::hitTest(HitTestResult& result, Offset position) {
  bool hitTarget = false;
  if (Rect::fromOffsetSize({}, size()).contains(position)) {
    hitTarget = hitTestChildren(result, position) || hitTestSelf(position);
    if (hitTarget || behavior_ == HitTestBehavior::translucent) result.add(*this);
  }
  return hitTarget;
}

// RenderConstrainedBox ----------------------------------------------------------------------------

RenderConstrainedBox::RenderConstrainedBox(BoxConstraints additionalConstraints, RenderBox* child)
    : RenderProxyBox(child), additionalConstraints_(additionalConstraints) {
  // The intrinsic clamps below rely on min not exceeding max on each axis.
  assert(additionalConstraints.isNormalized() && "additional constraints must be normalized");
}

void RenderConstrainedBox::setAdditionalConstraints(BoxConstraints constraints) {
  assert(constraints.isNormalized() && "additional constraints must be normalized");
  // Equal constraints skip the relayout.
  if (constraints == additionalConstraints_) return;
  additionalConstraints_ = constraints;
  markNeedsLayout();
}

void RenderConstrainedBox::performLayout() {
  BoxConstraints enforced = additionalConstraints_.enforce(constraints());
  if (child()) {
    child()->layout(enforced, /*parentUsesSize=*/true);
    setSize(child()->size());
  } else {
    // constrain clamps zero up to the enforced minimums, so a childless box still honours a
    // minimum size.
    setSize(enforced.constrain(Size::zero()));
  }
}

Size RenderConstrainedBox::computeDryLayout(const BoxConstraints& constraints) const {
  BoxConstraints enforced = additionalConstraints_.enforce(constraints);
  return child() ? child()->getDryLayout(enforced) : enforced.constrain(Size::zero());
}

double RenderConstrainedBox::computeMinIntrinsicWidth(double height) const {
  const BoxConstraints& a = additionalConstraints_;
  // A bounded tight width is the answer without asking the child. Otherwise the child's intrinsic
  // width is clamped into the additional width range, unless that range is infinite. E.g. minWidth
  // 40, maxWidth 100 and a child intrinsic of 20 gives 40.
  if (a.hasBoundedWidth() && a.hasTightWidth()) return a.minWidth;
  double width = RenderProxyBox::computeMinIntrinsicWidth(height);
  return a.hasInfiniteWidth() ? width : a.constrainWidth(width);
}
double RenderConstrainedBox::computeMaxIntrinsicWidth(double height) const {
  const BoxConstraints& a = additionalConstraints_;
  if (a.hasBoundedWidth() && a.hasTightWidth()) return a.minWidth;
  double width = RenderProxyBox::computeMaxIntrinsicWidth(height);
  return a.hasInfiniteWidth() ? width : a.constrainWidth(width);
}
// Same pattern as the widths, on the height axis.
double RenderConstrainedBox::computeMinIntrinsicHeight(double width) const {
  const BoxConstraints& a = additionalConstraints_;
  if (a.hasBoundedHeight() && a.hasTightHeight()) return a.minHeight;
  double height = RenderProxyBox::computeMinIntrinsicHeight(width);
  return a.hasInfiniteHeight() ? height : a.constrainHeight(height);
}
double RenderConstrainedBox::computeMaxIntrinsicHeight(double width) const {
  const BoxConstraints& a = additionalConstraints_;
  if (a.hasBoundedHeight() && a.hasTightHeight()) return a.minHeight;
  double height = RenderProxyBox::computeMaxIntrinsicHeight(width);
  return a.hasInfiniteHeight() ? height : a.constrainHeight(height);
}

// RenderLimitedBox --------------------------------------------------------------------------------

RenderLimitedBox::RenderLimitedBox(double maxWidth, double maxHeight, RenderBox* child)
    : RenderProxyBox(child), maxWidth_(maxWidth), maxHeight_(maxHeight) {}

void RenderLimitedBox::setMaxWidth(double value) {
  if (value == maxWidth_) return;
  maxWidth_ = value;
  markNeedsLayout();
}

void RenderLimitedBox::setMaxHeight(double value) {
  if (value == maxHeight_) return;
  maxHeight_ = value;
  markNeedsLayout();
}

// Only unbounded axes are capped: a bounded max is kept, an unbounded one becomes maxWidth_ or
// maxHeight_ clamped into the incoming range. E.g. incoming width 0..infinity with maxWidth_ 200
// gives 0..200, while incoming 0..300 stays 0..300.
BoxConstraints RenderLimitedBox::limit(const BoxConstraints& c) const {
  return {c.minWidth, c.hasBoundedWidth() ? c.maxWidth : c.constrainWidth(maxWidth_), c.minHeight,
          c.hasBoundedHeight() ? c.maxHeight : c.constrainHeight(maxHeight_)};
}

void RenderLimitedBox::performLayout() {
  if (child()) {
    child()->layout(limit(constraints()), /*parentUsesSize=*/true);
    // The child's size is clamped to the incoming constraints, not the limited ones.
    setSize(constraints().constrain(child()->size()));
  } else {
    setSize(limit(constraints()).constrain(Size::zero()));
  }
}

Size RenderLimitedBox::computeDryLayout(const BoxConstraints& c) const {
  if (child()) return c.constrain(child()->getDryLayout(limit(c)));
  return limit(c).constrain(Size::zero());
}

// RenderAspectRatio -------------------------------------------------------------------------------

RenderAspectRatio::RenderAspectRatio(double aspectRatio, RenderBox* child)
    : RenderProxyBox(child), aspectRatio_(aspectRatio) {
  assert(aspectRatio > 0 && std::isfinite(aspectRatio) && "aspect ratio must be positive");
}

void RenderAspectRatio::setAspectRatio(double ratio) {
  assert(ratio > 0 && std::isfinite(ratio) && "aspect ratio must be positive");
  if (ratio == aspectRatio_) return;
  aspectRatio_ = ratio;
  markNeedsLayout();
}

// Tight constraints leave no choice. Otherwise it starts from the max width, or from the max
// height when width is unbounded, derives the other side, then fits max width, max height, min
// width and min height in that order, recomputing the other side each time; the final constrain
// settles any conflict left. E.g. ratio 2 in width 0..300, height 0..100: width 300 gives height
// 150, too tall, so height becomes 100 and width 200.
Size RenderAspectRatio::applyAspectRatio(const BoxConstraints& c) const {
  if (c.isTight()) return c.smallest();
  double width = c.maxWidth;
  double height;
  if (std::isfinite(width)) {
    height = width / aspectRatio_;
  } else {
    height = c.maxHeight;
    width = height * aspectRatio_;
  }
  if (width > c.maxWidth) {
    width = c.maxWidth;
    height = width / aspectRatio_;
  }
  if (height > c.maxHeight) {
    height = c.maxHeight;
    width = height * aspectRatio_;
  }
  if (width < c.minWidth) {
    width = c.minWidth;
    height = width / aspectRatio_;
  }
  if (height < c.minHeight) {
    height = c.minHeight;
    width = height * aspectRatio_;
  }
  return c.constrain({width, height});
}

// The size is chosen without consulting the child and then forced on it as tight constraints; the
// child's size is not read back.
void RenderAspectRatio::performLayout() {
  setSize(applyAspectRatio(constraints()));
  if (child()) child()->layout(BoxConstraints::tight(size()));
}

Size RenderAspectRatio::computeDryLayout(const BoxConstraints& c) const {
  return applyAspectRatio(c);
}

// RenderIntrinsicWidth / RenderIntrinsicHeight ----------------------------------------------------

BoxConstraints RenderIntrinsicWidth::childConstraints(const BoxConstraints& c) const {
  // No child or an already tight width leaves the constraints alone; otherwise the child's max
  // intrinsic width, measured at the max height, becomes a tight width. E.g. an intrinsic width of
  // 120 yields tighten(120).
  if (!child() || c.hasTightWidth()) return c;
  return c.tighten(child()->getMaxIntrinsicWidth(c.maxHeight));
}

void RenderIntrinsicWidth::performLayout() {
  if (!child()) {
    setSize(constraints().smallest());
    return;
  }
  child()->layout(childConstraints(constraints()), /*parentUsesSize=*/true);
  setSize(child()->size());
}

Size RenderIntrinsicWidth::computeDryLayout(const BoxConstraints& c) const {
  return child() ? child()->getDryLayout(childConstraints(c)) : c.smallest();
}

// Same on the height axis, measured at the max width; the nullopt leaves the width untouched.
BoxConstraints RenderIntrinsicHeight::childConstraints(const BoxConstraints& c) const {
  if (!child() || c.hasTightHeight()) return c;
  return c.tighten(std::nullopt, child()->getMaxIntrinsicHeight(c.maxWidth));
}

void RenderIntrinsicHeight::performLayout() {
  if (!child()) {
    setSize(constraints().smallest());
    return;
  }
  child()->layout(childConstraints(constraints()), /*parentUsesSize=*/true);
  setSize(child()->size());
}

Size RenderIntrinsicHeight::computeDryLayout(const BoxConstraints& c) const {
  return child() ? child()->getDryLayout(childConstraints(c)) : c.smallest();
}

// RenderOpacity -----------------------------------------------------------------------------------

RenderOpacity::RenderOpacity(double opacity, RenderBox* child)
    : RenderProxyBox(child),
      opacity_(std::clamp(opacity, 0.0, 1.0)),
      alpha_(int(std::lround(opacity_ * 255))) {}

// Clamped before the comparison, so 1.5 and 2.0 both settle at 1 and the second skips the repaint.
// alpha_ is the rounded 0..255 form, e.g. 0.5 gives lround(127.5) = 128. Opacity never changes
// size, so only paint is marked.
void RenderOpacity::setOpacity(double opacity) {
  opacity = std::clamp(opacity, 0.0, 1.0);
  if (opacity == opacity_) return;
  opacity_ = opacity;
  alpha_ = int(std::lround(opacity_ * 255));
  markNeedsPaint();
}

void RenderOpacity::paint(PaintingContext& context, Offset offset) {
  // Zero alpha paints nothing at all; full alpha reaches pushOpacity, which then paints without a
  // layer.
  if (!child() || alpha_ == 0) return;
  // The base paint is named explicitly so the lambda paints the child instead of re-entering this
  // override.
  context.pushOpacity(offset, alpha_,
                      [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); });
}

// RenderDecoratedBox ------------------------------------------------------------------------------

RenderDecoratedBox::RenderDecoratedBox(BoxDecoration decoration, DecorationPosition position,
                                       RenderBox* child)
    : RenderProxyBox(child), decoration_(std::move(decoration)), position_(position) {}

void RenderDecoratedBox::setDecoration(BoxDecoration decoration) {
  if (decoration == decoration_) return;
  decoration_ = std::move(decoration);
  markNeedsPaint();
}

void RenderDecoratedBox::setPosition(DecorationPosition position) {
  if (position == position_) return;
  position_ = position;
  markNeedsPaint();
}

// The decoration's own hit test decides whether this box counts as hit by itself.
bool RenderDecoratedBox::hitTestSelf(Offset position) {
  return decoration_.hitTest(size(), position);
}

// The rect includes offset because the decoration draws straight onto the shared canvas;
// background paints before the child and foreground after, and only one of the two runs.
void RenderDecoratedBox::paint(PaintingContext& context, Offset offset) {
  Rect rect = Rect::fromOffsetSize(offset, size());
  if (position_ == DecorationPosition::background) decoration_.paint(context.canvas(), rect);
  RenderProxyBox::paint(context, offset);
  if (position_ == DecorationPosition::foreground) decoration_.paint(context.canvas(), rect);
}

// Clips -------------------------------------------------------------------------------------------

RenderClipRect::RenderClipRect(Clip clipBehavior, RenderBox* child)
    : RenderProxyBox(child), clipBehavior_(clipBehavior) {}

void RenderClipRect::setClipBehavior(Clip clip) {
  if (clip == clipBehavior_) return;
  clipBehavior_ = clip;
  markNeedsPaint();
}

// The clip rect is local to the box; pushClipRect shifts it by offset.
void RenderClipRect::paint(PaintingContext& context, Offset offset) {
  if (!child()) return;
  context.pushClipRect(
      offset, Rect::fromOffsetSize({}, size()),
      [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); }, clipBehavior_);
}

// With clipping on, points outside the box miss without reaching the child, matching what is
// painted; Clip::none lets an overflowing child still take hits.
bool RenderClipRect::hitTest(HitTestResult& result, Offset position) {
  if (clipBehavior_ != Clip::none && !Rect::fromOffsetSize({}, size()).contains(position)) {
    return false;
  }
  return RenderProxyBox::hitTest(result, position);
}

RenderClipRRect::RenderClipRRect(BorderRadius borderRadius, Clip clipBehavior, RenderBox* child)
    : RenderProxyBox(child), borderRadius_(borderRadius), clipBehavior_(clipBehavior) {}

void RenderClipRRect::setBorderRadius(BorderRadius radius) {
  if (radius == borderRadius_) return;
  borderRadius_ = radius;
  markNeedsPaint();
}

void RenderClipRRect::setClipBehavior(Clip clip) {
  if (clip == clipBehavior_) return;
  clipBehavior_ = clip;
  markNeedsPaint();
}

void RenderClipRRect::paint(PaintingContext& context, Offset offset) {
  if (!child()) return;
  context.pushClipRRect(
      offset, borderRadius_.toRRect(Rect::fromOffsetSize({}, size())),
      [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); }, clipBehavior_);
}

// BoxDecoration's rounded hit test rejects the corners the clip cuts away.
bool RenderClipRRect::hitTest(HitTestResult& result, Offset position) {
  if (clipBehavior_ != Clip::none &&
      !BoxDecoration{.borderRadius = borderRadius_}.hitTest(size(), position)) {
    return false;
  }
  return RenderProxyBox::hitTest(result, position);
}

RenderClipOval::RenderClipOval(Clip clipBehavior, RenderBox* child)
    : RenderProxyBox(child), clipBehavior_(clipBehavior) {}

void RenderClipOval::setClipBehavior(Clip clip) {
  if (clip == clipBehavior_) return;
  clipBehavior_ = clip;
  markNeedsPaint();
}

// The oval is rebuilt at the local origin on every paint from the current size.
void RenderClipOval::paint(PaintingContext& context, Offset offset) {
  if (!child()) return;
  Path oval;
  oval.addOval(Rect::fromOffsetSize({}, size()));
  context.pushClipPath(
      offset, oval, [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); },
      clipBehavior_);
}

// Normalises the point by the semi-axes and misses outside the unit circle. E.g. a 100x50 box has
// centre (50,25); point (90,40) gives nx 0.8, ny 0.6, and 0.64 + 0.36 = 1 still hits. An empty box
// is rejected before the division.
bool RenderClipOval::hitTest(HitTestResult& result, Offset position) {
  if (clipBehavior_ != Clip::none) {
    Offset c = size().center();
    if (size().isEmpty()) return false;
    double nx = (position.dx - c.dx) / (size().width / 2);
    double ny = (position.dy - c.dy) / (size().height / 2);
    if (nx * nx + ny * ny > 1) return false;
  }
  return RenderProxyBox::hitTest(result, position);
}

RenderClipPath::RenderClipPath(Clipper clipper, Clip clipBehavior, RenderBox* child)
    : RenderProxyBox(child), clipper_(std::move(clipper)), clipBehavior_(clipBehavior) {}

// No equality check, since std::function values cannot be compared; every call repaints.
void RenderClipPath::setClipper(Clipper clipper) {
  clipper_ = std::move(clipper);
  markNeedsPaint();
}

void RenderClipPath::setClipBehavior(Clip clip) {
  if (clip == clipBehavior_) return;
  clipBehavior_ = clip;
  markNeedsPaint();
}

// The clipper runs again on every paint and hit test against the current size; without one the
// clip is the box's rectangle.
Path RenderClipPath::clipPath() const {
  if (clipper_) return clipper_(size());
  Path p;
  p.addRect(Rect::fromOffsetSize({}, size()));
  return p;
}

void RenderClipPath::paint(PaintingContext& context, Offset offset) {
  if (!child()) return;
  context.pushClipPath(
      offset, clipPath(), [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); },
      clipBehavior_);
}

bool RenderClipPath::hitTest(HitTestResult& result, Offset position) {
  // Hits are checked against the path's bounds.
  if (clipBehavior_ != Clip::none && !clipPath().getBounds().contains(position)) return false;
  return RenderProxyBox::hitTest(result, position);
}

// RenderTransform ---------------------------------------------------------------------------------

RenderTransform::RenderTransform(Matrix transform, std::optional<Offset> origin,
                                 std::optional<Alignment> alignment, bool transformHitTests,
                                 RenderBox* child)
    : RenderProxyBox(child),
      transform_(transform),
      origin_(origin),
      alignment_(alignment),
      transformHitTests_(transformHitTests) {}

void RenderTransform::setTransform(const Matrix& transform) {
  if (transform == transform_) return;
  transform_ = transform;
  markNeedsPaint();
}

void RenderTransform::setOrigin(std::optional<Offset> origin) {
  if (origin == origin_) return;
  origin_ = origin;
  markNeedsPaint();
}

void RenderTransform::setAlignment(std::optional<Alignment> alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  markNeedsPaint();
}

// The pivot is origin_ plus the alignment point of the box, and the transform is wrapped in
// translations so that the pivot stays fixed. E.g. pivot (50,50) gives T(50,50) * M * T(-50,-50),
// which maps (50,50) to itself. A zero pivot returns transform_ with no multiplication.
Matrix RenderTransform::effectiveTransform() const {
  Offset pivot = origin_.value_or(Offset{});
  if (alignment_) pivot += alignment_->alongOffset({size().width, size().height});
  if (pivot == Offset{}) return transform_;
  return Matrix::translation(pivot.dx, pivot.dy) * transform_ *
         Matrix::translation(-pivot.dx, -pivot.dy);
}

void RenderTransform::paint(PaintingContext& context, Offset offset) {
  if (!child()) return;
  Matrix m = effectiveTransform();
  if (m.determinant() == 0) return;  // collapsed to a line or a point: nothing shows
  // The identity skips the save and restore that pushTransform would add.
  if (m.isIdentity()) {
    RenderProxyBox::paint(context, offset);
    return;
  }
  context.pushTransform(offset, m,
                        [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); });
}

// Uses the same effective transform as paint, so mapped child positions match what is drawn.
void RenderTransform::applyPaintTransform(RenderObject*, Matrix& transform) const {
  transform.multiply(effectiveTransform());
}

bool RenderTransform::hitTest(HitTestResult& result, Offset position) {
  // The box itself is where the child appears: test the child first, untransformed bounds
  // do not apply.
  return hitTestChildren(result, position);
}

// With transformHitTests off the child is tested at the untransformed position, i.e. where it
// would sit without the transform.
bool RenderTransform::hitTestChildren(HitTestResult& result, Offset position) {
  if (!child()) return false;
  if (!transformHitTests_) return child()->hitTest(result, position);
  return hitTestChildWithTransform(result, child(), position, effectiveTransform());
}

// Pointer filters ---------------------------------------------------------------------------------

RenderIgnorePointer::RenderIgnorePointer(bool ignoring, RenderBox* child)
    : RenderProxyBox(child), ignoring_(ignoring) {}

// Returning false before the child is tested keeps both this box and its whole subtree out of the
// result.
bool RenderIgnorePointer::hitTest(HitTestResult& result, Offset position) {
  return !ignoring_ && RenderProxyBox::hitTest(result, position);
}

RenderAbsorbPointer::RenderAbsorbPointer(bool absorbing, RenderBox* child)
    : RenderProxyBox(child), absorbing_(absorbing) {}

// While absorbing, a point inside the box returns true without testing the child and without
// adding anything to the result.
bool RenderAbsorbPointer::hitTest(HitTestResult& result, Offset position) {
  if (absorbing_) return Rect::fromOffsetSize({}, size()).contains(position);
  return RenderProxyBox::hitTest(result, position);
}

// RenderOffstage ----------------------------------------------------------------------------------

RenderOffstage::RenderOffstage(bool offstage, RenderBox* child)
    : RenderProxyBox(child), offstage_(offstage) {}

void RenderOffstage::setOffstage(bool value) {
  if (value == offstage_) return;
  offstage_ = value;
  markNeedsLayout();
}

// Offstage still lays the child out with the incoming constraints but takes the smallest size for
// itself; the child's size is never read.
void RenderOffstage::performLayout() {
  if (!offstage_) {
    RenderProxyBox::performLayout();
    return;
  }
  if (child()) child()->layout(constraints());
  setSize(constraints().smallest());
}

Size RenderOffstage::computeDryLayout(const BoxConstraints& c) const {
  return offstage_ ? c.smallest() : RenderProxyBox::computeDryLayout(c);
}

void RenderOffstage::paint(PaintingContext& context, Offset offset) {
  if (!offstage_) RenderProxyBox::paint(context, offset);
}

bool RenderOffstage::hitTest(HitTestResult& result, Offset position) {
  return !offstage_ && RenderProxyBox::hitTest(result, position);
}

// RenderPointerListener ---------------------------------------------------------------------------

RenderPointerListener::RenderPointerListener(HitTestBehavior behavior, RenderBox* child)
    : RenderProxyBoxWithHitTestBehavior(behavior, child) {}

// Each event type picks its callback slot; hover has none, and an empty slot is skipped.
void RenderPointerListener::handleEvent(const PointerEvent& event, const HitTestEntry&) {
  const Callback* callback = nullptr;
  switch (event.type) {
    case PointerEventType::down:
      callback = &onPointerDown;
      break;
    case PointerEventType::move:
      callback = &onPointerMove;
      break;
    case PointerEventType::up:
      callback = &onPointerUp;
      break;
    case PointerEventType::cancel:
      callback = &onPointerCancel;
      break;
    case PointerEventType::scroll:
      callback = &onPointerSignal;
      break;
    case PointerEventType::hover:
      break;
  }
  if (callback && *callback) {
    // A copy runs, so a callback that replaces the listener's callbacks does not free itself.
    Callback run = *callback;
    run(event);
  }
}

// RenderPhysicalShape -----------------------------------------------------------------------------

RenderPhysicalShape::RenderPhysicalShape(ShapeBorderPtr shape, double elevation, Color color,
                                         Color shadowColor, Clip clipBehavior, RenderBox* child)
    : RenderProxyBox(child),
      shape_(std::move(shape)),
      elevation_(elevation),
      color_(color),
      shadowColor_(shadowColor),
      clipBehavior_(clipBehavior) {
  assert(shape_ && "RenderPhysicalShape needs a shape");
}

void RenderPhysicalShape::setShape(ShapeBorderPtr shape) {
  assert(shape && "RenderPhysicalShape needs a shape");
  // The same pointer, or a shape equal to the current one, skips the repaint.
  if (shape == shape_ || (shape_ && shape->equals(*shape_))) return;
  shape_ = std::move(shape);
  markNeedsPaint();
}

void RenderPhysicalShape::setElevation(double elevation) {
  if (elevation == elevation_) return;
  elevation_ = elevation;
  markNeedsPaint();
}

void RenderPhysicalShape::setColor(Color color) {
  if (color == color_) return;
  color_ = color;
  markNeedsPaint();
}

void RenderPhysicalShape::setShadowColor(Color color) {
  if (color == shadowColor_) return;
  shadowColor_ = color;
  markNeedsPaint();
}

void RenderPhysicalShape::setClipBehavior(Clip clip) {
  if (clip == clipBehavior_) return;
  clipBehavior_ = clip;
  markNeedsPaint();
}

// Paints shadow, fill, child and then the shape's own paint last, so the border lies over the
// child's edge. Shadow and fill use the shape's rounded rect when it gives one and fall back to
// its outline path; drawShadow is told whether the fill is translucent.
void RenderPhysicalShape::paint(PaintingContext& context, Offset offset) {
  Rect rect = Rect::fromOffsetSize(offset, size());
  Path outline = shape_->getOuterPath(rect);
  Canvas& canvas = context.canvas();
  if (elevation_ > 0) {
    if (auto rrect = shape_->getOuterRRect(rect)) {
      canvas.drawShadow(*rrect, shadowColor_, elevation_, color_.alpha() != 255);
    } else {
      canvas.drawShadow(outline, shadowColor_, elevation_, color_.alpha() != 255);
    }
  }
  // A fully transparent fill is not drawn.
  if (color_.alpha() > 0) {
    if (auto rrect = shape_->getOuterRRect(rect)) {
      canvas.drawRRect(*rrect, Paint::fill(color_));
    } else {
      canvas.drawPath(outline, Paint::fill(color_));
    }
  }
  if (child()) {
    if (clipBehavior_ == Clip::none) {
      RenderProxyBox::paint(context, offset);
    } else {
      // This path is built at the local origin because pushClipPath shifts it by offset, unlike
      // outline above, which is already in parent coordinates.
      context.pushClipPath(
          offset, shape_->getOuterPath(Rect::fromOffsetSize({}, size())),
          [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); }, clipBehavior_);
    }
  }
  shape_->paint(canvas, rect);
}

bool RenderPhysicalShape::hitTest(HitTestResult& result, Offset position) {
  Rect box = Rect::fromOffsetSize({}, size());
  // The rounded-rect test is made relative to that rect's top-left, since BoxDecoration tests from
  // the origin; shapes without a rounded rect fall back to their path's bounds.
  if (auto rrect = shape_->getOuterRRect(box)) {
    BoxDecoration d{.borderRadius = BorderRadius{rrect->topLeft, rrect->topRight, rrect->bottomLeft,
                                                 rrect->bottomRight}};
    Offset local = position - rrect->rect.topLeft();
    if (!d.hitTest(rrect->rect.size(), local)) return false;
  } else if (!shape_->getOuterPath(box).getBounds().contains(position)) {
    return false;
  }
  // A physical shape is opaque to hits inside it, whether or not a child took the hit.
  hitTestChildren(result, position);
  // Added after hitTestChildren, so any children hit come before this box in the result.
  result.add(*this);
  return true;
}

}  // namespace ui
