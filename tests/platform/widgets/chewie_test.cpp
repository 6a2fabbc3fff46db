#include "platform/widgets/chewie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "tests/platform/media/media_fixtures.h"
#include "tests/platform/media/video_fixture.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/gesture_detector.h"

namespace platform {
namespace {

namespace find = ui::testing::find;
using namespace std::chrono_literals;
using testing::bandFrameIndex;
using testing::mediaFixture;

constexpr ui::Duration kClipLength = 12800ms;

// The progress bar: the part of the controls that takes horizontal drags.
ui::testing::Finder progressBar() {
  return find::byWidgetPredicate(
             [](const ui::Widget& w) {
               auto* detector = dynamic_cast<const ui::GestureDetector*>(&w);
               return detector && detector->args().onHorizontalDragUpdate;
             },
             "progress bar")
      .descendantOf(find::byType<PlayerControls>());
}

// The round handle that marks the position on the progress bar.
ui::testing::Finder progressHandle() {
  return find::byWidgetPredicate(
             [](const ui::Widget& w) {
               auto* box = dynamic_cast<const ui::DecoratedBox*>(&w);
               return box && box->decoration().shape == ui::BoxShape::circle;
             },
             "progress handle")
      .descendantOf(find::byType<PlayerControls>());
}

// A player view 320x180 over the committed 12.8 s clip (16:9, so the video fills it), with its
// video initialised and paused at the first frame.
class ChewieTest : public ::testing::Test {
 protected:
  void TearDown() override {
    tester_.pumpWidget(ui::SizedBox::shrink());
    chewie_.reset();
    video_.reset();
  }

  void show(bool showControls) {
    video_ = VideoPlayerController::create(mediaFixture("h264_12800ms.mp4"), VideoSourceKind::file,
                                           tester_.runner());
    auto initialized = video_->initialize();
    ASSERT_TRUE(testing::pumpUntil(tester_.runner(), [&] {
      return initialized.isCompleted() && video_->currentFrame() && video_->isDecoderIdle();
    }));
    ASSERT_FALSE(initialized.hasError());
    chewie_ =
        ChewieController::create({.videoPlayerController = video_, .showControls = showControls});
    tester_.pumpWidget(ui::make<ui::Center>({
        .child = ui::make<ui::SizedBox>({
            .width = 320,
            .height = 180,
            .child = ui::make<Chewie>({.controller = chewie_}),
        }),
    }));
  }

  // Lets the decoder thread catch up with the playback clock, then draws a frame.
  void settle() {
    ASSERT_TRUE(testing::pumpUntil(tester_.runner(), [&] {
      return video_->value().isInitialized && video_->currentFrame() &&
             !video_->value().isBuffering && video_->isDecoderIdle();
    }));
    tester_.pump();
  }

  // Moves the fake clock on a frame interval at a time, letting the decoder keep up.
  void advance(ui::Duration by) {
    for (ui::Duration done{0}; done < by; done += 100ms) {
      tester_.pump(100ms);
      settle();
    }
  }

  int shownFrame() const { return bandFrameIndex(*video_->currentFrame()); }

  ui::testing::WidgetTester tester_{{.size = {400, 300}}};
  std::shared_ptr<VideoPlayerController> video_;
  std::shared_ptr<ChewieController> chewie_;
};

TEST_F(ChewieTest, DraggingTheProgressBarSeeksAndTheHandleFollows) {
  ASSERT_NO_FATAL_FAILURE(show(true));
  const ui::Rect bar = tester_.getRect(progressBar());
  ASSERT_GT(bar.width(), 100);
  EXPECT_DOUBLE_EQ(tester_.getCenter(progressHandle()).dx, bar.left);

  // Each drag starts at the bar's centre (half way through the clip).
  struct Case {
    double by;  // in bar widths
    ui::Duration position;
  } cases[] = {
      {0.25, 9600ms}, {-0.4, 1280ms}, {-1, 0ms}, {0.1, 7680ms}, {1, kClipLength},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.by);
    tester_.drag(progressBar(), {c.by * bar.width(), 0});
    EXPECT_NEAR(double(video_->value().position.count()), double(c.position.count()), 1000);
    settle();
    EXPECT_NEAR(double(video_->value().position.count()), double(c.position.count()), 1000);
    const double fraction = double(c.position.count()) / double(kClipLength.count());
    EXPECT_NEAR(tester_.getCenter(progressHandle()).dx, bar.left + fraction * bar.width(), 0.5);
    EXPECT_EQ(shownFrame(), std::min(int(c.position / 100ms), 127));
  }

