/*
 * Builds the three Material buttons from layered styles. A subclass supplies defaults and a theme
 * style, and effectiveStyle merges the theme over the defaults and the button's own style over
 * that. The private state then resolves every property for the current disabled and pressed states
 * into a ConstrainedBox, Material, InkWell, IconTheme, Padding and Align stack. The InkWell's
 * highlight callback sets the pressed flag and rebuilds. Padded buttons are wrapped in a render
 * box that grows small buttons to 48 by 48 and redirects presses in the margin to the button.
 */
#include "ui/material/buttons.h"

#include <algorithm>

#include "ui/material/ink_well.h"
#include "ui/material/material.h"
#include "ui/material/theme.h"
#include "ui/rendering/box_constraints.h"
#include "ui/rendering/shifted_box.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/render_object_widget.h"

namespace ui {
namespace {

// Side of the square that a padded tap target grows a button to.
constexpr double kMinInteractiveDimension = 48;
using States = MaterialStates;
using S = MaterialState;

ShapeBorderPtr roundedShape(double radius) {
  return std::make_shared<RoundedRectangleBorder>(BorderSide::none(),
                                                  BorderRadius::circular(radius));
}

// Colours that turn to their disabled variant; unset ones let the next style decide.
MaterialStateProperty<Color> disabledSwitch(std::optional<Color> enabled,
                                            std::optional<Color> disabled) {
  // With neither colour given the property stays unset, so merge falls through to the theme or the
  // defaults in every state. With only one given, the other state resolves to nothing and falls
  // through the same way.
  if (!enabled && !disabled) return {};
  return MaterialStateProperty<Color>::resolveWith([enabled, disabled](const States& s) {
    return s.contains(S::disabled) ? disabled : enabled;
  });
}

// Hover outranks focus and press, so a button that is both hovered and pressed gets the `hovered`
// opacity. In other states it resolves to nothing, leaving a merged fallback to answer.
MaterialStateProperty<Color> overlayFrom(std::optional<Color> foreground, double hovered,
                                         double pressed) {
  if (!foreground) return {};
  Color c = *foreground;
  return MaterialStateProperty<Color>::resolveWith(
      [c, hovered, pressed](const States& s) -> std::optional<Color> {
        if (s.contains(S::hovered)) return c.withOpacity(hovered);
        if (s.contains(S::focused) || s.contains(S::pressed)) return c.withOpacity(pressed);
        return std::nullopt;
      });
}

// Wraps a plain value as the same value in every state, or gives an unset property when the value
// is absent.
template <class T>
MaterialStateProperty<T> optionalAll(const std::optional<T>& v) {
  return v ? MaterialStateProperty<T>::all(*v) : MaterialStateProperty<T>{};
}

// The parts of styleFrom that the three buttons share.
ButtonStyle commonStyleFrom(const ButtonStyleFromArgs& a) {
  // Overlay and animation duration stay unset here, because each button's styleFrom sets its own
  // overlay opacities. Shape is a pointer, so a null shape leaves it unset.
  return {
      .textStyle = optionalAll(a.textStyle),
      .backgroundColor = disabledSwitch(a.backgroundColor, a.disabledBackgroundColor),
      .foregroundColor = disabledSwitch(a.foregroundColor, a.disabledForegroundColor),
      .overlayColor = {},
      .shadowColor = optionalAll(a.shadowColor),
      .elevation = optionalAll(a.elevation),
      .padding = optionalAll(a.padding),
      .minimumSize = optionalAll(a.minimumSize),
      .fixedSize = optionalAll(a.fixedSize),
      .maximumSize = optionalAll(a.maximumSize),
      .side = optionalAll(a.side),
      .shape = a.shape ? MaterialStateProperty<ShapeBorderPtr>::all(a.shape)
                       : MaterialStateProperty<ShapeBorderPtr>{},
      .alignment = a.alignment,
      .animationDuration = {},
      .tapTargetSize = a.tapTargetSize,
  };
}

// What the three buttons' defaults share.
ButtonStyle commonDefaults(const ThemeData& theme) {
  // These are the values each property takes when neither the button nor the theme sets it; each
  // button kind replaces a few. Foreground is primary, or onSurface at 38% when disabled. Overlay
  // is primary at 4% when hovered and 12% when focused or pressed.
  return {
      .textStyle = theme.textTheme.labelLarge,
      .backgroundColor = colors::kTransparent,
      .foregroundColor =
          MaterialStateProperty<Color>::resolveWith([cs = theme.colorScheme](const States& s) {
            return s.contains(S::disabled) ? cs.onSurface.withOpacity(0.38) : cs.primary;
          }),
      .overlayColor = overlayFrom(theme.colorScheme.primary, 0.04, 0.12),
      .shadowColor = theme.shadowColor,
      .elevation = 0.0,
      .padding = EdgeInsets::symmetric(16, 0),
      .minimumSize = Size{64, 36},
      .fixedSize = {},
      .maximumSize = Size::infinite(),
      .side = {},
      .shape = roundedShape(4),
      .alignment = Alignment::center(),
      .animationDuration = milliseconds(200),
      .tapTargetSize = theme.materialTapTargetSize,
  };
}

// The tap target around a button: passes its own constraints to the button unchanged and grows
// only a button smaller than `minSize` to that size (as far as the constraints allow), with the
// button centred. Presses that land in the padding go to the button's centre, so the whole target
// answers.
class RenderInputPadding : public RenderShiftedBox {
 public:
  explicit RenderInputPadding(Size minSize) : minSize_(minSize) {}

