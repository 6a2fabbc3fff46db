#pragma once

#include <optional>

#include "ui/painting/basic_types.h"
#include "ui/painting/paint.h"
#include "ui/rendering/box_container.h"

namespace ui {

// How a flexible child fills its share: exactly (Expanded) or up to it (Flexible).
enum class FlexFit { tight, loose };
// Where children go along the main axis, and how leftover space is spread.
enum class MainAxisAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
// Whether a flex takes all the main-axis space it may, or only what its children need.
enum class MainAxisSize { min, max };
enum class CrossAxisAlignment { start, end, center, stretch, baseline };

// A flex child's share of the free space (flex > 0) and how it fills it.
struct FlexParentData : ContainerBoxParentData {
  int flex = 0;
  FlexFit fit = FlexFit::tight;
};

// Lays children out in a row or a column: inflexible children first at their own size, then
// flexible children share what is left by their flex factors (what Row and Column do).
class RenderFlex : public RenderBoxContainer<FlexParentData> {
 public:
  explicit RenderFlex(Axis direction = Axis::horizontal,
                      MainAxisAlignment mainAxisAlignment = MainAxisAlignment::start,
                      MainAxisSize mainAxisSize = MainAxisSize::max,
                      CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center,
                      TextDirection textDirection = TextDirection::ltr,
                      VerticalDirection verticalDirection = VerticalDirection::down,
                      std::optional<TextBaseline> textBaseline = std::nullopt,
                      Clip clipBehavior = Clip::none);

  Axis direction() const { return direction_; }
  void setDirection(Axis direction);
  MainAxisAlignment mainAxisAlignment() const { return mainAxisAlignment_; }
  void setMainAxisAlignment(MainAxisAlignment alignment);
  MainAxisSize mainAxisSize() const { return mainAxisSize_; }
  void setMainAxisSize(MainAxisSize size);
  CrossAxisAlignment crossAxisAlignment() const { return crossAxisAlignment_; }
  void setCrossAxisAlignment(CrossAxisAlignment alignment);
  void setTextDirection(TextDirection direction);
  void setVerticalDirection(VerticalDirection direction);
  void setTextBaseline(std::optional<TextBaseline> baseline);
  void setClipBehavior(Clip clip);
  // How far the children overflowed the main axis at the last layout (0 when they fit).
  double overflow() const { return overflow_; }

  // Sets a child's flex and fit (what Expanded and Flexible do through parent data).
  static void setFlex(RenderBox* child, int flex, FlexFit fit = FlexFit::tight);

  void paint(PaintingContext& context, Offset offset) override;

 protected:
  void performLayout() override;
  Size computeDryLayout(const BoxConstraints& constraints) const override;
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;
  std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) const override;
  bool hitTestChildren(HitTestResult& result, Offset position) override {
    return defaultHitTestChildren(result, position);
  }

 private:
  struct Sizes {
    double main = 0;
    double cross = 0;
    double allocated = 0;
    double maxBaseline = 0;
  };
  // Runs the sizing passes; `dry` measures with getDryLayout instead of laying out.
  Sizes computeSizes(const BoxConstraints& constraints, bool dry) const;
  double intrinsicSize(Axis sizingDirection, double extent, int kind) const;
  bool flipMainAxis() const;
  bool flipCrossAxis() const;

  Axis direction_;
  MainAxisAlignment mainAxisAlignment_;
  MainAxisSize mainAxisSize_;
  CrossAxisAlignment crossAxisAlignment_;
  TextDirection textDirection_;
  VerticalDirection verticalDirection_;
  std::optional<TextBaseline> textBaseline_;
  Clip clipBehavior_;
  double overflow_ = 0;
};

}  // namespace ui