  // While playing, a drag moves playback, which goes on from there with the handle following.
  chewie_->play();  // from the start again, after the drag to the end
  settle();
  advance(500ms);
  tester_.drag(progressBar(), {-0.25 * bar.width(), 0});
  EXPECT_TRUE(video_->value().isPlaying);
  settle();
  EXPECT_EQ(video_->value().position, 3200ms);
  advance(1s);
  EXPECT_TRUE(video_->value().isPlaying);
  EXPECT_EQ(video_->value().position, 4200ms);
  EXPECT_EQ(shownFrame(), 42);
  EXPECT_NEAR(tester_.getCenter(progressHandle()).dx, bar.left + 4.2 / 12.8 * bar.width(), 0.5);
}

TEST_F(ChewieTest, WithoutControlsThereIsNoBarAndADragDoesNotSeek) {
  ASSERT_NO_FATAL_FAILURE(show(false));
  EXPECT_FALSE(tester_.any(find::byType<PlayerControls>()));
  EXPECT_FALSE(tester_.any(progressBar()));
  const ui::Rect view = tester_.getRect(find::byType<Chewie>());
  tester_.dragFrom({view.center().dx, view.bottom - 20}, {100, 0});
  settle();
  EXPECT_EQ(video_->value().position, 0ms);
  EXPECT_EQ(shownFrame(), 0);
}

TEST(ChewieFrameSizeTest, FramesAreMadeAtTheSizeThePlayerDrawsThem) {
  // A player 40x22.5 on a screen of two pixels per point draws the 160x90 clip in 80x45 pixels.
  ui::testing::WidgetTester tester({.size = {200, 100}, .devicePixelRatio = 2});
  auto video = VideoPlayerController::create(mediaFixture("h264_12800ms.mp4"),
                                             VideoSourceKind::file, tester.runner());
  auto initialized = video->initialize();
  ASSERT_TRUE(testing::pumpUntil(tester.runner(), [&] { return initialized.isCompleted(); }));
  auto chewie = ChewieController::create({.videoPlayerController = video, .showControls = false});
  auto frameAfterSeek = [&] {
    video->seekTo(2s);
    EXPECT_TRUE(testing::pumpUntil(tester.runner(), [&] {
      return video->value().position == 2s && !video->value().isBuffering && video->isDecoderIdle();
    }));
    tester.pump();
    return video->currentFrame();
  };
  tester.pumpWidget(ui::make<ui::Center>({
      .child = ui::make<ui::SizedBox>({
          .width = 40,
          .height = 22.5,
          .child = ui::make<Chewie>({.controller = chewie}),
      }),
  }));
  auto frame = frameAfterSeek();
  EXPECT_EQ(frame->width(), 80);
  EXPECT_EQ(frame->height(), 45);
  EXPECT_EQ(bandFrameIndex(*frame), 20);

  // Once the player has gone, frames come at the video's own size again.
  tester.pumpWidget(ui::SizedBox::shrink());
  frame = frameAfterSeek();
  EXPECT_EQ(frame->width(), 160);
  EXPECT_EQ(frame->height(), 90);
  chewie.reset();
  video.reset();
}

}  // namespace
}  // namespace platform
