/*
 * Lays out a run of box children that a child manager builds on demand and removes once they leave
 * the cache area. Each child's parent data holds its index and its layout offset (its scroll
 * offset within the sliver). Children stay in index order, and tree changes go through the manager
 * inside layout callbacks. RenderSliverList measures children one after another from one that
 * covers the scroll offset. RenderSliverGrid derives a fixed tile size and the index range
 * straight from the offsets. Every performLayout path opens with didStartLayout and clears the
 * underflow flag, and closes with didFinishLayout after setting the geometry.
 */
#include "ui/rendering/sliver_multi_box_adaptor.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "ui/rendering/painting_context.h"

namespace ui {

namespace {

// Children's parent data is read as SliverMultiBoxAdaptorParentData, which carries the index and
// the layout offset.
SliverMultiBoxAdaptorParentData* dataOf(const RenderObject* child) {
  return static_cast<SliverMultiBoxAdaptorParentData*>(child->parentData());
}

// Tolerance under which an offset counts as zero, so rounding from summed extents neither triggers
// a scroll correction nor keeps the build-back-to-index-0 loop running.
constexpr double kPrecision = 1e-10;

}  // namespace

// With an unknown count, or when the last built child is the last one, the trailing offset is
// exact. Otherwise the average extent of the built children is extrapolated over the rest.
// Example: indices 10..19 spanning 500..1500 with a count of 100 give an average of 100, so 1500 +
// 100 × 80 = 9500.
double RenderSliverBoxChildManager::estimateMaxScrollOffset(const SliverConstraints&,
                                                            int firstIndex, int lastIndex,
                                                            double leadingScrollOffset,
                                                            double trailingScrollOffset) {
  auto count = childCount();
  if (!count) return trailingScrollOffset;
  if (lastIndex >= *count - 1) return trailingScrollOffset;
  int built = lastIndex - firstIndex + 1;
  double average = built > 0 ? (trailingScrollOffset - leadingScrollOffset) / built : 0;
  return trailingScrollOffset + average * (*count - lastIndex - 1);
}

// RenderSliverMultiBoxAdaptor
// ----------------------------------------------------------------------

RenderSliverMultiBoxAdaptor::RenderSliverMultiBoxAdaptor(RenderSliverBoxChildManager* manager)
    : childManager_(manager) {
  assert(manager && "a lazy sliver needs a child manager");
}

int RenderSliverMultiBoxAdaptor::indexOf(const RenderBox* child) { return dataOf(child)->index; }

double RenderSliverMultiBoxAdaptor::layoutOffsetOf(const RenderBox* child) {
  return dataOf(child)->layoutOffset;
}

void RenderSliverMultiBoxAdaptor::setLayoutOffset(RenderBox* child, double offset) {
  dataOf(child)->layoutOffset = offset;
}

// Linear scan over the built children; returns null for an index that is not built at the moment.
RenderBox* RenderSliverMultiBoxAdaptor::childAt(int index) const {
  for (RenderBox* c = firstChild(); c; c = childAfter(c)) {
    if (indexOf(c) == index) return c;
  }
  return nullptr;
}

// The child's size along the main axis, so the child must already be laid out.
double RenderSliverMultiBoxAdaptor::paintExtentOf(const RenderBox* child) const {
  return constraints().axis() == Axis::horizontal ? child->size().width : child->size().height;
}

// Indices below 0, or at or past a known count, are refused here; with an unknown count the
// manager decides. The manager inserts the child after `after` (at the front when null). The new
// child is found by checking that slot, and an unchanged slot means nothing was built.
RenderBox* RenderSliverMultiBoxAdaptor::createChild(int index, RenderBox* after) {
  if (auto count = childManager_->childCount(); index < 0 || (count && index >= *count)) {
    return nullptr;
  }
  RenderBox* before = after ? childAfter(after) : firstChild();
  invokeLayoutCallback([&] { childManager_->createChild(index, after); });
  RenderBox* made = after ? childAfter(after) : firstChild();
  if (!made || made == before) return nullptr;
  dataOf(made)->index = index;
  return made;
}

// A failure marks underflow: the manager has no child for the requested index.
bool RenderSliverMultiBoxAdaptor::addInitialChild(int index, double layoutOffset) {
  RenderBox* child = createChild(index, nullptr);
  if (!child) {
    childManager_->setDidUnderflow(true);
    return false;
  }
  setLayoutOffset(child, layoutOffset);
  return true;
}

// Needs at least one child. It stops at index 0 and builds the previous index at the front of the
// child list.
RenderBox* RenderSliverMultiBoxAdaptor::insertAndLayoutLeadingChild(
    const BoxConstraints& constraints, bool parentUsesSize) {
  int index = indexOf(firstChild()) - 1;
  if (index < 0) return nullptr;
  RenderBox* child = createChild(index, nullptr);
  if (!child) return nullptr;
  child->layout(constraints, parentUsesSize);
  return child;
}

RenderBox* RenderSliverMultiBoxAdaptor::insertAndLayoutChild(const BoxConstraints& constraints,
                                                             RenderBox* after,
                                                             bool parentUsesSize) {
  RenderBox* child = createChild(indexOf(after) + 1, after);
  if (!child) return nullptr;
  child->layout(constraints, parentUsesSize);
  return child;
}

// Removes from the front and then from the back. Each loop stops early once the list is empty, so
// counts larger than the child count are tolerated.
void RenderSliverMultiBoxAdaptor::collectGarbage(int leading, int trailing) {
  if (leading <= 0 && trailing <= 0) return;
  invokeLayoutCallback([&] {
    for (int i = 0; i < leading && firstChild(); ++i) childManager_->removeChild(firstChild());
    for (int i = 0; i < trailing && lastChild(); ++i) childManager_->removeChild(lastChild());
  });
}

// Example: a child laid out at 300 with scrollOffset 250 sits 50 past the visible start. A child
// partly scrolled off gets a negative value.
double RenderSliverMultiBoxAdaptor::childMainAxisPosition(const RenderObject* child) const {
  return dataOf(child)->layoutOffset - constraints().scrollOffset;
}

double RenderSliverMultiBoxAdaptor::childScrollOffset(const RenderObject* child) const {
  return dataOf(child)->layoutOffset;
}

double RenderSliverMultiBoxAdaptor::childCrossAxisPosition(const RenderObject*) const { return 0; }

Offset RenderSliverMultiBoxAdaptor::childPaintOffset(const RenderBox* child) const {
  return childPaintOffsetFor(childMainAxisPosition(child), childCrossAxisPosition(child),
                             paintExtentOf(child));
}

void RenderSliverMultiBoxAdaptor::paint(PaintingContext& context, Offset offset) {
  const SliverConstraints& c = constraints();
  for (RenderBox* child = firstChild(); child; child = childAfter(child)) {
    double main = childMainAxisPosition(child);
    double extent = paintExtentOf(child);
    // Only children inside the painted area (cached ones outside it are skipped).
    if (main + extent <= 0 || main >= c.remainingPaintExtent) continue;
    context.paintChild(child, offset + childPaintOffset(child));
  }
}

// Uses the same offset as paint, so coordinate conversions match what is drawn.
void RenderSliverMultiBoxAdaptor::applyPaintTransform(RenderObject* child,
                                                      Matrix& transform) const {
  Offset o = childPaintOffset(static_cast<RenderBox*>(child));
  transform.translate(o.dx, o.dy);
}

bool RenderSliverMultiBoxAdaptor::hitTestChildren(HitTestResult& result, double main,
                                                  double cross) {
  // Walks from the last child to the first, the reverse of the paint order, so the child painted
  // on top gets the hit first. The walk stops at the first child that accepts.
  for (RenderBox* child = lastChild(); child; child = childBefore(child)) {
    if (hitTestBoxChild(result, child, main, cross, childPaintOffset(child))) return true;
  }
  return false;
}

// RenderSliverList -------------------------------------------------------------------------------

void RenderSliverList::performLayout() {
  const SliverConstraints& c = constraints();
  RenderSliverBoxChildManager* manager = childManager();
  manager->didStartLayout();
  manager->setDidUnderflow(false);

  // Layout covers the cache area, not just the visible one. Example: scrollOffset 1000,
  // cacheOrigin −250 and remainingCacheExtent 1300 cover scroll offsets 750 to 2050.
  double scrollOffset = c.scrollOffset + c.cacheOrigin;
  double remainingExtent = c.remainingCacheExtent;
  double targetEndScrollOffset = scrollOffset + remainingExtent;
  assert((manager->childCount() || std::isfinite(targetEndScrollOffset)) &&
         "a list without a child count needs a bounded viewport");
  // The cross axis is tight and the main axis is unbounded, so each child chooses its own extent.
  BoxConstraints childConstraints = c.asBoxConstraints();
  // Routing every exit through here keeps didFinishLayout paired with the didStartLayout above.
  auto finish = [&](SliverGeometry g) {
    setGeometry(g);
    manager->didFinishLayout();
  };

  // Step 1: have a first child, laid out.
  if (!firstChild() && !addInitialChild()) {
    finish({});
    return;
  }
  RenderBox* earliest = firstChild();
  // The first child must be measured before leading children can be placed against its start.
  earliest->layout(childConstraints, /*parentUsesSize=*/true);

  // Step 2: build children before the first until one starts at or before the scroll offset
  // (at the very start, all the way to index 0).
  auto shiftAll = [this](double by) {
    for (RenderBox* child = firstChild(); child; child = childAfter(child)) {
      setLayoutOffset(child, layoutOffsetOf(child) + by);
    }
  };
  // Each new leading child is placed so that it ends where the previous earliest one starts. Near
  // scroll offset 0, children are built all the way back to index 0 so that the check below can
  // run.
  while (layoutOffsetOf(earliest) > scrollOffset ||
         (scrollOffset <= kPrecision && indexOf(earliest) > 0)) {
    RenderBox* leading = insertAndLayoutLeadingChild(childConstraints, /*parentUsesSize=*/true);
    if (!leading) break;
    setLayoutOffset(leading, layoutOffsetOf(earliest) - paintExtentOf(leading));
    earliest = leading;
  }
  // The first child of the list starts at 0. When the offsets assumed for the children built
  // before disagree (they changed size while off screen), move everything and have the
  // viewport scroll by the same amount so that nothing on screen jumps.
  if (indexOf(earliest) == 0 && std::abs(layoutOffsetOf(earliest)) > kPrecision) {
    // Example: if index 0 ends up at −40 because children before the viewport were assumed taller,
    // everything moves by +40. The viewport is asked to scroll by 40 and lay out again, so the
    // rest of this geometry stays at its defaults.
    double shift = -layoutOffsetOf(earliest);
    shiftAll(shift);
    finish({.scrollOffsetCorrection = shift});
    return;
  }

  // Step 3: walk forward, laying out kept children and building missing ones.
  RenderBox* child = earliest;
  int index = indexOf(child);
  double endScrollOffset = layoutOffsetOf(child) + paintExtentOf(child);
  bool reachedEnd = false;
  // A kept sibling is reused only if it has the next index; otherwise the next index is built into
  // the gap. The child is placed at the current end, so offsets stay contiguous from `earliest`.
  // Returns false and sets reachedEnd when no next child exists.
  auto advance = [&]() -> bool {
    RenderBox* next = childAfter(child);
    if (!next || indexOf(next) != index + 1) {
      next = insertAndLayoutChild(childConstraints, child, /*parentUsesSize=*/true);
      if (!next) {
        reachedEnd = true;
        return false;
      }
    } else {
      next->layout(childConstraints, /*parentUsesSize=*/true);
    }
    child = next;
    ++index;
    setLayoutOffset(child, endScrollOffset);
    endScrollOffset = layoutOffsetOf(child) + paintExtentOf(child);
    return true;
  };

  // Children that end before the cache area starts are garbage.
  int leadingGarbage = 0;
  for (RenderBox* c0 = firstChild(); c0 != earliest; c0 = childAfter(c0)) ++leadingGarbage;
  // Each step leaves behind a child that ends before the cache area starts and counts it as
  // garbage.
  while (endScrollOffset < scrollOffset) {
    ++leadingGarbage;
    if (!advance()) {
      // Every child ends before the scroll offset: keep the last one to measure from.
      collectGarbage(leadingGarbage - 1, 0);
      double extent = layoutOffsetOf(lastChild()) + paintExtentOf(lastChild());
      manager->setDidUnderflow(true);
      finish({.scrollExtent = extent, .maxPaintExtent = extent});
      return;
    }
  }
  // Builds until the cache area's end is covered or the children run out.
  while (endScrollOffset < targetEndScrollOffset) {
    if (!advance()) break;
  }
  int trailingGarbage = 0;
  // Children after the last one needed to cover the cache area.
  for (RenderBox* after = childAfter(child); after; after = childAfter(after)) ++trailingGarbage;
  collectGarbage(leadingGarbage, trailingGarbage);

  // Step 4: report the geometry.
  double leadingScrollOffset = layoutOffsetOf(firstChild());
  // The estimate is used only when the end was not reached. The max keeps the extent from falling
  // below what has actually been laid out.
  double estimatedMaxScrollOffset =
      reachedEnd ? endScrollOffset
                 : manager->estimateMaxScrollOffset(c, indexOf(firstChild()), indexOf(lastChild()),
                                                    leadingScrollOffset, endScrollOffset);
  estimatedMaxScrollOffset = std::max(estimatedMaxScrollOffset, endScrollOffset);
  // The parts of the laid-out span that fall inside the visible area and inside the cache area.
  double paintExtent = calculatePaintOffset(c, leadingScrollOffset, endScrollOffset);
  double cacheExtent = calculateCacheOffset(c, leadingScrollOffset, endScrollOffset);
  double targetEndForPaint = c.scrollOffset + c.remainingPaintExtent;
  if (reachedEnd) manager->setDidUnderflow(true);
  finish({.scrollExtent = estimatedMaxScrollOffset,
          .paintExtent = paintExtent,
          .maxPaintExtent = estimatedMaxScrollOffset,
          .hasVisualOverflow = endScrollOffset > targetEndForPaint || c.scrollOffset > 0,
          .cacheExtent = cacheExtent});
}

// RenderSliverGrid -------------------------------------------------------------------------------

RenderSliverGrid::RenderSliverGrid(RenderSliverBoxChildManager* childManager,
                                   SliverGridDelegateWithFixedCrossAxisCount gridDelegate)
    : RenderSliverMultiBoxAdaptor(childManager), delegate_(gridDelegate) {
  // The column count is used as a divisor and as a modulus.
  assert(gridDelegate.crossAxisCount > 0 && "a grid needs at least one column");
}

void RenderSliverGrid::setGridDelegate(SliverGridDelegateWithFixedCrossAxisCount delegate) {
  assert(delegate.crossAxisCount > 0 && "a grid needs at least one column");
  // An equal delegate leaves the current layout in place.
  if (delegate == delegate_) return;
  delegate_ = delegate;
  markNeedsLayout();
}

// Existing grid data is kept, so a reused child keeps its index and offsets.
void RenderSliverGrid::setupParentData(RenderObject* child) {
  if (!dynamic_cast<SliverGridParentData*>(child->parentData())) {
    child->setParentData(std::make_unique<SliverGridParentData>());
  }
}

double RenderSliverGrid::childCrossAxisPosition(const RenderObject* child) const {
  return static_cast<SliverGridParentData*>(child->parentData())->crossAxisOffset;
}

void RenderSliverGrid::performLayout() {
  const SliverConstraints& c = constraints();
  RenderSliverBoxChildManager* manager = childManager();
  manager->didStartLayout();
  manager->setDidUnderflow(false);

  // The tile geometry.
  int columns = delegate_.crossAxisCount;
  // Example: crossAxisExtent 400 with 3 columns and spacing 20 leaves 360, so tiles are 120 wide.
  // Aspect ratio 1.5 makes them 80 long, and main spacing 10 gives a stride of 90.
  double usableCross =
      std::max(0.0, c.crossAxisExtent - delegate_.crossAxisSpacing * (columns - 1));
  double childCross = usableCross / columns;
  double childMain = delegate_.mainAxisExtent.value_or(childCross / delegate_.childAspectRatio);
  double crossStride = childCross + delegate_.crossAxisSpacing;
  double mainStride = childMain + delegate_.mainAxisSpacing;
  // Integer division picks the row, so all tiles in a row share one offset.
  auto scrollOffsetOfIndex = [&](int i) { return (i / columns) * mainStride; };
  // Tight constraints make every tile the same size; width and height swap for a horizontal axis.
  BoxConstraints childConstraints = c.axis() == Axis::vertical
                                        ? BoxConstraints::tight({childCross, childMain})
                                        : BoxConstraints::tight({childMain, childCross});

  // The range of indices the cache area covers.
  double scrollOffset = c.scrollOffset + c.cacheOrigin;
  double targetEnd = scrollOffset + c.remainingCacheExtent;
  // Row numbers are clamped before they become indices: an unbounded viewport (shrink-wrapped
  // in an unbounded parent) asks for infinitely many rows.
  constexpr double kMaxRows = 1 << 24;
  // Converts a row count into the index of the first tile in that row, with negative counts
  // clamped to 0.
  auto rowIndex = [columns, kMaxRows](double rows) {
    return int(std::clamp(rows, 0.0, kMaxRows)) * columns;
  };
  // Example, with stride 90 and 3 columns: cache start 750 falls in row 8, so the first index is
  // 24. A cache end of 2050 needs 23 rows, so the last index is 68. A zero stride keeps only the
  // first row.
  int firstIndex =
      mainStride > 0 ? rowIndex(std::floor(std::max(0.0, scrollOffset) / mainStride)) : 0;
  int lastIndex = mainStride > 0 ? rowIndex(std::ceil(targetEnd / mainStride)) - 1 : columns - 1;
  auto count = manager->childCount();
  assert((count || std::isfinite(targetEnd)) &&
         "a grid without a child count needs a bounded viewport");
  if (count) lastIndex = std::min(lastIndex, *count - 1);

  // Drop children outside the range.
  int leadingGarbage = 0;
  int trailingGarbage = 0;
  for (RenderBox* child = firstChild(); child && indexOf(child) < firstIndex;
       child = childAfter(child)) {
    ++leadingGarbage;
  }
  for (RenderBox* child = lastChild(); child && indexOf(child) > lastIndex;
       child = childBefore(child)) {
    ++trailingGarbage;
  }
  // When the two counts reach the child count, no child is inside the range. Removing them all
  // from the front stops a child from being counted twice.
  if (leadingGarbage + trailingGarbage >= childCount()) {
    collectGarbage(childCount(), 0);
  } else {
    collectGarbage(leadingGarbage, trailingGarbage);
  }

  // Build and lay out the range in order.
  RenderBox* previous = nullptr;
  int reached = firstIndex - 1;
  // Walks the kept children in order, reusing one only when its index matches and building the
  // rest after `previous`. The loop stops at the first index the manager cannot supply.
  for (int i = firstIndex; i <= lastIndex; ++i) {
    RenderBox* child = previous ? childAfter(previous) : firstChild();
    if (!child || indexOf(child) != i) {
      child = createChild(i, previous);
      if (!child) break;
    }
    child->layout(childConstraints, /*parentUsesSize=*/true);
    auto* data = static_cast<SliverGridParentData*>(child->parentData());
    // Offsets come from the index alone, not from neighbours, because every tile has the same
    // size.
    data->layoutOffset = scrollOffsetOfIndex(i);
    data->crossAxisOffset = (i % columns) * crossStride;
    previous = child;
    reached = i;
  }

  // With a known count, the end is reached when the last index is built. Without one, the end is
  // reached when building stopped short of the range.
  bool reachedEnd = count ? reached >= *count - 1 : reached < lastIndex;
  int totalRows = 0;
  if (count) {
    // Rounds up: 10 children in 3 columns make 4 rows. Without a count, rows run through the last
    // built index.
    totalRows = (*count + columns - 1) / columns;
  } else {
    totalRows = (reached + columns) / columns;
  }
  // The last row has no spacing after it: 4 rows × 90 − 10 gives 350.
  double maxScrollExtent = std::max(0.0, totalRows * mainStride - delegate_.mainAxisSpacing);
  // When nothing was built, only a known count can justify a nonzero scroll extent.
  if (!firstChild()) {
    manager->setDidUnderflow(true);
    setGeometry({.scrollExtent = count ? maxScrollExtent : 0, .maxPaintExtent = maxScrollExtent});
    manager->didFinishLayout();
    return;
  }
  double leading = layoutOffsetOf(firstChild());
  // The end of the last tile, capped at the total extent.
  double trailing = std::min(maxScrollExtent, layoutOffsetOf(lastChild()) + childMain);
  double paintExtent = calculatePaintOffset(c, leading, trailing);
  double cacheExtent = calculateCacheOffset(c, leading, trailing);
  if (reachedEnd) manager->setDidUnderflow(true);
  setGeometry({.scrollExtent = maxScrollExtent,
               .paintExtent = paintExtent,
               .maxPaintExtent = maxScrollExtent,
               .hasVisualOverflow =
                   trailing > c.scrollOffset + c.remainingPaintExtent || c.scrollOffset > 0,
               .cacheExtent = cacheExtent});
  manager->didFinishLayout();
}

}  // namespace ui
