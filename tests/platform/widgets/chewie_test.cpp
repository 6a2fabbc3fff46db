#include "platform/widgets/chewie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/widgets/video_player.h"
#include "tests/platform/media/media_fixtures.h"
#include "tests/platform/media/video_fixture.h"
#include "ui/rendering/proxy_box.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/gesture_detector.h"
#include "ui/widgets/text.h"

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
      .descendantOf(find::byType<CupertinoControls>());
}

// The round handle that marks the position on the progress bar.
ui::testing::Finder progressHandle() {
  return find::byWidgetPredicate(
             [](const ui::Widget& w) {
               auto* box = dynamic_cast<const ui::DecoratedBox*>(&w);
               return box && box->decoration().shape == ui::BoxShape::circle;
             },
             "progress handle")
      .descendantOf(find::byType<CupertinoControls>());
}

// What the controls look like: how opaque their bars are (the bottom one; both fade together) and
// whether they take taps.
struct ControlsState {
  double opacity;
  bool ignoring;
};
ControlsState controlsState(ui::testing::WidgetTester& tester) {
  auto controls = find::byType<CupertinoControls>();
  auto* fade = dynamic_cast<ui::RenderOpacity*>(
      tester.renderObject(find::byType<ui::Opacity>().descendantOf(controls).last()));
  auto* ignore = dynamic_cast<ui::RenderIgnorePointer*>(
      tester.renderObject(find::byType<ui::IgnorePointer>().descendantOf(controls).last()));
  EXPECT_TRUE(fade && ignore);
  return {fade ? fade->opacity() : -1, ignore && ignore->ignoring()};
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
      {0.25, 9600ms}, {-0.4, 1280ms}, {-1, 0ms}, {0.15, 8320ms}, {1, kClipLength},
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

TEST_F(ChewieTest, TheBarsSitInsideTheVideoWithTheirControlsInOrder) {
  ASSERT_NO_FATAL_FAILURE(show(true));
  const ui::Rect view = tester_.getRect(find::byType<Chewie>());
  const ui::Rect play = tester_.getRect(find::byIcon(0xE037));
  const ui::Rect played = tester_.getRect(find::text("00:00"));
  const ui::Rect bar = tester_.getRect(progressBar());
  const ui::Rect left = tester_.getRect(find::text("-00:12"));
  const ui::Rect mute = tester_.getRect(find::byIcon(0xE050));

  // The bottom bar: 30 high, 5 in from the video's sides and bottom, left to right.
  EXPECT_DOUBLE_EQ(bar.bottom, view.bottom - 5);
  EXPECT_DOUBLE_EQ(bar.height(), 30);
  EXPECT_NEAR(play.center().dy, bar.center().dy, 0.5);
  EXPECT_NEAR(left.center().dy, bar.center().dy, 1);
  EXPECT_LT(view.left + 5, play.left);
  EXPECT_LT(play.right, played.left);
  EXPECT_LT(played.right, bar.left);
  EXPECT_LT(bar.right, left.left);
  EXPECT_LT(left.right, view.right - 5);
  // The mute button at the top right.
  EXPECT_GT(mute.top, view.top + 5);
  EXPECT_LT(mute.bottom, view.top + 5 + 30);
  EXPECT_GT(mute.left, view.center().dx);
  EXPECT_LT(mute.right, view.right - 5);
  const auto& time = tester_.widget<ui::Text>(find::text("00:00"));
  EXPECT_EQ(time.style()->fontSize, 12);
  EXPECT_EQ(time.style()->color, ui::Color(0xFFC8C8C8));

  // Playing: pause instead of play, and the times move on.
  tester_.tap(find::byIcon(0xE037));
  EXPECT_TRUE(video_->value().isPlaying);
  settle();
  advance(1s);
  EXPECT_TRUE(tester_.any(find::byIcon(0xE034)));
  EXPECT_TRUE(tester_.any(find::text("00:01")));
  EXPECT_TRUE(tester_.any(find::text("-00:11")));
  tester_.tap(find::byIcon(0xE034));
  EXPECT_FALSE(video_->value().isPlaying);
}

TEST_F(ChewieTest, TheBarPaintsTheBufferedPartBetweenItsTrackAndThePlayedPart) {
  // A local file is buffered whole.
  ASSERT_NO_FATAL_FAILURE(show(true));
  chewie_->seekTo(3200ms);
  settle();
  tester_.pump();
  const ui::Rect bar = tester_.getRect(progressBar());
  const ChewieProgressColors colors;
  std::vector<std::pair<ui::Color, ui::Rect>> parts;  // in painting order
  for (ui::Element* e : tester_.elements(
           find::byType<ui::DecoratedBox>().descendantOf(find::byType<CupertinoControls>()))) {
    const auto& box = static_cast<const ui::DecoratedBox&>(e->widget());
    if (box.decoration().shape == ui::BoxShape::rectangle && box.decoration().color) {
      parts.push_back(
          {*box.decoration().color, tester_.getRect(find::byElementPredicate(
                                        [e](const ui::Element& x) { return &x == e; }))});
    }
  }
  auto index = [&](ui::Color color) {
    auto it = std::find_if(parts.begin(), parts.end(), [&](auto& p) { return p.first == color; });
    return it == parts.end() ? -1 : int(it - parts.begin());
  };
  const int track = index(colors.backgroundColor), buffered = index(colors.bufferedColor),
            played = index(colors.playedColor);
  ASSERT_TRUE(track >= 0 && buffered >= 0 && played >= 0);
  EXPECT_LT(track, buffered);
  EXPECT_LT(buffered, played);
  EXPECT_DOUBLE_EQ(parts[buffered].second.left, bar.left);
  EXPECT_DOUBLE_EQ(parts[buffered].second.width(), bar.width());
  EXPECT_DOUBLE_EQ(parts[played].second.width(), bar.width() / 4);
}

TEST_F(ChewieTest, ControlsFadeOutAfterPlaybackStartsAndComeBackOnATapOrAPause) {
  ASSERT_NO_FATAL_FAILURE(show(true));
  // A fade takes 300 ms from the first frame after it is asked for.
  auto expectShown = [&](bool shown, int line) {
    SCOPED_TRACE(line);
    const ControlsState now = controlsState(tester_);
    EXPECT_EQ(now.opacity, shown ? 1.0 : 0.0);
    EXPECT_EQ(now.ignoring, !shown);
  };
  // Paused, they stay.
  advance(4s);
  expectShown(true, __LINE__);

  // 3 s after playback starts they fade out, and no longer take taps.
  chewie_->play();
  settle();
  advance(2900ms);
  expectShown(true, __LINE__);
  advance(500ms);
  expectShown(false, __LINE__);
  const ui::Duration before = video_->value().position;
  tester_.tap(find::byIcon(0xE034));  // where the pause button is, unseen
  EXPECT_TRUE(video_->value().isPlaying);
  EXPECT_EQ(video_->value().position, before);

  // That tap on the video brought them back and restarted the timer; so does a tap while shown.
  advance(400ms);
  expectShown(true, __LINE__);
  tester_.tapAt(tester_.getCenter(find::byType<Chewie>()));
  advance(2900ms);
  expectShown(true, __LINE__);
  advance(500ms);
  expectShown(false, __LINE__);

  // A pause brings them back for good; resuming starts the timer again.
  chewie_->pause();
  advance(400ms);
  expectShown(true, __LINE__);
  advance(5s);
  expectShown(true, __LINE__);
  tester_.tap(find::byIcon(0xE037));
  settle();
  advance(3400ms);
  expectShown(false, __LINE__);

  // They stay while the progress bar is held (near the start, so the clip does not end
  // meanwhile), and go 3 s after it is let go.
  tester_.tapAt(tester_.getCenter(find::byType<Chewie>()));
  advance(400ms);
  const ui::Rect bar = tester_.getRect(progressBar());
  const ui::Offset grip{bar.left + 5, bar.center().dy};
  const int pointer = tester_.nextPointer();
  tester_.sendEvent(ui::PointerEvent::down(pointer, grip));
  tester_.sendEvent(ui::PointerEvent::move(pointer, grip + ui::Offset{30, 0}, {30, 0}));
  advance(4s);
  expectShown(true, __LINE__);
  tester_.sendEvent(ui::PointerEvent::up(pointer, grip + ui::Offset{30, 0}));
  advance(2900ms);
  expectShown(true, __LINE__);
  advance(500ms);
  expectShown(false, __LINE__);
}

TEST_F(ChewieTest, AFadeOfTheControlsRedrawsTheBarsAloneNotTheVideoUnderThem) {
  ASSERT_NO_FATAL_FAILURE(show(true));
  chewie_->play();
  settle();
  advance(3400ms);
  ASSERT_EQ(controlsState(tester_).opacity, 0.0);
  // A pause brings the controls back: they fade in over a picture that keeps still, and no frame
  // of the fade draws the middle of the video (between the bars) again.
  chewie_->pause();
  settle();
  const ui::Offset middle = tester_.getCenter(find::byType<VideoPlayer>());  // 1 pixel per point
  int fadeFrames = 0;
  while (controlsState(tester_).opacity < 1.0 && fadeFrames < 60) {
    tester_.pump(16ms);
    ++fadeFrames;
    EXPECT_FALSE(tester_.engine().damage().empty()) << "frame " << fadeFrames;
    for (const ui::PixelRect& r : tester_.engine().damage()) {
      EXPECT_FALSE(r.left <= middle.dx && middle.dx < r.right && r.top <= middle.dy &&
                   middle.dy < r.bottom)
          << "frame " << fadeFrames << " redrew " << r.left << "," << r.top << " " << r.width()
          << "x" << r.height();
    }
  }
  EXPECT_EQ(controlsState(tester_).opacity, 1.0);
  EXPECT_GE(fadeFrames, 10);  // 300 ms at 16 ms a frame
}

TEST_F(ChewieTest, TheMuteButtonTogglesTheVolumeAndItsIcon) {
  ASSERT_NO_FATAL_FAILURE(show(true));
  video_->setVolume(0.4);
  tester_.pump();
  tester_.tap(find::byIcon(0xE050));  // volume_up
  EXPECT_EQ(video_->value().volume, 0.0);
  tester_.pump();
  EXPECT_FALSE(tester_.any(find::byIcon(0xE050)));
  tester_.tap(find::byIcon(0xE04F));  // volume_off
  EXPECT_EQ(video_->value().volume, 0.4);
  tester_.pump();
  EXPECT_TRUE(tester_.any(find::byIcon(0xE050)));
}

TEST_F(ChewieTest, WithoutControlsNothingShowsAndTouchesDoNothing) {
  ASSERT_NO_FATAL_FAILURE(show(false));
  EXPECT_FALSE(tester_.any(find::byType<CupertinoControls>()));
  EXPECT_FALSE(tester_.any(progressBar()));
  EXPECT_FALSE(tester_.any(find::byIcon(0xE037)));
  EXPECT_FALSE(tester_.any(find::text("00:00")));
  const ui::Rect view = tester_.getRect(find::byType<Chewie>());
  tester_.dragFrom({view.center().dx, view.bottom - 20}, {100, 0});
  tester_.tapAt({view.left + 20, view.bottom - 20});
  tester_.tapAt(view.center());
  settle();
  EXPECT_FALSE(video_->value().isPlaying);
  EXPECT_EQ(video_->value().position, 0ms);
  EXPECT_EQ(shownFrame(), 0);
  EXPECT_FALSE(tester_.any(find::byType<CupertinoControls>()));
}

TEST(ChewieFormatDurationTest, MinutesAndSecondsWithHoursFromAnHourOn) {
  struct Case {
    ui::Duration position;
    const char* text;
  } cases[] = {
      {0ms, "00:00"},
      {999ms, "00:00"},
      {12800ms, "00:12"},
      {61500ms, "01:01"},
      {ui::seconds(3599), "59:59"},
      {ui::seconds(3723), "01:02:03"},
      {ui::seconds(36000 + 1), "10:00:01"},
      {-1s, "00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDuration(c.position), c.text);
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
