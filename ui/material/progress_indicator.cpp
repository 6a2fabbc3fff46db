/*
 * Draws the Material circular progress indicator and the circle avatar.
 * CircularProgressIndicatorState either draws a ring filled to the clamped value or, when no value
 * is set, runs a repeating controller whose value indeterminateArc maps to an arc start and sweep.
 * In both cases each build makes an ArcPainter and hands it to a ProgressPaint leaf backed by a
 * RenderCustomPaint. CircleAvatar is a themed circular Container whose child, if any, takes the
 * foreground colour for icons and text.
 */
#include "ui/material/progress_indicator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/animation/animation_controller.h"
#include "ui/animation/curves.h"
#include "ui/material/theme.h"
#include "ui/painting/display_list.h"
#include "ui/rendering/render_custom_paint.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/render_object_widget.h"
#include "ui/widgets/text.h"
#include "ui/widgets/ticker_provider.h"

namespace ui {
namespace {

constexpr double kMinCircularProgressIndicatorSize = 36;
// The two counts multiply to the controller's duration in milliseconds and set the sawtooth counts
// of the path and rotation curves in indeterminateArc.
constexpr int kPathCount = 2222;
constexpr int kRotationCount = 1333;
constexpr double kPi = std::numbers::pi;

// Paints with `painter` in a box of at least 36 square.
class ProgressPaint : public LeafRenderObjectWidget {
 public:
  explicit ProgressPaint(CustomPainterPtr painter) : painter_(std::move(painter)) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override {
    return std::make_unique<RenderCustomPaint>(painter_, nullptr,
                                               Size::square(kMinCircularProgressIndicatorSize));
  }
  // Each build makes a new painter, so the existing render object only needs its painter swapped.
  void updateRenderObject(BuildContext&, RenderObject& renderObject) const override {
    static_cast<RenderCustomPaint&>(renderObject).setPainter(painter_);
  }

 private:
  CustomPainterPtr painter_;
};

class ArcPainter : public CustomPainter {
 public:
  ArcPainter(Color color, std::optional<Color> background, double strokeWidth, double start,
             double sweep, StrokeCap cap)
      : color_(color),
        background_(background),
        strokeWidth_(strokeWidth),
        start_(start),
        sweep_(sweep),
        cap_(cap) {}
  void paint(Canvas& canvas, Size size) const override {
    // The oval is the whole box, so a stroke of width 4 lies half inside and half outside the
    // box's edge.
    Rect oval = Rect::fromOffsetSize({}, size);
    // When set, the background is a full ring drawn under the progress arc.
    if (background_) {
      canvas.drawArc(oval, 0, 2 * kPi, false, Paint::stroke(*background_, strokeWidth_));
    }
    Paint paint = Paint::stroke(color_, strokeWidth_);
    paint.strokeCap = cap_;
    canvas.drawArc(oval, start_, sweep_, false, paint);
  }

 private:
  Color color_;
  std::optional<Color> background_;
  double strokeWidth_;
  double start_;
  double sweep_;
  StrokeCap cap_;
};

class CircularProgressIndicatorState : public State<CircularProgressIndicator> {
 public:
  void initState() override {
    controller_ = AnimationController::make({
        .vsync = &vsync_,
        .duration = milliseconds(int64_t(kPathCount) * kRotationCount),
    });
    // Every tick rebuilds the widget, which produces a new arc.
    listener_ = controller_->addListener([this] { setState(); });
  }
  void didChangeDependencies() override {
    vsync_.update(context());
    // The animation is started here rather than in initState, once vsync_ has its context.
    syncAnimation();
  }
  void didUpdateWidget(const CircularProgressIndicator&) override { syncAnimation(); }
  void dispose() override {
    listener_ = {};
    controller_->dispose();
  }

