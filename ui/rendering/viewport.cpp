/*
 * Holds a viewport offset that moves only when told to, and the box viewport that lays its slivers
 * out one after another along its axis. performLayout fixes the main-axis extent, then repeats
 * attemptLayout, which walks the slivers first to last with constraints built from a running
 * scroll offset, layout offset, overlap and cache window. Passes repeat until no sliver asks for a
 * scroll correction and the offset accepts the dimensions. Each pass writes paint offsets into the
 * slivers' parent data and totals maxScrollExtent_, shrinkWrapExtent_ and hasVisualOverflow_,
 * which the shrink-wrap size, paint and clipping read. Offset changes reach the viewport through a
 * subscription held only while attached.
 */
#include "ui/rendering/viewport.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "ui/rendering/painting_context.h"

namespace ui {

// FixedViewportOffset -----------------------------------------------------------------------------

void FixedViewportOffset::jumpTo(double pixels, ScrollDirection direction) {
  // The direction is stored even when pixels are unchanged, but only a change of pixels notifies.
  direction_ = direction;
  if (pixels == pixels_) return;
  pixels_ = pixels;
  notifyListeners();
}

bool FixedViewportOffset::applyViewportDimension(double viewportDimension) {
  viewportDimension_ = viewportDimension;
  // Always accepts, so a viewport using this offset never needs a second pass for it.
  return true;
}

bool FixedViewportOffset::applyContentDimensions(double minScrollExtent, double maxScrollExtent) {
  minScrollExtent_ = minScrollExtent;
  maxScrollExtent_ = maxScrollExtent;
  return true;
}

// RenderViewport ----------------------------------------------------------------------------------

RenderViewport::RenderViewport(ViewportOffset* offset, AxisDirection axisDirection,
                               double cacheExtent, bool shrinkWrap, Clip clipBehavior)
    : offset_(offset),
      axisDirection_(axisDirection),
      cacheExtent_(cacheExtent),
      shrinkWrap_(shrinkWrap),
      clipBehavior_(clipBehavior) {
  assert(offset && "a viewport needs an offset");
}

void RenderViewport::listen() {
  // Dropping the old subscription first stops a replaced offset from still triggering layout.
  offsetSubscription_.cancel();
  // Before attach this subscribes to nothing; attach calls listen again.
  if (offset_ && attached()) {
    offsetSubscription_ = offset_->addListener([this] { markNeedsLayout(); });
  }
}

void RenderViewport::attach(PipelineOwner* owner) {
  ContainerRenderObject::attach(owner);
  listen();
}

void RenderViewport::detach() {
  // Cancelled before detaching so later offset changes do not mark a detached object.
  offsetSubscription_.cancel();
  ContainerRenderObject::detach();
}

void RenderViewport::setAxisDirection(AxisDirection direction) {
  if (direction == axisDirection_) return;
  axisDirection_ = direction;
  markNeedsLayout();
}

void RenderViewport::setOffset(ViewportOffset* offset) {
  assert(offset && "a viewport needs an offset");
  if (offset == offset_) return;
  offset_ = offset;
  listen();
  markNeedsLayout();
}

void RenderViewport::setCacheExtent(double extent) {
  if (extent == cacheExtent_) return;
  cacheExtent_ = extent;
  markNeedsLayout();
}

void RenderViewport::setShrinkWrap(bool value) {
  if (value == shrinkWrap_) return;
  shrinkWrap_ = value;
  markNeedsLayout();
}

void RenderViewport::setClipBehavior(Clip clip) {
  if (clip == clipBehavior_) return;
  clipBehavior_ = clip;
  // Clipping affects only painting, so no new layout is needed.
  markNeedsPaint();
}

// Runs only without shrinkWrap (sizedByParent). Each axis takes the largest finite size allowed,
// falling back to the constraint's minimum when that axis is unbounded.
void RenderViewport::performResize() {
  const BoxConstraints& c = constraints();
  assert((axis() == Axis::vertical ? c.hasBoundedHeight() : c.hasBoundedWidth()) &&
         "a viewport needs a bounded main axis (use shrinkWrap inside an unbounded parent)");
  assert((axis() == Axis::vertical ? c.hasBoundedWidth() : c.hasBoundedHeight()) &&
         "a viewport needs a bounded cross axis");
  Size biggest = c.biggest();
  setSize({std::isfinite(biggest.width) ? biggest.width : c.minWidth,
           std::isfinite(biggest.height) ? biggest.height : c.minHeight});
}

Size RenderViewport::computeDryLayout(const BoxConstraints& c) const {
  // A shrink-wrapping viewport's size needs its slivers laid out; the dry size is the biggest.
  Size biggest = c.biggest();
  return {std::isfinite(biggest.width) ? biggest.width : c.minWidth,
          std::isfinite(biggest.height) ? biggest.height : c.minHeight};
}

void RenderViewport::performLayout() {
  const BoxConstraints& c = constraints();
  bool vertical = axis() == Axis::vertical;
  double mainAxisExtent;
  double crossAxisExtent;
  if (shrinkWrap_) {
    // The main extent starts at the largest allowed, which may be infinite; the real size is set
    // only once the content is measured.
    mainAxisExtent = vertical ? c.maxHeight : c.maxWidth;
    crossAxisExtent = vertical ? c.maxWidth : c.maxHeight;
    assert(std::isfinite(crossAxisExtent) && "a viewport needs a bounded cross axis");
  } else {
    mainAxisExtent = vertical ? size().height : size().width;
    crossAxisExtent = vertical ? size().width : size().height;
  }
  // A viewport sized by its parent knows its extent before layout; a shrink-wrapping one reports
  // it after each pass, since it depends on the content.
  if (!shrinkWrap_) offset_->applyViewportDimension(mainAxisExtent);

  // Lay out until no sliver asks for a scroll correction and the offset accepts the range.
  constexpr int kMaxAttempts = 10;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    double correction = attemptLayout(mainAxisExtent, crossAxisExtent, offset_->pixels());
    if (correction != 0) {
      // The offset is moved and the next pass lays out again from the corrected pixels.
      offset_->correctBy(correction);
      continue;
    }
    if (shrinkWrap_) {
      double minMain = vertical ? c.minHeight : c.minWidth;
      // Example: slivers with 300 of max paint extent, minHeight 0 and maxHeight 600 give a
      // viewport 300 tall.
      double effective = std::clamp(shrinkWrapExtent_, minMain, mainAxisExtent);
      bool accepted = offset_->applyViewportDimension(effective);
      // applyContentDimensions is evaluated first and applyViewportDimension has already run, so
      // both always run even when one rejects. Example: 1000 of content in 600 gives a range of 0
      // to 400.
      accepted = offset_->applyContentDimensions(0, std::max(0.0, maxScrollExtent_ - effective)) &&
                 accepted;
      if (accepted) {
        setSize(vertical ? Size{crossAxisExtent, effective} : Size{effective, crossAxisExtent});
        return;
      }
      continue;
    }
    // Content shorter than the viewport gives a range of 0 to 0.
    if (offset_->applyContentDimensions(0, std::max(0.0, maxScrollExtent_ - mainAxisExtent))) {
      return;
    }
  }
  // Reached only after every attempt asked for another pass.
  assert(false && "the viewport's offset kept changing during layout");
  // A shrink-wrapping viewport still needs a size here, since it is not sized by its parent.
  if (shrinkWrap_) {
    double effective = std::min(shrinkWrapExtent_, mainAxisExtent);
    setSize(vertical ? Size{crossAxisExtent, effective} : Size{effective, crossAxisExtent});
  }
}

