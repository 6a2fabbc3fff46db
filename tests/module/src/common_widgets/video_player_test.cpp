#include "platform/widgets/video_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "devserver/dev_server.h"
#include "module/src/common_widgets/video_player/cached_video_player.h"
#include "module/src/common_widgets/video_player/empty_video.h"
#include "module/src/common_widgets/video_player/video_player_controller_notifier.h"
#include "module/src/common_widgets/video_player/video_player_service.h"
#include "module/src/common_widgets/video_player/video_player_widget.h"
#include "platform/widgets/chewie.h"
#include "providers/widgets/consumer.h"
#include "tests/platform/media/media_fixtures.h"
#include "tests/platform/widgets/network_pump.h"
#include "ui/material/progress_indicator.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/transitions.h"

namespace velk {
namespace {

namespace find = ui::testing::find;
using velk_test::pumpUntil;

class CachedVideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("velk-video-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    server_.start();
    cache_ = std::make_shared<platform::FileCacheManager>(
        tester_.runner(), platform::FileCacheOptions{.directory = dir_});
    service_ = std::make_shared<CachedVideoPlayerService>(cache_);
  }
  void TearDown() override {
    tester_.pumpWidget(ui::SizedBox::shrink());
    tester_.idle();
    service_.reset();
    cache_.reset();
    server_.stop();
    std::filesystem::remove_all(dir_);
  }

  // The players under one provider scope whose video service is `service` (none: not
  // overridden). The scope is keyed so that a new one replaces the old container.
  ui::WidgetPtr app(ui::WidgetList players, std::shared_ptr<VideoPlayerService> service,
                    const std::string& scope = "scope") {
    std::vector<providers::Override> overrides;
    if (service) overrides.push_back(videoPlayerRepositoryProvider.overrideWithValue(service));
    return ui::make<providers::ProviderScope>({
        .key = ui::ValueKey<std::string>::make(scope),
        .overrides = std::move(overrides),
        .child = ui::make<ui::Column>({.children = std::move(players)}),
    });
  }
  ui::WidgetPtr player(std::optional<std::string> url, bool showControls = true) {
    return ui::make<CachedVideoPlayer>({.videoUrl = std::move(url), .showControls = showControls});
  }
  std::vector<VideoControllerPtr> shownControllers() {
    std::vector<VideoControllerPtr> controllers;
    for (ui::Element* e : tester_.elements(find::byType<VideoPlayerWidget>())) {
      controllers.push_back(static_cast<const VideoPlayerWidget&>(e->widget()).controller());
    }
    return controllers;
  }
  bool playing() {
    return tester_.any(find::byType<platform::Chewie>()) &&
           shownControllers().front()->value().isPlaying;
  }

