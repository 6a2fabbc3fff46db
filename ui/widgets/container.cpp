/*
 * Builds Container and SafeArea out of simpler widgets instead of painting anything itself.
 * Container::build starts from the child and wraps it from the inside out: alignment, padding,
 * colour, clip, decoration, foreground decoration, constraints, margin, then transform. It adds a
 * layer only for arguments that are set, and the constructor has already merged width and height
 * into constraints. SafeArea reads MediaQuery, pads its child by the system insets, and gives
 * descendants a MediaQuery with those sides removed.
 */
#include "ui/widgets/container.h"

#include <algorithm>
#include <cassert>

#include "ui/widgets/basic.h"
#include "ui/widgets/media_query.h"

namespace ui {
namespace {

// Caps an unbounded constraint at a limit (what an empty Container uses to be nothing in an
// unbounded space instead of infinite).
class RenderLimitedBoxWidget : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    double maxWidth = 0;
    double maxHeight = 0;
    WidgetPtr child = {};
  };
  explicit RenderLimitedBoxWidget(Args args)
      : SingleChildRenderObjectWidget(args.key, args.child),
        maxWidth_(args.maxWidth),
        maxHeight_(args.maxHeight) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override {
    return std::make_unique<RenderLimitedBox>(maxWidth_, maxHeight_);
  }
  void updateRenderObject(BuildContext&, RenderObject& renderObject) const override {
    auto& box = static_cast<RenderLimitedBox&>(renderObject);
    box.setMaxWidth(maxWidth_);
    box.setMaxHeight(maxHeight_);
  }

 private:
  double maxWidth_;
  double maxHeight_;
};

}  // namespace

Container::Container(Args args) : StatelessWidget(args.key), args_(std::move(args)) {
  assert(!(args_.color && args_.decoration) && "give a Container a color or a decoration");
  // Width and height are merged into constraints here, starting from a default BoxConstraints when
  // none were given, so build only ever consults constraints.
  if (args_.width || args_.height) {
    BoxConstraints base = args_.constraints.value_or(BoxConstraints{});
    args_.constraints = base.tighten(args_.width, args_.height);
  }
}

WidgetPtr Container::build(BuildContext&) const {
  WidgetPtr current = args_.child;
  // A childless Container without tight constraints gets an expanding box inside a limited box
  // whose limits stay at their default of 0. It fills bounded space and, as the class comment
  // describes, becomes nothing along an unbounded axis. If tightening width 100 and height 50
  // leaves the constraints tight, this branch is skipped and the outer ConstrainedBox alone gives
  // the size.
  if (!current && (!args_.constraints || !args_.constraints->isTight())) {
    current = make<RenderLimitedBoxWidget>({
        .child = make<ConstrainedBox>({.constraints = BoxConstraints::expand()}),
    });
  } else if (args_.alignment) {
    current = make<Align>({.alignment = *args_.alignment, .child = current});
  }
  EdgeInsets padding = args_.padding.value_or(EdgeInsets{});
  // The decoration's padding adds to the given padding and sits inside the decoration, so the
  // child clears what the decoration paints. For example, padding 8 plus a decoration padding of 4
  // gives a single Padding of 12 on each side.
  if (args_.decoration) padding = padding + args_.decoration->padding();
  if (padding != EdgeInsets{}) current = make<Padding>({.padding = padding, .child = current});
  if (args_.color) current = make<ColoredBox>({.color = *args_.color, .child = current});
  // The clip takes its radius from the decoration, so no clip is added without one. A decoration
  // without borderRadius is clipped with a default BorderRadius.
  if (args_.clipBehavior != Clip::none && args_.decoration) {
    const BorderRadius radius = args_.decoration->borderRadius.value_or(BorderRadius{});
    current = make<ClipRRect>(
        {.borderRadius = radius, .clipBehavior = args_.clipBehavior, .child = current});
  }
  if (args_.decoration)
    current = make<DecoratedBox>({.decoration = *args_.decoration, .child = current});
  if (args_.foregroundDecoration) {
    current = make<DecoratedBox>({.decoration = *args_.foregroundDecoration,
                                  .position = DecorationPosition::foreground,
                                  .child = current});
  }
  if (args_.constraints) {
    current = make<ConstrainedBox>({.constraints = *args_.constraints, .child = current});
  }
  // The margin wraps the constrained box, so it is space outside both the size and the decoration,
  // and the transform then applies to all of it.
  if (args_.margin) current = make<Padding>({.padding = *args_.margin, .child = current});
  if (args_.transform) current = make<Transform>({.transform = *args_.transform, .child = current});
  return current;
}

WidgetPtr SafeArea::build(BuildContext& context) const {
  const MediaQueryData& data = MediaQuery::of(context);
  EdgeInsets padding = data.padding;
  // Keep the bottom inset while a keyboard covers it, if asked.
  if (args_.maintainBottomViewPadding) {
    padding.bottom = std::max(padding.bottom, data.viewPadding.bottom);
  }
  // Each side takes the system inset only if that side is enabled, and never less than minimum. A
  // top inset of 24 with minimum.top 8 gives 24; with top disabled it gives 8.
  EdgeInsets insets{
      std::max(args_.left ? padding.left : 0.0, args_.minimum.left),
      std::max(args_.top ? padding.top : 0.0, args_.minimum.top),
      std::max(args_.right ? padding.right : 0.0, args_.minimum.right),
      std::max(args_.bottom ? padding.bottom : 0.0, args_.minimum.bottom),
  };
  // The MediaQuery below has removePadding applied for the enabled sides only. The extra space
  // that minimum adds is not reflected there.
  return make<Padding>({
      .padding = insets,
      .child = make<MediaQuery>({
          .data = data.removePadding(args_.left, args_.top, args_.right, args_.bottom),
          .child = args_.child,
      }),
  });
}

}  // namespace ui