double RenderViewport::attemptLayout(double mainAxisExtent, double crossAxisExtent,
                                     double correctedOffset) {
  // Totals restart each pass so an aborted pass leaves nothing behind.
  maxScrollExtent_ = 0;
  shrinkWrapExtent_ = 0;
  hasVisualOverflow_ = false;
  // The content's start sits `centerOffset` below the leading edge (negative once scrolled).
  double centerOffset = -correctedOffset;
  // The cache window covers cacheExtent before and after the visible part: 600 and 250 give 1100.
  double fullCacheExtent = mainAxisExtent + 2 * cacheExtent_;
  double centerCacheOffset = centerOffset + cacheExtent_;
  // Example with a 600 viewport: pixels 100 gives centerOffset -100 and 600 remaining; pixels -50
  // (overscroll) gives centerOffset 50 and 550.
  double remainingPaintExtent = std::clamp(mainAxisExtent - centerOffset, 0.0, mainAxisExtent);
  double remainingCacheExtent =
      std::clamp(fullCacheExtent - centerCacheOffset, 0.0, fullCacheExtent);
  // How far before the visible start caching reaches: pixels 100 gives -100, pixels 400 gives
  // -250.
  double cacheOrigin = std::clamp(centerOffset, -cacheExtent_, 0.0);
  double scrollOffset = std::max(0.0, -centerOffset);
  double overlap = std::min(0.0, -centerOffset);
  // When the content starts at or past the trailing edge, the offset is kept so every sliver gets
  // 0 paint extent below.
  double layoutOffset = centerOffset >= mainAxisExtent ? centerOffset : std::max(0.0, centerOffset);
  double initialLayoutOffset = layoutOffset;
  double maxPaintOffset = layoutOffset + overlap;
  double precedingScrollExtent = 0;
  ScrollDirection direction = offset_->userScrollDirection();

  for (RenderSliver* child = firstChild(); child; child = childAfter(child)) {
    // The running offset goes negative for slivers below the leading edge; each gets 0.
    double sliverScrollOffset = scrollOffset <= 0 ? 0 : scrollOffset;
    // Caching never reaches before a sliver's own start: cacheOrigin -250 with sliver offset 100
    // gives -100 and a correction of -150.
    double correctedCacheOrigin = std::max(cacheOrigin, -sliverScrollOffset);
    double cacheExtentCorrection = cacheOrigin - correctedCacheOrigin;
    SliverConstraints sc;
    sc.axisDirection = axisDirection_;
    sc.growthDirection = GrowthDirection::forward;
    sc.userScrollDirection = direction;
    sc.scrollOffset = sliverScrollOffset;
    sc.precedingScrollExtent = precedingScrollExtent;
    // Positive when earlier slivers painted past the current layout offset, such as a pinned
    // header.
    sc.overlap = maxPaintOffset - layoutOffset;
    // What is left of the visible extent after earlier slivers' layout extents.
    sc.remainingPaintExtent =
        std::max(0.0, remainingPaintExtent - layoutOffset + initialLayoutOffset);
    sc.crossAxisExtent = crossAxisExtent;
    sc.crossAxisDirection = axis() == Axis::vertical ? AxisDirection::right : AxisDirection::down;
    sc.viewportMainAxisExtent = mainAxisExtent;
    sc.remainingCacheExtent = std::max(0.0, remainingCacheExtent + cacheExtentCorrection);
    sc.cacheOrigin = correctedCacheOrigin;
    child->layout(sc, /*parentUsesSize=*/true);
    const SliverGeometry& g = child->geometry();
    // The pass stops at once and hands the correction to performLayout, which applies it and tries
    // again.
    if (g.scrollOffsetCorrection && *g.scrollOffsetCorrection != 0) {
      return *g.scrollOffsetCorrection;
    }
    double effectiveLayoutOffset = layoutOffset + g.paintOrigin;
    // A sliver that paints nothing and starts at or after the leading edge is placed at its scroll
    // position relative to that edge rather than at the running layout offset.
    double paintAt = g.isVisible() || scrollOffset > 0 ? effectiveLayoutOffset
                                                       : -scrollOffset + initialLayoutOffset;
    auto* data = static_cast<SliverPhysicalContainerParentData*>(child->parentData());
    switch (axisDirection_) {
      case AxisDirection::down:
        data->paintOffset = {0, paintAt};
        break;
      case AxisDirection::right:
        data->paintOffset = {paintAt, 0};
        break;
      case AxisDirection::up:
        // Reversed axes measure from the trailing end: viewport 600, paintAt 0 and paint extent
        // 100 give y = 500.
        data->paintOffset = {0, mainAxisExtent - (paintAt + g.paintExtent)};
        break;
      case AxisDirection::left:
        data->paintOffset = {mainAxisExtent - (paintAt + g.paintExtent), 0};
        break;
    }
    // The furthest painted point so far, which sets the next sliver's overlap.
    maxPaintOffset = std::max(effectiveLayoutOffset + g.paintExtent, maxPaintOffset);
    scrollOffset -= g.scrollExtent;
    precedingScrollExtent += g.scrollExtent;
    // The layout offset advances by layout extent, not paint extent, so pinned headers may paint
    // over what follows.
    layoutOffset += g.layoutExtent;
    // A sliver taking no cache extent leaves the cache window as it was.
    if (g.cacheExtent != 0) {
      remainingCacheExtent -= g.cacheExtent - cacheExtentCorrection;
      cacheOrigin = std::min(correctedCacheOrigin + g.cacheExtent, 0.0);
    }
    maxScrollExtent_ += g.scrollExtent;
    // Shrink-wrapping sizes by maximum paint extents, so the size does not change with scrolling.
    shrinkWrapExtent_ += g.maxPaintExtent;
    hasVisualOverflow_ = hasVisualOverflow_ || g.hasVisualOverflow;
  }
  return 0;
}

