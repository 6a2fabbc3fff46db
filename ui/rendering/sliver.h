#pragma once

#include <optional>
#include <ostream>

#include "ui/foundation/geometry.h"
#include "ui/painting/basic_types.h"
#include "ui/rendering/box_constraints.h"
#include "ui/rendering/render_box.h"
#include "ui/rendering/render_object.h"
#include "ui/rendering/render_object_with_child.h"

namespace ui {

// Which way the user last scrolled: towards the start of the content (forward), its end
// (reverse), or not at all.
enum class ScrollDirection { idle, forward, reverse };
enum class GrowthDirection { forward, reverse };

// What a viewport tells a sliver: how far the viewport has scrolled into the sliver, how much
// room is left to paint, and how wide the cross axis is.
struct SliverConstraints {
  AxisDirection axisDirection = AxisDirection::down;
  GrowthDirection growthDirection = GrowthDirection::forward;
  ScrollDirection userScrollDirection = ScrollDirection::idle;
  // How far the sliver's start lies before the viewport's leading edge (0 when it starts
  // inside the viewport).
  double scrollOffset = 0;
  // The scroll extent of the slivers before this one.
  double precedingScrollExtent = 0;
  // How much of the slivers before this one paints over this one's start (pinned headers).
  double overlap = 0;
  double remainingPaintExtent = 0;
  double crossAxisExtent = 0;
  AxisDirection crossAxisDirection = AxisDirection::right;
  double viewportMainAxisExtent = 0;
  // Where the area worth building starts (≤ 0, relative to scrollOffset) and how long it is.
  double cacheOrigin = 0;
  double remainingCacheExtent = 0;

  Axis axis() const { return axisDirectionToAxis(axisDirection); }
  // Box constraints for a child: the cross axis tight, the main axis between the given extents.
  BoxConstraints asBoxConstraints(double minExtent = 0, double maxExtent = kInfinity,
                                  std::optional<double> crossAxisExtent = std::nullopt) const;
  bool operator==(const SliverConstraints&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SliverConstraints& c);

// What a sliver tells its viewport after layout. A negative layoutExtent, hitTestExtent or
// cacheExtent means "the same as paintExtent" (cacheExtent: the same as layoutExtent);
// RenderSliver::setGeometry resolves them.
struct SliverGeometry {
  // How far the content goes along the main axis (what scrolling through it takes).
  double scrollExtent = 0;
  // Where painting starts relative to the layout position (negative paints before it).
  double paintOrigin = 0;
  double paintExtent = 0;
  double layoutExtent = -1;
  double maxPaintExtent = 0;
  // How much of the viewport a pinned sliver keeps covered at most.
  double maxScrollObstructionExtent = 0;
  double hitTestExtent = -1;
  std::optional<bool> visible;
  bool hasVisualOverflow = false;
  // When set, the viewport must scroll by this much and lay out again.
  std::optional<double> scrollOffsetCorrection;
  double cacheExtent = -1;

  bool isVisible() const { return visible.value_or(paintExtent > 0); }
  bool operator==(const SliverGeometry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SliverGeometry& g);

// Where a child of a viewport (or a box inside a sliver) paints, in its parent's coordinates.
struct SliverPhysicalParentData : ParentData {
  Offset paintOffset;
};

// A piece of scrollable content laid out with SliverConstraints inside a viewport.
class RenderSliver : public RenderObject {
 public:
  const SliverConstraints& constraints() const { return constraints_; }
  const SliverGeometry& geometry() const { return geometry_; }
  // Lays the sliver out under `constraints` (a sliver is never a relayout boundary for its
  // viewport, which always reads the geometry).
  void layout(const SliverConstraints& constraints, bool parentUsesSize = false);
  Rect paintBounds() const override;
  void setupParentData(RenderObject* child) override;

