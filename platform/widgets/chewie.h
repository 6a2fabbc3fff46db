#pragma once

#include <memory>
#include <optional>

#include "platform/media/video_player_controller.h"
#include "ui/foundation/color.h"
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
    bool allowPlaybackSpeedChanging = true;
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
  bool allowPlaybackSpeedChanging() const { return args_.allowPlaybackSpeedChanging; }
  ChewieProgressColors progressColors() const {
    return args_.materialProgressColors.value_or(ChewieProgressColors{});
  }
  const ui::WidgetPtr& placeholder() const { return args_.placeholder; }

  void play() { args_.videoPlayerController->play(); }
  void pause() { args_.videoPlayerController->pause(); }
  void togglePause();
  void seekTo(ui::Duration position) { args_.videoPlayerController->seekTo(position); }

  // Ends the controller's own work; the video keeps playing state as it is.
  void dispose();
  bool isDisposed() const { return disposed_; }

 private:
  void start();
  Args args_;
  bool disposed_ = false;
};

// The player view: the video of a ChewieController at its aspect ratio over the placeholder,
// with a play/pause button and a progress bar that can be dragged when controls are shown.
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

// The controls over a playing video: play/pause and a draggable progress bar.
class PlayerControls : public ui::StatefulWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::shared_ptr<ChewieController> controller = {};
  };
  explicit PlayerControls(Args args);
  const std::shared_ptr<ChewieController>& controller() const { return controller_; }
  std::unique_ptr<ui::StateBase> createState() const override;

 private:
  std::shared_ptr<ChewieController> controller_;
};

}  // namespace platform
