/*
 * Checks the material widgets by building them inside a MaterialApp on a WidgetTester, then
 * reading back laid-out rectangles, widget arguments, positions after pumped time and painted
 * pixels. Each test makes its own tester and calls pumpWidget before querying through finders such
 * as find::byType, find::text and find::byKey. Pumping a new tree replaces the old one, and pump
 * or pumpAndSettle advances running animations. The shadow table and the progress arc are checked
 * as plain functions, without a tester.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "ui/material/card.h"
#include "ui/material/list_tile.h"
#include "ui/material/material.h"
#include "ui/material/material_app.h"
#include "ui/material/mergeable_material.h"
#include "ui/material/progress_indicator.h"
#include "ui/material/scaffold.h"
#include "ui/material/shadows.h"
#include "ui/rendering/render_box.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/text.h"

namespace ui {
namespace {

using testing::WidgetTester;
namespace find = testing::find;
// Used for the progress arc's angles, which are in radians: -kPi / 2 points straight up.
constexpr double kPi = std::numbers::pi;

// shadowsForElevation takes the table entry at the largest listed elevation not above the one
// asked for. So 3.5 gives the entry for 3, 5 gives the entry for 4, and 30 gives the entry for 24.
TEST(MaterialWidgetsTest, ElevationShadowsComeFromTheTableBelowTheElevation) {
  // Elevation 0 yields an empty list, with no shadow entries at all.
  EXPECT_TRUE(shadowsForElevation(0).empty());
  EXPECT_EQ(shadowsForElevation(1), kElevationToShadow.at(1));
  EXPECT_EQ(shadowsForElevation(3.5), kElevationToShadow.at(3));
  EXPECT_EQ(shadowsForElevation(5), kElevationToShadow.at(4));
  EXPECT_EQ(shadowsForElevation(30), kElevationToShadow.at(24));
  // A half-transparent shadow colour halves each shadow's alpha.
  EXPECT_EQ(shadowsForElevation(24, Color(0x80000000))[0].color, Color(0x1A000000));
}

TEST(MaterialWidgetsTest, CardHasAMarginOf4AroundItsMaterial) {
  WidgetTester tester;
  // The top-left Align lets the Card take its child's size instead of the screen's. The Material's
  // rectangle is then the 100 x 50 box moved in by the margin, from (4, 4) to (104, 54).
  tester.pumpWidget(make<MaterialApp>(
      {.home = make<Align>({
           .alignment = Alignment::topLeft(),
           .child = make<Card>({.child = make<SizedBox>({.width = 100, .height = 50})}),
       })}));
  EXPECT_EQ(tester.getRect(find::byType<Material>()), Rect::fromLTWH(4, 4, 100, 50));
  const Material& material = tester.widget<Material>(find::byType<Material>());
  // A Card given no elevation or colour passes elevation 1 and white to its Material.
  EXPECT_EQ(material.args().elevation, 1);
  EXPECT_EQ(material.args().color, Colors::white);
}

// Each case builds one tile in a Column and checks its height and the title's left edge. It then
// checks either the title's vertical centring, for one line, or both baselines measured from the
// tile's top.
TEST(MaterialWidgetsTest, ListTileGeometryByLines) {
  struct Case {
    const char* name;
    ListTile::Args args;
    double height;
    // Where the lines sit in the tile: the title's top for one line, else the baselines.
    std::optional<double> titleTop;
    std::optional<double> titleBaseline;
    std::optional<double> subtitleBaseline;
  };
  auto title = [] { return Text::plain("title"); };
  auto subtitle = [] { return Text::plain("subtitle"); };
  const Case cases[] = {
      {"one line", {.title = title()}, 56, {}, {}, {}},
      // The minimum height holds inside the content padding.
      {"one line padded",
       {.title = title(), .contentPadding = EdgeInsets::symmetric(16, 8)},
       72,
       {},
       {},
       {}},
      {"dense", {.title = title(), .dense = true}, 48, {}, {}, {}},
      {"two lines", {.title = title(), .subtitle = subtitle()}, 72, {}, 32, 52},
      {"two lines padded",
       {.title = title(), .subtitle = subtitle(), .contentPadding = EdgeInsets::all(10)},
       92,
       {},
       42,
       62},
      {"three lines",
       {.title = title(), .subtitle = subtitle(), .isThreeLine = true},
       88,
       {},
       28,
       48},
      {"dense two lines",
       {.title = title(), .subtitle = subtitle(), .dense = true},
       64,
       {},
       28,
       48},
  };
  // A fresh tester per case keeps one case's tree out of the next, and SCOPED_TRACE names the
  // failing case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    tester.pumpWidget(
        make<MaterialApp>({.home = make<Column>({.children = {make<ListTile>(c.args)}})}));
    Rect tile = tester.getRect(find::byType<ListTile>());
    EXPECT_EQ(tile.height(), c.height);
    Rect titleRect = tester.getRect(find::text("title"));
    // Without content padding the title starts 16 from the tile's left; with padding, it starts at
    // the padding's left inset.
    EXPECT_EQ(titleRect.left, c.args.contentPadding ? c.args.contentPadding->left : 16);
    // Baseline of a text as a distance from the tile's top. It is the text's top within the tile
    // plus its render box's distance from top to alphabetic baseline.
    auto baseline = [&](const char* text) {
      return tester.getTopLeft(find::text(text)).dy - tile.top +
             *static_cast<RenderBox*>(tester.renderObject(find::text(text)))
                  ->getDistanceToBaseline(TextBaseline::alphabetic);
    };
    // A one-line tile centres its title in the height left inside the top and bottom padding.
    // Unpadded, inner is the full 56 and the title's top is (56 - h) / 2 for a title of height h.
    // EXPECT_DOUBLE_EQ allows for the half that division can leave.
    if (!c.titleBaseline) {
      double top = c.args.contentPadding ? c.args.contentPadding->top : 0;
      double inner = c.height - 2 * top;
      EXPECT_DOUBLE_EQ(titleRect.top - tile.top, top + (inner - titleRect.height()) / 2);
    } else {
      EXPECT_DOUBLE_EQ(baseline("title"), *c.titleBaseline);
      EXPECT_DOUBLE_EQ(baseline("subtitle"), *c.subtitleBaseline);
    }
  }
}

TEST(MaterialWidgetsTest, ListTilePlacesLeadingAndTrailingAndStacksLinesThatDoNotFit) {
  WidgetTester tester;
  // A square SizedBox carrying a key, so it can be found later by that key.
  auto icon = [](KeyPtr key, double side) {
    return make<SizedBox>({.key = std::move(key), .width = side, .height = side});
  };
  auto leading = ValueKey<std::string>::make("leading");
  auto trailing = ValueKey<std::string>::make("trailing");
  // 40-point text, too tall to sit on a two-line tile's fixed baselines.
  const TextStyle big{.fontSize = 40};
  tester.pumpWidget(make<MaterialApp>(
      {.home = make<Column>(
           {.children = {
                make<ListTile>({.leading = icon(leading, 24),
                                .title = Text::plain("one"),
                                .trailing = icon(trailing, 24)}),
                make<ListTile>({.leading = icon(ValueKey<std::string>::make("tall"), 100),
                                .title = Text::plain("three"),
                                .subtitle = Text::plain("sub"),
                                .isThreeLine = true}),
                make<ListTile>({.title = make<Text>({.data = "big", .style = big}),
                                .subtitle = make<Text>({.data = "big sub", .style = big})}),
            }})}));
  // One line: the title after the 40-wide leading slot and the gap; the leading widget is
  // centred (at most 16 down), the trailing one centred at the end.
  Rect tile = tester.getRect(find::byType<ListTile>().at(0));
  EXPECT_EQ(tester.getTopLeft(find::text("one")).dx, 16 + 40 + 16);
  // The one-line tile is 56 high, so centring the 24-high box puts it (56 - 24) / 2 = 16 below the
  // tile's top. The trailing box is centred the same way, with its right edge 16 in from the
  // tile's right.
  EXPECT_EQ(tester.getRect(find::byKey(leading)), Rect::fromLTWH(16, tile.top + 16, 24, 24));
  EXPECT_EQ(tester.getRect(find::byKey(trailing)),
            Rect::fromLTWH(tile.right - 16 - 24, tile.top + 16, 24, 24));
  // A tall tile puts the leading widget 16 from its top, no taller than a one-line tile.
  Rect tall = tester.getRect(find::byType<ListTile>().at(1));
  // The 100 x 100 box is cut to the 56 height of a one-line tile but keeps its width. The title
  // then moves to 16 + 100 + 16 = 132, so a wide leading widget widens its slot past 40.
  EXPECT_EQ(tester.getRect(find::byKey(ValueKey<std::string>::make("tall"))),
            Rect::fromLTWH(16, tall.top + 16, 100, 56));
  EXPECT_EQ(tester.getTopLeft(find::text("three")).dx, 16 + 100 + 16);
  // Lines too big for their baselines stack between the minimum vertical paddings.
  Rect stacked = tester.getRect(find::byType<ListTile>().at(2));
  Rect big1 = tester.getRect(find::text("big"));
  Rect big2 = tester.getRect(find::text("big sub"));
  // The first big line starts 4 below the tile's top, and the second starts where the first ends.
  // The remaining 4 sits below the second line, giving a height of the two lines plus 8.
  EXPECT_EQ(big1.top, stacked.top + 4);
  EXPECT_EQ(big2.top, big1.bottom);
  EXPECT_EQ(stacked.height(), big1.height() + big2.height() + 8);
}

TEST(MaterialWidgetsTest, MergeableMaterialJoinsSlicesBetweenGaps) {
  WidgetTester tester;
  // Each slice is 40 high and carries text only so it can be told apart.
  auto slice = [](const char* text) {
    return MaterialSlice{.child = make<SizedBox>({.height = 40, .child = Text::plain(text)})};
  };
  tester.pumpWidget(make<MaterialApp>({.home = make<Align>({
                                           .alignment = Alignment::topCenter(),
                                           .child = make<MergeableMaterial>({.children =
                                                                                 {
                                                                                     slice("a"),
                                                                                     slice("b"),
                                                                                     MaterialGap{},
                                                                                     slice("c"),
                                                                                 }}),
                                       })}));
  // Two sheets: a and b together, then c after a 16 gap.
  ASSERT_EQ(tester.count(find::byType<Material>()), 2);
  // a and b share one sheet of 2 x 40 = 80. topCenter puts that sheet at the top, so the second
  // sheet starts at 80 plus the 16 gap, which is 96.
  EXPECT_EQ(tester.getSize(find::byType<Material>().at(0)).height, 80);
  EXPECT_EQ(tester.getTopLeft(find::byType<Material>().at(1)).dy, 96);
  // With no children at all, no Material sheet is built.
  tester.pumpWidget(make<MaterialApp>({.home = make<MergeableMaterial>({})}));
  EXPECT_EQ(tester.count(find::byType<Material>()), 0);
}

TEST(MaterialWidgetsTest, KeyedGapOpensAndClosesOver200Milliseconds) {
  WidgetTester tester;
  // Slices take the even keys 0 and 2 and the gap takes key 1, so every item's key stays distinct
  // in both lists.
  auto slice = [](int i) {
    return MaterialSlice{
        .key = ValueKey<int>::make(2 * i),
        .child = make<SizedBox>({.height = 40, .child = Text::plain(std::to_string(i))})};
  };
  // Builds slice 0 and slice 1 at the top of the screen, with or without the keyed gap between
  // them.
  auto list = [&](bool gap) {
    std::vector<MergeableMaterialItem> items{slice(0)};
    if (gap) items.push_back(MaterialGap{.key = ValueKey<int>::make(1)});
    items.push_back(slice(1));
    return make<MaterialApp>(
        {.home = make<Align>({.alignment = Alignment::topCenter(),
                              .child = make<MergeableMaterial>({.children = items})})});
  };
  tester.pumpWidget(list(false));
  // Without the gap, slice 1 sits directly under the 40-high slice 0.
  EXPECT_EQ(tester.getTopLeft(find::text("1")).dy, 40);
  tester.pumpWidget(list(true));
  // 100 ms is half the 200 ms opening, so slice 1 is strictly between 40 and 40 + 16 = 56.
  tester.pump(milliseconds(100));
  double halfway = tester.getTopLeft(find::text("1")).dy;
  EXPECT_GT(halfway, 40);
  EXPECT_LT(halfway, 56);
  tester.pumpAndSettle();
  EXPECT_EQ(tester.getTopLeft(find::text("1")).dy, 56);
  // Taking the gap out closes it over time rather than at once: after 100 ms slice 1 is still
  // below 40.
  tester.pumpWidget(list(false));
  tester.pump(milliseconds(100));
  EXPECT_GT(tester.getTopLeft(find::text("1")).dy, 40);
  tester.pumpAndSettle();
  EXPECT_EQ(tester.getTopLeft(find::text("1")).dy, 40);
  // Once the gap has closed, both slices share one sheet again.
  EXPECT_EQ(tester.count(find::byType<Material>()), 1);
}

TEST(MaterialWidgetsTest, IndeterminateArcFollowsHeadAndTail) {
  // At the start the arc is a dot at the top.
  auto start = CircularProgressIndicator::indeterminateArc(0);
  EXPECT_NEAR(start.start, -kPi / 2, 1e-9);
  // The start angle -π/2 points straight up, and the sweep is the small 0.001 rather than zero.
  EXPECT_NEAR(start.sweep, 0.001, 1e-9);
  // Half way through one 1333 ms cycle the head has run its whole course and the tail none.
  double halfCycle = 0.5 / 2222;
  auto half = CircularProgressIndicator::indeterminateArc(halfCycle);
  // 1.5 x kPi is three quarters of a full turn.
  EXPECT_NEAR(half.sweep, 1.5 * kPi, 1e-6);
}

TEST(MaterialWidgetsTest, ProgressIndicatorIs36SquareInThePrimaryColour) {
  // A 100 x 100 screen centres the 36 x 36 indicator at 32 to 68 on both axes. That lies inside
  // the 30 to 70 square scanned below.
  WidgetTester tester({.size = {100, 100}});
  tester.pumpWidget(
      make<MaterialApp>({.home = make<Center>({.child = make<CircularProgressIndicator>({})})}));
  // Advances the indeterminate animation by 500 ms before the pixels are read.
  tester.pump(milliseconds(500));
  EXPECT_EQ(tester.getSize(find::byType<CircularProgressIndicator>()), (Size{36, 36}));
  // Something of the blue arc shows on the ring.
  const Surface& surface = *tester.engine().surface();
  bool blue = false;
  // The scan stops at the first pixel that is strongly blue and weakly red.
  for (int y = 30; y < 70 && !blue; ++y) {
    for (int x = 30; x < 70 && !blue; ++x)
      blue = surface.pixel(x, y).blue() > 200 && surface.pixel(x, y).red() < 100;
  }
  EXPECT_TRUE(blue);
}

}  // namespace
}  // namespace ui