Offset RenderViewport::paintOffsetOf(const RenderSliver* sliver) const {
  return static_cast<SliverPhysicalContainerParentData*>(sliver->parentData())->paintOffset;
}

// Sums the scroll extents of the slivers before `sliver` from the last layout; a sliver that is
// not a child gets the total of all.
double RenderViewport::scrollOffsetOf(const RenderSliver* sliver) const {
  double offset = 0;
  for (RenderSliver* c = firstChild(); c && c != sliver; c = childAfter(c)) {
    offset += c->geometry().scrollExtent;
  }
  return offset;
}

void RenderViewport::paint(PaintingContext& context, Offset offset) {
  if (!firstChild()) return;
  auto paintSlivers = [this](PaintingContext& ctx, Offset o) {
    // Later slivers first, so that earlier ones (pinned headers) paint over them.
    for (RenderSliver* c = lastChild(); c; c = childBefore(c)) {
      if (c->geometry().isVisible()) ctx.paintChild(c, o + paintOffsetOf(c));
    }
  };
  // Clips only when some sliver reported visual overflow.
  if (hasVisualOverflow_ && clipBehavior_ != Clip::none) {
    context.pushClipRect(offset, Rect::fromOffsetSize({}, size()), paintSlivers, clipBehavior_);
  } else {
    paintSlivers(context, offset);
  }
}