 protected:
  // With no child the box takes the smallest allowed size. Otherwise the child is laid out with
  // the incoming constraints, and the box takes the larger of child and minimum on each axis,
  // clamped to the constraints, with the child centred. For example, a 64x36 button under loose
  // constraints gives a 64x48 box with the child 6 down.
  void performLayout() override {
    if (child() == nullptr) {
      setSize(constraints().smallest());
      return;
    }
    child()->layout(constraints(), /*parentUsesSize=*/true);
    setSize(sizeAround(constraints(), child()->size()));
    setChildOffset(child(), Alignment::center().inscribe(size(), child()->size()));
  }
  // Sizes the box the same way performLayout does, from the child's dry size and without laying
  // anything out.
  Size computeDryLayout(const BoxConstraints& c) const override {
    if (child() == nullptr) return c.smallest();
    return sizeAround(c, child()->getDryLayout(c));
  }
  // Each intrinsic dimension is at least the minimum size, matching the growth that layout
  // applies.
  double computeMinIntrinsicWidth(double height) const override {
    return std::max(RenderShiftedBox::computeMinIntrinsicWidth(height), minSize_.width);
  }
  double computeMaxIntrinsicWidth(double height) const override {
    return std::max(RenderShiftedBox::computeMaxIntrinsicWidth(height), minSize_.width);
  }
  double computeMinIntrinsicHeight(double width) const override {
    return std::max(RenderShiftedBox::computeMinIntrinsicHeight(width), minSize_.height);
  }
  double computeMaxIntrinsicHeight(double width) const override {
    return std::max(RenderShiftedBox::computeMaxIntrinsicHeight(width), minSize_.height);
  }
  // A hit on the child is handled normally. A hit inside this box but outside the child is retried
  // at the child's centre, in this box's coordinates, so the padded margin presses the button.
  // Hits outside the box return false.
  bool hitTestChildren(HitTestResult& result, Offset position) override {
    if (RenderShiftedBox::hitTestChildren(result, position)) return true;
    if (child() == nullptr || !size().contains(position)) return false;
    Offset center = childOffset(child()) + child()->size().center();
    return RenderShiftedBox::hitTestChildren(result, center);
  }

 private:
  // The constraints win over the minimum: a tight width of 40 yields 40 even though minSize is 48.
  Size sizeAround(const BoxConstraints& c, Size childSize) const {
    return c.constrain(
        {std::max(childSize.width, minSize_.width), std::max(childSize.height, minSize_.height)});
  }

  Size minSize_;
};

// Passes the minimum size to a new RenderInputPadding and is built with a null key.
class InputPadding : public SingleChildRenderObjectWidget {
 public:
  InputPadding(Size minSize, WidgetPtr child)
      : SingleChildRenderObjectWidget(nullptr, std::move(child)), minSize_(minSize) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override {
    return std::make_unique<RenderInputPadding>(minSize_);
  }

