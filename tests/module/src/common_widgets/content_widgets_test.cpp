#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <vector>

#include "devserver/dev_server.h"
#include "module/src/common_widgets/cached_image.h"
#include "module/src/common_widgets/custom_slider.h"
#include "module/src/common_widgets/empty_image.h"
#include "module/src/common_widgets/instructions_list.h"
#include "module/src/common_widgets/primary_button.h"
#include "platform/widgets/flutter_slider.h"
#include "platform/widgets/media_scope.h"
#include "platform/widgets/timeline.h"
#include "tests/platform/widgets/network_pump.h"
#include "ui/material/buttons.h"
#include "ui/material/progress_indicator.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/image.h"

namespace velk {
namespace {

namespace find = ui::testing::find;
using velk_test::pumpUntil;

ui::WidgetPtr centred(ui::WidgetPtr child) { return ui::make<ui::Center>({.child = child}); }

class CachedImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("velk-cached-image-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    server_.start();
    services_ = std::make_shared<platform::MediaServices>(tester_.runner(), dir_);
  }
  void TearDown() override {
    tester_.pumpWidget(ui::SizedBox::shrink());
    services_.reset();
    server_.stop();
    std::filesystem::remove_all(dir_);
  }
  void pump(std::optional<std::string> url) {
    tester_.pumpWidget(ui::make<platform::MediaScope>({
        .services = services_,
        .child = centred(ui::make<CachedImage>({.imageUrl = url, .height = 180, .width = 240})),
    }));
  }

