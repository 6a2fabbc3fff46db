/*
 * Lays out one box child as a sliver header whose extent shrinks from maxExtent towards minExtent
 * as content scrolls under it. performLayout picks the geometry for the current mode, always
 * calling layoutChild first. layoutChild runs the update callback only when needsUpdate_, the
 * shrink offset or the overlap flag changed, then lays the child out. childPosition_, set on each
 * layout, is what paint, applyPaintTransform and hit testing read. The floating modes carry
 * effectiveScrollOffset_ and lastActualScrollOffset_ from one layout to the next, and setMode
 * clears that history.
 */
#include "ui/rendering/sliver_persistent_header.h"

#include <algorithm>
#include <cassert>

#include "ui/rendering/painting_context.h"

namespace ui {

RenderSliverPersistentHeader::RenderSliverPersistentHeader(double minExtent, double maxExtent,
                                                           PersistentHeaderMode mode,
                                                           RenderBox* child)
    : minExtent_(minExtent), maxExtent_(maxExtent), mode_(mode) {
  assert(minExtent >= 0 && maxExtent >= minExtent && "header extents need 0 <= min <= max");
  setChild(child);
}

void RenderSliverPersistentHeader::setExtents(double minExtent, double maxExtent) {
  assert(minExtent >= 0 && maxExtent >= minExtent && "header extents need 0 <= min <= max");
  // Unchanged extents return early, so repeating the same values neither reruns the callback nor
  // relays out.
  if (minExtent == minExtent_ && maxExtent == maxExtent_) return;
  minExtent_ = minExtent;
  maxExtent_ = maxExtent;
  markNeedsUpdate();
}

void RenderSliverPersistentHeader::setMode(PersistentHeaderMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  // The floating history belongs to the old mode; without it the next floating layout takes
  // effectiveScrollOffset_ straight from the real scroll offset.
  lastActualScrollOffset_.reset();
  markNeedsLayout();
}

void RenderSliverPersistentHeader::setOnUpdate(UpdateCallback callback) {
  onUpdate_ = std::move(callback);
  // A new callback has not yet seen the current shrink offset, so the next layout must call it.
  markNeedsUpdate();
}

void RenderSliverPersistentHeader::markNeedsUpdate() {
  needsUpdate_ = true;
  markNeedsLayout();
}

double RenderSliverPersistentHeader::childExtent() const {
  if (!child()) return 0;
  return constraints().axis() == Axis::horizontal ? child()->size().width : child()->size().height;
}

void RenderSliverPersistentHeader::layoutChild(double scrollOffset, bool overlapsContent) {
  // Shrinking stops at maxExtent: with maxExtent 200, scroll offsets 250 and 400 both give 200, so
  // scrolling further does not rerun the callback.
  double shrinkOffset = std::min(scrollOffset, maxExtent_);
  if (needsUpdate_ || shrinkOffset != lastShrinkOffset_ ||
      overlapsContent != lastOverlapsContent_) {
    if (onUpdate_) {
      // The callback runs in the middle of this sliver's layout and before the child is laid out
      // below, so any change it makes to the child is picked up by that layout.
      invokeLayoutCallback([&] { onUpdate_(shrinkOffset, overlapsContent); });
    }
    lastShrinkOffset_ = shrinkOffset;
    lastOverlapsContent_ = overlapsContent;
    needsUpdate_ = false;
  }
  if (child()) {
    // Example: minExtent 56, maxExtent 200: shrink 100 gives 100; shrink 180 gives 56, never less.
    double extent = std::max(minExtent_, maxExtent_ - shrinkOffset);
    child()->layout(constraints().asBoxConstraints(0, extent), /*parentUsesSize=*/true);
  }
}

void RenderSliverPersistentHeader::performLayout() {
  const SliverConstraints& c = constraints();
  switch (mode_) {
    case PersistentHeaderMode::scrolling: {
      layoutChild(c.scrollOffset, false);
      // Goes negative once the header has scrolled fully past; the geometry clamps it to 0.
      double paintExtent = maxExtent_ - c.scrollOffset;
      setGeometry({.scrollExtent = maxExtent_,
                   .paintOrigin = std::min(c.overlap, 0.0),
                   .paintExtent = std::clamp(paintExtent, 0.0, c.remainingPaintExtent),
                   .maxPaintExtent = maxExtent_,
                   .hasVisualOverflow = true});
      // A child longer than the painted part is shifted up so its trailing edge meets the visible
      // end: paintExtent 50 with a 56 child gives -6.
      childPosition_ = std::min(0.0, paintExtent - childExtent());
      break;
    }
    case PersistentHeaderMode::pinned: {
      bool overlaps = c.overlap > 0;
      layoutChild(c.scrollOffset, overlaps);
      // The overlap is space already painted by earlier slivers, so the header starts below it and
      // has only the rest.
      double effectiveRemaining = std::max(0.0, c.remainingPaintExtent - c.overlap);
      double paintExtent = std::min(childExtent(), effectiveRemaining);
      // A child shorter than the header's current extent still lays out the full extent.
      double layoutExtent = std::clamp(maxExtent_ - c.scrollOffset, 0.0, effectiveRemaining);
      // The paint extent is never smaller than the layout extent.
      paintExtent = std::max(paintExtent, layoutExtent);
      setGeometry({.scrollExtent = maxExtent_,
                   .paintOrigin = c.overlap,
                   .paintExtent = paintExtent,
                   .layoutExtent = layoutExtent,
                   .maxPaintExtent = maxExtent_,
                   .maxScrollObstructionExtent = minExtent_,
                   .hasVisualOverflow = true,
                   .cacheExtent = layoutExtent > 0 ? -c.cacheOrigin + layoutExtent : layoutExtent});
      // A pinned child always sits at the header's paint origin.
      childPosition_ = 0;
      break;
    }
    case PersistentHeaderMode::floating:
    case PersistentHeaderMode::floatingPinned: {
      // Track an effective scroll offset that follows the real one down at once, and back up
      // only while the user scrolls towards the start, so the header floats back in.
      if (lastActualScrollOffset_ &&
          (c.scrollOffset < *lastActualScrollOffset_ || effectiveScrollOffset_ < maxExtent_)) {
        // Positive when the real offset moved towards the start since the last layout.
        double delta = *lastActualScrollOffset_ - c.scrollOffset;
        bool allowExpansion = c.userScrollDirection == ScrollDirection::forward;
        if (allowExpansion) {
          // Scrolling towards the start caps the effective offset at maxExtent, so a header
          // already hidden starts reappearing at once instead of first paying off the distance
          // scrolled past it.
          effectiveScrollOffset_ = std::min(effectiveScrollOffset_, maxExtent_);
        } else if (delta > 0) {
          // Without a forward user scroll the header may hide further but never grows back.
          delta = 0;
        }
        // Example: maxExtent 200, real offset 500 then 460 with a forward scroll: 200 - 40 = 160,
        // so 40 pixels of header show. The upper bound keeps the header from sitting below its
        // natural place.
        effectiveScrollOffset_ = std::clamp(effectiveScrollOffset_ - delta, 0.0, c.scrollOffset);
      } else {
        // With no history, or when scrolling towards the end with the header already fully hidden,
        // the effective offset follows the real one.
        effectiveScrollOffset_ = c.scrollOffset;
      }
      // The header overlaps content exactly when it is drawn further in than its scroll position.
      bool overlaps = effectiveScrollOffset_ < c.scrollOffset;
      layoutChild(effectiveScrollOffset_, overlaps);
      double paintExtent = maxExtent_ - effectiveScrollOffset_;
      // Uses the real offset: only the part still in its natural place takes layout space, so
      // content under a floated-in header is not pushed down.
      double layoutExtent = maxExtent_ - c.scrollOffset;
      if (mode_ == PersistentHeaderMode::floating) {
        setGeometry({.scrollExtent = maxExtent_,
                     .paintOrigin = std::min(c.overlap, 0.0),
                     .paintExtent = std::clamp(paintExtent, 0.0, c.remainingPaintExtent),
                     .layoutExtent = std::clamp(
                         layoutExtent, 0.0, std::clamp(paintExtent, 0.0, c.remainingPaintExtent)),
                     .maxPaintExtent = maxExtent_,
                     .hasVisualOverflow = true});
        childPosition_ = std::min(0.0, paintExtent - childExtent());
      } else {
        // Taking the smaller of minExtent and the remaining extent keeps the clamp's lower bound
        // at or below its upper bound when the viewport has less room than minExtent.
        double minAllowed = std::min(minExtent_, c.remainingPaintExtent);
        double clampedPaint = std::clamp(paintExtent, minAllowed, c.remainingPaintExtent);
        setGeometry({.scrollExtent = maxExtent_,
                     .paintOrigin = std::min(c.overlap, 0.0),
                     .paintExtent = clampedPaint,
                     .layoutExtent = std::clamp(layoutExtent, 0.0, clampedPaint),
                     .maxPaintExtent = maxExtent_,
                     .maxScrollObstructionExtent = minExtent_,
                     .hasVisualOverflow = true});
        childPosition_ = 0;
      }
      // Recorded for the next layout's delta.
      lastActualScrollOffset_ = c.scrollOffset;
      break;
    }
  }
}

double RenderSliverPersistentHeader::childMainAxisPosition(const RenderObject*) const {
  return childPosition_;
}

Offset RenderSliverPersistentHeader::childPaintOffset() const {
  return childPaintOffsetFor(childPosition_, 0, childExtent());
}

void RenderSliverPersistentHeader::paint(PaintingContext& context, Offset offset) {
  // Nothing is painted when the geometry is not visible.
  if (child() && geometry().isVisible()) context.paintChild(child(), offset + childPaintOffset());
}

void RenderSliverPersistentHeader::applyPaintTransform(RenderObject*, Matrix& transform) const {
  Offset o = childPaintOffset();
  transform.translate(o.dx, o.dy);
}

bool RenderSliverPersistentHeader::hitTestChildren(HitTestResult& result, double main,
                                                   double cross) {
  // A header with no hit-test extent takes no hits.
  if (!child() || geometry().hitTestExtent <= 0) return false;
  return hitTestBoxChild(result, child(), main, cross, childPaintOffset());
}

}  // namespace ui
