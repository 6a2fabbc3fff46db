/*
 * Tests that implicitly animated widgets move towards new property values over time, using
 * WidgetTester to pump frames at chosen clock times. Each test pumps a starting widget, then a
 * changed one, advances the clock part of the way to check the in-between values, and finally
 * settles to check the end state.
 */
#include "ui/widgets/implicit_animations.h"

#include <gtest/gtest.h>

#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/text.h"

namespace ui {
namespace {

using testing::WidgetTester;
namespace find = testing::find;

// Aligning to the top left lets the child take its own size instead of filling the whole surface.
WidgetPtr topLeft(WidgetPtr child) {
  return make<Align>({.alignment = Alignment::topLeft(), .child = std::move(child)});
}

TEST(ImplicitAnimationsTest, AnimatedContainerMovesToItsNewSize) {
  WidgetTester tester;
  auto box = [](double width, Color color) {
    return topLeft(make<AnimatedContainer>({.color = color,
                                            .width = width,
                                            .height = 10,
                                            .duration = milliseconds(200),
                                            .child = make<SizedBox>({.key = valueKey("c")})}));
  };
  tester.pumpWidget(box(100, Color(0xFF000000)));
  EXPECT_EQ(tester.getSize(find::byKey(valueKey("c"))).width, 100);
  tester.pumpWidget(box(200, Color(0xFFFFFFFF)));
  tester.pump(milliseconds(100));
  // 100 of 200 ms is half the duration, and the test expects exactly the midpoint there: 100 +
  // (200 - 100) * 0.5 = 150.
  EXPECT_DOUBLE_EQ(tester.getSize(find::byKey(valueKey("c"))).width, 150);
  // The colour is checked at the same moment, through the ColoredBox the container puts in the
  // tree.
  EXPECT_EQ(tester.widget<ColoredBox>(find::byType<ColoredBox>()).color(), Color(0xFF808080));
  tester.pumpAndSettle();
  EXPECT_EQ(tester.getSize(find::byKey(valueKey("c"))).width, 200);
}

TEST(ImplicitAnimationsTest, AnimatedCrossFadeFadesAndResizes) {
  WidgetTester tester;
  auto fade = [](CrossFadeState state) {
    return topLeft(make<AnimatedCrossFade>({
        .firstChild = make<SizedBox>({.width = 50, .height = 100, .child = Text::plain("first")}),
        .secondChild = make<SizedBox>({.width = 50, .height = 200, .child = Text::plain("second")}),
        .crossFadeState = state,
    }));
  };
  tester.pumpWidget(fade(CrossFadeState::showFirst));
  EXPECT_EQ(tester.getSize(find::byType<AnimatedCrossFade>()).height, 100);
  tester.pumpWidget(fade(CrossFadeState::showSecond));
  tester.pump(milliseconds(100));
  // 150 is halfway between the heights 100 and 200, so 100 ms is taken as the middle of the fade.
  EXPECT_DOUBLE_EQ(tester.getSize(find::byType<AnimatedCrossFade>()).height, 150);
  auto opacities = tester.elements(find::byType<Opacity>());
  ASSERT_EQ(opacities.size(), 2u);
  for (Element* e : opacities) {
    // At the midpoint both children show at 0.5, one fading out and one fading in.
    EXPECT_DOUBLE_EQ(static_cast<const Opacity&>(e->widget()).opacity(), 0.5);
  }
  tester.pumpAndSettle();
  EXPECT_EQ(tester.getSize(find::byType<AnimatedCrossFade>()).height, 200);
}

TEST(ImplicitAnimationsTest, AnimatedSwitcherFadesTheOldChildOutAndTheNewIn) {
  WidgetTester tester;
  auto switcher = [](const char* text) {
    return make<AnimatedSwitcher>({
        .child = make<Text>({.key = valueKey(text), .data = text}),
        .duration = milliseconds(200),
    });
  };
  tester.pumpWidget(switcher("a"));
  tester.pumpWidget(switcher("b"));
  tester.pump(milliseconds(50));
  // 50 ms into the 200 ms switch, the old and the new text are both in the tree.
  EXPECT_TRUE(tester.any(find::text("a")));
  EXPECT_TRUE(tester.any(find::text("b")));
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.any(find::text("a")));
  EXPECT_TRUE(tester.any(find::text("b")));
  // The same type and key: no transition, the child just updates.
  tester.pumpWidget(
      make<AnimatedSwitcher>({.child = make<Text>({.key = valueKey("b"), .data = "b2"})}));
  // No pending frame shows that no animation was started.
  EXPECT_FALSE(tester.engine().hasScheduledFrame());
  EXPECT_TRUE(tester.any(find::text("b2")));
}

}  // namespace
}  // namespace ui
