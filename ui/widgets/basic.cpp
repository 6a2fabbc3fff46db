/*
 * Implements the basic layout, painting and input widgets declared in the header. Most are
 * render-object widgets: createRenderObject builds a render object from the stored settings, and
 * updateRenderObject pushes a newer widget's settings onto the existing one through a static_cast,
 * so it must receive an object of the type createRenderObject made. Center, SizedBox, Row, Column,
 * Expanded, Spacer and ColoredBox only build into those widgets. Flexible and Positioned write the
 * child's parent data and ask the parent for layout only when a value changed. A local render box
 * handles fractional translation, and TickerMode is an inherited widget.
 */
#include "ui/widgets/basic.h"

#include <cassert>
#include <cmath>

#include "ui/rendering/painting_context.h"
#include "ui/rendering/shifted_box.h"
#include "ui/widgets/media_query.h"

namespace ui {
namespace {

// Moves its child by a fraction of the child's size when painting and hit testing.
class RenderFractionalTranslation : public RenderProxyBox {
 public:
  // The translation is a fraction of this box's size, not pixels: (0.5, -1) on a 200x40 box moves
  // the child by (100, -40).
  RenderFractionalTranslation(Offset translation, bool transformHitTests)
      : translation_(translation), transformHitTests_(transformHitTests) {}
  // Only a repaint is requested because the translation changes where the child is drawn, not its
  // size.
  void setTranslation(Offset t) {
    if (t == translation_) return;
    translation_ = t;
    markNeedsPaint();
  }
  // Marks nothing dirty: hitTest and hitTestChildren read the flag on every call, so the new value
  // applies to the next hit test.
  void setTransformHitTests(bool v) { transformHitTests_ = v; }

  // With no child nothing is painted; otherwise the child is drawn at the parent's offset plus the
  // shift.
  void paint(PaintingContext& context, Offset offset) override {
    if (child()) context.paintChild(child(), offset + shift());
  }
  // Applies the same shift that paint uses, so converting coordinates through this box agrees with
  // where the child appears; the child argument is not needed.
  void applyPaintTransform(RenderObject*, Matrix& transform) const override {
    Offset s = shift();
    transform.translate(s.dx, s.dy);
  }
  // Moves the point back by the shift before the proxy's test, so a tap on the moved child lands
  // on it. With shift (100, 0), a tap at (150, 10) is tested at (50, 10). When transformHitTests
  // is false the shift is zero and hits use the unmoved box.
  bool hitTest(HitTestResult& result, Offset position) override {
    Offset s = transformHitTests_ ? shift() : Offset{};
    return RenderProxyBox::hitTest(result, position - s);
  }
  // Adds back the shift removed in hitTest and passes it to hitTestChild as the child's offset;
  // false when there is no child.
  bool hitTestChildren(HitTestResult& result, Offset position) override {
    if (!child()) return false;
    Offset s = transformHitTests_ ? shift() : Offset{};
    return hitTestChild(result, child(), position + s, s);
  }

 private:
  // Recomputed from size() on every call, so a new size after layout changes the shift without any
  // setter or repaint request here.
  Offset shift() const { return {translation_.dx * size().width, translation_.dy * size().height}; }
  Offset translation_;
  bool transformHitTests_;
};

// An explicitly given direction wins; otherwise the nearest Directionality above the context
// supplies it.
TextDirection directionOf(BuildContext& context, std::optional<TextDirection> given) {
  return given ? *given : Directionality::of(context);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Padding, Align, Center

Padding::Padding(Args args)
    : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)),
      padding_(args.padding) {}

std::unique_ptr<RenderObject> Padding::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderPadding>(padding_);
}

// Same setting as the constructor: RenderPadding's setter receives the new widget's insets on
// every rebuild.
void Padding::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  static_cast<RenderPadding&>(renderObject).setPadding(padding_);
}

Align::Align(Args args)
    : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)),
      alignment_(args.alignment),
      widthFactor_(args.widthFactor),
      heightFactor_(args.heightFactor) {}

std::unique_ptr<RenderObject> Align::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderPositionedBox>(alignment_, widthFactor_, heightFactor_);
}

void Align::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  auto& box = static_cast<RenderPositionedBox&>(renderObject);
  box.setAlignment(alignment_);
  box.setWidthFactor(widthFactor_);
  box.setHeightFactor(heightFactor_);
}

// Center is only an Align fixed to the centre alignment; unset factors are passed through
// unchanged.
WidgetPtr Center::build(BuildContext&) const {
  return make<Align>({.alignment = Alignment::center(),
                      .widthFactor = args_.widthFactor,
                      .heightFactor = args_.heightFactor,
                      .child = args_.child});
}

// ---------------------------------------------------------------------------------------------
// Sizing

ConstrainedBox::ConstrainedBox(Args args)
    : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)),
      constraints_(args.constraints) {}

