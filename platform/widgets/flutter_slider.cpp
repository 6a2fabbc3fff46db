/*
 * A slider with a single handle. Its state keeps the current value (lowerValue_) and the width of
 * its last layout. Build fixes the height at 1.8 times the handle's height and uses a
 * LayoutBuilder to draw the inactive track, the active track up to the handle's centre, and the
 * handle. Drags, and taps when selectByTap is set, turn an x position into a snapped value,
 * rebuild, and report it to the callbacks with 0 and max around it. New values, min or max from
 * the parent reset the value; otherwise the state keeps what the user dragged to.
 */
#include "platform/widgets/flutter_slider.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/gesture_detector.h"
#include "ui/widgets/layout_builder.h"

namespace platform {
namespace {

// Built once and shared by every slider whose handler has no decoration of its own.
const ui::BoxDecoration& defaultHandlerDecoration() {
  static const ui::BoxDecoration decoration{
      .color = ui::Color(0xFFFFFFFF),
      .boxShadow = {ui::BoxShadow{
          .color = ui::Color(0x42000000), .offset = {0, 1}, .blurRadius = 2, .spreadRadius = 0.2}},
      .shape = ui::BoxShape::circle,
  };
  return decoration;
}

class FlutterSliderState : public ui::State<FlutterSlider> {
 public:
  void initState() override { adoptValues(); }
  // The value is reset only when values, min or max change. A parent rebuilding with the same
  // arguments does not undo a drag.
  void didUpdateWidget(const FlutterSlider& oldWidget) override {
    const auto& a = widget().args();
    if (oldWidget.args().values != a.values || oldWidget.args().min != a.min ||
        oldWidget.args().max != a.max) {
      adoptValues();
    }
  }

  ui::WidgetPtr build(ui::BuildContext&) override {
    const auto& a = widget().args();
    double height = a.handlerHeight * 1.8;
    std::weak_ptr<ui::StateBase> weak = weak_from_this();
    return ui::make<ui::SizedBox>({
        .height = height,
        .child = ui::make<ui::LayoutBuilder>({
            .builder =
                [weak](ui::BuildContext&, const ui::BoxConstraints& constraints) {
                  auto self = std::static_pointer_cast<FlutterSliderState>(weak.lock());
                  if (!self) return ui::SizedBox::shrink();
                  return self->buildTrack(constraints);
                },
        }),
    });
  }

 private:
  // Takes the first value, or min when there is none, clamped into the range whichever of min and
  // max is larger. It is not snapped. For example, min 10, max 0 and value 15 give 10.
  void adoptValues() {
    const auto& a = widget().args();
    double first = a.values.empty() ? a.min : a.values.front();
    lowerValue_ = std::clamp(first, std::min(a.min, a.max), std::max(a.min, a.max));
  }

  // Gives 0 when max is not above min, so a reversed or empty range puts the handle at the left.
  double fractionOf(double value) const {
    const auto& a = widget().args();
    return a.max > a.min ? std::clamp((value - a.min) / (a.max - a.min), 0.0, 1.0) : 0.0;
  }

  // The handle's centre travels from handlerWidth/2 to width − handlerWidth/2. For example, width
  // 220, handlerWidth 20 and x 110 give a travel of 200 and a fraction of 0.5. With min 0, max 100
  // and step 10 that yields 50.
  double valueAt(double x) const {
    const auto& a = widget().args();
    double travel = width_ - a.handlerWidth;
    double fraction = travel > 0 ? std::clamp((x - a.handlerWidth / 2) / travel, 0.0, 1.0) : 0;
    return FlutterSlider::snap(a.min + fraction * (a.max - a.min), a.min, a.max, a.step);
  }

  // Moves the handle to `x`; tells onDragging when the value changed.
  void moveTo(double x) {
    const auto& a = widget().args();
    double next = valueAt(x);
    if (next == lowerValue_) return;
    setState([&] { lowerValue_ = next; });
    if (a.onDragging) a.onDragging(0, lowerValue_, a.max);
  }

  ui::WidgetPtr bar(double left, double width, double height, const ui::BoxDecoration& decoration,
                    double sliderHeight) const {
    return ui::make<ui::Positioned>({
        .left = left,
        .top = (sliderHeight - height) / 2,
        .width = std::max(0.0, width),
        .height = height,
        .child = ui::make<ui::DecoratedBox>({.decoration = decoration}),
    });
  }

