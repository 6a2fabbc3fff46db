#include "platform/media/video_player_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/media_error.h"
#include "tests/platform/media/media_fixtures.h"
#include "tests/platform/media/video_fixture.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing::bandFrameIndex;
using testing::frameIndexOfGrey;
using testing::makeVideo;
using testing::mediaFixture;
using testing::pumpUntil;

std::filesystem::path gDir;
std::string gClip;  // ten frames at 10 fps: one second, a key frame every third frame

std::string writeFile(const std::string& name, const std::string& bytes) {
  auto path = gDir / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Which fixture frame an image shows.
int frameIndexOf(const ui::ImagePtr& image) {
  if (!image) return -1;
  return frameIndexOfGrey(image->data()[image->stride() * 8 + 4 * 8 + 2]);  // red byte
}

struct VideoPlayerControllerTest : ::testing::Test {
  static void SetUpTestSuite() {
    gDir = std::filesystem::temp_directory_path() /
           ("velk_video_player_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(gDir);
    gClip = (gDir / "clip.mp4").string();
    makeVideo(gClip, 10);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(gDir); }

  // Opens `source` and waits until it is initialised and shows its first frame.
  void open(const std::string& source = gClip) {
    if (!controller || controller->dataSource() != source) {
      controller = VideoPlayerController::create(source, VideoSourceKind::file, runner);
    }
    auto initialized = controller->initialize();
    ASSERT_TRUE(pumpUntil(runner, [&] {
      return initialized.isCompleted() && controller->currentFrame() &&
             !controller->value().isBuffering && controller->isDecoderIdle();
    }));
    ASSERT_FALSE(initialized.hasError());
  }

  // Lets the decoder fill its queue ahead of the playback clock.
  void settle() {
    ASSERT_TRUE(pumpUntil(
        runner, [&] { return !controller->value().isBuffering && controller->isDecoderIdle(); }));
  }

  // Moves fake time on by `by`, a frame interval at a time, letting the decoder keep up.
  void step(ui::Duration by) {
    for (ui::Duration done{0}; done < by; done += 100ms) {
      runner.advance(std::min<ui::Duration>(100ms, by - done));
      settle();
    }
  }

  int shownFrame() const { return frameIndexOf(controller->currentFrame()); }
  const VideoPlayerValue& value() const { return controller->value(); }

  ui::FakeClock clock;
  ui::TaskRunner runner{clock};
  std::shared_ptr<VideoPlayerController> controller;  // goes before the runner
};

TEST(VideoPlayerValueTest, DefaultsAndTextForm) {
  VideoPlayerValue value;
  EXPECT_EQ(value.aspectRatio(), 1.0);
  value.size = {64, 48};
  EXPECT_EQ(value.aspectRatio(), 1.0);  // not initialised yet
  value.isInitialized = true;
  EXPECT_DOUBLE_EQ(value.aspectRatio(), 64.0 / 48.0);
  value.duration = ui::seconds(3723) + ui::Duration(5);
  value.errorDescription = "broken";
  EXPECT_EQ(
      value.toString(),
      "VideoPlayerValue(duration: 1:02:03.000005, size: Size(64.0, 48.0), position: "
      "0:00:00.000000, buffered: [], isInitialized: true, isPlaying: false, isLooping: "
      "false, isBuffering: false, isCompleted: false, volume: 1.0, errorDescription: broken)");
  EXPECT_TRUE(value.hasError());

  // Buffered ranges print in order and take part in equality.
  VideoPlayerValue buffered = value;
  buffered.buffered = {{0s, 1500ms}, {ui::seconds(3600), ui::seconds(3723)}};
  EXPECT_NE(buffered, value);
  EXPECT_NE(buffered.toString().find(
                "buffered: [DurationRange(start: 0:00:00.000000, end: 0:00:01.500000), "
                "DurationRange(start: 1:00:00.000000, end: 1:02:03.000000)], isInitialized"),
            std::string::npos)
      << buffered.toString();
  EXPECT_DOUBLE_EQ(buffered.buffered[0].endFraction(3s), 0.5);
  EXPECT_DOUBLE_EQ(buffered.buffered[0].startFraction(0s), 0.0);  // an unknown length
}

TEST_F(VideoPlayerControllerTest, InitializeReadsLengthSizeAndFirstFrame) {
  // The value turns initialised together with the first frame: no listener sees a video that
  // is initialised but has no picture, nor does the initialisation complete without one.
  controller = VideoPlayerController::create(gClip, VideoSourceKind::file, runner);
  int pictureless = 0;
  auto subscription = controller->addListener([&] {
    if (value().isInitialized && !controller->currentFrame()) ++pictureless;
  });
  bool framedWhenDone = false;
  controller->initialize().onComplete(
      [&](const ui::Future<void>&) { framedWhenDone = controller->currentFrame() != nullptr; });
  ASSERT_NO_FATAL_FAILURE(open());
  EXPECT_EQ(pictureless, 0);
  EXPECT_TRUE(framedWhenDone);
  EXPECT_TRUE(value().isInitialized);
  EXPECT_EQ(value().duration, 1s);
  EXPECT_EQ(value().size, (ui::Size{64, 48}));
  EXPECT_DOUBLE_EQ(value().aspectRatio(), 64.0 / 48.0);
  EXPECT_EQ(value().position, 0s);
  EXPECT_EQ(value().buffered, (std::vector<DurationRange>{{0s, 1s}}));  // a local file, whole
  EXPECT_FALSE(value().isPlaying);
  EXPECT_FALSE(value().hasError());
  EXPECT_EQ(controller->currentFrame()->width(), 64);
  EXPECT_EQ(controller->currentFrame()->height(), 48);
  EXPECT_EQ(controller->currentFrame()->data()[3], 0xFF);  // opaque
  EXPECT_EQ(shownFrame(), 0);
  EXPECT_TRUE(controller->initialize().isCompleted());  // the same future again
}

TEST_F(VideoPlayerControllerTest, OpensWhenMadeButStaysUninitialisedUntilAsked) {
  // The decoder starts with the controller; what it finds waits for initialize(), which then
  // takes effect before it returns: a player built after the video opened shows its first frame
  // in the frame it is built in.
  struct Case {
    std::string source;
    bool opens;
  } cases[] = {{gClip, true}, {(gDir / "missing.mp4").string(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    controller = VideoPlayerController::create(c.source, VideoSourceKind::file, runner);
    int heard = 0;
    auto subscription = controller->addListener([&] { ++heard; });
    ASSERT_TRUE(pumpUntil(runner, [&] { return controller->isDecoderIdle(); }));
    runner.runUntilIdle();  // what the decoder told before it went idle
    EXPECT_FALSE(value().isInitialized);
    EXPECT_FALSE(value().hasError());
    EXPECT_EQ(controller->currentFrame(), nullptr);
    EXPECT_EQ(heard, 0);

    auto initialized = controller->initialize();
    ASSERT_TRUE(initialized.isCompleted());
    EXPECT_EQ(initialized.hasError(), !c.opens);
    EXPECT_EQ(value().isInitialized, c.opens);
    EXPECT_EQ(value().hasError(), !c.opens);
    EXPECT_EQ(controller->currentFrame() != nullptr, c.opens);
    EXPECT_GT(heard, 0);
  }
}

TEST_F(VideoPlayerControllerTest, FramesFitTheMaximumAndWhatViewsAskFor) {
  // The 64x48 clip: frames are scaled to fit the largest view's request, larger than the video
  // too, and inside the maximum, which never scales a frame up.
  struct Case {
    const char* name;
    TargetSize maxFrameSize;
    std::vector<TargetSize> views;
    TargetSize frame;
  } cases[] = {
      {"no bound", {}, {}, {64, 48}},
      {"a maximum", {32, 32}, {}, {32, 24}},
      {"a smaller view", {}, {{16, 16}}, {16, 12}},
      {"the largest of two views", {}, {{16, 16}, {40, 40}}, {40, 30}},
      {"a view larger than the video", {}, {{640, 480}}, {640, 480}},
      {"a maximum larger than the video", {640, 640}, {}, {64, 48}},
      {"a view larger than the maximum", {32, 32}, {{40, 40}}, {32, 24}},
      {"a view not laid out yet", {}, {{0, 0}}, {64, 48}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    controller =
        VideoPlayerController::create(gClip, VideoSourceKind::file, runner, c.maxFrameSize);
    std::vector<VideoPlayerController::FrameSizeRequest> requests;
    for (TargetSize view : c.views) requests.push_back(controller->requestFrameSize(view));
    ASSERT_NO_FATAL_FAILURE(open());
    // The decoder started when the controller was made, perhaps before the requests: the frames
    // decoded after a seek surely follow them.
    controller->seekTo(0ms);
    settle();
    EXPECT_EQ(value().size, (ui::Size{64, 48}));  // the video's own size
    EXPECT_EQ(controller->currentFrame()->width(), c.frame.width);
    EXPECT_EQ(controller->currentFrame()->height(), c.frame.height);
    // A smaller frame stands for the whole picture.
    EXPECT_EQ(controller->currentFrame()->sourceWidth(), 64);
    EXPECT_EQ(controller->currentFrame()->sourceHeight(), 48);
    EXPECT_EQ(shownFrame(), 0);
  }

  // Requests change and go while the video is open; frames decoded afterwards follow them.
  controller = VideoPlayerController::create(gClip, VideoSourceKind::file, runner, {48, 48});
  ASSERT_NO_FATAL_FAILURE(open());
  auto frameWidthAfterSeek = [&] {
    controller->seekTo(0ms);
    settle();
    return controller->currentFrame()->width();
  };
  auto small = controller->requestFrameSize({16, 16});
  EXPECT_EQ(frameWidthAfterSeek(), 16);
  small.update({32, 32});
  EXPECT_EQ(frameWidthAfterSeek(), 32);
  small.cancel();
  EXPECT_EQ(frameWidthAfterSeek(), 48);
  {
    auto scoped = controller->requestFrameSize({24, 24});
    EXPECT_EQ(frameWidthAfterSeek(), 24);
  }
  EXPECT_EQ(frameWidthAfterSeek(), 48);
  // A request may outlive its controller.
  auto late = controller->requestFrameSize({8, 8});
  controller.reset();
  late.update({4, 4});
}

TEST_F(VideoPlayerControllerTest, PixelsWiderThanTallOnlyInTheBitstreamWidenThePicture) {
  // An H.264 MP4 is opened without probing; its container does not say how wide a pixel is, the
  // first decoded frame does.
  const std::string clip = (gDir / "wide_pixels.mp4").string();
  makeVideo(clip, 3, 10, 64, 48, 3, "mp4", {2, 1}, AV_CODEC_ID_H264);
  ASSERT_NO_FATAL_FAILURE(open(clip));
  EXPECT_EQ(value().size, (ui::Size{128, 48}));
  EXPECT_EQ(controller->currentFrame()->width(), 128);
  EXPECT_EQ(controller->currentFrame()->height(), 48);
}

TEST(VideoDecoderTest, FramesAreSizedForTheirViewsWithinBounds) {
  struct Case {
    const char* name;
    int width, height;
    FrameSizing sizing;
    TargetSize frame;
  } cases[] = {
      {"no views: the video's size", 320, 180, {}, {320, 180}},
      // 1067 x 600 would take swscale's slow path for odd widths.
      {"scaled up to an odd width: made even", 320, 180, {.views = {1067, 600}}, {1066, 600}},
      {"scaled down", 1920, 1080, {.views = {640, 640}}, {640, 360}},
      {"one side given", 320, 180, {.views = {0, 360}}, {640, 360}},
      {"the maximum narrows the views", 320, 180, {{400, 400}, {1067, 600}}, {400, 225}},
      // 3,200 x 1,800 asked for: scaled up by at most as much as keeps the pixels bounded.
      {"a huge view", 320, 180, {.views = {3200, 1800}}, {1280, 720}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VideoDecoder::frameSizeFor(c.width, c.height, c.sizing), c.frame);
  }
}

TEST(VideoDecoderTest, CodecThreadsGrowWithThePicture) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  struct Case {
    int width, height, threads;
  } cases[] = {
      {160, 90, 1},
      {640, 360, 1},
      {1280, 720, std::min(2, cores)},
      {1920, 1080, std::min(4, cores)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VideoDecoder::codecThreadsFor(c.width, c.height), c.threads)
        << c.width << "x" << c.height;
  }
}

TEST_F(VideoPlayerControllerTest, PlaysOnTheRunnersClockAndPauses) {
  open();
  controller->play();
  settle();
  step(300ms);
  EXPECT_TRUE(value().isPlaying);
  EXPECT_EQ(value().position, 300ms);
  EXPECT_EQ(shownFrame(), 3);
  step(50ms);  // between frames: the position moves, the picture waits for the next frame
  EXPECT_EQ(value().position, 300ms);  // told at frame times only
  EXPECT_EQ(shownFrame(), 3);

  controller->pause();
  EXPECT_FALSE(value().isPlaying);
  EXPECT_EQ(value().position, 350ms);
  runner.advance(500ms);
  EXPECT_EQ(value().position, 350ms);
  EXPECT_EQ(shownFrame(), 3);

  controller->play();
  settle();
  step(250ms);
  EXPECT_EQ(value().position, 600ms);
  EXPECT_EQ(shownFrame(), 6);
}

TEST_F(VideoPlayerControllerTest, SeeksToTheFrameShowingThere) {
  open();
  struct Case {
    ui::Duration target, position;
    int frame;
  } cases[] = {
      {550ms, 550ms, 5}, {0ms, 0ms, 0},     {900ms, 900ms, 9}, {250ms, 250ms, 2},
      {-5s, 0ms, 0},     {400ms, 400ms, 4}, {5s, 1s, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.count());
    controller->seekTo(c.target);
    EXPECT_EQ(value().position, c.position);
    settle();
    EXPECT_EQ(value().position, c.position);
    EXPECT_EQ(shownFrame(), c.frame);
  }

  // While playing, playback goes on from the new position.
  controller->seekTo(700ms);
  controller->play();
  settle();
  step(100ms);
  EXPECT_EQ(value().position, 800ms);
  EXPECT_EQ(shownFrame(), 8);
}

TEST_F(VideoPlayerControllerTest, StopsAtTheEndAndPlaysAgainFromTheStart) {
  open();
  controller->play();
  settle();
  step(1200ms);
  EXPECT_FALSE(value().isPlaying);
  EXPECT_TRUE(value().isCompleted);
  EXPECT_EQ(value().position, 1s);
  EXPECT_EQ(shownFrame(), 9);

  controller->play();
  settle();
  EXPECT_TRUE(value().isPlaying);
  EXPECT_FALSE(value().isCompleted);
  EXPECT_EQ(value().position, 0s);
  EXPECT_EQ(shownFrame(), 0);
  step(100ms);
  EXPECT_EQ(shownFrame(), 1);
}

// The committed H.264 clips: 160x90 at 10 fps with B-frames and a key frame every ten frames,
// each frame carrying its index in a band at the bottom.
TEST_F(VideoPlayerControllerTest, H264ClipsOpenAndPlayEveryFrameInOrderToTheEnd) {
  struct Case {
    const char* file;
    ui::Duration duration;
    int frames;
  } cases[] = {
      {"h264_12800ms.mp4", 12800ms, 128},
      {"h264_2s_with_audio.mp4", 2s, 20},  // the sound track is skipped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_NO_FATAL_FAILURE(open(mediaFixture(c.file)));
    EXPECT_EQ(value().duration, c.duration);
    EXPECT_EQ(value().size, (ui::Size{160, 90}));
    EXPECT_DOUBLE_EQ(value().aspectRatio(), 16.0 / 9.0);
    EXPECT_EQ(controller->currentFrame()->width(), 160);
    EXPECT_EQ(controller->currentFrame()->height(), 90);
    EXPECT_EQ(bandFrameIndex(*controller->currentFrame()), 0);

    controller->play();
    settle();
    int outOfPlace = 0, firstOutOfPlace = -1;
    for (int frame = 1; frame < c.frames; ++frame) {
      step(100ms);
      if (bandFrameIndex(*controller->currentFrame()) == frame) continue;
      if (outOfPlace++ == 0) firstOutOfPlace = frame;
    }
    EXPECT_EQ(outOfPlace, 0) << "the first at frame " << firstOutOfPlace;
    EXPECT_TRUE(value().isPlaying);
    step(100ms);
    EXPECT_TRUE(value().isCompleted);
    EXPECT_FALSE(value().isPlaying);
    EXPECT_EQ(value().position, c.duration);
    EXPECT_EQ(bandFrameIndex(*controller->currentFrame()), c.frames - 1);
  }
}

TEST_F(VideoPlayerControllerTest, H264ClipSeeksToTheFrameShowingThere) {
  ASSERT_NO_FATAL_FAILURE(open(mediaFixture("h264_12800ms.mp4")));
  // Key frames are at whole seconds: targets on, just before and between them.
  struct Case {
    ui::Duration target, position;
    int frame;
  } cases[] = {
      {6450ms, 6450ms, 64},    {3s, 3s, 30},         {2999ms, 2999ms, 29}, {0ms, 0ms, 0},
      {12750ms, 12750ms, 127}, {9990ms, 9990ms, 99}, {20s, 12800ms, 127},  {1050ms, 1050ms, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.count());
    controller->seekTo(c.target);
    settle();
    EXPECT_EQ(value().position, c.position);
    EXPECT_EQ(bandFrameIndex(*controller->currentFrame()), c.frame);
  }

  // Playing on from a seek runs to the end of the clip.
  controller->seekTo(11500ms);
  controller->play();
  settle();
  step(700ms);
  EXPECT_EQ(value().position, 12200ms);
  EXPECT_EQ(bandFrameIndex(*controller->currentFrame()), 122);
  step(700ms);
  EXPECT_TRUE(value().isCompleted);
  EXPECT_EQ(value().position, 12800ms);
  EXPECT_EQ(bandFrameIndex(*controller->currentFrame()), 127);
}

TEST_F(VideoPlayerControllerTest, LoopsUntilLoopingIsSwitchedOff) {
  open();
  controller->setLooping(true);
  controller->play();
  settle();
  step(2300ms);
  EXPECT_TRUE(value().isPlaying);
  EXPECT_TRUE(value().isLooping);
  EXPECT_EQ(value().position, 300ms);
  EXPECT_EQ(shownFrame(), 3);

  // The pass under way is the last one.
  controller->setLooping(false);
  step(1000ms);
  EXPECT_FALSE(value().isPlaying);
  EXPECT_EQ(value().position, 1s);
  EXPECT_EQ(shownFrame(), 9);
}

TEST_F(VideoPlayerControllerTest, ListenersHearChangesUntilTheirSubscriptionGoes) {
  open();
  int calls = 0;
  std::set<int> framesSeen;
  auto subscription = controller->addListener([&] {
    ++calls;
    framesSeen.insert(shownFrame());
  });
  controller->play();
  settle();
  step(300ms);
  EXPECT_GE(calls, 3);
  EXPECT_EQ(framesSeen, (std::set<int>{0, 1, 2, 3}));

  subscription.cancel();
  const int before = calls;
  step(200ms);
  controller->setVolume(0.5);
  EXPECT_EQ(calls, before);
  EXPECT_EQ(value().volume, 0.5);
}

TEST_F(VideoPlayerControllerTest, BadSourcesEndInAnErrorValue) {
  const std::string clip = readFile(gClip);
  struct Case {
    const char* name;
    std::string source;
    VideoSourceKind kind;
    const char* message;
  } cases[] = {
      {"missing file", (gDir / "missing.mp4").string(), VideoSourceKind::file,
       "Video could not be opened ("},
      {"not a video", writeFile("text.mp4", "just some words, no video here"),
       VideoSourceKind::file, "Video could not be opened ("},
      {"truncated", writeFile("half.mp4", clip.substr(0, clip.size() / 2)), VideoSourceKind::file,
       "Video "},
      {"empty", writeFile("empty.mp4", ""), VideoSourceKind::file, "Video could not be opened ("},
      {"a URL as a file path", "http://127.0.0.1:9/clip.mp4", VideoSourceKind::file,
       "Video could not be opened ("},
      {"ftp", "ftp://127.0.0.1/clip.mp4", VideoSourceKind::network, "Unsupported video URL"},
      {"file URL", "file://" + gClip, VideoSourceKind::network, "Unsupported video URL"},
      {"bare path", gClip, VideoSourceKind::network, "Unsupported video URL"},
      {"rtmp", "rtmp://127.0.0.1/live", VideoSourceKind::network, "Unsupported video URL"},
      {"H.264 clip with a damaged header", mediaFixture("damaged_header.mp4"),
       VideoSourceKind::file,
       "Video could not be opened (Invalid data found when processing input)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bad = VideoPlayerController::create(c.source, c.kind, runner);
    auto initialized = bad->initialize();
    ASSERT_TRUE(pumpUntil(runner, [&] { return initialized.isCompleted(); }));
    ASSERT_TRUE(bad->value().hasError());
    const std::string& message = *bad->value().errorDescription;
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    EXPECT_THROW(initialized.get(), MediaError);
    EXPECT_FALSE(bad->value().isInitialized);
    bad->play();
    bad->seekTo(100ms);
    EXPECT_FALSE(bad->value().isPlaying);
    EXPECT_EQ(bad->currentFrame(), nullptr);
  }
}

TEST_F(VideoPlayerControllerTest, DamagedDataPlaysOrFailsButNeverCrashes) {
  // Runs of random bytes written over the clip (headers, sample tables or pictures), and a
  // stream cut off part way: each either fails to open, or plays and ends in a sane state.
  const std::string clip = readFile(gClip);
  const auto tsPath = (gDir / "clip.ts").string();
  makeVideo(tsPath, 10, 10, 64, 48, 3, "mpegts");
  const std::string ts = readFile(tsPath);
  std::vector<std::string> damaged = testing::damagedCopies(clip, 12, 1234);
  damaged.push_back(ts.substr(0, ts.size() * 3 / 5));

  for (std::size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const auto path = writeFile("damaged" + std::to_string(i), damaged[i]);
    controller = VideoPlayerController::create(path, VideoSourceKind::file, runner);
    auto initialized = controller->initialize();
    ASSERT_TRUE(pumpUntil(runner, [&] { return initialized.isCompleted(); }));
    if (initialized.hasError()) {
      EXPECT_TRUE(value().hasError());
      continue;
    }
    controller->play();
    for (int step = 0; step < 30 && value().isPlaying; ++step) {
      settle();
      runner.advance(100ms);
    }
    EXPECT_FALSE(value().isPlaying && value().hasError());
    if (value().duration > 0s) {
      EXPECT_LE(value().position, value().duration);
    }
  }
}

TEST_F(VideoPlayerControllerTest, DisposeWhileDecodingIsClean) {
  // Disposed before the video has opened: the initialisation never completes.
  auto early = VideoPlayerController::create(gClip, VideoSourceKind::file, runner);
  auto initialized = early->initialize();
  early->play();
  early->dispose();
  EXPECT_TRUE(early->isDisposed());
  pumpUntil(
      runner, [] { return false; }, 50ms);
  EXPECT_FALSE(initialized.isCompleted());
  EXPECT_FALSE(early->value().isInitialized);

  // Disposed while playing: no listener hears of it, and later calls do nothing.
  open();
  int calls = 0;
  auto subscription = controller->addListener([&] { ++calls; });
  controller->setLooping(true);
  controller->play();
  runner.advance(200ms);
  controller->dispose();
  const int before = calls;
  controller->play();
  controller->seekTo(0ms);
  runner.advance(1s);
  pumpUntil(
      runner, [] { return false; }, 50ms);
  EXPECT_EQ(calls, before);

  // Dropped while decoding, with frames on their way to the runner.
  auto dropped = VideoPlayerController::create(gClip, VideoSourceKind::file, runner);
  dropped->initialize();
  dropped->play();
  dropped.reset();
  pumpUntil(
      runner, [] { return false; }, 50ms);
}

TEST(VideoPlayerControllerRealTimeTest, PlaysThroughOnARealClock) {
  auto dir = std::filesystem::temp_directory_path() /
             ("velk_video_player_real_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto clip = (dir / "clip.mp4").string();
  makeVideo(clip, 10);
  ui::RealClock clock;
  ui::TaskRunner runner(clock);
  {
    auto controller = VideoPlayerController::file(clip);
    std::set<int> framesSeen;
    auto subscription = controller->addListener(
        [&] { framesSeen.insert(frameIndexOf(controller->currentFrame())); });
    controller->initialize();
    controller->play();
    ASSERT_TRUE(pumpUntil(runner, [&] { return controller->value().isCompleted; }));
    EXPECT_EQ(controller->value().position, 1s);
    EXPECT_EQ(frameIndexOf(controller->currentFrame()), 9);
    EXPECT_GT(framesSeen.size(), 2u);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
