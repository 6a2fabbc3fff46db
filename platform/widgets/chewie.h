#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/video_player_controller.h"
#include "ui/foundation/color.h"
#include "ui/foundation/duration.h"
#include "ui/widgets/framework.h"

namespace platform {

// The colours of the player's progress bar.
struct ChewieProgressColors {
  ui::Color playedColor{0xB2FF0000};
  ui::Color bufferedColor{0x331E1EC8};
  ui::Color handleColor{0xFFC8C8C8};
  ui::Color backgroundColor{0x80C8C8C8};
  bool operator==(const ChewieProgressColors&) const = default;
};

// How a player view shows one video: playback settings and the look of its controls. Creating
// it sets the video's looping, starts its initialisation when autoplay or autoInitialize asks
// for it, and starts playing once initialised when autoplay is on. It does not own the video:
// dispose() only stops what it started listening to.
class ChewieController : public std::enable_shared_from_this<ChewieController> {
 public:
  struct Args {
    std::shared_ptr<VideoPlayerController> videoPlayerController = {};
    bool autoInitialize = false;
    bool autoPlay = false;
    bool looping = false;
    bool showControls = true;
    bool showOptions = true;
    bool allowFullScreen = true;
    bool allowMuting = true;
    bool allowPlaybackSpeedChanging = true;
    // How long the controls stay after playback starts or resumes, or after a tap.
    ui::Duration hideControlsTimer = std::chrono::seconds(3);
    // The progress bar's colours (the controls' defaults when not given).
    std::optional<ChewieProgressColors> materialProgressColors = {};
    // Shown under the video (before its first frame too).
    ui::WidgetPtr placeholder = {};
  };
  static std::shared_ptr<ChewieController> create(Args args);
  explicit ChewieController(Args args);
  ~ChewieController();
  ChewieController(const ChewieController&) = delete;
  ChewieController& operator=(const ChewieController&) = delete;

  const std::shared_ptr<VideoPlayerController>& videoPlayerController() const {
    return args_.videoPlayerController;
  }
  const Args& args() const { return args_; }
  bool autoPlay() const { return args_.autoPlay; }
  bool looping() const { return args_.looping; }
  bool showControls() const { return args_.showControls; }
  bool showOptions() const { return args_.showOptions; }
  bool allowFullScreen() const { return args_.allowFullScreen; }
  bool allowMuting() const { return args_.allowMuting; }
  bool allowPlaybackSpeedChanging() const { return args_.allowPlaybackSpeedChanging; }
  ui::Duration hideControlsTimer() const { return args_.hideControlsTimer; }
  ChewieProgressColors progressColors() const {
    return args_.materialProgressColors.value_or(ChewieProgressColors{});
  }
  const ui::WidgetPtr& placeholder() const { return args_.placeholder; }

  void play() { args_.videoPlayerController->play(); }
  void pause() { args_.videoPlayerController->pause(); }
  void togglePause();
  void seekTo(ui::Duration position) { args_.videoPlayerController->seekTo(position); }
  void setVolume(double volume) { args_.videoPlayerController->setVolume(volume); }

  // Ends the controller's own work; the video keeps playing state as it is.
  void dispose();
  bool isDisposed() const { return disposed_; }

 private:
  void start();
  Args args_;
  bool disposed_ = false;
};

// The player view: the video of a ChewieController at its aspect ratio over the placeholder,
// with the iOS-style controls (CupertinoControls) over it when controls are shown.
class Chewie : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::shared_ptr<ChewieController> controller = {};
  };
  explicit Chewie(Args args);
  const std::shared_ptr<ChewieController>& controller() const { return controller_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;

 private:
  std::shared_ptr<ChewieController> controller_;
};

// The player's controls as iOS shows them: a rounded, translucent bar along the bottom with
// play/pause, the time played, the progress bar and the time left, and a mute button at the top
// right. They fade out a while (hideControlsTimer) after playback starts or resumes and come back
// on a tap on the video, when playback pauses or when it ends.
class CupertinoControls : public ui::StatefulWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::shared_ptr<ChewieController> controller = {};
    ui::Color backgroundColor{0xB2292929};
    ui::Color iconColor{0xFFC8C8C8};
  };
  explicit CupertinoControls(Args args);
  const Args& args() const { return args_; }
  const std::shared_ptr<ChewieController>& controller() const { return args_.controller; }
  std::unique_ptr<ui::StateBase> createState() const override;

  // The bars' height, their distance from the video's edges and their corner radius.
  static constexpr double kBarHeight = 30;
  static constexpr double kMargin = 5;
  static constexpr double kCornerRadius = 10;
  // How long the controls take to fade in or out.
  static constexpr ui::Duration kFadeDuration = std::chrono::milliseconds(300);

 private:
  Args args_;
};

// A playback time as the controls show it: "MM:SS", with the hours first ("HH:MM:SS") from an
// hour on; parts of a second are dropped.
std::string formatDuration(ui::Duration position);

}  // namespace platform
