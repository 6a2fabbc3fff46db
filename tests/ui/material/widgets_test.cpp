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
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/text.h"

namespace ui {
namespace {

using testing::WidgetTester;
namespace find = testing::find;
constexpr double kPi = std::numbers::pi;

TEST(MaterialWidgetsTest, ElevationShadowsComeFromTheTableBelowTheElevation) {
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
  tester.pumpWidget(make<MaterialApp>(
      {.home = make<Align>({
           .alignment = Alignment::topLeft(),
           .child = make<Card>({.child = make<SizedBox>({.width = 100, .height = 50})}),
       })}));
  EXPECT_EQ(tester.getRect(find::byType<Material>()), Rect::fromLTWH(4, 4, 100, 50));
  const Material& material = tester.widget<Material>(find::byType<Material>());
  EXPECT_EQ(material.args().elevation, 1);
  EXPECT_EQ(material.args().color, Colors::white);
}

TEST(MaterialWidgetsTest, ListTileHeightsByLines) {
  WidgetTester tester;
  tester.pumpWidget(make<MaterialApp>(
      {.home = make<Column>(
           {.children = {
                make<ListTile>({.title = Text::plain("one")}),
                make<ListTile>({.title = Text::plain("two"), .subtitle = Text::plain("sub")}),
                make<ListTile>({.title = Text::plain("three"),
                                .subtitle = Text::plain("sub"),
                                .isThreeLine = true}),
                make<ListTile>({.title = Text::plain("dense"), .dense = true}),
            }})}));
  EXPECT_EQ(tester.getSize(find::byType<ListTile>().at(0)).height, 56);
  EXPECT_EQ(tester.getSize(find::byType<ListTile>().at(1)).height, 72);
  EXPECT_EQ(tester.getSize(find::byType<ListTile>().at(2)).height, 88);
  EXPECT_EQ(tester.getSize(find::byType<ListTile>().at(3)).height, 48);
  EXPECT_EQ(tester.getTopLeft(find::text("one")).dx, 16);
}

TEST(MaterialWidgetsTest, MergeableMaterialJoinsSlicesBetweenGaps) {
  WidgetTester tester;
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
  EXPECT_EQ(tester.getSize(find::byType<Material>().at(0)).height, 80);
  EXPECT_EQ(tester.getTopLeft(find::byType<Material>().at(1)).dy, 96);
  tester.pumpWidget(make<MaterialApp>({.home = make<MergeableMaterial>({})}));
  EXPECT_EQ(tester.count(find::byType<Material>()), 0);
}

TEST(MaterialWidgetsTest, KeyedGapOpensAndClosesOver200Milliseconds) {
  WidgetTester tester;
  auto slice = [](int i) {
    return MaterialSlice{
        .key = ValueKey<int>::make(2 * i),
        .child = make<SizedBox>({.height = 40, .child = Text::plain(std::to_string(i))})};
  };
  auto list = [&](bool gap) {
    std::vector<MergeableMaterialItem> items{slice(0)};
    if (gap) items.push_back(MaterialGap{.key = ValueKey<int>::make(1)});
    items.push_back(slice(1));
    return make<MaterialApp>(
        {.home = make<Align>({.alignment = Alignment::topCenter(),
                              .child = make<MergeableMaterial>({.children = items})})});
  };
  tester.pumpWidget(list(false));
  EXPECT_EQ(tester.getTopLeft(find::text("1")).dy, 40);
  tester.pumpWidget(list(true));
  tester.pump(milliseconds(100));
  double halfway = tester.getTopLeft(find::text("1")).dy;
  EXPECT_GT(halfway, 40);
  EXPECT_LT(halfway, 56);
  tester.pumpAndSettle();
  EXPECT_EQ(tester.getTopLeft(find::text("1")).dy, 56);
  tester.pumpWidget(list(false));
  tester.pump(milliseconds(100));
  EXPECT_GT(tester.getTopLeft(find::text("1")).dy, 40);
  tester.pumpAndSettle();
  EXPECT_EQ(tester.getTopLeft(find::text("1")).dy, 40);
  EXPECT_EQ(tester.count(find::byType<Material>()), 1);
}

TEST(MaterialWidgetsTest, IndeterminateArcFollowsHeadAndTail) {
  // At the start the arc is a dot at the top.
  auto start = CircularProgressIndicator::indeterminateArc(0);
  EXPECT_NEAR(start.start, -kPi / 2, 1e-9);
  EXPECT_NEAR(start.sweep, 0.001, 1e-9);
  // Half way through one 1333 ms cycle the head has run its whole course and the tail none.
  double halfCycle = 0.5 / 2222;
  auto half = CircularProgressIndicator::indeterminateArc(halfCycle);
  EXPECT_NEAR(half.sweep, 1.5 * kPi, 1e-6);
}

TEST(MaterialWidgetsTest, ProgressIndicatorIs36SquareInThePrimaryColour) {
  WidgetTester tester({.size = {100, 100}});
  tester.pumpWidget(
      make<MaterialApp>({.home = make<Center>({.child = make<CircularProgressIndicator>({})})}));
  tester.pump(milliseconds(500));
  EXPECT_EQ(tester.getSize(find::byType<CircularProgressIndicator>()), (Size{36, 36}));
  // Something of the blue arc shows on the ring.
  const Surface& surface = *tester.engine().surface();
  bool blue = false;
  for (int y = 30; y < 70 && !blue; ++y) {
    for (int x = 30; x < 70 && !blue; ++x)
      blue = surface.pixel(x, y).blue() > 200 && surface.pixel(x, y).red() < 100;
  }
  EXPECT_TRUE(blue);
}

}  // namespace
}  // namespace ui
