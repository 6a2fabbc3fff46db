#pragma once

#include <optional>

#include "ui/rendering/container_render_object.h"
#include "ui/rendering/render_box.h"
#include "ui/rendering/sliver.h"

namespace ui {

class RenderSliverMultiBoxAdaptor;

// Builds and drops the children of a lazy sliver list or grid; the widgets layer implements it
// with elements. All calls come during the sliver's layout.
class RenderSliverBoxChildManager {
 public:
  virtual ~RenderSliverBoxChildManager() = default;
  // Makes the child for `index` and inserts its render object into the sliver right after
  // `after` (at the front when null) with insert(); inserts nothing when there is no child at
  // `index`.
  virtual void createChild(int index, RenderBox* after) = 0;
  // Drops `child` (destroying it or removing it from the sliver); it is not used again.
  virtual void removeChild(RenderBox* child) = 0;
  // The number of children, when known.
  virtual std::optional<int> childCount() const = 0;
  // The scroll extent of all children, guessed from the laid-out range [firstIndex, lastIndex]
  // spanning [leadingScrollOffset, trailingScrollOffset). The default extrapolates the average.
  virtual double estimateMaxScrollOffset(const SliverConstraints& constraints, int firstIndex,
                                         int lastIndex, double leadingScrollOffset,
                                         double trailingScrollOffset);
  virtual void didStartLayout() {}
  virtual void didFinishLayout() {}
  // Told whether the last layout ran out of children before filling the viewport.
  virtual void setDidUnderflow(bool) {}
};

// Where a child of a lazy sliver sits: its index and its scroll offset within the sliver.
struct SliverMultiBoxAdaptorParentData : ContainerParentData<RenderBox>, ParentData {
  int index = -1;
  double layoutOffset = 0;
};

// A sliver with box children that are built only while they are in (or near) the viewport.
class RenderSliverMultiBoxAdaptor
    : public ContainerRenderObject<RenderSliver, RenderBox, SliverMultiBoxAdaptorParentData> {
 public:
  explicit RenderSliverMultiBoxAdaptor(RenderSliverBoxChildManager* childManager);

  RenderSliverBoxChildManager* childManager() const { return childManager_; }
  static int indexOf(const RenderBox* child);
  static double layoutOffsetOf(const RenderBox* child);
  // The child at `index`, when it is built.
  RenderBox* childAt(int index) const;
  // Asks for a new layout that rebuilds the children (the builder changed).
  void markNeedsRebuild() { markNeedsLayout(); }

  void paint(PaintingContext& context, Offset offset) override;
  void applyPaintTransform(RenderObject* child, Matrix& transform) const override;
  double childMainAxisPosition(const RenderObject* child) const override;
  double childScrollOffset(const RenderObject* child) const override;
  double childCrossAxisPosition(const RenderObject* child) const override;

 protected:
  double paintExtentOf(const RenderBox* child) const;
  // Creates child 0 at scroll offset 0; false when the list is empty.
  bool addInitialChild(int index = 0, double layoutOffset = 0);
  // Creates and lays out the child before the first one; null at the list's start.
  RenderBox* insertAndLayoutLeadingChild(const BoxConstraints& constraints, bool parentUsesSize);
  // Creates and lays out the child after `after`; null past the list's end.
  RenderBox* insertAndLayoutChild(const BoxConstraints& constraints, RenderBox* after,
                                  bool parentUsesSize);
  // Drops `leading` children from the start and `trailing` from the end.
  void collectGarbage(int leadingGarbage, int trailingGarbage);
  static void setLayoutOffset(RenderBox* child, double offset);
  bool hitTestChildren(HitTestResult& result, double mainAxisPosition,
                       double crossAxisPosition) override;
  Offset childPaintOffset(const RenderBox* child) const;
  // Asks the manager for child `index` after `after` (front when null); the new child, with its
  // index set, or null when there is none.
  RenderBox* createChild(int index, RenderBox* after);

 private:
  RenderSliverBoxChildManager* childManager_;
};

// A lazily built list of boxes of any main-axis extent, one after another.
class RenderSliverList : public RenderSliverMultiBoxAdaptor {
 public:
  using RenderSliverMultiBoxAdaptor::RenderSliverMultiBoxAdaptor;

 protected:
  void performLayout() override;
};

// A grid of equal tiles: `crossAxisCount` per row, tiles `childAspectRatio` wide per unit of
// main extent (or `mainAxisExtent` long), with spacings between them.
struct SliverGridDelegateWithFixedCrossAxisCount {
  int crossAxisCount = 1;
  double mainAxisSpacing = 0;
  double crossAxisSpacing = 0;
  double childAspectRatio = 1.0;
  std::optional<double> mainAxisExtent;

  bool operator==(const SliverGridDelegateWithFixedCrossAxisCount&) const = default;
};

struct SliverGridParentData : SliverMultiBoxAdaptorParentData {
  double crossAxisOffset = 0;
};

// A lazily built grid of equal tiles.
class RenderSliverGrid : public RenderSliverMultiBoxAdaptor {
 public:
  RenderSliverGrid(RenderSliverBoxChildManager* childManager,
                   SliverGridDelegateWithFixedCrossAxisCount gridDelegate);
  const SliverGridDelegateWithFixedCrossAxisCount& gridDelegate() const { return delegate_; }
  void setGridDelegate(SliverGridDelegateWithFixedCrossAxisCount delegate);
  void setupParentData(RenderObject* child) override;
  double childCrossAxisPosition(const RenderObject* child) const override;

 protected:
  void performLayout() override;

 private:
  SliverGridDelegateWithFixedCrossAxisCount delegate_;
};

}  // namespace ui
