#pragma once

#include <functional>
#include <optional>

#include "ui/rendering/render_box.h"
#include "ui/rendering/render_object_with_child.h"
#include "ui/rendering/sliver.h"

namespace ui {

// How a persistent header behaves as its content scrolls away: it scrolls off; it stays pinned
// at the leading edge shrunk to its min extent; it floats back in as soon as the user scrolls
// back; or it floats and stays pinned.
enum class PersistentHeaderMode { scrolling, pinned, floating, floatingPinned };

// A header between `minExtent` and `maxExtent` long that shrinks as the content scrolls under it
// (what a collapsing app bar is built on). During layout, when the shrink offset or the overlap
// changes, `onUpdate` runs so that the widgets layer can rebuild the header's child for them.
class RenderSliverPersistentHeader : public RenderObjectWithChild<RenderSliver, RenderBox> {
 public:
  using UpdateCallback = std::function<void(double shrinkOffset, bool overlapsContent)>;

  RenderSliverPersistentHeader(double minExtent, double maxExtent,
                               PersistentHeaderMode mode = PersistentHeaderMode::pinned,
                               RenderBox* child = nullptr);

  double minExtent() const { return minExtent_; }
  double maxExtent() const { return maxExtent_; }
  void setExtents(double minExtent, double maxExtent);
  PersistentHeaderMode mode() const { return mode_; }
  void setMode(PersistentHeaderMode mode);
  void setOnUpdate(UpdateCallback callback);
  // Makes the next layout call onUpdate even if nothing moved (the delegate changed).
  void markNeedsUpdate();

  // How far the header has shrunk from its max extent, and whether content is under it, at the
  // last layout.
  double shrinkOffset() const { return lastShrinkOffset_; }
  bool overlapsContent() const { return lastOverlapsContent_; }
  double childExtent() const;

  void paint(PaintingContext& context, Offset offset) override;
  void applyPaintTransform(RenderObject* child, Matrix& transform) const override;
  double childMainAxisPosition(const RenderObject* child) const override;

 protected:
  void performLayout() override;
  bool hitTestChildren(HitTestResult& result, double mainAxisPosition,
                       double crossAxisPosition) override;

 private:
  void layoutChild(double scrollOffset, bool overlapsContent);
  Offset childPaintOffset() const;

  double minExtent_;
  double maxExtent_;
  PersistentHeaderMode mode_;
  UpdateCallback onUpdate_;
  bool needsUpdate_ = true;
  double lastShrinkOffset_ = 0;
  bool lastOverlapsContent_ = false;
  double childPosition_ = 0;
  double effectiveScrollOffset_ = 0;
  std::optional<double> lastActualScrollOffset_;
};

}  // namespace ui
