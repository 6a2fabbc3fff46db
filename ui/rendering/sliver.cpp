/*
 * Provides the shared sliver base and three slivers built on it. RenderSliver::layout stores the
 * constraints and runs the general layout path; setGeometry fills unset extents, marked by
 * negative values, and checks them. calculatePaintOffset and calculateCacheOffset measure how much
 * of a scroll range falls in the visible and cached windows, and physicalPosition and
 * childPaintOffsetFor turn main and cross positions into physical offsets for the four directions,
 * flipped when growth is reversed. The box adapters lay out one box and report how much of it
 * shows; RenderSliverPadding shifts the constraints for its child sliver and adds the padding back
 * into the geometry.
 */
#include "ui/rendering/sliver.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "ui/rendering/painting_context.h"

namespace ui {

namespace {

// Reverse growth paints against the axis direction, so it is flipped.
AxisDirection effectiveDirection(const SliverConstraints& c) {
  return c.growthDirection == GrowthDirection::forward ? c.axisDirection
                                                       : flipAxisDirection(c.axisDirection);
}

const char* name(AxisDirection d) {
  switch (d) {
    case AxisDirection::up:
      return "up";
    case AxisDirection::right:
      return "right";
    case AxisDirection::down:
      return "down";
    case AxisDirection::left:
      return "left";
  }
  // Reached only for a value outside the four enumerators.
  return "?";
}

}  // namespace

BoxConstraints SliverConstraints::asBoxConstraints(double minExtent, double maxExtent,
                                                   std::optional<double> cross) const {
  double c = cross.value_or(crossAxisExtent);
  // The main axis is width when horizontal; e.g. vertical, cross 320, extents 0..infinity gives
  // width tight at 320 and height 0..infinity.
  if (axis() == Axis::horizontal) return {minExtent, maxExtent, c, c};
  return {c, c, minExtent, maxExtent};
}

std::ostream& operator<<(std::ostream& os, const SliverConstraints& c) {
  return os << "SliverConstraints(" << name(c.axisDirection) << ", scrollOffset: " << c.scrollOffset
            << ", overlap: " << c.overlap << ", remainingPaintExtent: " << c.remainingPaintExtent
            << ", crossAxisExtent: " << c.crossAxisExtent
            << ", viewportMainAxisExtent: " << c.viewportMainAxisExtent
            << ", cacheOrigin: " << c.cacheOrigin
            << ", remainingCacheExtent: " << c.remainingCacheExtent << ")";
}

std::ostream& operator<<(std::ostream& os, const SliverGeometry& g) {
  os << "SliverGeometry(scrollExtent: " << g.scrollExtent << ", paintExtent: " << g.paintExtent
     << ", paintOrigin: " << g.paintOrigin << ", layoutExtent: " << g.layoutExtent
     << ", maxPaintExtent: " << g.maxPaintExtent << ", cacheExtent: " << g.cacheExtent;
  if (g.scrollOffsetCorrection) os << ", correction: " << *g.scrollOffsetCorrection;
  return os << ")";
}

// RenderSliver ------------------------------------------------------------------------------------

void RenderSliver::layout(const SliverConstraints& constraints, bool parentUsesSize) {
  // The first call always counts as changed; later calls compare with the stored constraints.
  bool changed = !hasConstraints_ || constraints != constraints_;
  constraints_ = constraints;
  hasConstraints_ = true;
  // Sliver constraints are never treated as tight.
  layoutImpl(changed, /*constraintsAreTight=*/false, parentUsesSize);
}

void RenderSliver::setGeometry(SliverGeometry g) {
  // Layout and hit-test extents default to paintExtent, then cache extent to the resolved layout
  // extent; e.g. paintExtent 40 with the rest unset gives 40 for all three.
  if (g.layoutExtent < 0) g.layoutExtent = g.paintExtent;
  if (g.hitTestExtent < 0) g.hitTestExtent = g.paintExtent;
  if (g.cacheExtent < 0) g.cacheExtent = g.layoutExtent;
  if (!g.visible) g.visible = g.paintExtent > 0;
  assert(g.paintExtent >= 0 && "a sliver's paint extent cannot be negative");
  // The 1e-6 slack absorbs floating-point rounding.
  assert(g.layoutExtent <= g.paintExtent + 1e-6 &&
         "a sliver's layout extent exceeds its paint extent");
  geometry_ = g;
}

Rect RenderSliver::paintBounds() const {
  // Bounds span the painted main extent and the full cross extent.
  if (constraints_.axis() == Axis::horizontal) {
    return Rect::fromLTWH(0, 0, geometry_.paintExtent, constraints_.crossAxisExtent);
  }
  return Rect::fromLTWH(0, 0, constraints_.crossAxisExtent, geometry_.paintExtent);
}

void RenderSliver::setupParentData(RenderObject* child) {
  // Replaces parent data only when it is of another type, keeping existing paint offsets.
  if (!dynamic_cast<SliverPhysicalParentData*>(child->parentData())) {
    child->setParentData(std::make_unique<SliverPhysicalParentData>());
  }
}

bool RenderSliver::hitTest(HitTestResult& result, double mainAxisPosition,
                           double crossAxisPosition) {
  // Half-open bounds on hitTestExtent, which may differ from paintExtent.
  if (mainAxisPosition >= 0 && mainAxisPosition < geometry_.hitTestExtent &&
      crossAxisPosition >= 0 && crossAxisPosition < constraints_.crossAxisExtent) {
    // Children are tried first, and the sliver is added after any child it hit.
    if (hitTestChildren(result, mainAxisPosition, crossAxisPosition) ||
        hitTestSelf(mainAxisPosition, crossAxisPosition)) {
      result.add(*this);
      return true;
    }
  }
  return false;
}

double RenderSliver::childMainAxisPosition(const RenderObject*) const { return 0; }

// Length of [from, to] inside the visible window [scrollOffset, scrollOffset +
// remainingPaintExtent]; e.g. scrollOffset 100, remaining 300, range 0..250 clamps to 100..250,
// giving 150.
double RenderSliver::calculatePaintOffset(const SliverConstraints& c, double from,
                                          double to) const {
  double a = c.scrollOffset;
  double b = c.scrollOffset + c.remainingPaintExtent;
  return std::clamp(std::clamp(to, a, b) - std::clamp(from, a, b), 0.0, c.remainingPaintExtent);
}

double RenderSliver::calculateCacheOffset(const SliverConstraints& c, double from,
                                          double to) const {
  // The cache window starts at cacheOrigin from the scroll offset; e.g. scrollOffset 100,
  // cacheOrigin -50, remaining cache 400 makes the window 50..500, so range 0..250 gives 200.
  double a = c.scrollOffset + c.cacheOrigin;
  double b = c.scrollOffset + c.remainingCacheExtent;
  return std::clamp(std::clamp(to, a, b) - std::clamp(from, a, b), 0.0, c.remainingCacheExtent);
}

Offset RenderSliver::physicalPosition(double main, double cross) const {
  // For up and left the main axis counts back from the far end of the painted extent; e.g. main 10
  // in a sliver painting 100 upward lands at y 90.
  switch (effectiveDirection(constraints_)) {
    case AxisDirection::down:
      return {cross, main};
    case AxisDirection::up:
      return {cross, geometry_.paintExtent - main};
    case AxisDirection::right:
      return {main, cross};
    case AxisDirection::left:
      return {geometry_.paintExtent - main, cross};
  }
  return {cross, main};
}

Offset RenderSliver::childPaintOffsetFor(double mainDelta, double crossDelta,
                                         double childExtent) const {
  switch (effectiveDirection(constraints_)) {
    case AxisDirection::down:
      return {crossDelta, mainDelta};
    case AxisDirection::up:
      // Reversed directions also subtract the child's extent so its far edge lands at mainDelta
      // from the end; e.g. paintExtent 100, delta 0, child 30 going up gives y 70.
      return {crossDelta, geometry_.paintExtent - mainDelta - childExtent};
    case AxisDirection::right:
      return {mainDelta, crossDelta};
    case AxisDirection::left:
      return {geometry_.paintExtent - mainDelta - childExtent, crossDelta};
  }
  return {crossDelta, mainDelta};
}

bool RenderSliver::hitTestBoxChild(HitTestResult& result, RenderBox* child, double main,
                                   double cross, Offset paintOffset) {
  // Box hit testing needs physical coordinates, so the main and cross position is converted first.
  return RenderBox::hitTestChild(result, child, physicalPosition(main, cross), paintOffset);
}

// RenderSliverSingleBoxAdapter
// ---------------------------------------------------------------------

Offset RenderSliverSingleBoxAdapter::childPaintOffset() const {
  // Relies on setupParentData having given the child SliverPhysicalParentData.
  auto* data = static_cast<SliverPhysicalParentData*>(child()->parentData());
  return data->paintOffset;
}

void RenderSliverSingleBoxAdapter::setChildParentData(RenderBox* box) {
  Size s = box->size();
  double extent = constraints().axis() == Axis::horizontal ? s.width : s.height;
  auto* data = static_cast<SliverPhysicalParentData*>(box->parentData());
  // The child is shifted back by scrollOffset; e.g. going down with scrollOffset 40 it sits at (0,
  // -40), its first 40 units scrolled off.
  data->paintOffset = childPaintOffsetFor(-constraints().scrollOffset, 0, extent);
}

double RenderSliverSingleBoxAdapter::childMainAxisPosition(const RenderObject*) const {
  return -constraints().scrollOffset;
}

void RenderSliverSingleBoxAdapter::paint(PaintingContext& context, Offset offset) {
  // Nothing is painted when the geometry is not visible.
  if (child() && geometry().isVisible()) context.paintChild(child(), offset + childPaintOffset());
}

void RenderSliverSingleBoxAdapter::applyPaintTransform(RenderObject*, Matrix& transform) const {
  Offset o = childPaintOffset();
  transform.translate(o.dx, o.dy);
}

bool RenderSliverSingleBoxAdapter::hitTestChildren(HitTestResult& result, double main,
                                                   double cross) {
  if (!child() || geometry().hitTestExtent <= 0) return false;
  return hitTestBoxChild(result, child(), main, cross, childPaintOffset());
}

void RenderSliverToBoxAdapter::performLayout() {
  const SliverConstraints& c = constraints();
  if (!child()) {
    // An empty geometry, so the sliver takes no space.
    setGeometry({});
    return;
  }
  // The box gets the tight cross extent and the default main-axis extents.
  child()->layout(c.asBoxConstraints(), /*parentUsesSize=*/true);
  Size s = child()->size();
  double childExtent = c.axis() == Axis::horizontal ? s.width : s.height;
  // E.g. a 500-unit child at scrollOffset 100 with 300 remaining paints 300.
  double painted = calculatePaintOffset(c, 0, childExtent);
  double cached = calculateCacheOffset(c, 0, childExtent);
  setGeometry({.scrollExtent = childExtent,
               .paintExtent = painted,
               .maxPaintExtent = childExtent,
               .hitTestExtent = painted,
               .hasVisualOverflow = childExtent > c.remainingPaintExtent || c.scrollOffset > 0,
               .cacheExtent = cached});
  setChildParentData(child());
}

void RenderSliverFillRemaining::performLayout() {
  const SliverConstraints& c = constraints();
  // Fills what the viewport has left after earlier slivers; e.g. viewport 600, preceding 450 gives
  // 150, unless the child's max intrinsic extent is larger.
  double extent = std::max(0.0, c.viewportMainAxisExtent - c.precedingScrollExtent);
  if (child()) {
    double childExtent = c.axis() == Axis::horizontal
                             ? child()->getMaxIntrinsicWidth(c.crossAxisExtent)
                             : child()->getMaxIntrinsicHeight(c.crossAxisExtent);
    extent = std::max(extent, childExtent);
    // The child is forced to exactly that main extent.
    child()->layout(c.asBoxConstraints(extent, extent), /*parentUsesSize=*/true);
  }
  // An unbounded viewport would make the extent infinite.
  assert(std::isfinite(extent) && "SliverFillRemaining needs a finite viewport");
  double painted = calculatePaintOffset(c, 0, extent);
  double cached = calculateCacheOffset(c, 0, extent);
  setGeometry({.scrollExtent = extent,
               .paintExtent = painted,
               .maxPaintExtent = painted,
               .hasVisualOverflow = extent > c.remainingPaintExtent || c.scrollOffset > 0,
               .cacheExtent = cached});
  if (child()) setChildParentData(child());
}

// RenderSliverPadding -----------------------------------------------------------------------------

RenderSliverPadding::RenderSliverPadding(EdgeInsets padding, RenderSliver* child)
    : padding_(padding) {
  setChild(child);
}

void RenderSliverPadding::setPadding(EdgeInsets padding) {
  if (padding == padding_) return;
  padding_ = padding;
  markNeedsLayout();
}

// The padding on the side the sliver grows from; e.g. going down it is top, going up it is bottom.
double RenderSliverPadding::beforePadding() const {
  switch (effectiveDirection(constraints())) {
    case AxisDirection::down:
      return padding_.top;
    case AxisDirection::up:
      return padding_.bottom;
    case AxisDirection::right:
      return padding_.left;
    case AxisDirection::left:
      return padding_.right;
  }
  return 0;
}

double RenderSliverPadding::afterPadding() const {
  switch (effectiveDirection(constraints())) {
    case AxisDirection::down:
      return padding_.bottom;
    case AxisDirection::up:
      return padding_.top;
    case AxisDirection::right:
      return padding_.right;
    case AxisDirection::left:
      return padding_.left;
  }
  return 0;
}

double RenderSliverPadding::crossAxisPadding() const {
  return constraints().axis() == Axis::horizontal ? padding_.vertical() : padding_.horizontal();
}

double RenderSliverPadding::crossAxisLeadingPadding() const {
  return constraints().axis() == Axis::horizontal ? padding_.top : padding_.left;
}

void RenderSliverPadding::performLayout() {
  const SliverConstraints& c = constraints();
  double before = beforePadding();
  double after = afterPadding();
  double mainPadding = before + after;
  if (!child()) {
    // With no child, the padding alone fills the main extent.
    double painted = calculatePaintOffset(c, 0, mainPadding);
    double cached = calculateCacheOffset(c, 0, mainPadding);
    setGeometry({.scrollExtent = mainPadding,
                 .paintExtent = std::min(painted, c.remainingPaintExtent),
                 .maxPaintExtent = mainPadding,
                 .cacheExtent = cached});
    return;
  }
  double beforePainted = calculatePaintOffset(c, 0, before);
  double beforeCached = calculateCacheOffset(c, 0, before);
  SliverConstraints inner = c;
  // The child's scroll offset is measured from its own start; e.g. 80 into a 50-unit leading
  // padding gives 30, and 30 gives 0.
  inner.scrollOffset = std::max(0.0, c.scrollOffset - before);
  // Leading padding uses up part of the cache area behind, moving cacheOrigin toward zero but
  // never past it.
  inner.cacheOrigin = std::min(0.0, c.cacheOrigin + before);
  inner.overlap = std::max(0.0, c.overlap - before);
  // The visible part of the leading padding is taken out of the window left to the child.
  inner.remainingPaintExtent = c.remainingPaintExtent - beforePainted;
  inner.remainingCacheExtent = c.remainingCacheExtent - beforeCached;
  inner.crossAxisExtent = std::max(0.0, c.crossAxisExtent - crossAxisPadding());
  inner.precedingScrollExtent = before + c.precedingScrollExtent;
  child()->layout(inner, /*parentUsesSize=*/true);
  const SliverGeometry& g = child()->geometry();
  // A correction must reach the viewport unchanged, so only it is returned and the rest of layout
  // is skipped.
  if (g.scrollOffsetCorrection) {
    setGeometry({.scrollOffsetCorrection = g.scrollOffsetCorrection});
    return;
  }
  // The trailing padding lies just past the child's scroll extent.
  double afterPainted =
      calculatePaintOffset(c, before + g.scrollExtent, mainPadding + g.scrollExtent);
  double mainPaddingPainted = beforePainted + afterPainted;
  double afterCached =
      calculateCacheOffset(c, before + g.scrollExtent, mainPadding + g.scrollExtent);
  // Visible leading padding plus the larger of the child's paint and its layout with visible
  // trailing padding, capped at the window; e.g. 20 + max(100, 100 + 20) under 500 gives 140.
  double paintExtent =
      std::min(beforePainted + std::max(g.paintExtent, g.layoutExtent + afterPainted),
               c.remainingPaintExtent);
  setGeometry({.scrollExtent = mainPadding + g.scrollExtent,
               .paintOrigin = g.paintOrigin,
               .paintExtent = paintExtent,
               .layoutExtent = std::min(mainPaddingPainted + g.layoutExtent, paintExtent),
               .maxPaintExtent = mainPadding + g.maxPaintExtent,
               .hitTestExtent =
                   std::max(mainPaddingPainted + g.paintExtent, beforePainted + g.hitTestExtent),
               .hasVisualOverflow = g.hasVisualOverflow,
               .cacheExtent =
                   std::min(beforeCached + afterCached + g.cacheExtent, c.remainingCacheExtent)});
  auto* data = static_cast<SliverPhysicalParentData*>(child()->parentData());
  // Going down or right the child sits after the visible leading padding; going up or left its
  // offset is the visible part of the span from after + scrollExtent to mainPadding +
  // scrollExtent, measured from the physical top or left. Cross offset is the left or top padding.
  switch (effectiveDirection(c)) {
    case AxisDirection::down:
      data->paintOffset = {padding_.left, beforePainted};
      break;
    case AxisDirection::right:
      data->paintOffset = {beforePainted, padding_.top};
      break;
    case AxisDirection::up:
      data->paintOffset = {padding_.left, calculatePaintOffset(c, after + g.scrollExtent,
                                                               mainPadding + g.scrollExtent)};
      break;
    case AxisDirection::left:
      data->paintOffset = {
          calculatePaintOffset(c, after + g.scrollExtent, mainPadding + g.scrollExtent),
          padding_.top};
      break;
  }
}

double RenderSliverPadding::childMainAxisPosition(const RenderObject*) const {
  // The child starts after whatever part of the leading padding is visible.
  return calculatePaintOffset(constraints(), 0, beforePadding());
}

double RenderSliverPadding::childCrossAxisPosition(const RenderObject*) const {
  return crossAxisLeadingPadding();
}

// In scroll terms the child always starts after the full leading padding, visible or not.
double RenderSliverPadding::childScrollOffset(const RenderObject*) const { return beforePadding(); }

void RenderSliverPadding::paint(PaintingContext& context, Offset offset) {
  if (child() && child()->geometry().isVisible()) {
    auto* data = static_cast<SliverPhysicalParentData*>(child()->parentData());
    context.paintChild(child(), offset + data->paintOffset);
  }
}

void RenderSliverPadding::applyPaintTransform(RenderObject* c, Matrix& transform) const {
  auto* data = static_cast<SliverPhysicalParentData*>(c->parentData());
  transform.translate(data->paintOffset.dx, data->paintOffset.dy);
}

bool RenderSliverPadding::hitTestChildren(HitTestResult& result, double main, double cross) {
  if (!child() || child()->geometry().hitTestExtent <= 0) return false;
  auto* data = static_cast<SliverPhysicalParentData*>(child()->parentData());
  // Main and cross positions are made relative to the child by removing the leading paddings.
  double childMain = main - childMainAxisPosition(child());
  double childCross = cross - childCrossAxisPosition(child());
  // The paint offset carries the physical transform while the child tests its own main and cross
  // positions.
  return result.addWithPaintOffset(
      data->paintOffset, physicalPosition(main, cross),
      [&](HitTestResult& r, Offset) { return child()->hitTest(r, childMain, childCross); });
}

}  // namespace ui
