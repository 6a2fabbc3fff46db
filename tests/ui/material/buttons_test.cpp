/*
 * Tests the button styles resolved per material state and how those styles merge. It also checks
 * that a theme-wide button style sizes every button while a widget's own style overrides it, and
 * how the tap target relates to the button's size under different constraints. Finally it covers
 * the InkWell: press feedback in actual pixels, and layer contents that stay the same across equal
 * rebuilds.
 */
#include "ui/material/buttons.h"

#include <gtest/gtest.h>

#include "ui/material/colors.h"
#include "ui/material/ink_well.h"
#include "ui/material/material.h"
#include "ui/material/material_app.h"
#include "ui/material/theme.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/text.h"

namespace ui {
namespace {

using testing::WidgetTester;
namespace find = testing::find;

// An empty set stands for the enabled state.
const MaterialStates kEnabled{};
const MaterialStates kDisabled{MaterialState::disabled};
const MaterialStates kPressed{MaterialState::pressed};

TEST(ButtonStyleTest, DefaultsPerButtonAndState) {
  ThemeData theme;
  ButtonStyle elevated = ElevatedButton::defaultStyle(theme);
  EXPECT_EQ(elevated.backgroundColor.resolve(kEnabled), theme.colorScheme.primary);
  EXPECT_EQ(elevated.backgroundColor.resolve(kDisabled), Color(0x1F000000));
  EXPECT_EQ(elevated.foregroundColor.resolve(kEnabled), Colors::white);
  EXPECT_EQ(elevated.foregroundColor.resolve(kDisabled), Color(0x61000000));
  EXPECT_EQ(elevated.elevation.resolve(kEnabled), 2);
  EXPECT_EQ(elevated.elevation.resolve(kPressed), 8);
  // When disabled and pressed are both set, the disabled value of 0 wins.
  EXPECT_EQ(elevated.elevation.resolve({MaterialState::disabled, MaterialState::pressed}), 0);
  // Hovered and pressed together give 4, not the 8 of pressed alone, so hovered is checked before
  // pressed.
  EXPECT_EQ(elevated.elevation.resolve({MaterialState::hovered, MaterialState::pressed}), 4);
  EXPECT_EQ(elevated.minimumSize.resolve(kEnabled), (Size{64, 36}));
  EXPECT_EQ(elevated.padding.resolve(kEnabled), EdgeInsets::symmetric(16, 0));
  EXPECT_EQ(elevated.textStyle.resolve(kEnabled), theme.textTheme.labelLarge);

  ButtonStyle text = TextButton::defaultStyle(theme);
  EXPECT_EQ(text.backgroundColor.resolve(kEnabled), colors::kTransparent);
  EXPECT_EQ(text.foregroundColor.resolve(kEnabled), theme.colorScheme.primary);
  EXPECT_EQ(text.padding.resolve(kEnabled), EdgeInsets::all(8));
  EXPECT_EQ(text.elevation.resolve(kEnabled), 0);

  ButtonStyle outlined = OutlinedButton::defaultStyle(theme);
  EXPECT_EQ(outlined.side.resolve(kEnabled), (BorderSide{Color(0x1F000000), 1}));
}

TEST(ButtonStyleTest, StyleFromSwitchesToDisabledColoursAndLeavesUnsetFieldsToTheTheme) {
  ButtonStyle style = ElevatedButton::styleFrom({.foregroundColor = Color(0xFF3E66B9),
                                                 .backgroundColor = Colors::white,
                                                 .disabledBackgroundColor = Color(0xFF111111)});
  EXPECT_EQ(style.backgroundColor.resolve(kEnabled), Colors::white);
  // The explicit disabled background is used only in the disabled state.
  EXPECT_EQ(style.backgroundColor.resolve(kDisabled), Color(0xFF111111));
  // No disabled foreground given: that state falls through to the next style.
  EXPECT_EQ(style.foregroundColor.resolve(kDisabled), std::nullopt);
  // Fields that styleFrom was not given stay unset, so a merge can fill them later.
  EXPECT_FALSE(style.fixedSize.isSet());
  // The press overlay comes from the foreground colour at opacity 0.24.
  EXPECT_EQ(style.overlayColor.resolve(kPressed), Color(0xFF3E66B9).withOpacity(0.24));

  ButtonStyle themed = ElevatedButton::styleFrom({.fixedSize = Size{200, 50}});
  // Values set on the left win, and unset ones come from the right. fixedSize comes from the
  // themed style, the disabled foreground from the defaults, and the background from the first
  // style.
  ButtonStyle merged = style.merge(themed).merge(ElevatedButton::defaultStyle(ThemeData{}));
  EXPECT_EQ(merged.fixedSize.resolve(kEnabled), (Size{200, 50}));
  EXPECT_EQ(merged.foregroundColor.resolve(kDisabled), Color(0x61000000));
  EXPECT_EQ(merged.backgroundColor.resolve(kEnabled), Colors::white);
}

// One style for both elevated and text buttons: a 200x50 fixed size, 16 px w600 text and a 25 px
// corner radius, with no colours set.
ThemeData moduleLikeTheme() {
  ThemeData theme;
  auto shape =
      std::make_shared<RoundedRectangleBorder>(BorderSide::none(), BorderRadius::circular(25));
  ButtonStyle style = ElevatedButton::styleFrom({
      .textStyle = TextStyle{.fontSize = 16, .fontWeight = FontWeight::w600},
      .fixedSize = Size{200, 50},
      .shape = shape,
  });
  theme.elevatedButtonTheme.style = style;
  theme.textButtonTheme.style = style;
  return theme;
}

TEST(ButtonsTest, ThemeStyleSizesTheButtonAndWidgetStyleWins) {
  WidgetTester tester;
  int presses = 0;
  tester
      .pumpWidget(
          make<MaterialApp>(
              {
                  .theme = moduleLikeTheme(),
                  .home = make<Center>({.child =
                                            make<Column>(
                                                {
                                                    .mainAxisSize = MainAxisSize::min,
                                                    .children =
                                                        {
                                                            make<ElevatedButton>({.onPressed =
                                                                                      [&] {
                                                                                        ++presses;
                                                                                      },
                                                                                  .child = Text::
                                                                                      plain("Theme"
                                                                                            "d")}),
                                                            make<ElevatedButton>({
                                                                .onPressed = [] {},
                                                                .style =
                                                                    ElevatedButton::styleFrom(
                                                                        {.foregroundColor =
                                                                             Color(0xFF3E66B9),
                                                                         .backgroundColor = Colors::white}),
                                                                .child = Text::plain("White"),
                                                            }),
                                                            make<
                                                                ElevatedButton>({.child =
                                                                                     Text::
                                                                                         plain("Dis"
                                                                                               "a"
                                                                                               "ble"
                                                                                               "d")}),
                                                            make<TextButton>(
                                                                {.onPressed = [] {},
                                                                 .child = Text::plain("Flat")}),
                                                        },
                                                })}),
              }));
  // The buttons' materials, in order: themed, white, disabled, flat.
  auto material = [&tester](int i) -> const Material& {
    // The Material widgets below the Column, in build order, one for each button.
    return tester.widget<Material>(
        find::byType<Material>().descendantOf(find::byType<Column>()).at(i));
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The theme's fixed size applies to all four buttons, including the disabled one and the text
    // button.
    EXPECT_EQ(tester.getSize(find::byType<Material>().descendantOf(find::byType<Column>()).at(i)),
              (Size{200, 50}));
  }
  // The theme style sets no colours, so the first button falls back to the defaults for its
  // colour, elevation and white text but keeps the theme's font size.
  EXPECT_EQ(material(0).args().color, ThemeData{}.colorScheme.primary);
  EXPECT_EQ(material(0).args().elevation, 2);
  EXPECT_EQ(material(0).args().textStyle->fontSize, 16);
  EXPECT_EQ(material(0).args().textStyle->color, Colors::white);
  // The widget's own style overrides the theme for both background and foreground.
  EXPECT_EQ(material(1).args().color, Colors::white);
  EXPECT_EQ(material(1).args().textStyle->color, Color(0xFF3E66B9));
  // With no onPressed the button is disabled and takes the disabled defaults: its own colours and
  // elevation 0.
  EXPECT_EQ(material(2).args().color, Color(0x1F000000));
  EXPECT_EQ(material(2).args().elevation, 0);
  EXPECT_EQ(material(2).args().textStyle->color, Color(0x61000000));
  EXPECT_EQ(material(3).args().color, colors::kTransparent);

  tester.tap(find::text("Themed"));
  tester.tap(find::text("Disabled"));
  tester.pumpAndSettle();
  // Only the enabled button counts a press. The tap on the disabled one does nothing.
  EXPECT_EQ(presses, 1);
}

TEST(ButtonsTest, DefaultButtonIsAtLeast64By36InsideA48HighTapTarget) {
  WidgetTester tester;
  tester.pumpWidget(make<MaterialApp>({.home = make<Center>({.child = make<TextButton>({
                                                                 .onPressed = [] {},
                                                                 .child = Text::plain("Go"),
                                                             })})}));
  // The 36 px high button sits inside a 48 px high tap target of the same width.
  EXPECT_EQ(tester.getSize(find::bySubtype<ButtonStyleButton>()), (Size{64, 48}));
  EXPECT_EQ(tester.getSize(find::byType<Material>().last()), (Size{64, 36}));
  // A press in the tap target's padding, above the button itself, still presses it.
  int presses = 0;
  tester.pumpWidget(make<MaterialApp>({.home = make<Center>({.child = make<TextButton>({
                                                                 .onPressed = [&] { ++presses; },
                                                                 .child = Text::plain("Go"),
                                                             })})}));
  Rect target = tester.getRect(find::bySubtype<ButtonStyleButton>());
  // The tap target's top padding is (48 - 36) / 2 = 6 px, so a tap 2 px below its top lands
  // outside the button's Material but still presses it.
  tester.tapAt({target.center().dx, target.top + 2});
  tester.pumpAndSettle();
  EXPECT_EQ(presses, 1);
}

TEST(ButtonsTest, TapTargetPassesTheConstraintsOnAndOnlyGrowsASmallerButton) {
  struct Case {
    const char* name;
    BoxConstraints constraints;
    Size target;
    Size button;
  };
  const Case cases[] = {
      // A grid cell fixes the button's size, taller than the tap target.
      {"tight cell", BoxConstraints::tight({143, 75}), {143, 75}, {143, 75}},
      // Tight constraints below the tap target's minimum win over it.
      {"tight and small", BoxConstraints::tight({30, 30}), {30, 30}, {30, 30}},
      // Loose: the button keeps its own size and the target grows it to 48 high.
      {"loose", BoxConstraints::loose({300, 300}), {64, 48}, {64, 36}},
      // A minimum height above the button's own reaches the button itself.
      {"minimum height", BoxConstraints{0, 300, 60, 300}, {64, 60}, {64, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    tester.pumpWidget(make<MaterialApp>({.home = make<Align>({
                                             .alignment = Alignment::topLeft(),
                                             .child = make<ConstrainedBox>({
                                                 .constraints = c.constraints,
                                                 .child = make<TextButton>({
                                                     .onPressed = [] {},
                                                     .child = Text::plain("Go"),
                                                 }),
                                             }),
                                         })}));
    EXPECT_EQ(tester.getSize(find::bySubtype<ButtonStyleButton>()), c.target);
    Rect button = tester.getRect(find::byType<Material>().last());
    // In the minimum-height case, 60 is above the 48 px target, so the button itself grows to 60.
    EXPECT_EQ(button.size(), c.button);
    // Centred in the target.
    EXPECT_EQ(button.center(), tester.getRect(find::bySubtype<ButtonStyleButton>()).center());
  }
}

TEST(InkWellTest, TapCallsBackAndShowsInkWhilePressed) {
  WidgetTester tester;
  int taps = 0;
  bool highlighted = false;
  tester.pumpWidget(make<MaterialApp>(
      {.home = make<Center>({.child = make<InkWell>({
                                 .onTap = [&] { ++taps; },
                                 .onHighlightChanged = [&](bool on) { highlighted = on; },
                                 .highlightColor = Color(0xFF3E66B9),
                                 .borderRadius = BorderRadius::circular(10),
                                 .child = make<SizedBox>({.width = 100, .height = 60}),
                             })})}));
  Offset center = tester.getCenter(find::byType<InkWell>());
  // The pixel at centre + (40, 20) is inside the 100x60 well, whose half extents are 50 and 30. It
  // is sampled before the press as a baseline.
  Color before = tester.engine().surface()->pixel(int(center.dx) + 40, int(center.dy) + 20);
  tester.sendEvent(PointerEvent::down(1, center));
  // Two pumps let the highlight run after the press. The callback has fired by the time of the
  // check.
  tester.pump(milliseconds(150));
  tester.pump(milliseconds(300));
  EXPECT_TRUE(highlighted);
  // The highlight in its colour fills the well under the press.
  Color pressed = tester.engine().surface()->pixel(int(center.dx) + 40, int(center.dy) + 20);
  EXPECT_GT(pressed.blue(), 150);
  EXPECT_LT(pressed.red(), 120);
  tester.sendEvent(PointerEvent::up(1, center));
  tester.pumpAndSettle();
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(highlighted);
  // After release and settling, the ink is gone and the pixel matches the baseline again.
  EXPECT_EQ(tester.engine().surface()->pixel(int(center.dx) + 40, int(center.dy) + 20), before);
}

TEST(InkWellTest, ARebuildWithTheSameInkPaintsNothingAgain) {
  WidgetTester tester;
  auto app = [] {
    return make<MaterialApp>(
        {.home = make<Center>({.child = make<RepaintBoundary>({
                                   .child = make<InkWell>({
                                       .onTap = [] {},
                                       .child = make<SizedBox>({.width = 100, .height = 60}),
                                   }),
                               })})});
  };
  tester.pumpWidget(app());
  tester.pumpAndSettle();
  // The RepaintBoundary gives the well a layer of its own, so its contents can be compared on
  // their own.
  const auto well = find::byType<RepaintBoundary>().descendantOf(find::byType<Center>());
  const auto before = tester.layerContents(well);
  ASSERT_EQ(before.size(), 1u);
  tester.pumpWidget(app());  // new widgets, the same look
  // Rebuilding with new but equal widgets leaves the layer's contents unchanged.
  EXPECT_EQ(tester.layerContents(well), before);
  tester.sendEvent(PointerEvent::down(1, tester.getCenter(find::byType<InkWell>())));
  tester.pump(milliseconds(100));
  // 100 ms into a press, the ink has changed the contents.
  EXPECT_NE(tester.layerContents(well), before) << "a press shows ink";
  tester.sendEvent(PointerEvent::up(1, tester.getCenter(find::byType<InkWell>())));
  tester.pumpAndSettle();
}

}  // namespace
}  // namespace ui
