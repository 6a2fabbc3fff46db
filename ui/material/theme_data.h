#pragma once

#include <optional>

#include "ui/foundation/color.h"
#include "ui/material/button_style.h"
#include "ui/material/color_scheme.h"
#include "ui/material/colors.h"
#include "ui/material/text_theme.h"
#include "ui/painting/text_style.h"
#include "ui/widgets/icon.h"

namespace ui {

// The platform whose conventions the material widgets follow (title centring, back icon).
enum class TargetPlatform { android, fuchsia, iOS, linux, macOS, windows };

// Defaults for the AppBars below the theme; unset fields take the bar's own defaults.
struct AppBarTheme {
  std::optional<Color> backgroundColor;
  std::optional<Color> foregroundColor;
  std::optional<double> elevation;
  std::optional<Color> shadowColor;
  std::optional<IconThemeData> iconTheme;
  std::optional<IconThemeData> actionsIconTheme;
  std::optional<bool> centerTitle;
  std::optional<double> titleSpacing;
  std::optional<double> toolbarHeight;
  std::optional<TextStyle> toolbarTextStyle;
  std::optional<TextStyle> titleTextStyle;
};

// The look of a Material 2 application. Every field starts at the light default.
struct ThemeData {
  Brightness brightness = Brightness::light;
  TargetPlatform platform = TargetPlatform::android;
  MaterialTapTargetSize materialTapTargetSize = MaterialTapTargetSize::padded;
  ColorScheme colorScheme = ColorScheme::fromBlueSwatch();
  Color primaryColor = Colors::blue;
  Color primaryColorLight = Colors::blue100;
  Color primaryColorDark = Colors::blue700;
  Color canvasColor = Colors::grey50;
  Color scaffoldBackgroundColor = Colors::grey50;
  Color cardColor = Colors::white;
  Color dialogBackgroundColor = Colors::white;
  Color bottomAppBarColor = Colors::white;
  Color dividerColor = Color(0x1F000000);
  Color focusColor = Color(0x1F000000);
  Color hoverColor = Color(0x0A000000);
  Color highlightColor = Color(0x66BCBCBC);
  Color splashColor = Color(0x66C8C8C8);
  Color unselectedWidgetColor = Colors::black54;
  Color disabledColor = Colors::black38;
  Color hintColor = Color(0x99000000);
  Color errorColor = Colors::red700;
  Color secondaryHeaderColor = Colors::blue50;
  Color backgroundColor = Colors::blue200;
  Color shadowColor = Colors::black;
  Color indicatorColor = Colors::white;
  Typography typography = Typography::material2014();
  // The black typography merged onto the English-like geometry.
  TextTheme textTheme = Typography::englishLike2014().merge(Typography::blackMountainView());
  // The same on the primary colour (white, since blue counts as dark).
  TextTheme primaryTextTheme = Typography::englishLike2014().merge(Typography::whiteMountainView());
  IconThemeData iconTheme{.color = Colors::black87, .size = 24, .opacity = 1};
  IconThemeData primaryIconTheme{.color = Colors::white, .size = 24, .opacity = 1};
  AppBarTheme appBarTheme;
  ElevatedButtonThemeData elevatedButtonTheme;
  TextButtonThemeData textButtonTheme;
  OutlinedButtonThemeData outlinedButtonTheme;

  // The default light theme.
  static ThemeData light() { return {}; }
  // The theme used where no Theme is above: the light one, made once.
  static const ThemeData& fallback();
};

}  // namespace ui
