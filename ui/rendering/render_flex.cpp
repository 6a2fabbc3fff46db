/*
 * Lays children out in a line along one axis, with flexible children sharing the leftover space by
 * their flex factors. computeSizes measures in two passes, inflexible children first and then
 * flexible ones splitting the free space. It serves both real layout, which lays children out, and
 * dry layout, which only asks for their dry sizes. performLayout then sizes the box, spreads any
 * remaining main-axis space according to the main-axis alignment, and writes each child's offset,
 * walking backwards when the text or vertical direction flips the axis. Intrinsic sizes follow the
 * same rules without any layout, and paint clips only when the children overflowed.
 */
#include "ui/rendering/render_flex.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace ui {

namespace {

// Main is the extent along the flex direction and cross is the perpendicular one: a 30x10 size in
// a vertical flex has main 10 and cross 30.
double mainOf(Axis axis, Size s) { return axis == Axis::horizontal ? s.width : s.height; }
double crossOf(Axis axis, Size s) { return axis == Axis::horizontal ? s.height : s.width; }

// Requires every child's parent data to be a FlexParentData, because static_cast does not check
// the type.
FlexParentData* flexData(const RenderBox* child) {
  return static_cast<FlexParentData*>(child->parentData());
}

}  // namespace

RenderFlex::RenderFlex(Axis direction, MainAxisAlignment mainAxisAlignment,
                       MainAxisSize mainAxisSize, CrossAxisAlignment crossAxisAlignment,
                       TextDirection textDirection, VerticalDirection verticalDirection,
                       std::optional<TextBaseline> textBaseline, Clip clipBehavior)
    : direction_(direction),
      mainAxisAlignment_(mainAxisAlignment),
      mainAxisSize_(mainAxisSize),
      crossAxisAlignment_(crossAxisAlignment),
      textDirection_(textDirection),
      verticalDirection_(verticalDirection),
      textBaseline_(textBaseline),
      clipBehavior_(clipBehavior) {}

// Each generated setter ignores an equal value; otherwise it stores the value and requests layout,
// since each of these fields feeds into sizes or positions.
#define VELK_FLEX_SETTER(name, type, field) \
  void RenderFlex::name(type value) {       \
    if (value == field) return;             \
    field = value;                          \
    markNeedsLayout();                      \
  }
VELK_FLEX_SETTER(setDirection, Axis, direction_)
VELK_FLEX_SETTER(setMainAxisAlignment, MainAxisAlignment, mainAxisAlignment_)
VELK_FLEX_SETTER(setMainAxisSize, MainAxisSize, mainAxisSize_)
VELK_FLEX_SETTER(setCrossAxisAlignment, CrossAxisAlignment, crossAxisAlignment_)
VELK_FLEX_SETTER(setTextDirection, TextDirection, textDirection_)
VELK_FLEX_SETTER(setVerticalDirection, VerticalDirection, verticalDirection_)
VELK_FLEX_SETTER(setTextBaseline, std::optional<TextBaseline>, textBaseline_)
#undef VELK_FLEX_SETTER

void RenderFlex::setClipBehavior(Clip clip) {
  if (clip == clipBehavior_) return;
  clipBehavior_ = clip;
  // Clipping affects only painting, so no layout is requested.
  markNeedsPaint();
}

void RenderFlex::setFlex(RenderBox* child, int flex, FlexFit fit) {
  auto* data = dynamic_cast<FlexParentData*>(child->parentData());
  assert(data && "setFlex on a child that is not in a flex");
  // An unchanged flex and fit return without work, so repeated calls do not re-lay the parent.
  if (!data || (data->flex == flex && data->fit == fit)) return;
  data->flex = flex;
  data->fit = fit;
  // The flex split belongs to the parent's layout, so it is the parent that is marked. A child
  // with no parent has nothing to mark.
  if (child->parent()) child->parent()->markNeedsLayout();
}

bool RenderFlex::flipMainAxis() const {
  // The main axis runs right to left in a horizontal rtl flex, or bottom to top in a vertical flex
  // with VerticalDirection::up.
  return direction_ == Axis::horizontal ? textDirection_ == TextDirection::rtl
                                        : verticalDirection_ == VerticalDirection::up;
}

bool RenderFlex::flipCrossAxis() const {
  return direction_ == Axis::horizontal ? verticalDirection_ == VerticalDirection::up
                                        : textDirection_ == TextDirection::rtl;
}

