#include "module/src/features/prescriptions/presentation/prescription_overview/prescription_overview_screen.h"

#include <gtest/gtest.h>

#include "module/src/common_widgets/close_sdk_button.h"
#include "module/src/common_widgets/instructions_list.h"
#include "module/src/common_widgets/video_player/cached_video_player.h"
#include "module/src/common_widgets/video_player/empty_video.h"
#include "tests/module/src/features/prescriptions/presentation/prescriptions_test_app.h"
#include "ui/material/app_bar.h"
#include "ui/material/icon_button.h"
#include "ui/material/page.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/text.h"

namespace velk::testing {
namespace {

namespace find = ui::testing::find;
using ui::testing::WidgetTester;

class PrescriptionOverviewScreenTest : public ::testing::Test {
 protected:
  PrescriptionOverviewScreenTest() {
    keys->updateModuleKeys(signedIn("sample-user", "velkModuleMenu"));
  }
  ~PrescriptionOverviewScreenTest() override {
    tester.pumpWidget(ui::SizedBox::shrink());
    videoService->dropOpenRequests();
    tester.idle();
  }

  // The overview of `shown` pushed over a first page, as the categories screen opens it.
  void pumpOverview(const Exercise& shown) {
    auto manager = keys;
    std::shared_ptr<VideoPlayerService> videos = videoService;
    tester.pumpWidget(ui::make<providers::ProviderScope>({
        .overrides =
            {
                moduleKeysManagerProvider.overrideWith(
                    [manager](providers::Ref&) { return manager; }),
                videoPlayerRepositoryProvider.overrideWithValue(videos),
            },
        .child = moduleLikeApp(ui::SizedBox::shrink()),
    }));
    tester.state<ui::NavigatorState>(find::byType<ui::Navigator>())
        .push(ui::MaterialPageRoute::make({.builder = [shown](ui::BuildContext&) {
          return ui::make<PrescriptionOverviewScreen>({.exercise = shown});
        }}));
    // The page transition (a player may spin on, so nothing settles).
    tester.pump();
    tester.pump(ui::milliseconds(500));
  }

  WidgetTester tester{{.size = {390, 844}}};
  std::shared_ptr<ModuleKeysManager> keys =
      std::make_shared<ModuleKeysManager>(initialModuleKeys("http://127.0.0.1:9"), nullptr);
  std::shared_ptr<PendingVideoService> videoService =
      std::make_shared<PendingVideoService>(tester.runner());
};

TEST_F(PrescriptionOverviewScreenTest, ShowsNameVideoAndCuesAsATimelineBelowTheGap) {
  pumpOverview(exercise(
      "Hip bridge", "http://x/hip.png", "http://x/hip.mp4",
      std::vector{cue(1, "Lie on your back"), cue(2, "Lift your hips"), cue(3, "Lower slowly")},
      std::vector<std::string>{"Weak glutes"}));
  EXPECT_TRUE(tester.matchesGolden("prescription_overview"));

  // The app bar: the feature's name on the accent colour, the back control, no close button.
  const auto& bar = tester.widget<ui::AppBar>(find::byType<ui::AppBar>());
  EXPECT_EQ(bar.args().backgroundColor, ui::Color(0xFF38BFA7));
  EXPECT_TRUE(tester.any(find::text("PRESCRIPTIONS")));
  EXPECT_TRUE(tester.any(find::byType<ui::BackButton>()));
  EXPECT_FALSE(tester.any(find::byType<CloseSdkButton>()));

  // The name, 40 below the bar, grey and heavy.
  const auto& name = tester.widget<ui::Text>(find::text("Hip bridge"));
  EXPECT_EQ(name.style()->color, ui::Color(0xFF4F4F4F));
  EXPECT_EQ(name.style()->fontWeight, ui::FontWeight::w800);
  EXPECT_NEAR(tester.getTopLeft(find::text("Hip bridge")).dy, 56 + 40, 0.5);

  // The video of the exercise, with controls, 40 below the name.
  const auto& video = tester.widget<CachedVideoPlayer>(find::byType<CachedVideoPlayer>());
  EXPECT_EQ(video.args().videoUrl, "http://x/hip.mp4");
  EXPECT_TRUE(video.args().showControls);
  EXPECT_EQ(videoService->urls(), std::vector<std::string>{"http://x/hip.mp4"});
  EXPECT_NEAR(tester.getTopLeft(find::byType<CachedVideoPlayer>()).dy,
              tester.getBottomRight(find::text("Hip bridge")).dy + 40, 0.5);

  // The cues in their order, in the accent colour, 32 below the video down to the footer.
  const auto& list = tester.widget<InstructionsList>(find::byType<InstructionsList>());
  EXPECT_EQ(list.args().items,
            (std::vector<std::string>{"Lie on your back", "Lift your hips", "Lower slowly"}));
  EXPECT_EQ(list.args().color, ui::Color(0xFF38BFA7));
  EXPECT_NEAR(tester.getTopLeft(find::byType<InstructionsList>()).dy,
              tester.getBottomRight(find::byType<CachedVideoPlayer>()).dy + 32, 0.5);
  EXPECT_NEAR(tester.getBottomRight(find::byType<InstructionsList>()).dy, 844 - 60, 0.5);
  EXPECT_TRUE(tester.any(find::text("Lift your hips")));

  // Reasons are never shown.
  EXPECT_FALSE(tester.any(find::textContaining("glutes")));
}

TEST_F(PrescriptionOverviewScreenTest, NoCuesAndNoVideoLeaveThePlaceholderAndTheGap) {
  for (const auto& cues :
       {std::optional<std::vector<ExerciseCue>>{}, std::optional{std::vector<ExerciseCue>{}}}) {
    SCOPED_TRACE(cues ? "empty cues" : "absent cues");
    pumpOverview(exercise("Clamshell", std::nullopt, std::nullopt, cues));
    EXPECT_TRUE(tester.any(find::byType<EmptyVideo>()));
    EXPECT_FALSE(tester.any(find::byType<InstructionsList>()));
    EXPECT_TRUE(tester.any(find::text("Clamshell")));
    EXPECT_TRUE(videoService->urls().empty());
  }
  EXPECT_TRUE(tester.matchesGolden("prescription_overview_empty"));
}

TEST_F(PrescriptionOverviewScreenTest, CloseButtonFollowsTheStartingPageWhileShown) {
  pumpOverview(exercise("Clamshell"));
  EXPECT_FALSE(tester.any(find::byType<CloseSdkButton>()));

  keys->updateModuleKeys(signedIn("sample-user", "prescriptions"));
  tester.pump();
  ASSERT_TRUE(tester.any(find::byType<CloseSdkButton>()));
  EXPECT_TRUE(tester.any(find::byType<PrescriptionOverviewScreen>()));
  // At the end of the bar, with the back control still at its start.
  EXPECT_GT(tester.getTopLeft(find::byType<CloseSdkButton>()).dx, 300);
  EXPECT_LT(tester.getTopLeft(find::byType<ui::BackButton>()).dx, 50);
  EXPECT_TRUE(tester.matchesGolden("prescription_overview_close"));

  keys->updateModuleKeys(signedIn("sample-user", "velkModuleMenu"));
  tester.pump();
  EXPECT_FALSE(tester.any(find::byType<CloseSdkButton>()));
  EXPECT_TRUE(tester.any(find::byType<PrescriptionOverviewScreen>()));
}

}  // namespace
}  // namespace velk::testing
