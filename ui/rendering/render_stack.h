#pragma once

#include <optional>

#include "ui/painting/paint.h"
#include "ui/rendering/box_container.h"

namespace ui {

// How a stack sizes its non-positioned children: loosely, to the stack's biggest size, or with
// the stack's own constraints.
enum class StackFit { loose, expand, passthrough };

// Where a stack child sits. Any edge or size set makes the child positioned.
struct StackPosition {
  std::optional<double> left;
  std::optional<double> top;
  std::optional<double> right;
  std::optional<double> bottom;
  std::optional<double> width;
  std::optional<double> height;

  bool isPositioned() const { return left || top || right || bottom || width || height; }
  bool operator==(const StackPosition&) const = default;
};

struct StackParentData : ContainerBoxParentData {
  StackPosition position;
};

// Layers children on top of each other: non-positioned children size the stack and are placed
// by `alignment`; positioned children are placed by their edges and sizes (what Stack and
// Positioned do).
class RenderStack : public RenderBoxContainer<StackParentData> {
 public:
  explicit RenderStack(Alignment alignment = Alignment::topLeft(), StackFit fit = StackFit::loose,
                       Clip clipBehavior = Clip::hardEdge);

  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment alignment);
  StackFit fit() const { return fit_; }
  void setFit(StackFit fit);
  void setClipBehavior(Clip clip);

  // Sets where `child` sits (what Positioned does through parent data).
  static void setPosition(RenderBox* child, const StackPosition& position);

  void paint(PaintingContext& context, Offset offset) override;

 protected:
  void performLayout() override;
  Size computeDryLayout(const BoxConstraints& constraints) const override;
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;
  std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) const override {
    return defaultComputeDistanceToHighestActualBaseline(baseline);
  }
  bool hitTestChildren(HitTestResult& result, Offset position) override {
    return defaultHitTestChildren(result, position);
  }
  // Lays out and places one positioned child; true when it sticks out of the stack.
  bool layoutPositionedChild(RenderBox* child, const StackPosition& position);
  Size computeSize(const BoxConstraints& constraints, bool dry) const;

  Alignment alignment_;
  StackFit fit_;
  Clip clipBehavior_;
  bool hasVisualOverflow_ = false;
};

// A stack that shows only the child at `index` (all children still size it).
class RenderIndexedStack : public RenderStack {
 public:
  explicit RenderIndexedStack(std::optional<int> index = 0,
                              Alignment alignment = Alignment::topLeft(),
                              StackFit fit = StackFit::loose);
  std::optional<int> index() const { return index_; }
  void setIndex(std::optional<int> index);
  void paint(PaintingContext& context, Offset offset) override;

 protected:
  bool hitTestChildren(HitTestResult& result, Offset position) override;

 private:
  RenderBox* shownChild() const;
  std::optional<int> index_;
};

}  // namespace ui