  ui::testing::WidgetTester tester_{{.size = {390, 844}}};
  devserver::DevServer server_{{.apiKey = "test-key"}};
  std::filesystem::path dir_;
  std::shared_ptr<platform::FileCacheManager> cache_;
  std::shared_ptr<CachedVideoPlayerService> service_;
};

TEST_F(CachedVideoPlayerTest, AMissStreamsAndFillsTheCacheALaterHitPlaysTheFile) {
  std::string url = server_.baseUrl() + "/media/videos/squat.mp4";
  tester_.pumpWidget(app({player(url)}, service_));
  ASSERT_TRUE(pumpUntil(tester_, [&] { return playing(); }));
  EXPECT_EQ(shownControllers().front()->dataSourceKind(), platform::VideoSourceKind::network);
  EXPECT_EQ(tester_.getSize(find::byType<CachedVideoPlayer>()).height, 200);
  ASSERT_TRUE(pumpUntil(tester_, [&] { return cache_->getFileFromCache(url).has_value(); }));

  // Once nothing watches the URL its notifier goes; the next player finds the cached file.
  tester_.pumpWidget(app({}, service_));
  tester_.pumpWidget(app({player(url)}, service_));
  ASSERT_TRUE(pumpUntil(tester_, [&] { return playing(); }));
  auto controller = shownControllers().front();
  EXPECT_EQ(controller->dataSourceKind(), platform::VideoSourceKind::file);
  EXPECT_TRUE(controller->value().isLooping);
  {
    // Held still at one instant, so the picture does not depend on how fast the decoder ran
    // (and the file is buffered whole, unlike a stream, whose progress depends on the network).
    controller->pause();
    controller->seekTo(ui::milliseconds(1000));
    ASSERT_TRUE(pumpUntil(tester_, [&] {
      return controller->isDecoderIdle() && !controller->value().isBuffering &&
             controller->value().position == ui::milliseconds(1000);
    }));
    tester_.pump();
    EXPECT_TRUE(tester_.matchesGolden("cached_video_player"));
  }

  // Without controls the video plays and nothing covers it.
  tester_.pumpWidget(app({}, service_));
  tester_.pumpWidget(app({player(url, false)}, service_));
  ASSERT_TRUE(pumpUntil(tester_, [&] { return playing(); }));
  EXPECT_FALSE(tester_.any(find::byType<platform::CupertinoControls>()));
}

TEST_F(CachedVideoPlayerTest, TwoPlayersOfOneUrlShareTheNotifierAndTheController) {
  std::string url = server_.baseUrl() + "/media/videos/lunge.mp4";
  tester_.pumpWidget(app({player(url), player(url)}, service_));
  ASSERT_TRUE(
      pumpUntil(tester_, [&] { return tester_.count(find::byType<platform::Chewie>()) == 2; }));
  auto controllers = shownControllers();
  ASSERT_EQ(controllers.size(), 2u);
  EXPECT_EQ(controllers[0], controllers[1]);
  auto views = tester_.elements(find::byType<platform::Chewie>());
  EXPECT_NE(static_cast<const platform::Chewie&>(views[0]->widget()).controller(),
            static_cast<const platform::Chewie&>(views[1]->widget()).controller());
  auto& container = providers::containerOf(*tester_.elements(find::byType<CachedVideoPlayer>())[0]);
  auto notifier = container.read(videoPlayerControllerNotifierProvider(url).notifier());
  EXPECT_EQ(notifier->state().requireValue(), controllers[0]);
}

TEST_F(CachedVideoPlayerTest, FailuresShowTheErrorTextForm) {
  struct Case {
    const char* name;
    std::shared_ptr<VideoPlayerService> service;
    std::string text;
  };
  const Case cases[] = {
      {"the service fails", std::make_shared<CachedVideoPlayerService>(nullptr),
       "Error Occured Exception: Failed to load video"},
      {"no service given", nullptr, "Error Occured UnimplementedError"},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tester_.pumpWidget(
        app({player("http://127.0.0.1:9/none.mp4")}, c.service, "scope" + std::to_string(round++)));
    ASSERT_TRUE(pumpUntil(tester_, [&] { return tester_.any(find::text(c.text)); }));
  }
}

TEST_F(CachedVideoPlayerTest, ADamagedClipKeepsTheSpinner) {
  // A cached file that is not a video: its initialisation fails, the widget keeps waiting.
  std::string url = server_.baseUrl() + "/media/videos/damaged.mp4";
  std::filesystem::create_directories(cache_->pathFor(url).parent_path());
  {
    std::ofstream out(cache_->pathFor(url), std::ios::binary);
    out << std::string(4096, '\x42');
  }
  tester_.pumpWidget(app({player(url)}, service_));
  ASSERT_TRUE(pumpUntil(tester_, [&] {
    auto controllers = shownControllers();
    return !controllers.empty() && controllers.front()->value().hasError();
  }));
  tester_.pump();
  EXPECT_FALSE(tester_.any(find::byType<platform::Chewie>()));
  EXPECT_TRUE(tester_.any(find::byType<ui::CircularProgressIndicator>()));
}

// The module's player over the committed 12.8 s clip on a fake clock, playing from the start.
class VideoPlayerWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    video_ =
        platform::VideoPlayerController::file(platform::testing::mediaFixture("h264_12800ms.mp4"));
    tester_.pumpWidget(ui::make<ui::Column>({
        .children = {ui::make<ui::SizedBox>({
            .height = 200,
            .child = ui::make<VideoPlayerWidget>({.controller = video_, .showControls = true}),
        })},
    }));
    ASSERT_TRUE(pumpUntil(tester_, [&] {
      return tester_.any(find::byType<platform::Chewie>()) && video_->value().isPlaying;
    }));
    settle();
  }
  void TearDown() override {
    tester_.pumpWidget(ui::SizedBox::shrink());
    video_.reset();
  }

  // Lets the decoder catch up with the playback clock, then draws a frame.
  void settle() {
    ASSERT_TRUE(platform::testing::pumpUntil(
        tester_.runner(), [&] { return !video_->value().isBuffering && video_->isDecoderIdle(); }));
    tester_.pump();
  }
  // Moves the fake clock on a frame interval at a time.
  void advance(ui::Duration by) {
    for (ui::Duration done{0}; done < by; done += ui::milliseconds(100)) {
      tester_.pump(ui::milliseconds(100));
      settle();
    }
  }

  ui::testing::WidgetTester tester_{{.size = {390, 240}}};
  std::shared_ptr<platform::VideoPlayerController> video_;
};