 private:
  Size minSize_;
};

// Keeps the pressed flag between builds; every build resolves the whole effective style again from
// the context.
class ButtonStyleButtonState : public State<ButtonStyleButton> {
 public:
  WidgetPtr build(BuildContext& context) override {
    const ButtonStyleButton& button = widget();
    ButtonStyle style = button.effectiveStyle(context);
    // The states built here hold at most disabled and pressed. Pressed is left out while disabled,
    // so a disabled button never resolves pressed styling.
    States states;
    if (!button.enabled()) states.add(S::disabled);
    if (pressed_ && button.enabled()) states.add(S::pressed);

    // Each property falls back to a fixed value when no style layer resolves it for these states.
    TextStyle textStyle = style.textStyle.resolve(states).value_or(TextStyle{});
    Color background = style.backgroundColor.resolve(states).value_or(colors::kTransparent);
    Color foreground = style.foregroundColor.resolve(states).value_or(colors::kBlack);
    Color shadowColor = style.shadowColor.resolve(states).value_or(colors::kBlack);
    double elevation = style.elevation.resolve(states).value_or(0);
    EdgeInsets padding = style.padding.resolve(states).value_or(EdgeInsets{});
    Size minimumSize = style.minimumSize.resolve(states).value_or(Size{});
    Size maximumSize = style.maximumSize.resolve(states).value_or(Size::infinite());
    std::optional<Size> fixedSize = style.fixedSize.resolve(states);
    std::optional<BorderSide> side = style.side.resolve(states);
    ShapeBorderPtr shape = style.shape.resolve(states).value_or(roundedShape(4));
    // A resolved side replaces the shape's border line, but only for the shape kinds that
    // shapeWithSide rebuilds.
    if (side) shape = shapeWithSide(shape, *side);

    // Sizes: between the minimum and maximum, or exactly the fixed size where it is finite.
    BoxConstraints constraints{minimumSize.width, maximumSize.width, minimumSize.height,
                               maximumSize.height};
    // The fixed size is first clamped into min..max and then pins each finite axis. For example,
    // fixedSize 200 by infinity with minimum 64x36 fixes the width at 200 and leaves the height
    // free from 36 up.
    if (fixedSize) {
      Size size = constraints.constrain(*fixedSize);
      if (std::isfinite(size.width)) constraints.minWidth = constraints.maxWidth = size.width;
      if (std::isfinite(size.height)) constraints.minHeight = constraints.maxHeight = size.height;
    }

    MaterialStateProperty<Color> overlay = style.overlayColor;
    // The highlight callback flips pressed_ inside setState, so a press rebuilds and resolves
    // every property again with the pressed state.
    auto self = this;
    // Foreground overrides the text colour and the icon colour. An unset overlay becomes
    // transparent in every state for the InkWell.
    WidgetPtr result = make<ConstrainedBox>({
        .constraints = constraints,
        .child = make<Material>({
            .type = MaterialType::button,
            .elevation = elevation,
            .color = background,
            .shadowColor = shadowColor,
            .textStyle = textStyle.copyWith(TextStyle{.color = foreground}),
            .shape = shape,
            .clipBehavior = button.args().clipBehavior,
            .child = make<InkWell>({
                .onTap = button.args().onPressed,
                .onHighlightChanged =
                    [self](bool on) { self->setState([self, on] { self->pressed_ = on; }); },
                .overlayColor =
                    overlay.isSet() ? overlay : MaterialStateProperty<Color>(colors::kTransparent),
                .customBorder = shape,
                .child = make<IconTheme>({
                    .data = IconThemeData{.color = foreground},
                    .child = make<Padding>({
                        .padding = padding,
                        .child = make<Align>({
                            .alignment = style.alignment.value_or(Alignment::center()),
                            .widthFactor = 1.0,
                            .heightFactor = 1.0,
                            .child = button.args().child,
                        }),
                    }),
                }),
            }),
        }),
    });
    // An unset tap target size counts as padded.
    if (style.tapTargetSize.value_or(MaterialTapTargetSize::padded) ==
        MaterialTapTargetSize::padded) {
      result = std::make_shared<const InputPadding>(
          Size{kMinInteractiveDimension, kMinInteractiveDimension}, result);
    }
    return result;
  }

