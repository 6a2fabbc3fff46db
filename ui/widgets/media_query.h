#pragma once

#include "ui/foundation/geometry.h"
#include "ui/painting/basic_types.h"
#include "ui/widgets/framework.h"

namespace ui {

// What the subtree knows about the screen it is shown on.
struct MediaQueryData {
  Size size = {};
  double devicePixelRatio = 1;
  double textScaleFactor = 1;
  // Space taken by system UI that widgets should avoid (status bar, notch, home indicator),
  // reduced by view insets such as the keyboard.
  EdgeInsets padding = {};
  // The same before view insets reduce it.
  EdgeInsets viewPadding = {};
  // Parts of the screen covered by system UI such as the keyboard.
  EdgeInsets viewInsets = {};

  // The same data with the chosen sides of padding and view padding set to zero.
  MediaQueryData removePadding(bool left, bool top, bool right, bool bottom) const;
  bool operator==(const MediaQueryData&) const = default;
};

// Hands MediaQueryData down the tree; dependants rebuild when it changes.
class MediaQuery : public InheritedWidget {
 public:
  struct Args {
    KeyPtr key = {};
    MediaQueryData data = {};
    WidgetPtr child = {};
  };
  explicit MediaQuery(Args args);

  const MediaQueryData& data() const { return data_; }
  // The nearest data above `context` (asserted to exist).
  static const MediaQueryData& of(BuildContext& context);
  static const MediaQueryData* maybeOf(BuildContext& context);

  bool updateShouldNotify(const InheritedWidget& oldWidget) const override;

 private:
  MediaQueryData data_;
};

// The text direction of a subtree.
class Directionality : public InheritedWidget {
 public:
  struct Args {
    KeyPtr key = {};
    TextDirection textDirection = TextDirection::ltr;
    WidgetPtr child = {};
  };
  explicit Directionality(Args args);

  TextDirection textDirection() const { return textDirection_; }
  // The nearest direction above `context`, left-to-right when there is none.
  static TextDirection of(BuildContext& context);
  static const Directionality* maybeOf(BuildContext& context) {
    return context.dependOnInheritedWidgetOfExactType<Directionality>();
  }
  bool updateShouldNotify(const InheritedWidget& oldWidget) const override;

 private:
  TextDirection textDirection_;
};

}  // namespace ui