  ui::testing::WidgetTester tester_{{.size = {320, 240}}};
  devserver::DevServer server_{{.apiKey = "test-key"}};
  std::filesystem::path dir_;
  std::shared_ptr<platform::MediaServices> services_;
};

TEST_F(CachedImageTest, WithoutAUrlItShowsEmptyImageInTheBox) {
  pump(std::nullopt);
  ASSERT_TRUE(tester_.any(find::byType<EmptyImage>()));
  EXPECT_EQ(tester_.getSize(find::byType<EmptyImage>()), ui::Size(240, 180));
  EXPECT_TRUE(tester_.any(find::text("No image found for this exercise.")));
  EXPECT_TRUE(tester_.matchesGolden("empty_image"));
}

TEST_F(CachedImageTest, ABadUrlEndsAsTheErrorIconInTheBox) {
  pump(server_.baseUrl() + "/media/exercises/missing.png");
  EXPECT_TRUE(tester_.any(find::byType<ui::CircularProgressIndicator>()));
  ASSERT_TRUE(pumpUntil(tester_, [&] { return tester_.any(find::byIcon(0xE237)); }));
  EXPECT_EQ(tester_.getSize(find::byType<CachedImage>()), ui::Size(240, 180));
  EXPECT_FALSE(tester_.any(find::byType<ui::CircularProgressIndicator>()));
}

TEST_F(CachedImageTest, AGoodUrlShowsThePictureInTheBox) {
  pump(server_.baseUrl() + "/media/exercises/band_pull_apart.jpg");
  ASSERT_TRUE(pumpUntil(tester_, [&] { return tester_.any(find::byType<ui::RawImage>()); }));
  tester_.pumpAndSettle();
  EXPECT_FALSE(tester_.any(find::byType<ui::CircularProgressIndicator>()));
  ui::Rect box = tester_.getRect(find::byType<CachedImage>());
  ui::Rect picture = tester_.getRect(find::byType<ui::RawImage>());
  EXPECT_EQ(box.size(), ui::Size(240, 180));
  EXPECT_GE(picture.left, box.left);
  EXPECT_LE(picture.right, box.right);
  EXPECT_NEAR(picture.center().dx, box.center().dx, 0.5);
  EXPECT_NEAR(picture.center().dy, box.center().dy, 0.5);
  EXPECT_TRUE(tester_.matchesGolden("cached_image"));
}

TEST(InstructionsListTest, OneTileAndOneRingPerTextJoinedByLines) {
  struct Case {
    std::vector<std::string> items;
    int connectors;
  };
  const Case cases[] = {
      {{}, 0},
      {{"Stand tall."}, 0},
      {{"Stand with your feet hip-width apart.", "Lower slowly until your thighs are level.",
        "Push back up through your heels."},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items.size());
    ui::testing::WidgetTester tester({.size = {390, 400}});
    tester.pumpWidget(ui::make<ui::Column>({.children = {ui::make<InstructionsList>({
                                                .items = c.items,
                                                .color = ui::Color(0xFF3E66B9),
                                            })}}));
    EXPECT_EQ(tester.count(find::byType<platform::OutlinedDotIndicator>()), int(c.items.size()));
    EXPECT_EQ(tester.count(find::byType<platform::SolidLineConnector>()), c.connectors);
    for (const auto& text : c.items) EXPECT_TRUE(tester.any(find::text(text)));
    if (c.items.size() == 3) {
      // Rings sit at the start, 40 in, 8 below each tile's top; texts follow after 16 more.
      ui::Rect ring = tester.getRect(find::byType<platform::OutlinedDotIndicator>().first());
      EXPECT_DOUBLE_EQ(ring.left, 40);
      EXPECT_DOUBLE_EQ(ring.top, 8);
      EXPECT_EQ(ring.size(), ui::Size(16, 16));
      EXPECT_DOUBLE_EQ(tester.getTopLeft(find::text(c.items[0])).dx, 40 + 16 + 16);
      // Shrink-wrapped: as tall as its tiles.
      EXPECT_LT(tester.getSize(find::byType<InstructionsList>()).height, 400);
      EXPECT_TRUE(tester.matchesGolden("instructions_list"));
    }
  }
}

TEST(PrimaryButtonTest, LoadingAndDisabledButtonsIgnorePresses) {
  struct Case {
    const char* name;
    bool withAction;
    bool isLoading;
    bool showsLabel;
    int presses;
  };
  const Case cases[] = {
      {"enabled", true, false, true, 1},
      {"disabled", false, false, true, 0},
      {"loading with an action", true, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::testing::WidgetTester tester({.size = {390, 200}});
    int presses = 0;
    std::function<void()> action;
    if (c.withAction) action = [&presses] { ++presses; };
    tester.pumpWidget(centred(ui::make<PrimaryButton>(
        {.text = "Confirm", .onPressed = action, .isLoading = c.isLoading})));
    EXPECT_EQ(tester.any(find::text("Confirm")), c.showsLabel);
    EXPECT_EQ(tester.any(find::byType<ui::CircularProgressIndicator>()), c.isLoading);
    EXPECT_EQ(tester.widget<ui::ElevatedButton>(find::byType<ui::ElevatedButton>()).enabled(),
              c.presses > 0);
    tester.tap(find::byType<ui::ElevatedButton>());
    tester.pump();
    EXPECT_EQ(presses, c.presses);
    if (c.isLoading) {
      EXPECT_TRUE(tester.matchesGolden("primary_button_loading"));
    }
    if (c.presses > 0) {
      EXPECT_TRUE(tester.matchesGolden("primary_button"));
    }
  }
}

TEST(CustomSliderTest, CarriesItsKeyAndMovesInWholeStepsWithinItsRange) {
  using Call = std::tuple<int, double, double>;
  std::vector<Call> dragging;
  std::vector<Call> completed;
  ui::testing::WidgetTester tester({.size = {390, 200}});
  tester.pumpWidget(centred(ui::make<ui::SizedBox>({
      .width = 335,
      .child = ui::make<CustomSlider>({
          .values = {1},
          .min = 0,
          .max = 4,
          .onDragging = [&](int i, double lo, double hi) { dragging.emplace_back(i, lo, hi); },
          .onDragCompleted = [&](int i, double lo,
                                 double hi) { completed.emplace_back(i, lo, hi); },
      }),
  })));
  auto slider = find::byKey(ui::ValueKey<std::string>::make("custom-slider"));
  ASSERT_TRUE(tester.any(slider));
  EXPECT_TRUE(tester.any(find::byType<platform::FlutterSlider>()));
  EXPECT_TRUE(tester.matchesGolden("custom_slider"));

  // 300 pixels of travel for 4 steps: 75 per step.
  ui::Rect rect = tester.getRect(slider);
  ui::Offset handle{rect.left + 17.5 + 75, rect.center().dy};
  tester.dragFrom(handle, {2 * 75 + 10, 0});
  tester.pump();
  ASSERT_FALSE(dragging.empty());
  for (const auto& [index, lower, upper] : dragging) {
    EXPECT_EQ(index, 0);
    EXPECT_EQ(lower, double(int(lower)));
    EXPECT_GE(lower, 0);
    EXPECT_LE(lower, 4);
  }
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_DOUBLE_EQ(std::get<1>(completed.back()), 3);
  tester.dragFrom({rect.left + 17.5 + 3 * 75, rect.center().dy}, {500, 0});
  EXPECT_DOUBLE_EQ(std::get<1>(completed.back()), 4);
}

}  // namespace
}  // namespace velk