// Returns the unconstrained main and cross sizes, the main extent the children actually took
// (allocated), and the largest baseline ascent.
RenderFlex::Sizes RenderFlex::computeSizes(const BoxConstraints& c, bool dry) const {
  Sizes out;
  bool horizontal = direction_ == Axis::horizontal;
  double maxMainSize = horizontal ? c.maxWidth : c.maxHeight;
  // An unbounded main axis, for example inside a scrolling list, leaves no free space to divide,
  // so flexible children cannot expand.
  bool canFlex = std::isfinite(maxMainSize);
  bool stretch = crossAxisAlignment_ == CrossAxisAlignment::stretch;
  // Baseline alignment applies only to real horizontal layout, because it reads the sizes of
  // children that have been laid out.
  bool baseline = crossAxisAlignment_ == CrossAxisAlignment::baseline && horizontal && !dry;
  double maxCross = horizontal ? c.maxHeight : c.maxWidth;
  double maxAscent = 0;
  double maxDescent = 0;

  auto measure = [&](RenderBox* child, const BoxConstraints& inner) {
    // Dry measurement asks for the child's dry size instead of laying it out. Real measurement
    // passes parentUsesSize, so a change in a child re-lays this flex.
    if (dry) return child->getDryLayout(inner);
    child->layout(inner, /*parentUsesSize=*/true);
    return child->size();
  };
  auto noteBaseline = [&](RenderBox* child) {
    if (!baseline) return;
    assert(textBaseline_ && "a baseline-aligned flex needs a text baseline");
    // A child without a baseline is treated as if its baseline were its bottom edge.
    double d = child->getDistanceToBaseline(textBaseline_.value_or(TextBaseline::alphabetic))
                   .value_or(child->size().height);
    // Ascent is the baseline distance and descent is the rest of the height: a child 30 high with
    // its baseline at 22 contributes ascent 22 and descent 8.
    maxAscent = std::max(maxAscent, d);
    maxDescent = std::max(maxDescent, child->size().height - d);
  };

  // Pass 1: inflexible children at their own main size.
  int totalFlex = 0;
  double allocated = 0;
  double crossSize = 0;
  RenderBox* lastFlexChild = nullptr;
  for (RenderBox* child = firstChild(); child; child = childAfter(child)) {
    int flex = flexData(child)->flex;
    // Flexible children are only counted here. The last one is remembered so that it can take the
    // exact remainder in pass 2.
    if (flex > 0) {
      totalFlex += flex;
      lastFlexChild = child;
      continue;
    }
    BoxConstraints inner;
    // Stretch forces the cross extent to maxCross; otherwise the child may take anything up to
    // maxCross. Inflexible children are unbounded along the main axis either way.
    if (stretch) {
      inner = horizontal ? BoxConstraints::tightFor(std::nullopt, maxCross)
                         : BoxConstraints::tightFor(maxCross, std::nullopt);
    } else {
      inner = horizontal ? BoxConstraints{0, kInfinity, 0, maxCross}
                         : BoxConstraints{0, maxCross, 0, kInfinity};
    }
    Size s = measure(child, inner);
    allocated += mainOf(direction_, s);
    crossSize = std::max(crossSize, crossOf(direction_, s));
    noteBaseline(child);
  }

  // Pass 2: flexible children share the free space by their factors.
  double freeSpace = std::max(0.0, (canFlex ? maxMainSize : 0.0) - allocated);
  double allocatedFlexSpace = 0;
  if (totalFlex > 0) {
    assert(canFlex &&
           "a Row or Column with flexible children needs a bounded main axis (a flex inside a "
           "scrolling list or another unbounded flex cannot expand)");
    // Example: maxMainSize 300, 60 taken by inflexible children, and flex factors 1 and 2 give
    // freeSpace 240 and spacePerFlex 80. The first child gets at most 80, and the last gets 240 -
    // 80 = 160.
    double spacePerFlex = canFlex ? freeSpace / totalFlex : 0;
    for (RenderBox* child = firstChild(); child; child = childAfter(child)) {
      const FlexParentData* data = flexData(child);
      if (data->flex <= 0) continue;
      // The last flexible child takes what the earlier shares left instead of its own product, so
      // the shares add up to freeSpace despite floating-point rounding.
      double maxExtent = !canFlex ? kInfinity
                                  : (child == lastFlexChild ? freeSpace - allocatedFlexSpace
                                                            : spacePerFlex * data->flex);
      maxExtent = std::max(0.0, maxExtent);
      // FlexFit::tight makes the child fill its share exactly, while a loose fit lets it be
      // anything from 0 up to the share.
      double minExtent = data->fit == FlexFit::tight && canFlex ? maxExtent : 0;
      BoxConstraints inner;
      if (horizontal) {
        inner = stretch ? BoxConstraints{minExtent, maxExtent, maxCross, maxCross}
                        : BoxConstraints{minExtent, maxExtent, 0, maxCross};
      } else {
        inner = stretch ? BoxConstraints{maxCross, maxCross, minExtent, maxExtent}
                        : BoxConstraints{0, maxCross, minExtent, maxExtent};
      }
      Size s = measure(child, inner);
      allocated += mainOf(direction_, s);
      // This adds the share that was offered, not the size the child took, so a loose child that
      // stays small does not pass its unused space on to the last child.
      allocatedFlexSpace += maxExtent;
      crossSize = std::max(crossSize, crossOf(direction_, s));
      noteBaseline(child);
    }
  }
  // The cross size must hold the largest ascent plus the largest descent, which can exceed the
  // tallest child: ascents 22 and 10 with descents 8 and 20 need 42.
  if (baseline) crossSize = std::max(crossSize, maxAscent + maxDescent);

  // With MainAxisSize::max and a bounded axis, the flex takes the full maximum; otherwise it
  // shrinks to what the children took.
  out.main = canFlex && mainAxisSize_ == MainAxisSize::max ? maxMainSize : allocated;
  out.cross = crossSize;
  out.allocated = allocated;
  // maxBaseline is the largest ascent, and every baseline-aligned child is placed so its baseline
  // lands on it.
  out.maxBaseline = maxAscent;
  return out;
}

