#pragma once

#include <optional>

#include "ui/foundation/geometry.h"
#include "ui/rendering/render_box.h"
#include "ui/rendering/render_object_with_child.h"

namespace ui {

// A box that places its one child at an offset of its own choosing (kept in the child's
// BoxParentData) and paints and hit-tests it there.
class RenderShiftedBox : public RenderObjectWithChild<RenderBox, RenderBox> {
 public:
  void paint(PaintingContext& context, Offset offset) override;

 protected:
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;
  std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) const override;
  bool hitTestChildren(HitTestResult& result, Offset position) override;
};

// Insets its child by `padding`.
class RenderPadding : public RenderShiftedBox {
 public:
  explicit RenderPadding(EdgeInsets padding = {}, RenderBox* child = nullptr);
  const EdgeInsets& padding() const { return padding_; }
  void setPadding(EdgeInsets padding);

 protected:
  void performLayout() override;
  Size computeDryLayout(const BoxConstraints& constraints) const override;
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;

 private:
  EdgeInsets padding_;
};

// Positions its child by `alignment`. With a width (height) factor it is that multiple of the
// child's width (height); without one it is as big as the constraints allow when they are
// bounded, else as big as the child (what Align and Center do).
class RenderPositionedBox : public RenderShiftedBox {
 public:
  explicit RenderPositionedBox(Alignment alignment = Alignment::center(),
                               std::optional<double> widthFactor = std::nullopt,
                               std::optional<double> heightFactor = std::nullopt,
                               RenderBox* child = nullptr);
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment alignment);
  std::optional<double> widthFactor() const { return widthFactor_; }
  void setWidthFactor(std::optional<double> factor);
  std::optional<double> heightFactor() const { return heightFactor_; }
  void setHeightFactor(std::optional<double> factor);

 protected:
  void performLayout() override;
  Size computeDryLayout(const BoxConstraints& constraints) const override;

 private:
  Size sizeFor(const BoxConstraints& constraints, std::optional<Size> childSize) const;
  Alignment alignment_;
  std::optional<double> widthFactor_;
  std::optional<double> heightFactor_;
};

// Sizes its child to a fraction of the incoming maximum size (unset factors pass the
// constraint through) and aligns it within itself.
class RenderFractionallySizedBox : public RenderShiftedBox {
 public:
  explicit RenderFractionallySizedBox(std::optional<double> widthFactor = std::nullopt,
                                      std::optional<double> heightFactor = std::nullopt,
                                      Alignment alignment = Alignment::center(),
                                      RenderBox* child = nullptr);
  std::optional<double> widthFactor() const { return widthFactor_; }
  void setWidthFactor(std::optional<double> factor);
  std::optional<double> heightFactor() const { return heightFactor_; }
  void setHeightFactor(std::optional<double> factor);
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment alignment);

 protected:
  void performLayout() override;
  Size computeDryLayout(const BoxConstraints& constraints) const override;

 private:
  BoxConstraints childConstraints(const BoxConstraints& constraints) const;
  std::optional<double> widthFactor_;
  std::optional<double> heightFactor_;
  Alignment alignment_;
};

}  // namespace ui