std::unique_ptr<RenderObject> ConstrainedBox::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderConstrainedBox>(constraints_);
}

void ConstrainedBox::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  static_cast<RenderConstrainedBox&>(renderObject).setAdditionalConstraints(constraints_);
}

// Both sides are infinite, so the tight constraints built in build() ask for as much room as the
// parent allows.
WidgetPtr SizedBox::expand(WidgetPtr child) {
  return make<SizedBox>({.width = kInfinity, .height = kInfinity, .child = std::move(child)});
}

WidgetPtr SizedBox::shrink() {
  // Built once on the first call; every later call returns the same pointer, so many Spacers share
  // one empty box.
  static const WidgetPtr kShrink = make<SizedBox>({.width = 0, .height = 0});
  return kShrink;
}

// Each unset width or height goes to tightFor as an empty optional, which leaves that axis to the
// child.
WidgetPtr SizedBox::build(BuildContext&) const {
  return make<ConstrainedBox>({
      .constraints = BoxConstraints::tightFor(args_.width, args_.height),
      .child = args_.child,
  });
}

// The base class is initialised before args_, so the key and child are copied into the base while
// args is still whole, and args_ keeps its own copies.
FractionallySizedBox::FractionallySizedBox(Args args)
    : SingleChildRenderObjectWidget(args.key, args.child), args_(std::move(args)) {}

std::unique_ptr<RenderObject> FractionallySizedBox::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderFractionallySizedBox>(args_.widthFactor, args_.heightFactor,
                                                      args_.alignment);
}

void FractionallySizedBox::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  auto& box = static_cast<RenderFractionallySizedBox&>(renderObject);
  box.setWidthFactor(args_.widthFactor);
  box.setHeightFactor(args_.heightFactor);
  box.setAlignment(args_.alignment);
}

AspectRatio::AspectRatio(Args args)
    : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)),
      aspectRatio_(args.aspectRatio) {
  // Checked only in debug builds. Zero, negatives, infinity and NaN all fail, because NaN > 0 is
  // false.
  assert(aspectRatio_ > 0 && std::isfinite(aspectRatio_) && "an aspect ratio is positive");
}

std::unique_ptr<RenderObject> AspectRatio::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderAspectRatio>(aspectRatio_);
}

void AspectRatio::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  static_cast<RenderAspectRatio&>(renderObject).setAspectRatio(aspectRatio_);
}

// ---------------------------------------------------------------------------------------------
// Flex

Flex::Flex(Args args) : MultiChildRenderObjectWidget(args.key, args.children), args_(args) {
  // The base class already holds the children. This copy is cleared so args_ keeps only the
  // settings and no second list of children.
  args_.children.clear();
}

// Only the direction goes to the constructor. updateRenderObject then sets every field, so the
// creation and update paths cannot drift apart.
std::unique_ptr<RenderObject> Flex::createRenderObject(BuildContext& context) const {
  auto flex = std::make_unique<RenderFlex>(args_.direction);
  updateRenderObject(context, *flex);
  return flex;
}

void Flex::updateRenderObject(BuildContext& context, RenderObject& renderObject) const {
  auto& flex = static_cast<RenderFlex&>(renderObject);
  flex.setDirection(args_.direction);
  flex.setMainAxisAlignment(args_.mainAxisAlignment);
  flex.setMainAxisSize(args_.mainAxisSize);
  flex.setCrossAxisAlignment(args_.crossAxisAlignment);
  // Resolved again on each update, so a Flex without its own direction follows the surrounding
  // Directionality.
  flex.setTextDirection(directionOf(context, args_.textDirection));
  flex.setVerticalDirection(args_.verticalDirection);
  flex.setTextBaseline(args_.textBaseline);
}

namespace {

// The Flex of a Row or a Column: their settings along the given direction.
WidgetPtr linearFlex(Axis direction, const LinearFlexArgs& args) {
  // The key is not forwarded: it stays on the Row or Column widget, and the inner Flex is built
  // without one.
  return make<Flex>({.direction = direction,
                     .mainAxisAlignment = args.mainAxisAlignment,
                     .mainAxisSize = args.mainAxisSize,
                     .crossAxisAlignment = args.crossAxisAlignment,
                     .verticalDirection = args.verticalDirection,
                     .textDirection = args.textDirection,
                     .textBaseline = args.textBaseline,
                     .children = args.children});
}

}  // namespace

WidgetPtr Row::build(BuildContext&) const { return linearFlex(Axis::horizontal, args_); }

WidgetPtr Column::build(BuildContext&) const { return linearFlex(Axis::vertical, args_); }

Flexible::Flexible(Args args)
    : ParentDataWidget(std::move(args.key), std::move(args.child)),
      flex_(args.flex),
      fit_(args.fit) {}

