#include "ui/material/theme.h"

#include <gtest/gtest.h>

#include "ui/material/colors.h"
#include "ui/material/material_app.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/text.h"

namespace ui {
namespace {

struct NamedStyle {
  const char* name;
  TextStyle TextTheme::*style;
  double size;
  FontWeight weight;
  Color color;
  bool isDisplay;  // recoloured by apply's displayColor rather than its bodyColor
};

const NamedStyle kStyles[] = {
    {"displayLarge", &TextTheme::displayLarge, 112, FontWeight::w100, Colors::black54, true},
    {"displayMedium", &TextTheme::displayMedium, 56, FontWeight::w400, Colors::black54, true},
    {"displaySmall", &TextTheme::displaySmall, 45, FontWeight::w400, Colors::black54, true},
    {"headlineLarge", &TextTheme::headlineLarge, 40, FontWeight::w400, Colors::black54, true},
    {"headlineMedium", &TextTheme::headlineMedium, 34, FontWeight::w400, Colors::black54, true},
    {"headlineSmall", &TextTheme::headlineSmall, 24, FontWeight::w400, Colors::black87, false},
    {"titleLarge", &TextTheme::titleLarge, 20, FontWeight::w500, Colors::black87, false},
    {"titleMedium", &TextTheme::titleMedium, 16, FontWeight::w400, Colors::black87, false},
    {"titleSmall", &TextTheme::titleSmall, 14, FontWeight::w500, Colors::black, false},
    {"bodyLarge", &TextTheme::bodyLarge, 14, FontWeight::w500, Colors::black87, false},
    {"bodyMedium", &TextTheme::bodyMedium, 14, FontWeight::w400, Colors::black87, false},
    {"bodySmall", &TextTheme::bodySmall, 12, FontWeight::w400, Colors::black54, true},
    {"labelLarge", &TextTheme::labelLarge, 14, FontWeight::w500, Colors::black87, false},
    {"labelMedium", &TextTheme::labelMedium, 12, FontWeight::w400, Colors::black, false},
    {"labelSmall", &TextTheme::labelSmall, 10, FontWeight::w400, Colors::black, false},
};

TEST(ThemeTest, DefaultTextThemeHasTheEnglishLikeGeometryInMountainViewColours) {
  const TextTheme& theme = ThemeData::fallback().textTheme;
  for (const NamedStyle& s : kStyles) {
    SCOPED_TRACE(s.name);
    const TextStyle& style = theme.*s.style;
    EXPECT_FALSE(style.inherit);
    EXPECT_EQ(style.fontSize, s.size);
    EXPECT_EQ(style.fontWeight, s.weight);
    EXPECT_EQ(style.color, s.color);
    EXPECT_EQ(style.fontFamily, "Roboto");
  }
  EXPECT_EQ(theme.titleSmall.letterSpacing, 0.1);
  EXPECT_EQ(theme.labelSmall.letterSpacing, 1.5);
  EXPECT_FALSE(theme.bodyMedium.letterSpacing.has_value());
}

TEST(ThemeTest, ApplyRecoloursBodyAndDisplayStylesAndSetsTheFamilyOnly) {
  TextTheme applied = ThemeData::fallback().textTheme.apply({.fontFamily = "Montserrat",
                                                             .bodyColor = Color(0xFF4F4F4F),
                                                             .displayColor = Color(0xFF123456)});
  for (const NamedStyle& s : kStyles) {
    SCOPED_TRACE(s.name);
    const TextStyle& style = applied.*s.style;
    EXPECT_EQ(style.color, s.isDisplay ? Color(0xFF123456) : Color(0xFF4F4F4F));
    EXPECT_EQ(style.fontFamily, "Montserrat");
    EXPECT_EQ(style.fontSize, s.size);
    EXPECT_EQ(style.fontWeight, s.weight);
    EXPECT_FALSE(style.inherit);
  }
  // Unset arguments leave the styles alone.
  EXPECT_EQ(ThemeData::fallback().textTheme.apply({}), ThemeData::fallback().textTheme);
}

TEST(ThemeTest, LightDefaultsAndColourSchemes) {
  const ThemeData& t = ThemeData::fallback();
  EXPECT_EQ(t.primaryColor, Color(0xFF2196F3));
  EXPECT_EQ(t.scaffoldBackgroundColor, Color(0xFFFAFAFA));
  EXPECT_EQ(t.cardColor, Colors::white);
  EXPECT_EQ(t.highlightColor, Color(0x66BCBCBC));
  EXPECT_EQ(t.splashColor, Color(0x66C8C8C8));
  EXPECT_EQ(t.disabledColor, Color(0x61000000));
  EXPECT_EQ(t.iconTheme.color, Color(0xDD000000));
  EXPECT_EQ(t.iconTheme.size, 24);
  EXPECT_EQ(t.colorScheme.primary, Color(0xFF2196F3));
  EXPECT_EQ(t.colorScheme.onPrimary, Colors::white);

  ColorScheme light = ColorScheme::light();
  EXPECT_EQ(light.primary, Color(0xFF6200EE));
  EXPECT_EQ(light.secondary, Color(0xFF03DAC6));
  EXPECT_EQ(light.error, Color(0xFFB00020));
  ColorScheme branded = light.copyWith({.primary = Color(0xFF3E66B9)});
  EXPECT_EQ(branded.primary, Color(0xFF3E66B9));
  ColorScheme expected = light;
  expected.primary = Color(0xFF3E66B9);
  EXPECT_EQ(branded, expected);
}

TEST(ThemeTest, MaterialAppHandsItsThemeAndBodyTextStyleToTheHome) {
  testing::WidgetTester tester;
  ThemeData theme;
  theme.textTheme =
      theme.textTheme.apply({.fontFamily = "Montserrat", .bodyColor = Color(0xFF4F4F4F)});
  theme.colorScheme = ColorScheme::light().copyWith({.primary = Color(0xFF3E66B9)});
  const ThemeData* seen = nullptr;
  TextStyle defaultStyle;
  tester.pumpWidget(make<MaterialApp>({
      .title = "App",
      .theme = theme,
      .home = make<Builder>({.builder = [&](BuildContext& context) -> WidgetPtr {
        seen = &Theme::of(context);
        defaultStyle = DefaultTextStyle::of(context).style();
        return Text::plain("home");
      }}),
  }));
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->colorScheme.primary, Color(0xFF3E66B9));
  EXPECT_EQ(defaultStyle, theme.textTheme.bodyMedium);
  EXPECT_TRUE(tester.any(testing::find::text("home")));
  EXPECT_EQ(tester.currentRouteName(), "/");
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

TEST(MaterialAppTest, NewHomeShowsInTheFirstRouteAndANewThemeRethemesIt) {
  testing::WidgetTester tester;
  auto app = [](const char* home, Color primary) {
    ThemeData theme;
    theme.colorScheme = ColorScheme::light().copyWith({.primary = primary});
    return make<MaterialApp>(
        {.theme = theme, .home = make<Builder>({.builder = [home](BuildContext& c) -> WidgetPtr {
                           Color p = Theme::of(c).colorScheme.primary;
                           return Text::plain(std::string(home) +
                                              (p == Color(0xFF3E66B9) ? " blue" : " other"));
                         }})});
  };
  tester.pumpWidget(app("first", Color(0xFF3E66B9)));
  EXPECT_TRUE(tester.any(testing::find::text("first blue")));
  tester.pumpWidget(app("second", Color(0xFF38BFA7)));
  EXPECT_TRUE(tester.any(testing::find::text("second other")));
  EXPECT_EQ(tester.state<NavigatorState>(testing::find::byType<Navigator>()).history().size(), 1u);
}

}  // namespace
}  // namespace ui