  ui::WidgetPtr buildTrack(const ui::BoxConstraints& constraints) {
    const auto& a = widget().args();
    // An unbounded width falls back to the handle's width. That leaves zero travel, and the handle
    // stays at the left.
    width_ = std::isfinite(constraints.maxWidth) ? constraints.maxWidth : a.handlerWidth;
    double height = a.handlerHeight * 1.8;
    double handleLeft = fractionOf(lowerValue_) * std::max(0.0, width_ - a.handlerWidth);
    double handleCentre = handleLeft + a.handlerWidth / 2;

    const auto& track = a.trackBar;
    ui::BoxDecoration inactive =
        track.inactiveTrackBar.value_or(ui::BoxDecoration{.color = ui::Color(0x1F000000)});
    ui::BoxDecoration active =
        track.activeTrackBar.value_or(ui::BoxDecoration{.color = ui::Color(0xFF2196F3)});
    // When disabled, the two disabled colours replace any track decorations, and the stack is
    // returned without gestures.
    if (a.disabled) {
      inactive = ui::BoxDecoration{.color = track.inactiveDisabledTrackBarColor};
      active = ui::BoxDecoration{.color = track.activeDisabledTrackBarColor};
    }
    auto handle = ui::make<ui::Positioned>({
        .left = handleLeft,
        .top = (height - a.handlerHeight) / 2,
        .width = a.handlerWidth,
        .height = a.handlerHeight,
        .child = ui::make<ui::Container>({
            .decoration = a.handler.decoration.value_or(defaultHandlerDecoration()),
            .child = a.handler.child,
        }),
    });
    auto stack = ui::make<ui::Stack>({
        .clipBehavior = ui::Clip::none,
        .children = {ui::SizedBox::expand(),
                     bar(0, width_, track.inactiveTrackBarHeight, inactive, height),
                     bar(0, handleCentre, track.activeTrackBarHeight, active, height), handle},
    });
    if (a.disabled) return stack;

    std::weak_ptr<ui::StateBase> weak = weak_from_this();
    // Wraps a handler so it runs only while this state is alive and mounted.
    auto with = [weak](auto f) {
      return [weak, f](const auto& details) {
        auto self = std::static_pointer_cast<FlutterSliderState>(weak.lock());
        if (self && self->mounted()) f(*self, details);
      };
    };
    ui::GestureDetector::Args gestures{
        .onHorizontalDragStart = with([](FlutterSliderState& s, const ui::DragStartDetails& d) {
          const auto& args = s.widget().args();
          if (args.onDragStarted) args.onDragStarted(0, s.lowerValue_, args.max);
          s.moveTo(d.localPosition.dx);
        }),
        .onHorizontalDragUpdate = with([](FlutterSliderState& s, const ui::DragUpdateDetails& d) {
          s.moveTo(d.localPosition.dx);
        }),
        .onHorizontalDragEnd = with([](FlutterSliderState& s, const ui::DragEndDetails&) {
          const auto& args = s.widget().args();
          if (args.onDragCompleted) args.onDragCompleted(0, s.lowerValue_, args.max);
        }),
        .behavior = ui::HitTestBehavior::opaque,
        .child = stack,
    };
    // A tap moves the value and reports it as a completed drag. No onDragStarted call comes first.
    if (a.selectByTap) {
      gestures.onTapUp = with([](FlutterSliderState& s, const ui::TapUpDetails& d) {
        s.moveTo(d.localPosition.dx);
        const auto& args = s.widget().args();
        if (args.onDragCompleted) args.onDragCompleted(0, s.lowerValue_, args.max);
      });
    }
    return ui::make<ui::GestureDetector>(std::move(gestures));
  }

  double lowerValue_ = 0;
  double width_ = 0;
};

}  // namespace

FlutterSlider::FlutterSlider(Args args) : StatefulWidget(args.key), args_(std::move(args)) {
  assert(args_.values.size() == 1 && "a FlutterSlider has one handle: one value");
  assert(args_.step > 0 && "a FlutterSlider's step must be positive");
}

// Rounds to the nearest whole number of steps from min, then clamps. For example, min 0, max 100,
// step 10 and value 47 give round(4.7) = 5, so 50. A non-positive or NaN step only clamps. A
// non-finite value goes to the lower bound.
double FlutterSlider::snap(double value, double min, double max, double step) {
  double lo = std::min(min, max);
  double hi = std::max(min, max);
  if (!(step > 0) || !std::isfinite(value))
    return std::clamp(std::isfinite(value) ? value : lo, lo, hi);
  double snapped = min + std::round((value - min) / step) * step;
  // A last step shorter than `step` still reaches max.
  return std::clamp(snapped, lo, hi);
}

std::unique_ptr<ui::StateBase> FlutterSlider::createState() const {
  return std::make_unique<FlutterSliderState>();
}

}  // namespace platform