// dynamic_cast yields null when the child's parent data is not FlexParentData, as under a Stack.
// The assert reports this in debug builds, and release builds return without doing anything.
void Flexible::applyParentData(RenderObject& renderObject) const {
  auto* data = dynamic_cast<FlexParentData*>(renderObject.parentData());
  assert(data && "Flexible and Expanded belong directly inside a Row, Column or Flex");
  // Unchanged values return early, so rebuilding with the same flex=2 and fit=tight causes no
  // relayout.
  if (data == nullptr || (data->flex == flex_ && data->fit == fit_)) return;
  data->flex = flex_;
  data->fit = fit_;
  // The parent lays out again because flex and fit change how the free space is divided; a child
  // without a parent has nothing to mark.
  if (RenderObject* parent = renderObject.parent()) parent->markNeedsLayout();
}

WidgetPtr Expanded::build(BuildContext&) const {
  // Expanded differs from Flexible only in forcing the tight fit.
  return make<Flexible>({.flex = args_.flex, .fit = FlexFit::tight, .child = args_.child});
}

WidgetPtr Spacer::build(BuildContext&) const {
  // The child is the shared zero-size box, so the space a Spacer occupies comes entirely from its
  // flex share.
  return make<Expanded>({.flex = flex_, .child = SizedBox::shrink()});
}

// ---------------------------------------------------------------------------------------------
// Stack

Stack::Stack(Args args)
    : MultiChildRenderObjectWidget(std::move(args.key), std::move(args.children)),
      alignment_(args.alignment),
      fit_(args.fit),
      clipBehavior_(args.clipBehavior) {}

std::unique_ptr<RenderObject> Stack::createRenderObject(BuildContext& context) const {
  auto stack = std::make_unique<RenderStack>();
  updateRenderObject(context, *stack);
  return stack;
}

void Stack::updateRenderObject(BuildContext& context, RenderObject& renderObject) const {
  auto& stack = static_cast<RenderStack&>(renderObject);
  stack.setAlignment(alignment_);
  stack.setFit(fit_);
  stack.setClipBehavior(clipBehavior_);
  (void)context;
}

Positioned::Positioned(Args args) : ParentDataWidget(args.key, args.child), args_(std::move(args)) {
  // At most two of each triple may be set: left=10, right=10, width=50 fails, since the two edges
  // already fix the width.
  assert(!(args_.left && args_.right && args_.width) && "left, right and width over-constrain");
  assert(!(args_.top && args_.bottom && args_.height) && "top, bottom and height over-constrain");
}

// All four insets are set and width and height are not, so the over-constraint asserts pass.
WidgetPtr Positioned::fill(WidgetPtr child, double left, double top, double right, double bottom) {
  return make<Positioned>(
      {.left = left, .top = top, .right = right, .bottom = bottom, .child = std::move(child)});
}

void Positioned::applyParentData(RenderObject& renderObject) const {
  auto* data = dynamic_cast<StackParentData*>(renderObject.parentData());
  assert(data && "Positioned belongs directly inside a Stack");
  // The assert catches a Positioned outside a Stack in debug builds; release builds ignore it
  // here.
  if (data == nullptr) return;
  // Bundling the six optionals lets a single comparison with the stored position decide whether
  // the Stack must lay out again.
  StackPosition position{args_.left,   args_.top,   args_.right,
                         args_.bottom, args_.width, args_.height};
  if (data->position == position) return;
  data->position = position;
  if (RenderObject* parent = renderObject.parent()) parent->markNeedsLayout();
}

// ---------------------------------------------------------------------------------------------
// Painting effects

DecoratedBox::DecoratedBox(Args args)
    : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)),
      decoration_(std::move(args.decoration)),
      position_(args.position) {}

std::unique_ptr<RenderObject> DecoratedBox::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderDecoratedBox>(decoration_, position_);
}

void DecoratedBox::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  auto& box = static_cast<RenderDecoratedBox&>(renderObject);
  box.setDecoration(decoration_);
  box.setPosition(position_);
}

WidgetPtr ColoredBox::build(BuildContext&) const {
  // Only the colour is set, and the decoration position keeps DecoratedBox's default of
  // background.
  return make<DecoratedBox>(
      {.decoration = BoxDecoration{.color = args_.color}, .child = args_.child});
}

ClipRRect::ClipRRect(Args args)
    : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)),
      borderRadius_(args.borderRadius),
      clipBehavior_(args.clipBehavior) {}

std::unique_ptr<RenderObject> ClipRRect::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderClipRRect>(borderRadius_, clipBehavior_);
}

void ClipRRect::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  auto& clip = static_cast<RenderClipRRect&>(renderObject);
  clip.setBorderRadius(borderRadius_);
  clip.setClipBehavior(clipBehavior_);
}

ClipRect::ClipRect(Args args)
    : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)),
      clipBehavior_(args.clipBehavior) {}