 private:
  bool pressed_ = false;
};

}  // namespace

// Rebuilds rounded rectangles (keeping their radius), stadiums and circles with the new side. Any
// other shape, null included, comes back unchanged.
ShapeBorderPtr shapeWithSide(const ShapeBorderPtr& shape, const BorderSide& side) {
  if (auto* r = dynamic_cast<const RoundedRectangleBorder*>(shape.get())) {
    return std::make_shared<RoundedRectangleBorder>(side, r->borderRadius());
  }
  if (dynamic_cast<const StadiumBorder*>(shape.get()) != nullptr) {
    return std::make_shared<StadiumBorder>(side);
  }
  if (dynamic_cast<const CircleBorder*>(shape.get()) != nullptr) {
    return std::make_shared<CircleBorder>(side);
  }
  return shape;
}

ButtonStyleButton::ButtonStyleButton(Args args)
    : StatefulWidget(args.key), args_(std::move(args)) {}

std::unique_ptr<StateBase> ButtonStyleButton::createState() const {
  return std::make_unique<ButtonStyleButtonState>();
}

// Layers are merged from the bottom up, so for each property and each state the button's own style
// wins, then the theme's, then the defaults.
ButtonStyle ButtonStyleButton::effectiveStyle(BuildContext& context) const {
  ButtonStyle style = defaultStyleOf(context);
  if (auto theme = themeStyleOf(context)) style = theme->merge(style);
  if (args_.style) style = args_.style->merge(style);
  return style;
}

// ElevatedButton -----------------------------------------------------------------------------

ButtonStyle ElevatedButton::styleFrom(const ButtonStyleFromArgs& a) {
  // The overlay is the given foreground at 8% when hovered and 24% when focused or pressed; with
  // no foreground it stays unset.
  ButtonStyle style = commonStyleFrom(a);
  style.overlayColor = overlayFrom(a.foregroundColor, 0.08, 0.24);
  // A given elevation becomes a per-state ramp: 0 when disabled, +2 when hovered or focused, +6
  // when pressed. For example, 3 gives 0, 5 and 9, and 3 at rest. Disabled is checked first, so it
  // overrides every other state.
  if (a.elevation) {
    double e = *a.elevation;
    style.elevation = MaterialStateProperty<double>::resolveWith([e](const States& s) {
      if (s.contains(S::disabled)) return 0.0;
      if (s.contains(S::hovered) || s.contains(S::focused)) return e + 2;
      if (s.contains(S::pressed)) return e + 6;
      return e;
    });
  }
  return style;
}

// Filled with primary under onPrimary content, both dimmed when disabled. Elevation is 2 at rest,
// 4 when hovered or focused, and 8 when pressed.
ButtonStyle ElevatedButton::defaultStyle(const ThemeData& theme) {
  const ColorScheme& cs = theme.colorScheme;
  ButtonStyle style = commonDefaults(theme);
  style.backgroundColor = MaterialStateProperty<Color>::resolveWith([cs](const States& s) {
    return s.contains(S::disabled) ? cs.onSurface.withOpacity(0.12) : cs.primary;
  });
  style.foregroundColor = MaterialStateProperty<Color>::resolveWith([cs](const States& s) {
    return s.contains(S::disabled) ? cs.onSurface.withOpacity(0.38) : cs.onPrimary;
  });
  style.overlayColor = overlayFrom(cs.onPrimary, 0.08, 0.24);
  style.elevation = MaterialStateProperty<double>::resolveWith([](const States& s) {
    if (s.contains(S::disabled)) return 0.0;
    if (s.contains(S::hovered) || s.contains(S::focused)) return 4.0;
    if (s.contains(S::pressed)) return 8.0;
    return 2.0;
  });
  return style;
}

ButtonStyle ElevatedButton::defaultStyleOf(BuildContext& context) const {
  return defaultStyle(Theme::of(context));
}

std::optional<ButtonStyle> ElevatedButton::themeStyleOf(BuildContext& context) const {
  return Theme::of(context).elevatedButtonTheme.style;
}

// TextButton ---------------------------------------------------------------------------------

ButtonStyle TextButton::styleFrom(const ButtonStyleFromArgs& a) {
  ButtonStyle style = commonStyleFrom(a);
  // Uses the same 4% and 12% overlay opacities as the defaults, but taken from the given
  // foreground.
  style.overlayColor = overlayFrom(a.foregroundColor, 0.04, 0.12);
  return style;
}

ButtonStyle TextButton::defaultStyle(const ThemeData& theme) {
  ButtonStyle style = commonDefaults(theme);
  // Replaces the shared 16-horizontal, 0-vertical padding with 8 on every side.
  style.padding = EdgeInsets::all(8);
  return style;
}

ButtonStyle TextButton::defaultStyleOf(BuildContext& context) const {
  return defaultStyle(Theme::of(context));
}

std::optional<ButtonStyle> TextButton::themeStyleOf(BuildContext& context) const {
  return Theme::of(context).textButtonTheme.style;
}

// OutlinedButton -----------------------------------------------------------------------------

ButtonStyle OutlinedButton::styleFrom(const ButtonStyleFromArgs& a) {
  ButtonStyle style = commonStyleFrom(a);
  style.overlayColor = overlayFrom(a.foregroundColor, 0.04, 0.12);
  return style;
}

ButtonStyle OutlinedButton::defaultStyle(const ThemeData& theme) {
  ButtonStyle style = commonDefaults(theme);
  // The outline is a line of width 1 in onSurface at 12%, which the build step merges into the
  // shape through shapeWithSide.
  style.side = BorderSide{theme.colorScheme.onSurface.withOpacity(0.12), 1};
  return style;
}

ButtonStyle OutlinedButton::defaultStyleOf(BuildContext& context) const {
  return defaultStyle(Theme::of(context));
}

std::optional<ButtonStyle> OutlinedButton::themeStyleOf(BuildContext& context) const {
  return Theme::of(context).outlinedButtonTheme.style;
}

}  // namespace ui