void RenderFlex::performLayout() {
  const BoxConstraints& c = constraints();
  bool horizontal = direction_ == Axis::horizontal;
  Sizes sizes = computeSizes(c, /*dry=*/false);

  // Step 3: this box's size, then the leftover space along the main axis.
  Size s =
      horizontal ? c.constrain({sizes.main, sizes.cross}) : c.constrain({sizes.cross, sizes.main});
  setSize(s);
  double actualMain = mainOf(direction_, s);
  double crossSize = crossOf(direction_, s);
  // delta is negative when the children need more than the box got. That excess is kept in
  // overflow_ for paint, and alignment spreads only a positive remainder.
  double delta = actualMain - sizes.allocated;
  overflow_ = std::max(0.0, -delta);
  double remaining = std::max(0.0, delta);
  int count = childCount();
  double leading = 0;
  double between = 0;
  // With 60 remaining and 3 children: spaceBetween puts 30 between children and nothing at the
  // ends; spaceAround puts 20 between and 10 at each end; spaceEvenly puts 15 between and 15 at
  // both ends.
  switch (mainAxisAlignment_) {
    case MainAxisAlignment::start:
      break;
    case MainAxisAlignment::end:
      leading = remaining;
      break;
    case MainAxisAlignment::center:
      leading = remaining / 2;
      break;
    case MainAxisAlignment::spaceBetween:
      between = count > 1 ? remaining / (count - 1) : 0;
      break;
    case MainAxisAlignment::spaceAround:
      between = count > 0 ? remaining / count : 0;
      leading = between / 2;
      break;
    case MainAxisAlignment::spaceEvenly:
      between = count > 0 ? remaining / (count + 1) : 0;
      leading = between;
      break;
  }

  // Step 4: place the children.
  bool flipMain = flipMainAxis();
  bool flipCross = flipCrossAxis();
  // When the main axis is flipped, the cursor starts at the far end and moves backwards. Each
  // child first steps back by its own main size, so its offset is still its top-left corner.
  double pos = flipMain ? actualMain - leading : leading;
  for (RenderBox* child = firstChild(); child; child = childAfter(child)) {
    Size cs = child->size();
    double childCross = crossOf(direction_, cs);
    double crossPos = 0;
    switch (crossAxisAlignment_) {
      case CrossAxisAlignment::start:
        // Start and end swap sides when the cross axis is flipped.
        crossPos = flipCross ? crossSize - childCross : 0;
        break;
      case CrossAxisAlignment::end:
        crossPos = flipCross ? 0 : crossSize - childCross;
        break;
      case CrossAxisAlignment::center:
        crossPos = (crossSize - childCross) / 2;
        break;
      case CrossAxisAlignment::stretch:
        crossPos = 0;
        break;
      case CrossAxisAlignment::baseline:
        // Only a horizontal flex shifts children for baseline alignment; in a vertical flex the
        // child stays at cross position 0.
        if (horizontal) {
          double d = child->getDistanceToBaseline(textBaseline_.value_or(TextBaseline::alphabetic))
                         .value_or(cs.height);
          // Moves the child so its baseline lands on maxBaseline: a child with baseline 10 under a
          // maxBaseline of 22 sits 12 down.
          crossPos = sizes.maxBaseline - d;
        }
        break;
    }
    double childMain = mainOf(direction_, cs);
    if (flipMain) pos -= childMain;
    setChildOffset(child, horizontal ? Offset{pos, crossPos} : Offset{crossPos, pos});
    // Going forward, the cursor advances past the child and its gap. Going backward, it has
    // already stepped over the child, so only the gap is subtracted.
    pos = flipMain ? pos - between : pos + childMain + between;
  }
}