  WidgetPtr build(BuildContext& context) override {
    const CircularProgressIndicator::Args& a = widget().args();
    Color color = a.color.value_or(Theme::of(context).colorScheme.primary);
    CustomPainterPtr painter;
    if (a.value) {
      double value = std::clamp(*a.value, 0.0, 1.0);
      // The ring starts at -π/2, the top of the circle. Values outside 0..1 are clamped first;
      // e.g. 0.25 sweeps π/2, a quarter of the ring.
      painter = std::make_shared<ArcPainter>(color, a.backgroundColor, a.strokeWidth, -kPi / 2,
                                             value * 2 * kPi, StrokeCap::butt);
    } else {
      auto arc = CircularProgressIndicator::indeterminateArc(controller_->value());
      painter = std::make_shared<ArcPainter>(color, a.backgroundColor, a.strokeWidth, arc.start,
                                             arc.sweep, StrokeCap::square);
    }
    return std::make_shared<const ProgressPaint>(std::move(painter));
  }

 private:
  void syncAnimation() {
    bool indeterminate = !widget().args().value.has_value();
    // Setting or clearing value between builds starts or stops the spinner; a controller that is
    // already running is left alone, so a rebuild does not reset its phase.
    if (indeterminate && !controller_->isAnimating()) {
      controller_->repeat();
    } else if (!indeterminate && controller_->isAnimating()) {
      controller_->stop();
    }
  }

  StateTickerProvider vsync_;
  std::shared_ptr<AnimationController> controller_;
  Subscription listener_;
};

}  // namespace

CircularProgressIndicator::CircularProgressIndicator(Args args)
    : StatefulWidget(args.key), args_(std::move(args)) {}

std::unique_ptr<StateBase> CircularProgressIndicator::createState() const {
  return std::make_unique<CircularProgressIndicatorState>();
}

CircularProgressIndicator::Arc CircularProgressIndicator::indeterminateArc(double t) {
  // Each Interval confines its curve to half the range of p: head rises while p goes 0 to 0.5, and
  // tail rises while p goes 0.5 to 1.
  static const CurvePtr head = Interval::make(0.0, 0.5, Curves::fastOutSlowIn);
  static const CurvePtr tail = Interval::make(0.5, 1.0, Curves::fastOutSlowIn);
  static const CurvePtr path = SawTooth::make(kPathCount);
  static const CurvePtr rotation = SawTooth::make(kRotationCount);
  double p = path->transform(t);
  double headValue = head->transform(p);
  double tailValue = tail->transform(p);
  // Starting from -π/2, the start follows the tail, turns a full circle over each rotation cycle,
  // and gains a quarter turn over each path cycle.
  double start =
      -kPi / 2 + tailValue * 1.5 * kPi + rotation->transform(t) * 2 * kPi + p * 0.5 * kPi;
  // At p = 0 head and tail are both 0; at p = 0.5 head is 1 and tail is 0, giving 1.5π; at p = 1
  // both are 1. The 0.001 floor keeps the sweep above zero where head and tail meet.
  double sweep = std::max(headValue * 1.5 * kPi - tailValue * 1.5 * kPi, 0.001);
  return {start, sweep};
}

WidgetPtr CircleAvatar::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  Color background = args_.backgroundColor.value_or(theme.primaryColorLight);
  Color foreground = args_.foregroundColor.value_or(theme.primaryColorDark);
  // The default radius of 20 gives a 40 by 40 box.
  double radius = args_.radius.value_or(20);
  TextStyle style = theme.primaryTextTheme.titleMedium.copyWith(TextStyle{.color = foreground});
  return make<Container>({
      .alignment = Alignment::center(),
      .decoration = BoxDecoration{.color = background, .shape = BoxShape::circle},
      .width = 2 * radius,
      .height = 2 * radius,
      .child = args_.child
                   ? WidgetPtr(make<IconTheme>({
                         .data = IconThemeData{.color = foreground},
                         .child = make<DefaultTextStyle>({.style = style, .child = args_.child}),
                     }))
                   : nullptr,
  });
}

}  // namespace ui