void RenderViewport::applyPaintTransform(RenderObject* child, Matrix& transform) const {
  Offset o = static_cast<SliverPhysicalContainerParentData*>(child->parentData())->paintOffset;
  transform.translate(o.dx, o.dy);
}

bool RenderViewport::hitTestChildren(HitTestResult& result, Offset position) {
  // Tested first to last, the reverse of paint order, so slivers painted on top (pinned headers)
  // take the hit first.
  for (RenderSliver* c = firstChild(); c; c = childAfter(c)) {
    if (!c->geometry().isVisible()) continue;
    Offset paintOffset = paintOffsetOf(c);
    bool hit = result.addWithPaintOffset(paintOffset, position, [&](HitTestResult& r, Offset p) {
      double extent = c->geometry().paintExtent;
      double main = 0;
      double cross = 0;
      switch (axisDirection_) {
        case AxisDirection::down:
          main = p.dy;
          cross = p.dx;
          break;
        case AxisDirection::up:
          // Reversed axes measure from the sliver's leading edge, which is the far end of its
          // painted area: extent 100 and dy 30 give 70.
          main = extent - p.dy;
          cross = p.dx;
          break;
        case AxisDirection::right:
          main = p.dx;
          cross = p.dy;
          break;
        case AxisDirection::left:
          main = extent - p.dx;
          cross = p.dy;
          break;
      }
      return c->hitTest(r, main, cross);
    });
    if (hit) return true;
  }
  return false;
}

}  // namespace ui