TEST_F(VideoPlayerWidgetTest, ThePlayerHasTheModulesSettings) {
  const auto& chewie =
      tester_.widget<platform::Chewie>(find::byType<platform::Chewie>()).controller();
  EXPECT_TRUE(chewie->autoPlay());
  EXPECT_TRUE(chewie->looping());
  EXPECT_TRUE(video_->value().isLooping);
  EXPECT_TRUE(chewie->showControls());
  EXPECT_FALSE(chewie->showOptions());
  EXPECT_FALSE(chewie->allowFullScreen());
  EXPECT_FALSE(chewie->allowPlaybackSpeedChanging());
  EXPECT_TRUE(chewie->allowMuting());
  EXPECT_EQ(chewie->hideControlsTimer(), ui::seconds(3));
  EXPECT_EQ(chewie->progressColors(), (platform::ChewieProgressColors{
                                          .playedColor = ui::Color(0xFFF6E0A6),
                                          .bufferedColor = ui::Color(0xFF172957),
                                          .handleColor = ui::Color(0xFFC8C8C8),
                                          .backgroundColor = ui::Color(0x80C8C8C8),
                                      }));
}

TEST_F(VideoPlayerWidgetTest, ControlsShowWhenPlaybackStartsAndFadeThreeSecondsLater) {
  // Drawn at fixed instants of playback, a frame of the clip each.
  advance(ui::seconds(1));
  EXPECT_EQ(video_->value().position, ui::seconds(1));
  EXPECT_TRUE(tester_.any(find::text("00:01")));
  EXPECT_TRUE(tester_.matchesGolden("video_player_controls_shown"));
  advance(ui::milliseconds(2500));
  EXPECT_EQ(video_->value().position, ui::milliseconds(3500));
  EXPECT_TRUE(tester_.matchesGolden("video_player_controls_hidden"));
}

TEST(VideoPlayerWidgetFirstFrameTest, AVideoOpenedAheadShowsInTheFrameThePlayerIsBuiltIn) {
  // The controller opens its video when it is made; a player built once it has opened shows the
  // first picture in its first frame, with no spinner frame before it.
  ui::testing::WidgetTester tester({.size = {390, 240}});
  auto video =
      platform::VideoPlayerController::file(platform::testing::mediaFixture("h264_12800ms.mp4"));
  ASSERT_TRUE(
      platform::testing::pumpUntil(tester.runner(), [&] { return video->isDecoderIdle(); }));
  tester.runner().runUntilIdle();  // what the decoder told before it went idle
  // The player comes in a frame's build, as a screen's does.
  auto shown = std::make_shared<ui::ValueNotifier<bool>>(false);
  tester.pumpWidget(ui::make<ui::ValueListenableBuilder<bool>>({
      .valueListenable = shown,
      .builder =
          [video](ui::BuildContext&, const bool& show, const ui::WidgetPtr&) {
            return ui::make<ui::Column>({
                .children = {ui::make<ui::SizedBox>({
                    .height = 200,
                    .child = show ? ui::make<VideoPlayerWidget>(
                                        {.controller = video, .showControls = true})
                                  : ui::SizedBox::shrink(),
                })},
            });
          },
  }));
  shown->setValue(true);
  tester.pump();
  EXPECT_FALSE(tester.any(find::byType<ui::CircularProgressIndicator>()));
  ASSERT_TRUE(tester.any(find::byType<platform::Chewie>()));
  EXPECT_TRUE(video->value().isPlaying);
  // The clip's colourful first picture fills the player, not the white placeholder.
  const ui::Rect player = tester.getRect(find::byType<platform::VideoPlayer>());
  const ui::Rect painted =
      tester.paintedBounds(find::byType<platform::VideoPlayer>(),
                           ui::testing::WidgetTester::differsFrom(ui::colors::kWhite));
  EXPECT_GT(painted.width() * painted.height(), player.width() * player.height() / 2);
  tester.pumpWidget(ui::SizedBox::shrink());
  video.reset();
}

TEST(EmptyVideoTest, WithoutAUrlThePlayerIsEmptyVideo264High) {
  ui::testing::WidgetTester tester({.size = {390, 400}});
  tester.pumpWidget(ui::make<providers::ProviderScope>({
      .child = ui::make<ui::Column>({.children = {ui::make<CachedVideoPlayer>({})}}),
  }));
  ASSERT_TRUE(tester.any(find::byType<EmptyVideo>()));
  EXPECT_EQ(tester.getSize(find::byType<EmptyVideo>()), ui::Size(260, 264));
  EXPECT_TRUE(tester.any(find::text("No video found for this exercise")));
  EXPECT_TRUE(tester.matchesGolden("empty_video"));
}

}  // namespace
}  // namespace velk