std::unique_ptr<RenderObject> ClipRect::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderClipRect>(clipBehavior_);
}

void ClipRect::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  static_cast<RenderClipRect&>(renderObject).setClipBehavior(clipBehavior_);
}

Opacity::Opacity(Args args)
    : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)),
      opacity_(args.opacity) {
  // Checked only in debug builds; NaN fails both comparisons.
  assert(opacity_ >= 0 && opacity_ <= 1 && "opacity is between 0 and 1");
}

std::unique_ptr<RenderObject> Opacity::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderOpacity>(opacity_);
}

void Opacity::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  static_cast<RenderOpacity&>(renderObject).setOpacity(opacity_);
}

Transform::Transform(Args args)
    : SingleChildRenderObjectWidget(args.key, args.child), args_(std::move(args)) {}

// The same factor on both axes, applied about the given alignment, which defaults to the centre.
WidgetPtr Transform::scale(double scale, WidgetPtr child, Alignment alignment) {
  return make<Transform>({.transform = Matrix::scaling(scale, scale),
                          .alignment = alignment,
                          .child = std::move(child)});
}

WidgetPtr Transform::rotate(double radians, WidgetPtr child, Alignment alignment) {
  return make<Transform>(
      {.transform = Matrix::rotation(radians), .alignment = alignment, .child = std::move(child)});
}

// No alignment is given, so it stays unset and the translation matrix is used as is.
WidgetPtr Transform::translate(Offset offset, WidgetPtr child) {
  return make<Transform>(
      {.transform = Matrix::translation(offset.dx, offset.dy), .child = std::move(child)});
}

// Both origin and alignment are handed to RenderTransform, which is left to combine them.
std::unique_ptr<RenderObject> Transform::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderTransform>(args_.transform, args_.origin, args_.alignment,
                                           args_.transformHitTests);
}

void Transform::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  auto& transform = static_cast<RenderTransform&>(renderObject);
  transform.setTransform(args_.transform);
  transform.setOrigin(args_.origin);
  transform.setAlignment(args_.alignment);
  transform.setTransformHitTests(args_.transformHitTests);
}

FractionalTranslation::FractionalTranslation(Args args)
    : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)),
      translation_(args.translation),
      transformHitTests_(args.transformHitTests) {}

std::unique_ptr<RenderObject> FractionalTranslation::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderFractionalTranslation>(translation_, transformHitTests_);
}

// setTranslation repaints only on a real change, and the hit-test flag is read live, so an
// unchanged rebuild costs nothing.
void FractionalTranslation::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  auto& render = static_cast<RenderFractionalTranslation&>(renderObject);
  render.setTranslation(translation_);
  render.setTransformHitTests(transformHitTests_);
}

// ---------------------------------------------------------------------------------------------
// Visibility and input

Offstage::Offstage(Args args)
    : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)),
      offstage_(args.offstage) {}

std::unique_ptr<RenderObject> Offstage::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderOffstage>(offstage_);
}

void Offstage::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  static_cast<RenderOffstage&>(renderObject).setOffstage(offstage_);
}

IgnorePointer::IgnorePointer(Args args)
    : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)),
      ignoring_(args.ignoring) {}

std::unique_ptr<RenderObject> IgnorePointer::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderIgnorePointer>(ignoring_);
}

void IgnorePointer::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  static_cast<RenderIgnorePointer&>(renderObject).setIgnoring(ignoring_);
}

AbsorbPointer::AbsorbPointer(Args args)
    : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)),
      absorbing_(args.absorbing) {}

std::unique_ptr<RenderObject> AbsorbPointer::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderAbsorbPointer>(absorbing_);
}

void AbsorbPointer::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  static_cast<RenderAbsorbPointer&>(renderObject).setAbsorbing(absorbing_);
}

RepaintBoundary::RepaintBoundary(Args args)
    : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)) {}

std::unique_ptr<RenderObject> RepaintBoundary::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderRepaintBoundary>();
}

TickerMode::TickerMode(Args args)
    : InheritedWidget(std::move(args.key), std::move(args.child)), enabled_(args.enabled) {}

// With no TickerMode above, tickers are enabled. The lookup goes through
// dependOnInheritedWidgetOfExactType, and updateShouldNotify below decides when dependents are
// told of a change.
bool TickerMode::of(BuildContext& context) {
  const TickerMode* mode = context.dependOnInheritedWidgetOfExactType<TickerMode>();
  return mode == nullptr || mode->enabled_;
}

// Dependents are notified only when enabled flips. The cast assumes the old widget at this spot is
// also a TickerMode.
bool TickerMode::updateShouldNotify(const InheritedWidget& oldWidget) const {
  return static_cast<const TickerMode&>(oldWidget).enabled_ != enabled_;
}

}  // namespace ui
