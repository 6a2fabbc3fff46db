// Renders a few screens to PNG files (in the test's temporary folder) to look at, and checks the
// pixels that matter.

#include <gtest/gtest.h>

#include <string>

#include "ui/painting/raster.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/routes.h"
#include "ui/widgets/scroll_view.h"
#include "ui/widgets/text.h"

namespace ui::testing {
namespace {

const WidgetTester::Options kPhone{
    .size = {390, 844}, .devicePixelRatio = 2, .padding = EdgeInsets::fromLTRB(0, 47, 0, 34)};

TextStyle montserrat(double size, FontWeight weight, Color color = Color(0xFF1D2939)) {
  return TextStyle{
      .color = color, .fontSize = size, .fontWeight = weight, .fontFamily = "Montserrat"};
}

WidgetPtr card(int index) {
  static const IconData kIcons[] = {
      {.codePoint = 0xE1F6}, {.codePoint = 0xE16A}, {.codePoint = 0xE237}, {.codePoint = 0xE09C}};
  return make<Container>({
      .decoration =
          BoxDecoration{.color = colors::kWhite,
                        .borderRadius = BorderRadius::circular(12),
                        .boxShadow = {BoxShadow{.color = Color(0x33000000),
                                                .offset = {0, 4},
                                                .blurRadius = 12}}},
      .margin = EdgeInsets::symmetric(16, 8),
      .child = make<Row>({.children = {
                              make<Container>({
                                  .decoration = BoxDecoration{
                                      .borderRadius = BorderRadius::only(Radius::circular(12), {},
                                                                         Radius::circular(12)),
                                      .gradient = LinearGradient{.begin = Alignment::topLeft(),
                                                                 .end = Alignment::bottomRight(),
                                                                 .colors = {Color(0xFF2E90FA),
                                                                            Color(0xFF7A5AF8)}}},
                                  .width = 96,
                                  .height = 96,
                                  .child = make<Center>({.child = make<Icon>({.icon = kIcons[index % 4],
                                                                               .size = 40,
                                                                               .color = colors::kWhite})}),
                              }),
                              make<Expanded>({.child = make<Padding>({
                                  .padding = EdgeInsets::all(12),
                                  .child = make<Column>({
                                      .crossAxisAlignment = CrossAxisAlignment::start,
                                      .children = {
                                          make<Text>({.data = "Assessment " + std::to_string(index + 1),
                                                      .style = montserrat(16, FontWeight::w700)}),
                                          make<SizedBox>({.height = 6}),
                                          make<Text>({.data = "A longer description that wraps onto a "
                                                              "second line and is cut there",
                                                      .style = montserrat(13, FontWeight::w400,
                                                                          Color(0xFF667085)),
                                                      .overflow = TextOverflow::ellipsis,
                                                      .maxLines = 2}),
                                      },
                                  }),
                              })}),
                          }}),
  });
}

TEST(ScreensTest, CardList) {
  WidgetTester tester(kPhone);
  tester.pumpWidget(make<ColoredBox>({
      .color = Color(0xFFF2F4F7),
      .child = make<SafeArea>({.child = make<ListView>({
                                   .itemBuilder = [](BuildContext&, int i) { return card(i); },
                                   .itemCount = 20,
                               })}),
  }));
  EXPECT_TRUE(tester.matchesGolden("screens_card_list"));
  const Surface& surface = *tester.engine().surface();
  EXPECT_EQ(surface.width(), 780);
  EXPECT_EQ(surface.height(), 1688);
  // The background above the safe area and the gradient's top-left corner of the first card.
  EXPECT_EQ(surface.pixel(10, 10), Color(0xFFF2F4F7));
  Color gradientStart = surface.pixel(2 * (16 + 10), 2 * (47 + 8 + 10));
  EXPECT_GT(gradientStart.blue(), 200);
  EXPECT_LT(gradientStart.red(), 100);
}

TEST(ScreensTest, PageSlidingOverAnotherAndADialog) {
  WidgetTester tester(kPhone);
  auto page = [](const std::string& title, Color color) {
    return SlidePageRoute::make({
        .builder = [title, color](BuildContext&) -> WidgetPtr {
          return make<ColoredBox>(
              {.color = color,
               .child = make<Center>(
                   {.child =
                        make<Text>({.data = title,
                                    .style = montserrat(28, FontWeight::w600, colors::kWhite)})})});
        },
        .settings = {.name = title},
    });
  };
  tester.pumpWidget(make<Navigator>({.onGenerateRoute = [&page](const RouteSettings&) {
    return page("First", Color(0xFF155EEF));
  }}));
  NavigatorState& navigator = tester.state<NavigatorState>(find::byType<Navigator>());
  navigator.push(page("Second", Color(0xFF039855)));
  tester.pump();
  tester.pump(milliseconds(100));
  EXPECT_TRUE(tester.matchesGolden("screens_page_slide"));
  const Surface& surface = *tester.engine().surface();
  // Part way: the first page shows on the left (shifted left), the second comes in from the right.
  EXPECT_EQ(surface.pixel(4, 1000), Color(0xFF155EEF));
  EXPECT_EQ(surface.pixel(770, 1000), Color(0xFF039855));
  tester.pumpAndSettle();

  BuildContext& context = tester.element(find::text("Second"));
  showGeneralDialog(
      context, {.pageBuilder = [](BuildContext&, const AnimationPtr<double>&,
                                  const AnimationPtr<double>&) -> WidgetPtr {
        return make<Center>(
            {.child = make<Container>({
                 .padding = EdgeInsets::all(24),
                 .decoration = BoxDecoration{.color = colors::kWhite,
                                             .borderRadius = BorderRadius::circular(4)},
                 .child = make<Text>({.data = "Dialog", .style = montserrat(20, FontWeight::w500)}),
             })});
      }});
  tester.pumpAndSettle();
  EXPECT_TRUE(tester.matchesGolden("screens_dialog"));
  // The barrier darkens the page by half.
  Color dimmed = tester.engine().surface()->pixel(10, 10);
  EXPECT_NEAR(dimmed.green(), 0x98 / 2, 2);
}

}  // namespace
}  // namespace ui::testing