Size RenderFlex::computeDryLayout(const BoxConstraints& c) const {
  // Runs the same sizing as real layout but lays out no children and skips baseline alignment.
  Sizes sizes = computeSizes(c, /*dry=*/true);
  return direction_ == Axis::horizontal ? c.constrain({sizes.main, sizes.cross})
                                        : c.constrain({sizes.cross, sizes.main});
}

// kind: 0 min width, 1 max width, 2 min height, 3 max height.
double RenderFlex::intrinsicSize(Axis sizingDirection, double extent, int kind) const {
  // kind selects which intrinsic to ask each child for; the default branch covers 3, the max
  // height.
  auto childIntrinsic = [kind](const RenderBox* child, double e) {
    switch (kind) {
      case 0:
        return child->getMinIntrinsicWidth(e);
      case 1:
        return child->getMaxIntrinsicWidth(e);
      case 2:
        return child->getMinIntrinsicHeight(e);
      default:
        return child->getMaxIntrinsicHeight(e);
    }
  };
  // The asked dimension equals the flex direction, so it is measured along the main axis.
  if (sizingDirection == direction_) {
    // Along the main axis: inflexible children add up; flexible ones need the space that gives
    // the most demanding of them its intrinsic size.
    double totalFlex = 0;
    double inflexible = 0;
    double maxFlexFraction = 0;
    for (RenderBox* child = firstChild(); child; child = childAfter(child)) {
      int flex = flexData(child)->flex;
      double size = childIntrinsic(child, extent);
      if (flex > 0) {
        totalFlex += flex;
        // Every flex unit must be as large as the most demanding flexible child needs. Children
        // wanting 30 at flex 1 and 100 at flex 2 need 50 per unit, so 3 units plus 20 of
        // inflexible children give 170.
        maxFlexFraction = std::max(maxFlexFraction, size / flex);
      } else {
        inflexible += size;
      }
    }
    return maxFlexFraction * totalFlex + inflexible;
  }
  // Across: the tallest child at the main size it would get.
  double availableMain = extent;
  int totalFlex = 0;
  double inflexible = 0;
  double result = 0;
  // Across the axis, inflexible children are assumed to take their max intrinsic main size with an
  // unbounded cross extent.
  auto mainIntrinsic = [this](const RenderBox* child) {
    return direction_ == Axis::horizontal ? child->getMaxIntrinsicWidth(kInfinity)
                                          : child->getMaxIntrinsicHeight(kInfinity);
  };
  for (RenderBox* child = firstChild(); child; child = childAfter(child)) {
    int flex = flexData(child)->flex;
    if (flex > 0) {
      totalFlex += flex;
    } else {
      double main = mainIntrinsic(child);
      inflexible += main;
      result = std::max(result, childIntrinsic(child, main));
    }
  }
  // Flexible children split what the inflexible ones leave of extent, by flex factor. An unbounded
  // extent stays infinite and is passed to them as kInfinity.
  double spacePerFlex = totalFlex > 0 ? std::max(0.0, (availableMain - inflexible) / totalFlex) : 0;
  for (RenderBox* child = firstChild(); child; child = childAfter(child)) {
    int flex = flexData(child)->flex;
    if (flex > 0) {
      result = std::max(
          result,
          childIntrinsic(child, std::isfinite(spacePerFlex) ? spacePerFlex * flex : kInfinity));
    }
  }
  return result;
}

double RenderFlex::computeMinIntrinsicWidth(double height) const {
  return intrinsicSize(Axis::horizontal, height, 0);
}
double RenderFlex::computeMaxIntrinsicWidth(double height) const {
  return intrinsicSize(Axis::horizontal, height, 1);
}
double RenderFlex::computeMinIntrinsicHeight(double width) const {
  return intrinsicSize(Axis::vertical, width, 2);
}
double RenderFlex::computeMaxIntrinsicHeight(double width) const {
  return intrinsicSize(Axis::vertical, width, 3);
}

std::optional<double> RenderFlex::computeDistanceToActualBaseline(TextBaseline baseline) const {
  if (direction_ == Axis::horizontal)
    return defaultComputeDistanceToHighestActualBaseline(baseline);
  return defaultComputeDistanceToFirstActualBaseline(baseline);
}

void RenderFlex::paint(PaintingContext& context, Offset offset) {
  // A clip is pushed only when the children overflowed the main axis and clipping is enabled;
  // otherwise the children paint unclipped.
  if (overflow_ > 0 && clipBehavior_ != Clip::none) {
    context.pushClipRect(
        offset, Rect::fromOffsetSize({}, size()),
        [this](PaintingContext& c, Offset o) { defaultPaint(c, o); }, clipBehavior_);
    return;
  }
  defaultPaint(context, offset);
}

}  // namespace ui
