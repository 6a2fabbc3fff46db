#pragma once

#include <optional>
#include <string>

#include "ui/foundation/color.h"
#include "ui/widgets/framework.h"

namespace ui {

// An icon of an icon font: its code point in the platform's Material icon numbering, the font
// family, and whether it mirrors in right-to-left text.
struct IconData {
  int codePoint = 0;
  std::string fontFamily = "MaterialIcons";
  bool matchTextDirection = false;
  bool operator==(const IconData&) const = default;
};

// The code point in the Material Icons font on this machine for a code point of the platform's
// numbering (the table of the icons the module uses); unknown ones pass through.
int materialIconsFontCodePoint(int platformCodePoint);

// Icon colour, size and opacity for the Icon widgets below.
struct IconThemeData {
  std::optional<Color> color = {};
  std::optional<double> size = {};
  std::optional<double> opacity = {};
  // `other`'s set fields laid over these.
  IconThemeData merge(const IconThemeData& other) const;
  bool operator==(const IconThemeData&) const = default;
};

class IconTheme : public InheritedWidget {
 public:
  struct Args {
    KeyPtr key = {};
    IconThemeData data = {};
    WidgetPtr child = {};
  };
  explicit IconTheme(Args args);
  // The theme above `context` filled with the defaults (black at 87%, 24, opaque).
  static IconThemeData of(BuildContext& context);
  // `data` merged onto the theme above.
  static WidgetPtr merge(BuildContext& context, IconThemeData data, WidgetPtr child);
  const IconThemeData& data() const { return data_; }
  bool updateShouldNotify(const InheritedWidget& oldWidget) const override;

 private:
  IconThemeData data_;
};

// One glyph of an icon font in a square of `size`.
class Icon : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::optional<IconData> icon = {};
    std::optional<double> size = {};
    std::optional<Color> color = {};
    std::optional<std::string> semanticLabel = {};
  };
  explicit Icon(Args args);
  const std::optional<IconData>& icon() const { return args_.icon; }
  const Args& args() const { return args_; }
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

}  // namespace ui
