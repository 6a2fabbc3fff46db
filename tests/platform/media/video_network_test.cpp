#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/video_player_controller.h"
#include "tests/platform/media/media_fixtures.h"
#include "tests/platform/media/video_fixture.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing::makeVideo;
using testing::pumpUntil;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An HTTP server on a loopback port, serving the clip in MP4 and MPEG-TS form, playlists
// pointing at the TS clip through a URL given per playlist, a path that never answers, and the
// committed 12.8 s clip handed out only up to a byte count the test moves (the gate).
class VideoNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("velk_video_network_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    makeVideo((dir_ / "clip.mp4").string(), 10);
    makeVideo((dir_ / "clip.ts").string(), 10, 10, 64, 48, 3, "mpegts");
    mp4_ = readFile(dir_ / "clip.mp4");
    ts_ = readFile(dir_ / "clip.ts");
    server_.Get("/clip.mp4", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(mp4_, "video/mp4");
    });
    server_.Get("/clip.ts", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(ts_, "video/mp2t");
    });
    server_.Get("/list.m3u8", [this](const httplib::Request& req, httplib::Response& res) {
      res.set_content(
          "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n"
          "#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:1.0,\n" +
              req.get_param_value("segment") + "\n#EXT-X-ENDLIST\n",
          "application/vnd.apple.mpegurl");
    });
    gated_ = readFile(testing::mediaFixture("h264_12800ms.mp4"));
    server_.Get("/gated.mp4", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(
          gated_.size(), "video/mp4",
          [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            std::unique_lock lock(mutex_);
            released_.wait_for(lock, 30s, [&] { return release_ || gate_ > offset; });
            if (gate_ <= offset) return false;
            const std::size_t count = std::min(length, gate_ - offset);
            lock.unlock();
            return sink.write(gated_.data() + offset, count);
          });
    });
    server_.Get(R"(/damaged/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::size_t i = std::stoul(req.matches[1]);
      if (i < damaged_.size()) res.set_content(damaged_[i], "video/mp4");
    });
    server_.Get("/never", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      released_.wait_for(lock, 30s, [this] { return release_; });
      res.status = 404;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");  // listening: connections wait in the backlog
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  void TearDown() override {
    controller.reset();
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
    std::filesystem::remove_all(dir_);
  }

  // Lets the gated clip out up to `bytes`.
  void openGate(std::size_t bytes) {
    {
      std::lock_guard lock(mutex_);
      gate_ = bytes;
    }
    released_.notify_all();
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  std::string playlist(const std::string& segment) const {
    return url("/list.m3u8?segment=" + httplib::detail::encode_query_param(segment));
  }

  // Opens a network URL and waits for initialisation to end either way.
  ui::Future<void> open(const std::string& source) {
    controller = VideoPlayerController::create(source, VideoSourceKind::network, runner);
    auto initialized = controller->initialize();
    EXPECT_TRUE(pumpUntil(
        runner, [&] { return initialized.isCompleted(); }, 20s));
    return initialized;
  }

  std::filesystem::path dir_;
  std::string mp4_, ts_, gated_;
  std::vector<std::string> damaged_;  // served at /damaged/<index>
  std::size_t gate_ = 0;              // guarded by mutex_
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;

  ui::FakeClock clock;
  ui::TaskRunner runner{clock};
  std::shared_ptr<VideoPlayerController> controller;
};

TEST_F(VideoNetworkTest, PlaysOverHttp) {
  auto initialized = open(url("/clip.mp4"));
  ASSERT_FALSE(initialized.hasError()) << *controller->value().errorDescription;
  EXPECT_EQ(controller->value().duration, 1s);
  EXPECT_EQ(controller->value().size, (ui::Size{64, 48}));
  controller->play();
  for (int frame = 0; frame < 12 && !controller->value().isCompleted; ++frame) {
    ASSERT_TRUE(pumpUntil(runner, [&] {
      return !controller->value().isBuffering && controller->isDecoderIdle();
    })) << controller->value().toString();
    runner.advance(100ms);
  }
  EXPECT_TRUE(controller->value().isCompleted);
  EXPECT_EQ(controller->value().position, 1s);
}

TEST_F(VideoNetworkTest, BufferedShowsWhatHasArrived) {
  using Ranges = std::vector<DurationRange>;
  // The header and the first second or so of the clip.
  openGate(12 * 1024);
  auto initialized = open(url("/gated.mp4"));
  ASSERT_FALSE(initialized.hasError()) << *controller->value().errorDescription;
  ASSERT_TRUE(pumpUntil(runner, [&] {
    return controller->isDecoderIdle() && !controller->value().buffered.empty();
  })) << controller->value().toString();
  const Ranges early = controller->value().buffered;
  ASSERT_EQ(early.size(), 1u) << controller->value().toString();
  EXPECT_EQ(early[0].start, 0s);
  EXPECT_GT(early[0].end, 300ms);  // past the frames queued
  EXPECT_LT(early[0].end, 12800ms);

  // A seek past what has arrived reads on from its key frame to the end, a range of its own.
  openGate(gated_.size());
  controller->seekTo(12s);
  ASSERT_TRUE(pumpUntil(runner, [&] {
    const auto& value = controller->value();
    return !value.isBuffering && controller->isDecoderIdle() && value.buffered.size() == 2 &&
           value.buffered[1].end == 12800ms;
  })) << controller->value().toString();
  EXPECT_EQ(controller->value().buffered, (Ranges{early[0], {12s, 12800ms}}));

  // Reading from the start again grows the first range, until the ranges meet.
  controller->seekTo(0s);
  controller->play();
  for (int frame = 0; frame < 130 && controller->value().buffered.size() > 1; ++frame) {
    ASSERT_TRUE(pumpUntil(runner, [&] {
      return !controller->value().isBuffering && controller->isDecoderIdle();
    })) << controller->value().toString();
    ASSERT_GE(controller->value().buffered[0].end, early[0].end);
    runner.advance(100ms);
  }
  EXPECT_EQ(controller->value().buffered, (Ranges{{0s, 12800ms}}));
}

TEST_F(VideoNetworkTest, DamagedStreamsPlayOrFailButNeverCrash) {
  // The H.264 clip with runs of random bytes over it (its sample tables too, which the buffered
  // ranges are read from), and cut off part way.
  damaged_ = testing::damagedCopies(gated_, 12, 4321);
  damaged_.push_back(gated_.substr(0, gated_.size() * 2 / 5));
  for (std::size_t i = 0; i < damaged_.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    auto initialized = open(url("/damaged/" + std::to_string(i)));
    if (initialized.hasError()) {
      EXPECT_TRUE(controller->value().hasError());
      continue;
    }
    controller->play();
    for (int step = 0; step < 20 && controller->value().isPlaying; ++step) {
      pumpUntil(runner,
                [&] { return !controller->value().isBuffering && controller->isDecoderIdle(); });
      runner.advance(100ms);
    }
    const auto& value = controller->value();
    EXPECT_FALSE(value.isPlaying && value.hasError());
    for (const DurationRange& range : value.buffered) {
      EXPECT_LE(0s, range.start);
      EXPECT_LE(range.start, range.end);
    }
  }
}

TEST_F(VideoNetworkTest, PlaylistsMayNotReachLocalFiles) {
  // The same playlist plays when its segment is on the network...
  auto viaHttp = open(playlist(url("/clip.ts")));
  ASSERT_FALSE(viaHttp.hasError()) << *controller->value().errorDescription;
  EXPECT_TRUE(controller->value().isInitialized);

  // ...and fails when it names a file on this machine, or another protocol.
  for (const std::string& segment :
       {"file:" + (dir_ / "clip.ts").string(), (dir_ / "clip.ts").string(),
        "subfile,,start,0,end,0,,:" + (dir_ / "clip.ts").string()}) {
    SCOPED_TRACE(segment);
    auto refused = open(playlist(segment));
    EXPECT_TRUE(refused.hasError());
    EXPECT_TRUE(controller->value().hasError());
    EXPECT_EQ(controller->currentFrame(), nullptr);
  }
}

TEST_F(VideoNetworkTest, DisposeDoesNotWaitForAStalledServer) {
  controller = VideoPlayerController::create(url("/never"), VideoSourceKind::network, runner);
  auto initialized = controller->initialize();
  pumpUntil(
      runner, [] { return false; }, 100ms);
  controller->dispose();  // interrupts the blocked read and joins the decoder thread
  runner.runUntilIdle();
  EXPECT_FALSE(initialized.isCompleted());
}

}  // namespace
}  // namespace platform