  // Hit-tests at a position along the main axis (from the sliver's visible start) and across.
  virtual bool hitTest(HitTestResult& result, double mainAxisPosition, double crossAxisPosition);
  // Where a child's leading edge is, along the main axis, from the sliver's visible start.
  virtual double childMainAxisPosition(const RenderObject* child) const;
  virtual double childCrossAxisPosition(const RenderObject*) const { return 0; }
  // The child's position in the sliver's scrollable content.
  virtual double childScrollOffset(const RenderObject*) const { return 0; }

  // How much of [from, to) (in scroll offsets of this sliver) is inside the painted area and
  // inside the cache area.
  double calculatePaintOffset(const SliverConstraints& c, double from, double to) const;
  double calculateCacheOffset(const SliverConstraints& c, double from, double to) const;

 protected:
  void setGeometry(SliverGeometry geometry);
  virtual bool hitTestSelf(double, double) { return false; }
  virtual bool hitTestChildren(HitTestResult&, double, double) { return false; }
  // Offers a hit to a box child painted at `paintOffset` within this sliver.
  bool hitTestBoxChild(HitTestResult& result, RenderBox* child, double mainAxisPosition,
                       double crossAxisPosition, Offset paintOffset);
  // The physical point (in this sliver's coordinates) of a main/cross position.
  Offset physicalPosition(double mainAxisPosition, double crossAxisPosition) const;
  // The physical offset of a box child whose leading edge is `mainAxisDelta` from the visible
  // start and `crossAxisDelta` across.
  Offset childPaintOffsetFor(double mainAxisDelta, double crossAxisDelta, double childExtent) const;

 private:
  SliverConstraints constraints_;
  SliverGeometry geometry_;
  bool hasConstraints_ = false;
};

// A sliver made of one box child.
class RenderSliverSingleBoxAdapter : public RenderObjectWithChild<RenderSliver, RenderBox> {
 public:
  void paint(PaintingContext& context, Offset offset) override;
  void applyPaintTransform(RenderObject* child, Matrix& transform) const override;
  double childMainAxisPosition(const RenderObject* child) const override;

 protected:
  // Records where the child paints for the current constraints and geometry.
  void setChildParentData(RenderBox* child);
  bool hitTestChildren(HitTestResult& result, double mainAxisPosition,
                       double crossAxisPosition) override;
  Offset childPaintOffset() const;
};

// A sliver showing one box (what SliverToBoxAdapter and a SingleChildScrollView use).
class RenderSliverToBoxAdapter : public RenderSliverSingleBoxAdapter {
 public:
  explicit RenderSliverToBoxAdapter(RenderBox* child = nullptr) { setChild(child); }

 protected:
  void performLayout() override;
};

// Fills what is left of the viewport after the slivers before it, or its child's intrinsic
// extent when that is bigger; it does not grow into an overscroll.
class RenderSliverFillRemaining : public RenderSliverSingleBoxAdapter {
 public:
  explicit RenderSliverFillRemaining(RenderBox* child = nullptr) { setChild(child); }

 protected:
  void performLayout() override;
};

// Insets a sliver child by `padding` (main axis before and after, cross axis on both sides).
class RenderSliverPadding : public RenderObjectWithChild<RenderSliver, RenderSliver> {
 public:
  explicit RenderSliverPadding(EdgeInsets padding = {}, RenderSliver* child = nullptr);
  const EdgeInsets& padding() const { return padding_; }
  void setPadding(EdgeInsets padding);

  void paint(PaintingContext& context, Offset offset) override;
  void applyPaintTransform(RenderObject* child, Matrix& transform) const override;
  double childMainAxisPosition(const RenderObject* child) const override;
  double childCrossAxisPosition(const RenderObject* child) const override;
  double childScrollOffset(const RenderObject* child) const override;

 protected:
  void performLayout() override;
  bool hitTestChildren(HitTestResult& result, double mainAxisPosition,
                       double crossAxisPosition) override;

 private:
  double beforePadding() const;
  double afterPadding() const;
  double crossAxisPadding() const;
  double crossAxisLeadingPadding() const;
  EdgeInsets padding_;
};

}  // namespace ui
