#pragma once

#include <functional>
#include <optional>

#include "ui/material/button_style.h"
#include "ui/painting/paint.h"
#include "ui/widgets/framework.h"

namespace ui {

struct ThemeData;

// What the styleFrom factories of the buttons take: plain values turned into a ButtonStyle whose
// colours switch to the disabled ones when the button has no action.
struct ButtonStyleFromArgs {
  std::optional<Color> foregroundColor;
  std::optional<Color> backgroundColor;
  std::optional<Color> disabledForegroundColor;
  std::optional<Color> disabledBackgroundColor;
  std::optional<Color> shadowColor;
  std::optional<double> elevation;
  std::optional<TextStyle> textStyle;
  std::optional<EdgeInsets> padding;
  std::optional<Size> minimumSize;
  std::optional<Size> fixedSize;
  std::optional<Size> maximumSize;
  std::optional<BorderSide> side;
  ShapeBorderPtr shape;
  std::optional<Alignment> alignment;
  std::optional<MaterialTapTargetSize> tapTargetSize;
};

// The state resolution and layout the three Material buttons share: each property comes from the
// button's own style, then the theme's, then the button's defaults; with no onPressed the button
// is disabled.
class ButtonStyleButton : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::function<void()> onPressed = {};
    std::optional<ButtonStyle> style = {};
    Clip clipBehavior = Clip::none;
    WidgetPtr child = {};
  };
  const Args& args() const { return args_; }
  bool enabled() const { return static_cast<bool>(args_.onPressed); }
  std::unique_ptr<StateBase> createState() const override;

  virtual ButtonStyle defaultStyleOf(BuildContext& context) const = 0;
  virtual std::optional<ButtonStyle> themeStyleOf(BuildContext& context) const = 0;
  // The style this button resolves its properties from (own, then theme, then defaults).
  ButtonStyle effectiveStyle(BuildContext& context) const;

 protected:
  explicit ButtonStyleButton(Args args);

 private:
  Args args_;
};

// A filled button raised above the page.
class ElevatedButton : public ButtonStyleButton {
 public:
  using ButtonStyleButton::Args;
  explicit ElevatedButton(Args args) : ButtonStyleButton(std::move(args)) {}
  static ButtonStyle styleFrom(const ButtonStyleFromArgs& args);
  // The Material 2 defaults for `theme`.
  static ButtonStyle defaultStyle(const ThemeData& theme);
  ButtonStyle defaultStyleOf(BuildContext& context) const override;
  std::optional<ButtonStyle> themeStyleOf(BuildContext& context) const override;
};

// A flat button: text in the primary colour, no fill.
class TextButton : public ButtonStyleButton {
 public:
  using ButtonStyleButton::Args;
  explicit TextButton(Args args) : ButtonStyleButton(std::move(args)) {}
  static ButtonStyle styleFrom(const ButtonStyleFromArgs& args);
  static ButtonStyle defaultStyle(const ThemeData& theme);
  ButtonStyle defaultStyleOf(BuildContext& context) const override;
  std::optional<ButtonStyle> themeStyleOf(BuildContext& context) const override;
};

// A flat button with a thin outline.
class OutlinedButton : public ButtonStyleButton {
 public:
  using ButtonStyleButton::Args;
  explicit OutlinedButton(Args args) : ButtonStyleButton(std::move(args)) {}
  static ButtonStyle styleFrom(const ButtonStyleFromArgs& args);
  static ButtonStyle defaultStyle(const ThemeData& theme);
  ButtonStyle defaultStyleOf(BuildContext& context) const override;
  std::optional<ButtonStyle> themeStyleOf(BuildContext& context) const override;
};

// `shape` with its border line replaced by `side` (for the shapes the painting layer has).
ShapeBorderPtr shapeWithSide(const ShapeBorderPtr& shape, const BorderSide& side);

}  // namespace ui
