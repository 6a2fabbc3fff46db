// Renders material screens to PNG files (in the test's temporary folder) to look at.

#include <gtest/gtest.h>

#include "ui/material/app_bar.h"
#include "ui/material/buttons.h"
#include "ui/material/card.h"
#include "ui/material/dialog.h"
#include "ui/material/flexible_space_bar.h"
#include "ui/material/icon_button.h"
#include "ui/material/ink_well.h"
#include "ui/material/list_tile.h"
#include "ui/material/material_app.h"
#include "ui/material/page.h"
#include "ui/material/progress_indicator.h"
#include "ui/material/scaffold.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/scroll_view.h"
#include "ui/widgets/text.h"

namespace ui {
namespace {

using testing::WidgetTester;
namespace find = testing::find;

const WidgetTester::Options kPhone{
    .size = {390, 844}, .devicePixelRatio = 2, .padding = EdgeInsets::fromLTRB(0, 47, 0, 34)};

ThemeData brandTheme() {
  ThemeData theme;
  theme.colorScheme = ColorScheme::light().copyWith({.primary = Color(0xFF3E66B9)});
  theme.textTheme = theme.textTheme.apply({.fontFamily = "Montserrat",
                                           .bodyColor = Color(0xFF4F4F4F),
                                           .displayColor = Color(0xFF4F4F4F)});
  theme.scaffoldBackgroundColor = Colors::white;
  theme.appBarTheme = {.backgroundColor = Color(0xFF3E66B9),
                       .iconTheme = IconThemeData{.color = Colors::white},
                       .centerTitle = true};
  auto shape =
      std::make_shared<RoundedRectangleBorder>(BorderSide::none(), BorderRadius::circular(25));
  theme.elevatedButtonTheme.style = ElevatedButton::styleFrom({
      .textStyle =
          TextStyle{.fontSize = 16, .fontWeight = FontWeight::w600, .fontFamily = "Montserrat"},
      .fixedSize = Size{200, 50},
      .shape = shape,
  });
  return theme;
}

WidgetPtr cardItem(BuildContext& context, int i) {
  (void)context;
  auto shape =
      std::make_shared<RoundedRectangleBorder>(BorderSide::none(), BorderRadius::circular(10));
  return make<Padding>({
      .padding = EdgeInsets::fromLTRB(16, 4, 16, 4),
      .child = make<Card>({
          .color = i % 3 == 0 ? Color(0xFFD3EFD6) : Color(0xFFF1EBE3),
          .elevation = 3,
          .shape = shape,
          .child = make<InkWell>({
              .onTap = [] {},
              .child = make<SizedBox>({
                  .height = 106,
                  .child = make<Row>({.children = {
                                          make<Padding>({.padding = EdgeInsets::all(8),
                                                         .child = make<Container>({
                                                             .color = Colors::white,
                                                             .width = 90,
                                                             .height = 68,
                                                         })}),
                                          make<Expanded>({.child = make<Column>({
                                                              .mainAxisAlignment = MainAxisAlignment::center,
                                                              .crossAxisAlignment = CrossAxisAlignment::start,
                                                              .children = {
                                                                  Text::plain("Assessment " + std::to_string(i + 1)),
                                                                  Text::plain("Bend forward and touch your toes"),
                                                              },
                                                          })}),
                                      }}),
              }),
          }),
      }),
  });
}

// The list screens' header: a big title while expanded, a small one in the toolbar once collapsed.
WidgetPtr header(bool collapsed) {
  TextStyle titleStyle{.color = Colors::white,
                       .fontSize = collapsed ? 14.0 : 34.0,
                       .fontWeight = collapsed ? FontWeight::w500 : FontWeight::w900,
                       .fontFamily = "Montserrat"};
  WidgetPtr subtitle = make<Center>(
      {.child = make<Padding>({
           .padding = EdgeInsets::only(0, 130),
           .child = Text::plain("3/8 updated", TextStyle{.color = Colors::white, .fontSize = 18}),
       })});
  ShapeBorderPtr shape;
  if (!collapsed) {
    shape = std::make_shared<RoundedRectangleBorder>(
        BorderSide::none(), BorderRadius::only({}, {}, Radius::circular(10), Radius::circular(10)));
  }
  return make<SliverAppBar>({
      .flexibleSpace = make<FlexibleSpaceBar>({
          .title = Text::plain("ASSESSMENTS", titleStyle),
          .background = subtitle,
          .centerTitle = true,
          .titlePadding = EdgeInsets::symmetric(0, collapsed ? 16 : 80),
          .expandedTitleScale = 1.0,
      }),
      .elevation = 6,
      .forceElevated = true,
      .backgroundColor = Color(0xFF3E66B9),
      .centerTitle = true,
      .expandedHeight = 200,
      .pinned = true,
      .shape = shape,
  });
}

WidgetPtr listScreen(ScrollControllerPtr controller, bool collapsed = false) {
  WidgetPtr cards = make<SliverPadding>({
      .padding = EdgeInsets::only(0, 8),
      .sliver = make<SliverList>({.delegate = SliverChildBuilderDelegate::make(cardItem, 12)}),
  });
  return make<Scaffold>({
      .body =
          make<CustomScrollView>({.controller = controller, .slivers = {header(collapsed), cards}}),
      .bottomNavigationBar = make<Container>({
          .color = Colors::white,
          .height = 60,
          .child = make<Center>({.child = Text::plain("Powered by")}),
      }),
  });
}

TEST(MaterialScreensTest, PinnedHeaderOverCardsAndADialog) {
  WidgetTester tester(kPhone);
  auto controller = ScrollController::make();
  tester.pumpWidget(make<MaterialApp>({.theme = brandTheme(), .home = listScreen(controller)}));
  EXPECT_TRUE(tester.matchesGolden("material_list_expanded"));
  // The header's blue reaches down to its rounded bottom edge.
  const Surface* surface = tester.engine().surface();
  EXPECT_EQ(surface->pixel(2 * 195, 2 * 240), Color(0xFF3E66B9));

  controller->jumpTo(300);
  tester.pumpWidget(
      make<MaterialApp>({.theme = brandTheme(), .home = listScreen(controller, true)}));
  EXPECT_TRUE(tester.matchesGolden("material_list_collapsed"));
  // The small title sits in the toolbar, under the status bar.
  EXPECT_NEAR(tester.getCenter(find::text("ASSESSMENTS")).dy, 47 + 28, 4);
  EXPECT_EQ(tester.getSize(find::byType<AppBar>()), (Size{390, 103}));

  Navigator::push(
      tester.element(find::byType<CustomScrollView>()),
      MaterialPageRoute::make({
          .builder = [](BuildContext&) -> WidgetPtr {
            return make<Scaffold>({
                .appBar = make<AppBar>(
                    {.title = Text::plain("ASSESSMENTS"),
                     .actions = {make<IconButton>(
                         {.onPressed = [] {}, .icon = make<Icon>({.icon = IconData{0xE16A}})})}}),
                .body =
                    make<Center>({.child = make<ElevatedButton>(
                                      {.onPressed = [] {}, .child = Text::plain("Input score")})}),
            });
          },
      }));
  tester.pumpAndSettle();
  showDialog(tester.element(find::text("Input score")),
             {
                 .builder = [](BuildContext& context) -> WidgetPtr {
                   BuildContext* c = &context;
                   return make<AlertDialog>({
                       .title = Text::plain("Error"),
                       .content = Text::plain("Exception: Exception: Error submitting the answer"),
                       .actions = {make<TextButton>({.onPressed = [c] { Navigator::pop(*c, true); },
                                                     .child = Text::plain("Close")})},
                   });
                 },
             });
  tester.pumpAndSettle();
  EXPECT_TRUE(tester.matchesGolden("material_page_dialog"));
  EXPECT_TRUE(tester.any(find::text("Close")));
}

TEST(MaterialScreensTest, ControlsGalleryWithAPressedCard) {
  WidgetTester tester(kPhone);
  auto shape =
      std::make_shared<RoundedRectangleBorder>(BorderSide::none(), BorderRadius::circular(10));
  tester
      .pumpWidget(
          make<MaterialApp>(
              {
                  .theme = brandTheme(),
                  .home =
                      make<Scaffold>(
                          {
                              .appBar = make<AppBar>({.title = Text::plain("CONTROLS")}),
                              .body =
                                  make<Padding>(
                                      {
                                          .padding = EdgeInsets::all(16),
                                          .child =
                                              make<
                                                  Column>({.children =
                                                               {
                                                                   make<
                                                                       ElevatedButton>({.onPressed =
                                                                                            [] {},
                                                                                        .child = Text::plain("Conf"
                                                                                                             "ir"
                                                                                                             "m")}),
                                                                   make<SizedBox>({.height = 8}),
                                                                   make<
                                                                       ElevatedButton>({.child = Text::plain("D"
                                                                                                             "i"
                                                                                                             "s"
                                                                                                             "a"
                                                                                                             "b"
                                                                                                             "l"
                                                                                                             "e"
                                                                                                             "d")}),
                                                                   make<
                                                                       TextButton>({.onPressed =
                                                                                        [] {},
                                                                                    .child = Text::plain("Go "
                                                                                                         "bac"
                                                                                                         "k")}),
                                                                   make<
                                                                       OutlinedButton>({.onPressed =
                                                                                            [] {},
                                                                                        .child = Text::plain("O"
                                                                                                             "u"
                                                                                                             "t"
                                                                                                             "l"
                                                                                                             "i"
                                                                                                             "n"
                                                                                                             "e"
                                                                                                             "d")}),
                                                                   make<
                                                                       ListTile>({.leading =
                                                                                      make<
                                                                                          CircleAvatar>({.child = Text::plain("A")}),
                                                                                  .title = Text::plain("Li"
                                                                                                       "st"
                                                                                                       " t"
                                                                                                       "il"
                                                                                                       "e"),
                                                                                  .subtitle = Text::plain("With a "
                                                                                                          "subtitle"),
                                                                                  .trailing = make<
                                                                                      Icon>({.icon = IconData{0xE353}})}),
                                                                   make<
                                                                       Row>({.mainAxisAlignment = MainAxisAlignment::spaceEvenly, .children = {make<CircularProgressIndicator>({}), make<CircularProgressIndicator>({.value = 0.6}), make<IconButton>({.onPressed = [] {}, .icon = make<Icon>({.icon = IconData{0xE16A}})})}}),
                                                                   make<SizedBox>({.height = 16}),
                                                                   make<Card>(
                                                                       {
                                                                           .color = Colors::white,
                                                                           .elevation = 3,
                                                                           .shape = shape,
                                                                           .child =
                                                                               make<InkWell>({
                                                                                   .onTap = [] {},
                                                                                   .highlightColor = Color(
                                                                                       0xFF3E66B9),
                                                                                   .customBorder = shape,
                                                                                   .child =
                                                                                       make<
                                                                                           SizedBox>(
                                                                                           {.width = 260, .height = 120, .child = make<Center>({.child = Text::plain("Pressed card")})}),
                                                                               }),
                                                                       }),
                                                               }}),
                                      }),
                          }),
              }));
  Offset press = tester.getCenter(find::text("Pressed card")) + Offset{-60, -20};
  tester.sendEvent(PointerEvent::down(1, press));
  tester.pump(milliseconds(150));
  tester.pump(milliseconds(60));
  tester.pump(milliseconds(60));
  EXPECT_TRUE(tester.matchesGolden("material_controls"));
  tester.sendEvent(PointerEvent::up(1, press));
  tester.pump(milliseconds(500));
  tester.pump(milliseconds(500));
}

}  // namespace
}  // namespace ui
