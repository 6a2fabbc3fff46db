#pragma once

#include <optional>

#include "ui/foundation/change_notifier.h"
#include "ui/foundation/subscription.h"
#include "ui/painting/basic_types.h"
#include "ui/painting/paint.h"
#include "ui/rendering/container_render_object.h"
#include "ui/rendering/render_box.h"
#include "ui/rendering/sliver.h"

namespace ui {

// How far a viewport is scrolled, supplied by the scrolling layer (a ScrollPosition). The
// viewport listens to it and lays out again when it changes, and reports its own extent and its
// content's extent back so that the position can keep itself in range.
class ViewportOffset : public ChangeNotifier {
 public:
  // The scroll offset in logical pixels (0 is the start of the content).
  virtual double pixels() const = 0;
  // Called on every layout with the viewport's main-axis extent. Returns true when the position
  // accepts it as is, false when it changed pixels and wants a new layout.
  virtual bool applyViewportDimension(double viewportDimension) = 0;
  // Called when layout settles with the scroll range. Returns true when the position accepts it
  // as is, false when it changed pixels and wants a new layout.
  virtual bool applyContentDimensions(double minScrollExtent, double maxScrollExtent) = 0;
  // Moves pixels by `correction` without notifying (a sliver found its content moved).
  virtual void correctBy(double correction) = 0;
  // The direction of the user's current scroll, which floating headers follow.
  virtual ScrollDirection userScrollDirection() const { return ScrollDirection::idle; }
};

// A ViewportOffset that stays where it is put: for tests and viewports that never scroll.
class FixedViewportOffset : public ViewportOffset {
 public:
  explicit FixedViewportOffset(double pixels = 0) : pixels_(pixels) {}
  double pixels() const override { return pixels_; }
  // Jumps and notifies the viewport.
  void jumpTo(double pixels, ScrollDirection direction = ScrollDirection::idle);
  bool applyViewportDimension(double viewportDimension) override;
  bool applyContentDimensions(double minScrollExtent, double maxScrollExtent) override;
  void correctBy(double correction) override { pixels_ += correction; }
  ScrollDirection userScrollDirection() const override { return direction_; }

  double viewportDimension() const { return viewportDimension_; }
  double minScrollExtent() const { return minScrollExtent_; }
  double maxScrollExtent() const { return maxScrollExtent_; }

 private:
  double pixels_;
  ScrollDirection direction_ = ScrollDirection::idle;
  double viewportDimension_ = 0;
  double minScrollExtent_ = 0;
  double maxScrollExtent_ = 0;
};

// A viewport's slivers in order, with where each paints.
struct SliverPhysicalContainerParentData : SliverPhysicalParentData,
                                           ContainerParentData<RenderSliver> {};

// A box that shows a window onto a list of slivers laid out one after another along
// `axisDirection`, scrolled by `offset`. Slivers within `cacheExtent` beyond either edge are
// laid out too, so lazy lists build a little ahead. With shrinkWrap the viewport is as long as
// its content (up to its constraints) instead of as long as it may be.
class RenderViewport
    : public ContainerRenderObject<RenderBox, RenderSliver, SliverPhysicalContainerParentData> {
 public:
  static constexpr double kDefaultCacheExtent = 250.0;

  explicit RenderViewport(ViewportOffset* offset, AxisDirection axisDirection = AxisDirection::down,
                          double cacheExtent = kDefaultCacheExtent, bool shrinkWrap = false,
                          Clip clipBehavior = Clip::hardEdge);

  AxisDirection axisDirection() const { return axisDirection_; }
  void setAxisDirection(AxisDirection direction);
  Axis axis() const { return axisDirectionToAxis(axisDirection_); }
  ViewportOffset* offset() const { return offset_; }
  // Switches to another offset (not owned; it must outlive its use here).
  void setOffset(ViewportOffset* offset);
  void setCacheExtent(double extent);
  bool shrinkWrap() const { return shrinkWrap_; }
  void setShrinkWrap(bool value);
  void setClipBehavior(Clip clip);

  // The scroll extent of all slivers at the last layout.
  double maxScrollExtent() const { return maxScrollExtent_; }
  // The scroll offset at which `sliver`'s leading edge is at the viewport's leading edge.
  double scrollOffsetOf(const RenderSliver* sliver) const;

  bool sizedByParent() const override { return !shrinkWrap_; }
  void attach(PipelineOwner* owner) override;
  void detach() override;
  void paint(PaintingContext& context, Offset offset) override;
  void applyPaintTransform(RenderObject* child, Matrix& transform) const override;

 protected:
  void performResize() override;
  void performLayout() override;
  Size computeDryLayout(const BoxConstraints& constraints) const override;
  bool hitTestChildren(HitTestResult& result, Offset position) override;

 private:
  // Lays all slivers out once; returns a scroll offset correction, or 0.
  double attemptLayout(double mainAxisExtent, double crossAxisExtent, double correctedOffset);
  Offset paintOffsetOf(const RenderSliver* sliver) const;
  void listen();

  ViewportOffset* offset_;
  AxisDirection axisDirection_;
  double cacheExtent_;
  bool shrinkWrap_;
  Clip clipBehavior_;
  Subscription offsetSubscription_;
  double maxScrollExtent_ = 0;
  double shrinkWrapExtent_ = 0;
  bool hasVisualOverflow_ = false;
};

}  // namespace ui
